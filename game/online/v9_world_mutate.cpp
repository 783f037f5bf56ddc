// V9World — the request kinds on the server: the gates that refuse a kind while the player is busy elsewhere, in
// the order that decides which refusal a player sees, and the table of the kinds handed off to the services that
// own them; `V9WorldKinds::table()` holds the ledger's own.
#include <array>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <glm/geometric.hpp>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "game/battle/v49_battle_standin.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/v26_maps.h"
#include "game/core/v32_profile.h"
#include "game/courses/v23_obby_standin.h"
#include "game/courses/v25_sky_standin.h"
#include "game/courses/v27_arena_standin.h"
#include "game/courses/v30_escape_standin.h"
#include "game/courses/v31_school_standin.h"
#include "game/courses/v51_activities_standin.h"
#include "game/creatures/v22_progress.h"
#include "game/districts/v33_content_standin.h"
#include "game/items/v15_equipment.h"
#include "game/items/v22_gear.h"
#include "game/items/v38_economy.h"
#include "game/items/v61_gear.h"
#include "game/items/v61_skills.h"
#include "game/items/v68_consumables.h"
#include "game/items/v823_loadout.h"
#include "game/online/v33_social_standin.h"
#include "game/online/v34_trade_standin.h"
#include "game/online/v36_coop_standin.h"
#include "game/online/v37_social_standin.h"
#include "game/online/v44_rooms_standin.h"
#include "game/online/v9_kind_table.h"
#include "game/online/v9_world.h"
#include "game/online/v9_world_ledger_kinds.h"
#include "game/player/v46_cosmetics.h"
#include "game/quests/v29_quests.h"
#include "game/quests/v30_quests.h"
#include "game/quests/v32_quest_objects.h"
#include "game/quests/v34_progress.h"
#include "game/quests/v37_future.h"
#include "game/quests/v43_mission.h"
#include "game/quests/v43_missions.h"
#include "game/raids/v18_raid_standin.h"
#include "game/raids/v24_return_standin.h"
#include "game/raids/v52_flood_standin.h"
#include "game/raids/v55_escape_standin.h"
#include "game/scenery/v39_nexus.h"
#include "game/vehicles/v26_mounts.h"
#include "game/vehicles/v33_lift.h"
#include "game/world/v18_catalog.h"
#include "game/world/world.h"

using engine::Variant;
using v9_kinds::Request;

namespace {

// Takes a player's request from its name to its reply. V9World::_mutate gathers the account, the
// live pose, the position and the map into one Request, kind_of finds the row for the kind, and
// the row's gates run in the order of GATES until one answers. If none does, the row's handler
// runs and its string is the reply, "" meaning success. Gates and handler work on the same
// account, and several gates repair or prepare it instead of refusing, so their order matters and
// their changes stay even when a later gate refuses. Map and position are taken once, before the
// first gate.
bool one_of(std::string_view kind, std::initializer_list<std::string_view> kinds) {
    for (const std::string_view k : kinds) {
        if (k == kind) {
            return true;
        }
    }
    return false;
}

// A run whose status is not in the list, such as one already finished, does not count as being in
// it.
bool run_in(const Variant& account, std::string_view run_key, std::initializer_list<std::string_view> statuses) {
    return one_of(engine::text_field(engine::field(account, run_key), "status"), statuses);
}

// The merchant stands on the present era's ground here.
constexpr int64_t MERCHANT_ERA = 4;
// Only the plan position is fixed; merchant() asks the catalog for the ground height at this spot.
constexpr double MERCHANT_X = -32.0;
constexpr double MERCHANT_Z = 27.0;
constexpr double MERCHANT_REACH_M = 6.0;

// A number from the client's data, bounded so no operation's sums can overflow; each applies its own range.
constexpr int64_t DATA_INT_BOUND = 1'000'000;
// The fallback stands in for a missing number, while an outsized one is cut: a step of 5,000,000
// arrives as 1,000,000, and an absent one as the caller's -1.
int64_t data_int(const Variant& data, std::string_view key, int64_t fallback) {
    return engine::clamped_int(engine::field(data, key), -DATA_INT_BOUND, DATA_INT_BOUND, fallback);
}

const std::string UNKNOWN_KIND = "Acțiune online necunoscută.";
const std::string UNKNOWN_COSMETIC = "Aspect necunoscut.";

// A personal host's own quest steps are checked in its loaded world; every other player's against the
// manifest, as on a dedicated server.
QNV29Quests::Where quest_check(engine::SceneTree& tree, const V7Network* network, int peer) {
    QNV29Quests::Where where;
    const Game* game = engine::find<Game>(&tree);
    // All four conditions must hold before the loaded world is used: a network, a host that is not
    // dedicated, a running game, and the request coming from the host's own peer. Otherwise
    // `where` stays as constructed.
    if (network != nullptr && !network->dedicated && game != nullptr && peer == network->multiplayer.get_unique_id()) {
        where.check.world = dynamic_cast<const QNWorld*>(game->world.get());
    }
    return where;
}

// ---------------------------------------------------------------------------------------------------------
// The gates, each nothing when the request goes on, else the reply that ends it.

using Reply = std::optional<std::string>;

// The PvP maps keep their players until the match hands them back.
bool pvp_map(const Request& r) {
    return r.map == "colosseum" || r.map == "castle_siege";
}
Reply pvp_fallen(Request& r) {
    // An account without hp reads as 100 and counts as standing. The negated comparison lets every
    // value through that is not at or below zero.
    if (!pvp_map(r) || !(engine::float_field(r.account, "hp", 100.0) <= 0.0)) {
        return std::nullopt;
    }
    return r.map == "colosseum" ? "Așteaptă revenirea din Colosseum." : "Așteaptă revenirea din Castle Siege.";
}
Reply pvp_away(Request& r) {
    // Runs after pvp_fallen, so a fallen player is told to wait for the return and only a standing
    // one hears that the action belongs in the Nexus.
    if (!pvp_map(r)) {
        return std::nullopt;
    }
    return r.map == "colosseum" ? "Colosseum: această acțiune este disponibilă în Nexus."
                                : "Castle Siege: această acțiune este disponibilă în Nexus.";
}

// Never refuses; it brings the account up to the shape the later gates and the handlers read. Only
// the two PvP gates run before it and see the account as it was stored.
Reply normalise(Request& r) {
    QNV22Progress::migrate_account(r.account);
    QNV34Progress::ensure(r.account);
    return std::nullopt;
}

// Turns a condition into a gate's answer. The condition is worked out by the caller either way, so
// it must be valid to evaluate even when nothing is refused.
Reply refused_if(bool refused, const char* refusal) {
    return refused ? Reply(refusal) : std::nullopt;
}

Reply downed(Request& r) {
    return refused_if(r.tree.service<V36Coop>().is_downed(r.peer), "Ești doborât; așteaptă ajutorul sau respawn.");
}
Reply coop_event(Request& r) {
    return refused_if(r.tree.service<V36Coop>().event_member(r.peer),
                      "Ieși din falia cooperativă înainte de călătorie.");
}
// The same test as trade(), but earlier in the order and with words about quest rewards; the two
// party quest kinds use it.
Reply quest_trade(Request& r) {
    return refused_if(r.tree.service<V34Trade>().active(r.peer), "Închide schimbul înainte de recompensa misiunii.");
}
Reply battle_detach(Request& r) {
    auto& battle = r.tree.service<V49Battle>();
    // Clears away a battle that is over, so that the battle gate, next in the order, no longer
    // finds it. A battle still going on is left alone and refused there.
    if (battle.finished(r.account)) {
        battle.detach_account(r.account, r.peer);
    }
    return std::nullopt;
}
Reply battle(Request& r) {
    // Any battle state refuses, finished or not, so a kind without BATTLE_DETACH has to wait until
    // something else has removed it.
    return refused_if(V49Battle::has_state(r.account), "Leave Battle Arena before this action.");
}
Reply trade(Request& r) {
    return refused_if(r.tree.service<V34Trade>().active(r.peer),
                      "Închide schimbul înainte de crafting, colectare sau călătorie.");
}
// A co-op map run holds the player to a few kinds until it is left.
Reply flood(Request& r) {
    return refused_if(V52Flood::active(r.account), "Exit Flooded City before starting another activity.");
}
Reply prison(Request& r) {
    return refused_if(V55Escape::active(r.account), "Exit Temporal Prison before starting another activity.");
}
Reply mission(Request& r) {
    return refused_if(QNV43Mission::active(r.account),
                      "Revino în Nexus prin Falia de ieșire înainte de altă activitate.");
}
Reply merchant(Request& r) {
    const glm::dvec3 at(QNV18Catalog::ground(&r.tree, MERCHANT_ERA, MERCHANT_X, MERCHANT_Z));
    // Map and era are compared as well as distance, because the same coordinates exist in other
    // places. The distance includes height, exactly 6.0 still passes, and a NaN position is
    // refused by the negated test.
    return refused_if(r.map != "world" || engine::int_field(r.account, "era") != MERCHANT_ERA ||
                          !(glm::distance(r.position, at) <= MERCHANT_REACH_M),
                      "Apropie-te de comerciant.");
}
Reply board(Request& r) {
    return refused_if(!QNV34Progress::near_board(r.account, r.position),
                      "Apropie-te de panoul de contracte / crafting.");
}
// Prepares the profile and never refuses. It runs before the vehicle, Nexus and course gates.
Reply profile(Request& r) {
    QNV32Profile::ensure(r.account, r.account_id);
    return std::nullopt;
}
Reply inventory(Request& r) {
    // Anything that is not an object is replaced, since the loop below indexes the inventory by
    // item name.
    if (!engine::field(r.account, "inventory").is_object()) {
        r.account["inventory"] = Variant::object();
    }
    for (const std::string& item : QNV33Content::ITEMS) {
        // Only missing items are set to 0; a count the player already holds is not touched.
        if (!r.account["inventory"].contains(item)) {
            r.account["inventory"][item] = 0;
        }
    }
    return std::nullopt;
}
Reply vehicle(Request& r) {
    return refused_if(!engine::text_field(r.account, "v33_vehicle_id").empty(),
                      "Ieși din vehicul înainte de această acțiune.");
}
Reply nexus(Request& r) {
    return refused_if(r.map != "nexus", "Revino în Temporal Nexus pentru acest serviciu.");
}
Reply courses(Request& r) {
    // Both course services prepare their part of the account here, ahead of sky_run and lava_run,
    // which read the state of the runs.
    auto& obby = r.tree.service<V23Obby>();
    auto& sky = r.tree.service<V25Sky>();
    obby.ensure_account(r.account);
    sky.ensure_account(r.account);
    return std::nullopt;
}
Reply ticket(Request& r) {
    const Variant& held = engine::field(r.account, "v24_return");
    // No ticket, or an empty one, means the player is not away on a run, and the request goes on.
    if (held.is_null() || held.empty()) {
        return std::nullopt;
    }
    // With a ticket held, switch_to makes the decision for this kind and its answer is passed on
    // unchanged.
    return QNV27Arena::switch_to(r.peer, r.account_id, r.account, r.kind, r.data);
}
// The other players see the mount as it was before the refusal.
Reply sky_run(Request& r) {
    // Unlike the list in lava_run, this one also holds a player who is in a "duel".
    if (!run_in(r.account, "v25_sky_run", {"waiting", "countdown", "running", "duel", "boss"})) {
        return std::nullopt;
    }
    if ((r.kind == "v26_mount" || r.kind == "v26_dismount") && r.network != nullptr) {
        r.network->_broadcast("_show_mount", Variant::array({r.peer, engine::text_field(r.account, "v26_mount_id")}));
    }
    return "Terminează sau părăsește OBBY în cer înainte de această acțiune.";
}
Reply escape(Request& r) {
    // Both maps share this gate and its words, so a school run is also described as Escape.
    return refused_if(r.map == "escape" || r.map == "school", "Părăsește Escape înainte de această acțiune.");
}
Reply world_only(Request& r) {
    return refused_if(r.map != "world", "Construcțiile și resursele lumii sunt disponibile după EXIT.");
}
Reply mounted(Request& r) {
    return refused_if(!engine::text_field(r.account, "v26_mount_id").empty(),
                      "Coboară de pe cal înainte de această acțiune.");
}
Reply lava_run(Request& r) {
    return refused_if(run_in(r.account, "v23_run", {"waiting", "countdown", "running", "boss"}),
                      "Terminează sau părăsește OBBY înainte de această acțiune.");
}
// The test is the one used by world_only and quest_map; the three gates differ only in the words
// of the refusal.
Reply surprise_map(Request& r) {
    return refused_if(r.map != "world", "Revino în lume pentru această descoperire.");
}
Reply quest_map(Request& r) {
    return refused_if(r.map != "world", "Revino în lume pentru această misiune.");
}

// In the order they are checked.
using Check = Reply (*)(Request&);
// The position in this array decides the outcome, not the order in which a row names its gates. A
// mounted player who asks for "build" from the Nexus and passes the earlier gates is told about
// the map, because WORLD_ONLY stands before MOUNTED. Gates that prepare the account have to stay
// ahead of those that read what they prepare, as with BATTLE_DETACH before BATTLE. The size must
// grow with each new entry.
constexpr std::array<std::pair<v9_kinds::Gate, Check>, 27> GATES{{
    {v9_kinds::PVP_FALLEN, pvp_fallen},
    {v9_kinds::PVP_AWAY, pvp_away},
    {v9_kinds::NORMALISE, normalise},
    {v9_kinds::DOWNED, downed},
    {v9_kinds::COOP_EVENT, coop_event},
    {v9_kinds::QUEST_TRADE, quest_trade},
    {v9_kinds::BATTLE_DETACH, battle_detach},
    {v9_kinds::BATTLE, battle},
    {v9_kinds::TRADE, trade},
    {v9_kinds::FLOOD, flood},
    {v9_kinds::PRISON, prison},
    {v9_kinds::MISSION, mission},
    {v9_kinds::MERCHANT, merchant},
    {v9_kinds::BOARD, board},
    {v9_kinds::PROFILE, profile},
    {v9_kinds::INVENTORY, inventory},
    {v9_kinds::VEHICLE, vehicle},
    {v9_kinds::NEXUS, nexus},
    {v9_kinds::COURSES, courses},
    {v9_kinds::TICKET, ticket},
    {v9_kinds::SKY_RUN, sky_run},
    {v9_kinds::ESCAPE, escape},
    {v9_kinds::WORLD_ONLY, world_only},
    {v9_kinds::MOUNTED, mounted},
    {v9_kinds::LAVA_RUN, lava_run},
    {v9_kinds::SURPRISE_MAP, surprise_map},
    {v9_kinds::QUEST_MAP, quest_map},
}};

// ---------------------------------------------------------------------------------------------------------
// The hand-offs.

std::string party_quest(Request& r) {
    std::string result = r.tree.service<V36Coop>().transaction(r.account, r.kind);
    // An empty result means the transaction went through. Only a successful claim is reported as
    // quest activity; accepting a quest or being refused reports nothing.
    if (result.empty() && r.kind == "v36_quest_claim") {
        V38Economy::activity(r.account, "quest", "v36_party_quest");
    }
    return result;
}

// Every other client draws what the account wears, so only a look the game knows is taken.
std::string cosmetic(Request& r) {
    const Variant& given = engine::field(r.data, "id");
    const std::string id = engine::text_field(r.data, "id");
    // An absent id passes the type test and is left to known() to judge, while a number or list is
    // refused before it can be taken for empty text.
    if ((!given.is_null() && !given.is_string()) || !QNV46Cosmetics::known(id)) {
        return UNKNOWN_COSMETIC;
    }
    r.account["v46_cosmetic"] = id;
    return "";
}

std::string activities(Request& r) {
    // Without a live pose the player is taken to face a yaw of 0. The time handed on comes from
    // the server's clock in whole seconds, not from the request.
    const double yaw = r.pose != nullptr ? engine::float_field(*r.pose, "yaw") : 0.0;
    return QNV51Activities::apply(r.account, r.kind, r.data, r.position, yaw,
                                  static_cast<int64_t>(r.tree.clock().unix_time()));
}

std::string step_quest(Request& r) {
    const std::string id = engine::text_field(r.data, "id");
    // A missing step becomes -1, so it is not mistaken for step 0.
    const int64_t step = data_int(r.data, "step", -1);
    const QNV29Quests::Where where = quest_check(r.tree, r.network, r.peer);
    // Two kinds share everything up to here, and the kind's name picks the quest set; a third kind
    // pointed at this handler would land in QNV29Quests.
    return r.kind == "v30_quest" ? QNV30Quests::apply(r.account, id, step, r.position, where)
                                 : QNV29Quests::apply(r.account, id, step, r.position, where);
}

std::string loadout(Request& r) {
    // Both types are checked strictly, so "equip": 1 is refused and not read as a yes or a no.
    if (!engine::field(r.data, "product").is_string() || !engine::field(r.data, "equip").is_boolean()) {
        return "Invalid equipment action.";
    }
    return QNV823Loadout::apply(r.account, engine::text_field(r.data, "product"), engine::bool_field(r.data, "equip"));
}

// A client's flag counts only as a true boolean; a number or text in its place reads as false.
bool flag(const Variant& data, std::string_view key) {
    const Variant& value = engine::field(data, key);
    return value.is_boolean() && engine::to_bool(value);
}

// Serves both "v35_shop" and "v32_trade", which differ only in their gates: the first needs the
// merchant nearby, the second the Nexus. A "buy" that is absent or not a boolean goes on as false.
std::string trade_item(Request& r) {
    return QNV32QuestObjects::trade_apply(r.account, engine::text_field(r.data, "item"), flag(r.data, "buy"));
}

// Used by the "v34_" family and by "v34_medkit", whose own row leaves out the BOARD gate so that
// it works away from the board.
std::string board_action(Request& r) {
    return QNV34Progress::apply(r.account, r.kind, r.data, static_cast<int64_t>(r.tree.clock().unix_time()));
}

// Passes true where the "raid_exit" row calls the same exit with false, so the two ways of leaving
// should not be merged without looking at that flag.
std::string leave_run(Request& r) {
    return QNV24Return::exit(r.peer, r.account, true);
}

std::string shared_world(Request& r) {
    return r.world.apply_shared(r.peer, r.account_id, r.account, r.kind, r.data);
}

using namespace v9_kinds;

// The kinds this file hands to the services that own them.
const Table& handed_off() {
    // A key ending in an underscore covers a whole family: any kind starting with "v44_" reaches
    // V44Rooms unless it has a row of its own. Such a row replaces the family's completely, gates
    // included, which is how "v44_solo" gains BATTLE_DETACH. A new kind with different gates
    // therefore needs its full set written out.
    static const Table kinds = {
        {"v36_quest_accept", {PVP_FALLEN | PVP_AWAY | NORMALISE | DOWNED | QUEST_TRADE, party_quest}},
        {"v36_quest_claim", {PVP_FALLEN | PVP_AWAY | NORMALISE | DOWNED | QUEST_TRADE, party_quest}},
        {"v68_use",
         {OPENED,
          [](Request& r) { return QNV68Consumables::use(r.account, engine::text_field(r.data, "id"), r.peer); }}},
        {"v46_cosmetic", {OPENED, cosmetic}},
        {"v52_",
         {OPENED,
          [](Request& r) { return r.tree.service<V52Flood>().apply(r.account, r.kind, r.data, r.position, r.peer); }}},
        {"v55_",
         {OPENED | FLOOD,
          [](Request& r) { return r.tree.service<V55Escape>().apply(r.account, r.kind, r.data, r.position, r.peer); }}},
        {"v51_", {UNLOCKED, activities}},
        {"v44_",
         {UNLOCKED, [](Request& r) { return r.tree.service<V44Rooms>().mutate(r.peer, r.account, r.kind, r.data); }}},
        {"v44_solo",
         {UNLOCKED | BATTLE_DETACH,
          [](Request& r) { return r.tree.service<V44Rooms>().mutate(r.peer, r.account, r.kind, r.data); }}},
        {"v43_",
         {UNLOCKED,
          [](Request& r) { return r.tree.service<V43Missions>().mutate(r.peer, r.account, r.kind, r.data); }}},
        {"v39_", {UNLOCKED, [](Request& r) { return QNV39Nexus::apply(r.tree, r.peer, r.account, r.kind, r.data); }}},
        {"v39_activity",
         {UNLOCKED | BATTLE_DETACH | MISSION,
          [](Request& r) { return QNV39Nexus::apply(r.tree, r.peer, r.account, r.kind, r.data); }}},
        {"v39_hub",
         {UNLOCKED | BATTLE_DETACH,
          [](Request& r) { return QNV39Nexus::apply(r.tree, r.peer, r.account, r.kind, r.data); }}},
        {"v35_shop", {UNLOCKED | MERCHANT, trade_item}},
        {"v34_", {UNLOCKED | BOARD, board_action}},
        {"v34_medkit", {UNLOCKED, board_action}},
        {"v61_skill",
         {PROFILED,
          [](Request& r) { return QNV61Skills::learn(r.account, engine::text_field(r.data, "id"), r.game_data()); }}},
        {"v61_equip_set",
         {PROFILED & ~(PVP_AWAY | BATTLE),
          [](Request& r) { return QNV61Gear::equip_set(r.account, engine::field(r.data, "level")); }}},
        {"v33_",
         {STOCKED,
          [](Request& r) { return r.tree.service<V33Social>().transaction(r.peer, r.account, r.kind, r.data); }}},
        {"v33_lift_start",
         {STOCKED, [](Request& r) { return QNV33Lift::server_request(r.tree, r.peer, r.account, r.kind, r.data); }}},
        {"v33_lift_finish",
         {STOCKED, [](Request& r) { return QNV33Lift::server_request(r.tree, r.peer, r.account, r.kind, r.data); }}},
        {"v48_passenger",
         {STOCKED,
          [](Request& r) { return r.tree.service<V33Social>().transaction(r.peer, r.account, r.kind, r.data); }}},
        {"v32_quest",
         {STOCKED | NEXUS,
          [](Request& r) {
              // The step is bounded by data_int, with -1 for a missing one, and the position comes
              // from the Request and not from the client's data.
              return QNV32QuestObjects::nexus_apply(r.account, data_int(r.data, "step", -1), r.position);
          }}},
        {"v32_trade", {STOCKED | NEXUS, trade_item}},
        {"v32_storage",
         {STOCKED | NEXUS,
          [](Request& r) {
              // A request without a count moves one item. Any other value, even text, is handed on
              // as it came for storage_apply to judge.
              const Variant& count = engine::field(r.data, "count");
              return QNV32QuestObjects::storage_apply(r.account, engine::text_field(r.data, "item"),
                                                      flag(r.data, "deposit"), count.is_null() ? Variant(1) : count);
          }}},
        {"arena_leave", {SETTLED, leave_run}},
        {"v23_leave", {SETTLED, leave_run}},
        {"v25_sky_leave", {SETTLED, leave_run}},
        {"v27_restart", {SETTLED, [](Request& r) { return QNV27Arena::restart(r.peer, r.account); }}},
        {"v27_checkpoint", {SETTLED, [](Request& r) { return QNV27Arena::checkpoint(r.peer, r.account); }}},
        {"v37_join_friend",
         {SETTLED | MISSION,
          [](Request& r) { return r.tree.service<V37Social>().join_friend(r.peer, r.account, r.data); }}},
        {"v37_future_quest",
         {SETTLED,
          [](Request& r) {
              return QNV37Future::apply(r.account, engine::text_field(r.data, "id"), r.position, &r.tree);
          }}},
        {"v30_surprise",
         {SETTLED | SURPRISE_MAP,
          [](Request& r) {
              return QNV30Quests::surprise_apply(r.account, engine::text_field(r.data, "id"), r.position);
          }}},
        {"v30_quest", {SETTLED | QUEST_MAP, step_quest}},
        {"v29_quest", {SETTLED | QUEST_MAP, step_quest}},
        {"v26_mount",
         {SETTLED | SKY_RUN | ESCAPE,
          [](Request& r) { return r.tree.service<QNV26Mounts>().mutate(r.peer, r.account, r.kind, r.data); }}},
        {"v26_dismount",
         {SETTLED | SKY_RUN,
          [](Request& r) { return r.tree.service<QNV26Mounts>().mutate(r.peer, r.account, r.kind, r.data); }}},
        {"v31_school_enter",
         {SETTLED | ENTRY, [](Request& r) { return r.tree.service<V31School>().mutate(r.peer, r.account, r.kind); }}},
        {"v31_school_ready",
         {SETTLED, [](Request& r) { return r.tree.service<V31School>().mutate(r.peer, r.account, r.kind); }}},
        {"v30_escape_enter",
         {SETTLED | ENTRY, [](Request& r) { return r.tree.service<V30Escape>().mutate(r.peer, r.account, r.kind); }}},
        {"v30_escape_ready",
         {SETTLED, [](Request& r) { return r.tree.service<V30Escape>().mutate(r.peer, r.account, r.kind); }}},
        {"v25_sky_enter",
         {SETTLED | ENTRY, [](Request& r) { return r.tree.service<V25Sky>().mutate(r.peer, r.account, r.kind); }}},
        {"v25_sky_ready",
         {SETTLED, [](Request& r) { return r.tree.service<V25Sky>().mutate(r.peer, r.account, r.kind); }}},
        {"v23_enter",
         {SETTLED | ENTRY | SKY_RUN,
          [](Request& r) { return r.tree.service<V23Obby>().mutate(r.peer, r.account, r.kind); }}},
        {"v24_ready",
         {SETTLED, [](Request& r) { return r.tree.service<V23Obby>().mutate(r.peer, r.account, r.kind); }}},
        {"raid_exit", {SETTLED, [](Request& r) { return QNV24Return::exit(r.peer, r.account, false); }}},
        {"raid_contract",
         {SETTLED,
          [](Request& r) {
              return r.tree.service<V18Raid>().contract_accept(r.account, engine::text_field(r.data, "id"));
          }}},
        {"v823_loadout", {SETTLED & ~PVP_AWAY, loadout}},
        {"equip",
         {SETTLED & ~(PVP_AWAY | BATTLE | FLOOD | PRISON),
          [](Request& r) { return QNV15Equipment::apply(r.account, r.kind, r.data); }}},
        {"upgrade",
         {SETTLED & ~(FLOOD | PRISON), [](Request& r) { return QNV15Equipment::apply(r.account, r.kind, r.data); }}},
        {"craft_gear", {SETTLED, [](Request& r) { return QNV15Equipment::apply(r.account, r.kind, r.data); }}},
        {"v22_gear", {SETTLED, [](Request& r) { return QNV22Gear::apply(r.account, r.data); }}},
        {"build", {SETTLED | MISSION | VEHICLE | SKY_RUN | WORLD_ONLY | MOUNTED | LAVA_RUN, shared_world}},
        {"gather", {SETTLED | MISSION | WORLD_ONLY, shared_world}},
        {"remove", {SETTLED | WORLD_ONLY, shared_world}},
        {"repair", {SETTLED | WORLD_ONLY, shared_world}},
        {"storage", {SETTLED | WORLD_ONLY, shared_world}},
        {"door", {SETTLED | WORLD_ONLY, shared_world}},
    };
    return kinds;
}

// A kind no table names passes every gate all kinds pass before it is refused.
const Kind UNKNOWN{SETTLED, [](Request&) { return UNKNOWN_KIND; }};

// Returns null for a missing key so that kind_of can try one table after another. The pointer
// stays valid because both tables are static and are not changed after they are built.
const Kind* find(const Table& table, std::string_view key) {
    const auto row = table.find(key);
    return row != table.end() ? &row->second : nullptr;
}

// The kind's own row in either table, else its family's, else the unknown kind's.
const Kind& kind_of(std::string_view kind) {
    // Exact names come first, and this file's table is asked before the ledger's, so a name
    // present in both would be answered here.
    for (const Table* table : {&handed_off(), &V9WorldKinds::table()}) {
        if (const Kind* row = find(*table, kind)) {
            return *row;
        }
    }
    // The family is the text up to and including the first underscore: "v44_invite" gives "v44_"
    // and finds a row, while "v25_other" gives "v25_", finds none and ends as unknown. Only this
    // file's table is searched for families, so such a key in the ledger's table would have no
    // effect.
    if (const size_t mark = kind.find('_'); mark != std::string_view::npos) {
        if (const Kind* family = find(handed_off(), kind.substr(0, mark + 1))) {
            return *family;
        }
    }
    return UNKNOWN;
}

} // namespace

const Variant& Request::game_data() const {
    // Stands in when no game is loaded, so callers can look fields up without a null check. Being
    // static, it outlives the reference that is returned.
    static const Variant none = Variant::object();
    const auto* game = tree.find<Game>();
    return game != nullptr ? game->data : none;
}

std::string V9World::_mutate(int peer, const std::string& account_id, Variant& account, const std::string& kind,
                             const Variant& data) {
    engine::SceneTree* tree = get_tree();
    // The services, the clock and the network are all reached through the tree, so without one
    // nothing can run, and the kind is answered as unknown.
    if (tree == nullptr) {
        return UNKNOWN_KIND;
    }
    auto* network = tree->find<V7Network>();
    const Variant* pose = nullptr;
    if (network != nullptr) {
        // A peer without a row in the players table leaves `pose` null, as does a missing network;
        // both cases use the fallbacks below.
        if (const auto found = network->players.find(peer); found != network->players.end()) {
            pose = &found->second;
        }
    }
    // The live position wins over the saved one, so the distance checks measure from where the
    // player stands now. The account's position serves only when there is no live row.
    const glm::dvec3 position = pose != nullptr ? glm::dvec3(engine::to_vec3(engine::field(*pose, "position")))
                                                : glm::dvec3(engine::to_vec3(engine::field(account, "position")));
    // Holds references to the caller's account and data, so it must not outlive this call. The map
    // is worked out before normalise and profile have touched the account and is not refreshed
    // afterwards.
    Request request{
        *this, *tree, network, peer, account_id, account, kind, data, pose, position, QNV26Maps::for_account(account)};
    const v9_kinds::Kind& row = kind_of(kind);
    for (const auto& [gate, check] : GATES) {
        // Gates the row does not name are skipped, including those that only prepare the account,
        // so a handler must not count on the inventory or profile being filled in unless its row
        // asks for it.
        if ((row.gates & gate) != 0) {
            // Having a reply at all ends the request, even an empty one, which would then reach
            // the caller as success without the handler having run.
            if (std::optional<std::string> reply = check(request)) {
                return *std::move(reply);
            }
        }
    }
    // The handler gets the same Request, and with it whatever the gates changed in the account.
    return row.handler(request);
}
