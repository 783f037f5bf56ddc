// The server's request kinds: which gate refuses a kind in which situation, which one wins when several apply,
// and what each hand-off is given.
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/json.h"

#include "game/core/localization.h"
#include "game/courses/v30_escape_standin.h"
#include "game/courses/v31_school_standin.h"
#include "game/online/v37_social_standin.h"
#include "game/player/v46_cosmetics.h"
#include "game/quests/v43_missions.h"
#include "game/raids/v18_raid_standin.h"
#include "game/raids/v55_escape_standin.h"
#include "game/world/v18_catalog.h"
#include "tests/game_online/mutate_host.h"

namespace {

using engine::Variant;
using testing_env::MutateTest;

// The tests compare whole texts, so a wording changed in the server must be changed here as well.
// These texts are also the keys of the catalogue rows checked by the last test.
const std::string COLOSSEUM_ONLY = "Colosseum: această acțiune este disponibilă în Nexus.";
const std::string SIEGE_ONLY = "Castle Siege: această acțiune este disponibilă în Nexus.";
const std::string DOWNED = "Ești doborât; așteaptă ajutorul sau respawn.";
const std::string RIFT = "Ieși din falia cooperativă înainte de călătorie.";
const std::string QUEST_TRADE = "Închide schimbul înainte de recompensa misiunii.";
const std::string BATTLE = "Leave Battle Arena before this action.";
const std::string TRADE = "Închide schimbul înainte de crafting, colectare sau călătorie.";
const std::string FLOOD = "Exit Flooded City before starting another activity.";
const std::string PRISON = "Exit Temporal Prison before starting another activity.";
const std::string MISSION = "Revino în Nexus prin Falia de ieșire înainte de altă activitate.";
const std::string VEHICLE = "Ieși din vehicul înainte de această acțiune.";
const std::string SKY = "Terminează sau părăsește OBBY în cer înainte de această acțiune.";
const std::string ESCAPE = "Părăsește Escape înainte de această acțiune.";
const std::string WORLD_ONLY = "Construcțiile și resursele lumii sunt disponibile după EXIT.";
const std::string MOUNTED = "Coboară de pe cal înainte de această acțiune.";
const std::string LAVA = "Terminează sau părăsește OBBY înainte de această acțiune.";
const std::string UNKNOWN = "Acțiune online necunoscută.";
// A kind that went past every gate to its hand-off, whose stand-in answers "".
const std::string PASSES;
// A gear kind without its piece id went past every gate to its own rule, which refuses it.
const std::string GEAR_RULE = "Echipament necunoscut.";
// The gear kinds that went past every gate reach their rules, which answer for the empty account.
const std::string SET_REACHED = "Invalid armor set.";
// Reached only with a well-formed loadout request. A malformed one is turned away earlier with
// "Invalid equipment action."
const std::string LOADOUT_REACHED = "Weapon unavailable.";
// The ledger's own kinds that went past every gate reach their rules, which refuse them for the bare account.
const std::string SPELL_REACHED = "Learn this spell first.";
// One text covers two causes, no food or full health, so it shows that the rule was reached but
// not which half of it refused. The mana text works the same way.
const std::string FOOD_REACHED = "Nu ai hrană sau viața este completă.";
const std::string MANA_REACHED = "Nu ai flacoane sau mana este completă.";
// The answer to a travel request without an era. With era 0 the same request succeeds, as the
// finished-battle test shows.
const std::string TRAVEL_REACHED = "Epocă necunoscută.";
const std::string ARENA_GATE_REACHED = "Revino pe jos în Nexus înainte de Arena.";
// The Nexus kinds that went past every gate reach their rules, which send nobody off the Nexus map.
const std::string NEXUS_REACHED = "Revino liber în Nexus.";

// One request and its expected answer. The situations are applied in the listed order, and the
// order matters where two of them write the same field. Rows that leave out data send an empty
// object.
struct GateCase {
    const char* name;
    std::vector<std::string> situations;
    std::string kind;
    std::string refusal;
    Variant data = Variant::object();
};

// Turns tables of cases into requests. A named situation is written straight into the account or a
// service's peer set, so a case needs no play-through to reach it and can combine states freely.
class GatesTest : public MutateTest {
protected:
    // Each case on a fresh ledger and tree.
    void run(const std::vector<GateCase>& cases) {
        for (const GateCase& c : cases) {
            SCOPED_TRACE(c.name);
            // GoogleTest has already run SetUp once for the test. Running it again for each row
            // keeps one row's situation and any changes made by its request out of the next.
            SetUp();
            for (const std::string& situation : c.situations) {
                put(situation);
            }
            // An expected empty text means the request was accepted, since mutate answers with the
            // refusal or with nothing.
            EXPECT_EQ(mutate(c.kind, c.data), c.refusal);
        }
    }
    // Puts the player into one named situation; several combine.
    void put(const std::string& situation) {
        // The gates using this value need only a run that is present. The colosseum, siege, flood,
        // prison and mission fields all take the same one.
        const Variant run = Variant{{"instance", "run_1"}};
        if (situation == "colosseum") {
            account["v83_colosseum"] = run;
        } else if (situation == "siege") {
            account["v83_siege"] = run;
        } else if (situation == "dead") {
            account["hp"] = 0.0;
        } else if (situation == "downed") {
            // Downed, rift and trade live in the services' peer sets and not in the account, so
            // they are keyed by PEER.
            coop->downed_peers.insert(PEER);
        } else if (situation == "rift") {
            coop->event_peers.insert(PEER);
        } else if (situation == "trade") {
            trade->open.insert(PEER);
        } else if (situation == "battle") {
            account["v49_battle"] = Variant{{"instance", "battle_1"}};
        } else if (situation == "battle_over") {
            // Still a non-empty battle, but marked finished. Travel detaches it and goes on, while
            // food is still refused by it.
            account["v49_battle"] = Variant{{"instance", "battle_1"}, {"finished", true}};
        } else if (situation == "flood") {
            account["v52_flood"] = run;
        } else if (situation == "prison") {
            account["v55_escape"] = run;
        } else if (situation == "mission") {
            account["v43_mission"] = run;
        } else if (situation == "vehicle") {
            account["v33_vehicle_id"] = "cart_1";
        } else if (situation == "sky_run") {
            // The sky course needs both a return ticket and a run under way. Putting "escape_map"
            // after it replaces the ticket but leaves the run, so both gates apply: that is how
            // the "sky before escape" row gets its two candidates.
            account["v24_return"] = Variant{{"id", "sky_zeus"}};
            account["v25_sky_run"] = Variant{{"status", "countdown"}};
        } else if (situation == "escape_map") {
            account["v24_return"] = Variant{{"id", "escape"}};
        } else if (situation == "nexus") {
            account["v32_map"] = "nexus";
        } else if (situation == "mounted") {
            account["v26_mount_id"] = "horse_1";
        } else if (situation == "board") {
            account["v32_map"] = "nexus";
            stand_at(QNV34Progress::NEXUS_BOARD);
        } else if (situation == "lava_run") {
            account["v23_run"] = Variant{{"status", "running"}};
        } else {
            // Catches a misspelt situation, which would otherwise leave the player free and test
            // the wrong thing. FAIL returns only from put, so the request still runs, but the test
            // is marked failed.
            FAIL() << "no situation " << situation;
        }
    }
};

} // namespace

// A row holds either the gate's refusal or a text from beyond the gate. In the colosseum, for
// example, equip answers GEAR_RULE because it is allowed there, while travel answers
// COLOSSEUM_ONLY. The allowed rows matter as much as the refused ones: without them a gate that
// refused everything would pass.
TEST_F(GatesTest, EachGateRefusesItsKindsInItsSituation) {
    // A complete request, so a refusal in a loadout row comes from the gate or from the weapon
    // rule and not from the check of the request's shape.
    const Variant loadout{{"product", "sword"}, {"equip", true}};
    // Pairs of rows pin the exceptions in a gate. A battle lets equip and the gear set through but
    // stops food and the loadout, and the flood lets equip and upgrade through but stops the gear
    // set. Rows without a situation show a kind's own condition, such as a service that works only
    // in the Nexus.
    run({
        {"colosseum equip", {"colosseum"}, "equip", GEAR_RULE},
        {"colosseum spell", {"colosseum"}, "v65_select_spell", SPELL_REACHED},
        {"colosseum food", {"colosseum"}, "food", FOOD_REACHED},
        {"colosseum mana", {"colosseum"}, "v22_mana", MANA_REACHED},
        {"colosseum gear set", {"colosseum"}, "v61_equip_set", SET_REACHED},
        {"colosseum loadout", {"colosseum"}, "v823_loadout", LOADOUT_REACHED, loadout},
        {"colosseum travel", {"colosseum"}, "travel", COLOSSEUM_ONLY},
        {"colosseum cosmetic", {"colosseum"}, "v46_cosmetic", COLOSSEUM_ONLY},
        {"colosseum fallen", {"colosseum", "dead"}, "equip", "Așteaptă revenirea din Colosseum."},
        {"siege loadout", {"siege"}, "v823_loadout", LOADOUT_REACHED, loadout},
        {"siege travel", {"siege"}, "travel", SIEGE_ONLY},
        {"siege fallen", {"siege", "dead"}, "food", "Așteaptă revenirea din Castle Siege."},
        {"downed equip", {"downed"}, "equip", DOWNED},
        {"downed loadout", {"downed"}, "v823_loadout", DOWNED, loadout},
        {"rift travel", {"rift"}, "travel", RIFT},
        {"rift school", {"rift"}, "v31_school_enter", RIFT},
        {"rift equip", {"rift"}, "equip", GEAR_RULE},
        {"trade quest claim", {"trade"}, "v36_quest_claim", QUEST_TRADE},
        {"trade quest accept", {"trade"}, "v36_quest_accept", QUEST_TRADE},
        {"trade equip", {"trade"}, "equip", TRADE},
        {"trade loadout", {"trade"}, "v823_loadout", TRADE, loadout},
        {"battle equip", {"battle"}, "equip", GEAR_RULE},
        {"battle food", {"battle"}, "food", BATTLE},
        {"battle loadout", {"battle"}, "v823_loadout", BATTLE, loadout},
        {"battle gear set", {"battle"}, "v61_equip_set", SET_REACHED},
        {"siege gear set", {"siege"}, "v61_equip_set", SET_REACHED},
        {"trade gear set", {"trade"}, "v61_equip_set", TRADE},
        {"downed gear set", {"downed"}, "v61_equip_set", DOWNED},
        {"flood gear set", {"flood"}, "v61_equip_set", FLOOD},
        {"flood equip", {"flood"}, "equip", GEAR_RULE},
        {"flood upgrade", {"flood"}, "upgrade", GEAR_RULE},
        {"flood loadout", {"flood"}, "v823_loadout", FLOOD, loadout},
        {"flood exit", {"flood"}, "v52_exit", PASSES},
        {"prison loadout", {"prison"}, "v823_loadout", PRISON, loadout},
        {"prison key", {"prison"}, "v55_key", PASSES},
        {"mission travel", {"mission"}, "travel", MISSION},
        {"mission join", {"mission"}, "v37_join_friend", MISSION},
        // Past the gates the mission service answers: the run's player stands away from the return rift.
        {"mission exit", {"mission"}, "v43_exit", V43Missions::TOO_FAR},
        {"vehicle nexus", {"vehicle"}, "v32_nexus", VEHICLE},
        {"vehicle build", {"vehicle"}, "build", VEHICLE},
        {"nexus quest away", {}, "v32_quest", "Revino în Temporal Nexus pentru acest serviciu."},
        {"nexus quest", {"nexus"}, "v32_quest", "Urmează etapa curentă."},
        {"sky mount", {"sky_run"}, "v26_mount", SKY},
        {"escape form", {"escape_map"}, "v22_form", ESCAPE},
        {"nexus gather", {"nexus"}, "gather", WORLD_ONLY},
        {"world gather", {}, "gather", "Apropie-te de o rezervă online marcată."},
        {"mounted raid", {"mounted"}, "raid_enter", MOUNTED},
        {"lava build", {"lava_run"}, "build", LAVA},
        {"surprise away", {"nexus"}, "v30_surprise", "Revino în lume pentru această descoperire."},
        {"quest away", {"nexus"}, "v29_quest", "Revino în lume pentru această misiune."},
        {"bad loadout",
         {},
         "v823_loadout",
         "Invalid equipment action.",
         Variant{{"product", "knight"}, {"equip", "yes"}}},
        {"board away", {}, "v34_craft", "Apropie-te de panoul de contracte / crafting."},
        {"medkit anywhere", {}, "v34_medkit", "Ai nevoie de un medkit și HP sub 100."},
        {"unknown", {}, "v99_dance", UNKNOWN},
    });
}

// For each pair of neighbouring gates, a situation where both apply: the earlier one decides.
TEST_F(GatesTest, TheEarlierOfTwoApplyingGatesWins) {
    // Where a row names two situations, each alone would refuse the kind with its own text, so the
    // answer shows which check came first. With colosseum and downed, travel must answer
    // COLOSSEUM_ONLY and not DOWNED. Where it names one, the other side is the kind's own
    // handling: v44_solo passes during a mission because rooms are served before the mission lock,
    // yet v44_create is refused in the flood, whose lock stands earlier still.
    run({
        {"colosseum before downed", {"colosseum", "downed"}, "travel", COLOSSEUM_ONLY},
        {"siege before downed", {"siege", "downed"}, "travel", SIEGE_ONLY},
        {"downed before rift", {"downed", "rift"}, "travel", DOWNED},
        {"rift before trade", {"rift", "trade"}, "travel", RIFT},
        {"quest trade before battle", {"trade", "battle"}, "v36_quest_claim", QUEST_TRADE},
        {"finished battle detaches before its lock", {"battle_over"}, "travel", TRAVEL_REACHED},
        {"finished battle keeps its lock for food", {"battle_over"}, "food", BATTLE},
        {"battle before trade", {"battle", "trade"}, "travel", BATTLE},
        {"trade before consumables", {"trade"}, "v68_use", TRADE},
        {"cosmetic before flood lock", {"flood"}, "v46_cosmetic", PASSES},
        {"flood before prison", {"flood", "prison"}, "travel", FLOOD},
        {"prison before activities", {"prison"}, "v51_start", PRISON},
        {"flood before rooms", {"flood"}, "v44_create", FLOOD},
        {"rooms before mission lock", {"mission"}, "v44_solo", PASSES},
        {"mission before hub", {"mission"}, "v39_activity", MISSION},
        {"hub before vehicle", {"vehicle"}, "v39_hub", NEXUS_REACHED},
        {"arena gate before vehicle", {"vehicle"}, "v38_arena_gate", ARENA_GATE_REACHED},
        {"social before vehicle lock", {"vehicle"}, "v33_dismount", PASSES},
        {"vehicle before nexus travel", {"vehicle", "sky_run"}, "v32_nexus", VEHICLE},
        {"vehicle before sky", {"vehicle", "sky_run"}, "travel", VEHICLE},
        {"leave before sky lock", {"sky_run"}, "arena_leave", PASSES},
        {"switch before sky lock", {"sky_run"}, "v23_enter", PASSES},
        {"sky before escape", {"sky_run", "escape_map"}, "travel", SKY},
        {"sky before world only", {"sky_run"}, "build", SKY},
        {"escape before mounted", {"escape_map", "mounted"}, "travel", ESCAPE},
        {"world only before mounted", {"nexus", "mounted"}, "build", WORLD_ONLY},
        {"mounted before lava", {"mounted", "lava_run"}, "travel", MOUNTED},
        {"lava before ledger", {"lava_run"}, "travel", LAVA},
    });
}

// A kind no table names meets the gates every kind meets, in their order, but none of another kind's own; a kind
// applied before a later gate is spared it; a family's prefix answers for the kinds it has no row for.
TEST_F(GatesTest, AKindMeetsOnlyTheGatesItsRowNames) {
    // v99_dance belongs to no family, so it shows which gates apply by default. The colosseum,
    // siege, downed, battle, trade, flood and prison gates stop it with their own texts. In a
    // rift, a mission, a vehicle or on a course it falls through to UNKNOWN, because those gates
    // hold only for kinds that name them. The last two rows differ by prefix: v52_dance is handed
    // on to its family's service, v32_dance has none.
    run({
        {"colosseum", {"colosseum"}, "v99_dance", COLOSSEUM_ONLY},
        {"fallen in the siege", {"siege", "dead"}, "v99_dance", "Așteaptă revenirea din Castle Siege."},
        {"downed", {"downed"}, "v99_dance", DOWNED},
        {"battle", {"battle"}, "v99_dance", BATTLE},
        {"trade", {"trade"}, "v99_dance", TRADE},
        {"flood", {"flood"}, "v99_dance", FLOOD},
        {"prison", {"prison"}, "v99_dance", PRISON},
        {"rift", {"rift"}, "v99_dance", UNKNOWN},
        {"mission", {"mission"}, "v99_dance", UNKNOWN},
        {"vehicle", {"vehicle"}, "v99_dance", UNKNOWN},
        {"sky run", {"sky_run"}, "v99_dance", UNKNOWN},
        {"escape map", {"escape_map"}, "v99_dance", UNKNOWN},
        {"mounted", {"mounted"}, "v99_dance", UNKNOWN},
        {"lava run", {"lava_run"}, "v99_dance", UNKNOWN},
        {"off the world map", {"nexus"}, "v99_dance", UNKNOWN},
        {"nexus return while mounted", {"mounted"}, "v32_nexus", PASSES},
        {"nexus return on the sky course", {"sky_run"}, "v32_nexus", PASSES},
        {"social kind on the lava course", {"lava_run"}, "v33_dismount", PASSES},
        {"a family's new kind", {}, "v52_dance", PASSES},
        {"no family", {}, "v32_dance", UNKNOWN},
    });
}

TEST_F(GatesTest, TheQuestClaimRecordsItsActivityOnlyWhenItSucceeds) {
    // Looks the field up anew on each call, since mutate may replace v38_progress. A reference
    // kept from before could point at an old value.
    const auto weekly = [&] { return engine::int_field(engine::field(account, "v38_progress"), "weekly"); };
    EXPECT_EQ(mutate("v36_quest_claim"), "");
    EXPECT_EQ(weekly(), 1);
    // The token marks this quest as already counted. It is why the test empties the list before
    // trying refusals: with the token present, a count left at 1 would prove nothing.
    EXPECT_TRUE(account["v38_progress"]["seen"].contains("quest:v36_party_quest"));
    // Forgotten tokens would let a wrongly counted refusal count again.
    account["v38_progress"]["seen"] = engine::Variant::object();
    // From here the hand-off refuses. Both kinds must pass its text on, and the weekly count must
    // stay at 1.
    coop->handoffs.answer = "Nu încă.";
    EXPECT_EQ(mutate("v36_quest_claim"), "Nu încă.");
    EXPECT_EQ(mutate("v36_quest_accept"), "Nu încă.");
    EXPECT_EQ(weekly(), 1);
}

TEST_F(GatesTest, TheMissionKindsReachTheMissionService) {
    EXPECT_EQ(mutate("v43_enter"), V43Missions::ENTER_REFUSED);
    EXPECT_EQ(mutate("v43_exit"), V43Missions::NO_RUN);
    EXPECT_EQ(mutate("v43_dance"), V43Missions::UNKNOWN);
}

// Normalising the account has to come before the mission gate. If it moved behind the gate, a
// refused request would leave the account without its contracts entry.
TEST_F(GatesTest, ARefusedGatherInAMissionStillLeavesTheAccountNormalised) {
    put("mission");
    EXPECT_EQ(mutate("gather"), MISSION);
    EXPECT_TRUE(account.contains("v34_contracts"));
}

TEST_F(GatesTest, LeavingTheArenaWhileOnTheSkyCourseAbandonsTheTicket) {
    put("sky_run");
    // Leaving the arena is served before the sky lock, so the same situation that refuses travel
    // lets this through.
    EXPECT_EQ(mutate("arena_leave"), "");
    ASSERT_EQ(QNV24Return::handoffs.calls.size(), 1u);
    // The abandon flag gives up the run. A plain raid_exit, seen in the hand-off table, sends
    // false instead.
    EXPECT_EQ(QNV24Return::handoffs.calls[0], (Variant{{"op", "exit"}, {"peer", PEER}, {"abandon", true}}));
    // The ticket must be cleared in the account as well as handed on. A ticket left behind would
    // keep the player bound to the course.
    EXPECT_TRUE(account["v24_return"].empty());
}

TEST_F(GatesTest, AFinishedBattleIsDetachedBeforeTravel) {
    put("battle_over");
    // Era 0 makes the travel valid, so the request goes all the way through and the detached
    // battle is seen on a successful trip, not only on a refused one.
    EXPECT_EQ(mutate("travel", Variant{{"era", 0}}), "");
    EXPECT_TRUE(account["v49_battle"].empty());
}

// Buys once within reach, then breaks one condition at a time: distance, height, era and map. Each
// refusal therefore has a single cause.
TEST_F(GatesTest, TheMerchantServesOnlyWithinReachInThePresentEra) {
    const Variant buy{{"item", "wood"}, {"buy", true}};
    // The position comes from the same catalogue lookup for era 4, with the height taken from its
    // ground. A fixed height here could drift out of reach if the terrain changed.
    const glm::dvec3 merchant(QNV18Catalog::ground(tree.get(), 4, -32.0, 27.0));
    account["era"] = 4;
    account["coins"] = 50;
    // 4 along both x and z is about 5.66 away, inside the reach. The refused positions are 6.1
    // away, just past it.
    stand_at(merchant + glm::dvec3(4.0, 0.0, 4.0));
    EXPECT_EQ(mutate("v35_shop", buy), "");
    // One wood costs 5 coins, so 50 becomes 45.
    EXPECT_EQ(engine::int_field(account, "coins"), 45);

    const auto refused = [&](const char* name) {
        SCOPED_TRACE(name);
        EXPECT_EQ(mutate("v35_shop", buy), "Apropie-te de comerciant.");
    };
    stand_at(merchant + glm::dvec3(0.0, 0.0, 6.1));
    refused("too far");
    // Height counts towards the distance: standing straight above the merchant at 6.1 is as far as
    // standing 6.1 beside him.
    stand_at(merchant + glm::dvec3(0.0, 6.1, 0.0));
    refused("high above");
    // Back at zero distance, so that only the era can be the reason for the next refusal.
    stand_at(merchant);
    account["era"] = 3;
    refused("another era");
    // The era is put right again before the map is changed, for the same reason.
    account["era"] = 4;
    put("nexus");
    refused("off the world map");
    // The count is still what the one accepted purchase left, so none of the four refusals took a
    // coin.
    EXPECT_EQ(engine::int_field(account, "coins"), 45);
}

TEST_F(GatesTest, EveryPresentEraMaterialGetsAnInventoryEntry) {
    // The item list is replaced by two names, so the expected inventory does not depend on the
    // game's real materials.
    QNV33Content::ITEMS = {"steel", "glass"};
    account["inventory"] = Variant{{"steel", 5}};
    // Even a kind that is refused as unknown fills in the inventory, so the filling happens before
    // the kind is looked up. The existing 5 steel are kept, and only missing entries start at 0.
    EXPECT_EQ(mutate("v99_dance"), UNKNOWN);
    EXPECT_EQ(account["inventory"], (Variant{{"steel", 5}, {"modern_medkit", 0}, {"glass", 0}}))
        << "the board's medkit stack comes first, with every request";
}

// The mount is shown before the sky gate refuses, so the broadcast goes out even though nothing
// changed. It must carry horse_1, the mount still worn, and not an empty one as after a real
// dismount.
TEST_F(GatesTest, MountingOnTheSkyCourseShowsTheUnchangedMountFirst) {
    put("sky_run");
    put("mounted");
    auto* network = tree->find<V7Network>();
    // Removes anything sent during setup, so the single broadcast counted below belongs to this
    // request.
    network->broadcasts.clear();
    EXPECT_EQ(mutate("v26_dismount"), SKY);
    ASSERT_EQ(network->broadcasts.size(), 1u);
    EXPECT_EQ(network->broadcasts[0].method, "_show_mount");
    EXPECT_EQ(network->broadcasts[0].args, Variant::array({PEER, "horse_1"}));
    EXPECT_EQ(account["v26_mount_id"], "horse_1");
}

// What each hand-off is given: the kind, the data's fields with their defaults, the peer, the account id, the
// position and yaw from the player's row, and the clock's Unix time.
namespace {

// The recorder is a function and not a reference because SetUp builds a new tree for each case. A
// reference taken while the table is built would point into the old one.
struct HandoffCase {
    std::vector<std::string> situations;
    std::string kind;
    Variant data;
    StandinHandoffs& (*recorder)(engine::SceneTree&);
    Variant expected;
};

template <typename T> StandinHandoffs& node_handoffs(engine::SceneTree& tree) {
    return tree.service<T>().handoffs;
}

} // namespace

TEST_F(GatesTest, HandOffsGetTheirArguments) {
    // The position of the player's row as the fixture sets it up. The yaw of 0.5 expected in the
    // v51_hit case comes from the same row.
    const Variant at = Variant::array({1.0, 2.0, 3.0});
    const Variant none = Variant::object();
    // Read once, before the loop calls SetUp again, so every setup must leave the clock at the
    // same Unix time and no case may advance it. Only the v51_hit row carries this value.
    const double now = clock->unix_time();
    // The expected object lists every argument, so an extra or missing one fails the case. Two
    // rows send v30_escape_enter: on the sky course it becomes a switch_to with the account id,
    // and without a course it goes to the escape service. Leaving also comes in two forms,
    // v25_sky_leave with abandon true and raid_exit with abandon false.
    const std::vector<HandoffCase> cases = {
        {{}, "v36_quest_accept", none, node_handoffs<V36Coop>, {{"op", "transaction"}, {"kind", "v36_quest_accept"}}},
        {{},
         "v52_enter",
         {{"slot", 1}},
         node_handoffs<V52Flood>,
         {{"op", "apply"}, {"kind", "v52_enter"}, {"data", {{"slot", 1}}}, {"position", at}, {"peer", PEER}}},
        {{},
         "v55_key",
         {{"index", 2}},
         node_handoffs<V55Escape>,
         {{"op", "apply"}, {"kind", "v55_key"}, {"data", {{"index", 2}}}, {"position", at}, {"peer", PEER}}},
        {{},
         "v51_hit",
         {{"power", 2}},
         [](engine::SceneTree&) -> StandinHandoffs& { return QNV51Activities::handoffs; },
         {{"op", "apply"},
          {"kind", "v51_hit"},
          {"data", {{"power", 2}}},
          {"position", at},
          {"yaw", 0.5},
          {"now", now}}},
        {{},
         "v44_join",
         {{"code", "ABC"}},
         node_handoffs<V44Rooms>,
         {{"op", "mutate"}, {"peer", PEER}, {"kind", "v44_join"}, {"data", {{"code", "ABC"}}}}},
        {{},
         "v48_passenger",
         {{"driver", 3}},
         node_handoffs<V33Social>,
         {{"op", "transaction"}, {"peer", PEER}, {"kind", "v48_passenger"}, {"data", {{"driver", 3}}}}},
        {{},
         "v25_sky_leave",
         none,
         [](engine::SceneTree&) -> StandinHandoffs& { return QNV24Return::handoffs; },
         {{"op", "exit"}, {"peer", PEER}, {"abandon", true}}},
        {{},
         "raid_exit",
         none,
         [](engine::SceneTree&) -> StandinHandoffs& { return QNV24Return::handoffs; },
         {{"op", "exit"}, {"peer", PEER}, {"abandon", false}}},
        {{},
         "v27_restart",
         none,
         [](engine::SceneTree&) -> StandinHandoffs& { return QNV27Arena::handoffs; },
         {{"op", "restart"}, {"peer", PEER}}},
        {{},
         "v27_checkpoint",
         none,
         [](engine::SceneTree&) -> StandinHandoffs& { return QNV27Arena::handoffs; },
         {{"op", "checkpoint"}, {"peer", PEER}}},
        {{"sky_run"},
         "v30_escape_enter",
         {{"from", "sky"}},
         [](engine::SceneTree&) -> StandinHandoffs& { return QNV27Arena::handoffs; },
         {{"op", "switch_to"},
          {"peer", PEER},
          {"account", testing_env::ALICE},
          {"kind", "v30_escape_enter"},
          {"data", {{"from", "sky"}}}}},
        {{},
         "v37_join_friend",
         {{"friend", "bob"}},
         node_handoffs<V37Social>,
         {{"op", "join_friend"}, {"peer", PEER}, {"data", {{"friend", "bob"}}}}},
        {{},
         "v31_school_ready",
         none,
         node_handoffs<V31School>,
         {{"op", "mutate"}, {"peer", PEER}, {"kind", "v31_school_ready"}}},
        {{},
         "v30_escape_enter",
         none,
         node_handoffs<V30Escape>,
         {{"op", "mutate"}, {"peer", PEER}, {"kind", "v30_escape_enter"}}},
        {{},
         "v25_sky_enter",
         none,
         node_handoffs<V25Sky>,
         {{"op", "mutate"}, {"peer", PEER}, {"kind", "v25_sky_enter"}}},
        {{}, "v24_ready", none, node_handoffs<V23Obby>, {{"op", "mutate"}, {"peer", PEER}, {"kind", "v24_ready"}}},
        {{}, "raid_contract", {{"id", "r1"}}, node_handoffs<V18Raid>, {{"op", "contract_accept"}, {"id", "r1"}}},
    };
    for (const HandoffCase& c : cases) {
        SCOPED_TRACE(c.kind + " " + engine::to_json(c.data));
        // Several rows share a static recorder, so this call must also empty its list and put back
        // its default answer. Otherwise the count of one call would fail from the second such row
        // on, and "Refuzat." would still be answered.
        SetUp();
        for (const std::string& situation : c.situations) {
            put(situation);
        }
        // Fetched only after SetUp, when the tree of this case exists.
        StandinHandoffs& recorder = c.recorder(*tree);
        EXPECT_EQ(mutate(c.kind, c.data), "");
        // Exactly one call: a request handed on twice would be carried out twice by the real
        // service.
        ASSERT_EQ(recorder.calls.size(), 1u);
        EXPECT_EQ(recorder.calls[0], c.expected);
        // The second request shows the way back: the service's text must reach the player
        // unchanged. The situation has to survive the first request, or the kind could go to
        // another service this time.
        recorder.answer = "Refuzat.";
        EXPECT_EQ(mutate(c.kind, c.data), "Refuzat.");
    }
}

// Taken from a stack of two so that the use shows as 1 left and not as a vanished entry. The
// health of 40 leaves something to heal. The mana potion was never in the inventory, so it is
// refused.
TEST_F(GatesTest, AConsumableIsUsedFromTheAccount) {
    account["hp"] = 40.0;
    account["inventory"] = Variant{{"health_potion", 2}};
    EXPECT_EQ(mutate("v68_use", Variant{{"id", "health_potion"}}), "");
    EXPECT_EQ(engine::int_field(account["inventory"], "health_potion"), 1);
    EXPECT_EQ(mutate("v68_use", Variant{{"id", "mana_potion"}}), "Item unavailable.");
}

TEST_F(GatesTest, ASkillIsLearnedOnTheAccountFromTheGameDataRows) {
    account["points"] = 1;
    // An id of the wrong type, a missing id and an unknown id must all end in the same refusal,
    // without spending the point.
    for (const Variant& data : {Variant{{"id", 7}}, Variant::object(), Variant{{"id", "no_such_skill"}}}) {
        EXPECT_EQ(mutate("v61_skill", data), "Skill unavailable or insufficient points.") << data;
        EXPECT_EQ(account["points"], 1) << data;
        // The skills field may be absent or an empty list after a refusal. Only a list with
        // something in it would mean that a skill was learned.
        EXPECT_FALSE(engine::field(account, "skills").is_array() && !account["skills"].empty()) << data;
    }
    // herbalist is a real row of the game data, so renaming it there breaks this test. It costs
    // the one point the account has.
    EXPECT_EQ(mutate("v61_skill", Variant{{"id", "herbalist"}}), "");
    EXPECT_EQ(account["skills"], Variant::array({"herbalist"}));
    EXPECT_EQ(account["points"], 0);
}

// The shared world's kinds reach their own rules: a bare request gets each one's first refusal.
TEST_F(GatesTest, SharedWorldKindsReachTheirOwnRules) {
    // A new account has placed nothing, so the uid "s1" matches no structure and the four kinds
    // that look one up share a refusal. build fails on its missing details, and gather because no
    // marked resource is near.
    for (const auto& [kind, refusal] :
         std::vector<std::pair<std::string, std::string>>{{"build", "Construcție invalidă sau limită atinsă."},
                                                          {"remove", "Construcția nu mai există."},
                                                          {"door", "Construcția nu mai există."},
                                                          {"repair", "Construcția nu mai există."},
                                                          {"storage", "Construcția nu mai există."},
                                                          {"gather", "Apropie-te de o rezervă online marcată."}}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(mutate(kind, Variant{{"uid", "s1"}}), refusal);
    }
}

TEST_F(GatesTest, TheCosmeticIsAKnownLookOrNone) {
    struct Case {
        Variant data;
        std::string result;
        std::string worn;
    };
    // The order of the rows matters, since each one starts from what the one before left. The two
    // refused ids must keep chrono_azure on, and an empty request at the end takes the look off,
    // leaving an empty text.
    const std::vector<Case> cases{
        {Variant{{"id", "chrono_azure"}}, "", "chrono_azure"},
        {Variant{{"id", "halo"}}, "Aspect necunoscut.", "chrono_azure"},
        {Variant{{"id", 7}}, "Aspect necunoscut.", "chrono_azure"},
        {Variant{{"id", "neon_veil"}}, "", "neon_veil"},
        {Variant::object(), "", ""},
    };
    // Every listed look must be accepted. The last one stays on, which does no harm, because the
    // first row of the table puts on a look of its own.
    for (const std::string_view id : QNV46Cosmetics::IDS) {
        EXPECT_EQ(mutate("v46_cosmetic", Variant{{"id", std::string(id)}}), "") << id;
    }
    for (const Case& c : cases) {
        EXPECT_EQ(mutate("v46_cosmetic", c.data), c.result) << engine::to_json(c.data);
        EXPECT_EQ(account["v46_cosmetic"], c.worn) << engine::to_json(c.data);
    }
}

TEST_F(GatesTest, EveryRefusalTextHasACatalogueRow) {
    // The server's tree is headless and reads no catalogue; the clients show these texts.
    auto* loc = tree->find<Localization>();
    // The next line uses the pointer, so a missing node has to end the test here and not merely be
    // noted.
    ASSERT_NE(loc, nullptr);
    loc->load_catalogue();
    // The literals are wrapped in std::string because a braced list in a range-for must have a
    // single element type, and the constants are already strings.
    for (const std::string& text : {COLOSSEUM_ONLY,
                                    SIEGE_ONLY,
                                    DOWNED,
                                    RIFT,
                                    QUEST_TRADE,
                                    BATTLE,
                                    TRADE,
                                    FLOOD,
                                    PRISON,
                                    MISSION,
                                    VEHICLE,
                                    SKY,
                                    ESCAPE,
                                    WORLD_ONLY,
                                    MOUNTED,
                                    LAVA,
                                    UNKNOWN,
                                    std::string("Aspect necunoscut."),
                                    std::string("Așteaptă revenirea din Colosseum."),
                                    std::string("Așteaptă revenirea din Castle Siege."),
                                    std::string("Apropie-te de comerciant."),
                                    std::string("Apropie-te de panoul de contracte / crafting."),
                                    std::string("Revino în Temporal Nexus pentru acest serviciu."),
                                    std::string("Revino în lume pentru această descoperire."),
                                    std::string("Revino în lume pentru această misiune."),
                                    std::string("Invalid equipment action."),
                                    std::string("Skill unavailable or insufficient points.")}) {
        // The refusal text is itself the key of the catalogue row. A wording changed in the server
        // but not in the catalogue leaves the lookup empty, and so does a row without an English
        // entry.
        EXPECT_FALSE(engine::text_field(engine::field(loc->catalog, text), "en").empty()) << text;
    }
}
