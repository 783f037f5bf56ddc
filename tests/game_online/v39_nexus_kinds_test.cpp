// The server's Nexus requests on a hosted ledger: where v39_hub may send a peer and where it lands, the division
// panel's checkpoint and contract, a group entry's checks, its batch and the co-op tables a failed join puts
// back, and data that is not what a client should send.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/game.h"
#include "game/core/v32_profile.h"
#include "game/items/v20_progress.h"
#include "game/online/v33_social_standin.h"
#include "game/online/v36_coop_standin.h"
#include "game/online/v41_ready_standin.h"
#include "game/scenery/v32_nexus.h"
#include "game/scenery/v39_nexus.h"
#include "tests/game_online/ledger_host.h"

using engine::Variant;

namespace {

constexpr int ANA = 7;
constexpr int DAN = 8;
const std::string LEAVE = "Ieși prin cercul colorat înainte de călătorie.";

// The result of the lookup is used unchecked, so era must be a known division; the tests pass 0
// and 4.
glm::dvec3 centre(int64_t era) {
    return glm::dvec3(QNV39Nexus::division(era)->center);
}
// A spot on the open Nexus floor, outside the divisions, from which hub travel is accepted.
const glm::dvec3 PLAZA{0.0, 0.3, 40.0};

// Two signed-in players share a ledger, and the requests go straight into QNV39Nexus::apply
// without a client. Where a player stands is read from the network's row, while the account's
// position shows where a trip has put them. That split lets a test place a player and then see
// whether a rule moved them.
class NexusKindsTest : public testing_env::HostedLedgerTest {
protected:
    V36Coop* coop = nullptr;
    V33Social* social = nullptr;
    V7Network* network = nullptr;

    void SetUp() override {
        // A fatal failure in the base SetUp only leaves that function, so the macro is needed to
        // stop this one too.
        ASSERT_NO_FATAL_FAILURE(HostedLedgerTest::SetUp());
        coop = tree->add_autoload(std::make_unique<V36Coop>());
        social = tree->find<V33Social>();
        network = tree->find<V7Network>();
        ASSERT_NE(social, nullptr);
        // The staged batch is static and outlives a test, so it is cleared before and after each
        // one.
        QNV39Nexus::staged.clear();
        sign_in(ANA, PLAZA);
        sign_in(DAN, PLAZA);
    }
    void TearDown() override { QNV39Nexus::staged.clear(); }

    void sign_in(int peer, const glm::dvec3& at) {
        // Peers 7 and 8 get ids made of 'h' and 'i', so their accounts stay apart. The remainder
        // keeps the letter between 'a' and 't'.
        const std::string id(64, static_cast<char>('a' + peer % 20));
        world->peer_accounts[peer] = id;
        // Rifts 0 and 4 are discovered, which leaves division 3 locked for the travel test.
        world->accounts[id] =
            Variant{{"v32_map", "nexus"}, {"hp", 100.0}, {"coins", 0}, {"discovered_rifts", Variant::array({0, 4})}};
        // Completed as a login would, so a rule's own completion changes nothing.
        QNV32Profile::ensure(world->accounts[id]);
        stand(peer, at);
    }
    // Replaces the peer's whole network row, so nothing but the position is left in it.
    void stand(int peer, const glm::dvec3& at) {
        network->players[peer] = Variant{{"position", Variant::array({at.x, at.y, at.z})}};
    }
    // The peer must have signed in, since the account pointer is used without a check.
    Variant& account(int peer) { return *social->account(peer); }
    // An empty string means that the request was accepted; anything else is the refusal's text.
    std::string apply(int peer, const std::string& kind, const Variant& data) {
        return QNV39Nexus::apply(*tree, peer, account(peer), kind, data);
    }
    // Gives the peer a contract that is just complete, with 6 kills and 1 boss, and not yet
    // claimed.
    void complete_contract(int peer, int64_t era) {
        account(peer)["v39_quest"] =
            Variant{{"id", "nexus_c1"}, {"era", era}, {"kills", 6}, {"boss", 1}, {"claimed", false}};
    }
};

TEST_F(NexusKindsTest, HubTravelLeavesOnlyFromTheOpenNexusFloor) {
    struct Case {
        const char* name;
        Variant data;
        const char* map;
        glm::dvec3 at;
        std::string result;
    };
    const Case cases[] = {
        {"to a division from inside another", {{"era", 4}}, "nexus", centre(0), LEAVE},
        {"to a division from the open world",
         {{"era", 4}},
         "world",
         PLAZA,
         "Revino în Nexus, pe jos și fără o activitate sau un schimb activ."},
        {"to a locked division", {{"era", 3}}, "nexus", PLAZA, QNV20Progress::locked_message(3)},
        {"to no division", {{"era", 9}}, "nexus", PLAZA, "Nexus necunoscut."},
        {"to the centre from inside a division", {{"era", -1}}, "nexus", centre(4), LEAVE},
        {"to the centre from the open world", Variant::object(), "world", PLAZA, "Revino liber în Nexus."},
    };
    for (const Case& c : cases) {
        account(ANA)["v32_map"] = c.map;
        // A position that no trip leads to, so any move made by a refused request would be seen.
        account(ANA)["position"] = Variant::array({1, 2, 3});
        stand(ANA, c.at);
        EXPECT_EQ(apply(ANA, "v39_hub", c.data), c.result) << c.name;
        EXPECT_EQ(account(ANA)["position"], Variant::array({1, 2, 3})) << c.name << ": a refusal moves nothing";
    }
    // Searching backwards from position 0 tests how the text begins. The case above compares the
    // refusal with this same function, so its opening words are pinned here.
    EXPECT_EQ(QNV20Progress::locked_message(3).rfind("EPOCĂ BLOCATĂ • ", 0), 0u);

    account(ANA)["v32_map"] = "nexus";
    stand(ANA, PLAZA);
    ASSERT_EQ(apply(ANA, "v39_hub", {{"era", 4}}), "");
    // The landing point depends on the peer as well as the division, so the expected value is
    // computed for ANA.
    EXPECT_EQ(account(ANA)["position"], engine::from_vec3(QNV39Nexus::approach(4, ANA)));
    // A missing or malformed era is the central services.
    ASSERT_EQ(apply(ANA, "v39_hub", {{"era", "4"}}), "");
    EXPECT_EQ(account(ANA)["position"], engine::from_vec3(QNV32Nexus::spawn(ANA)));
}

TEST_F(NexusKindsTest, TheContractIsClaimedOnceAtItsOwnDivisionsPanel) {
    complete_contract(ANA, 4);
    // ANA stands in division 0 with a contract of division 4. Asking for era 0 fits the place but
    // not the contract, and asking for era 4 fits the contract but not the place, so each request
    // meets its own refusal.
    stand(ANA, centre(0));
    EXPECT_EQ(apply(ANA, "v39_quest_claim", {{"era", 0}}), "Contract: 6 inamici și un boss, împreună cu Party-ul.");
    EXPECT_EQ(apply(ANA, "v39_quest_claim", {{"era", 4}}), "Apropie-te de panoul Nexus-ului acestei epoci.");
    // Twenty metres from the centre still counts as being at the panel.
    stand(ANA, centre(4) + glm::dvec3(0, 0, 20));
    // The account was completed at sign-in, so xp is compared with its value before the claim and
    // not with an assumed 0.
    const int64_t xp = engine::int_field(account(ANA), "xp");
    const auto weekly = [&] { return engine::int_field(engine::field(account(ANA), "v38_progress"), "weekly"); };
    const int64_t weekly_before = weekly();
    ASSERT_EQ(apply(ANA, "v39_quest_claim", {{"era", 4}}), "");
    EXPECT_EQ(account(ANA)["coins"], 80);
    EXPECT_EQ(engine::int_field(account(ANA), "xp"), xp + 120);
    EXPECT_TRUE(engine::bool_field(account(ANA)["v39_quest"], "claimed"));
    EXPECT_EQ(weekly(), weekly_before + 1) << "the claim counts for the week";
    // The seen key is built from the contract's id, here nexus_c1.
    EXPECT_TRUE(account(ANA)["v38_progress"]["seen"].contains("quest:nexus_c1"));
    // A contract already claimed gets the same text as one that does not qualify, and the coins
    // stay at 80.
    EXPECT_EQ(apply(ANA, "v39_quest_claim", {{"era", 4}}), "Contract: 6 inamici și un boss, împreună cu Party-ul.");
    EXPECT_EQ(account(ANA)["coins"], 80);

    // A claimed contract makes way for the next; an open one does not.
    ASSERT_EQ(apply(ANA, "v39_quest_accept", {{"era", 4}}), "");
    const std::string id = engine::text_field(account(ANA)["v39_quest"], "id");
    // The new id is the 6 characters of the prefix followed by 32 more.
    EXPECT_EQ(id.size(), 6u + 32u);
    EXPECT_EQ(id.rfind("nexus_", 0), 0u);
    EXPECT_EQ(apply(ANA, "v39_quest_accept", {{"era", 4}}), "Ai deja un contract Nexus activ.");
    EXPECT_EQ(apply(ANA, "v39_checkpoint", {{"era", 4}}), "");
    EXPECT_EQ(account(ANA)["v39_checkpoint"], 4);
    EXPECT_EQ(apply(ANA, "v39_dance", {{"era", 4}}), "Acțiune Nexus necunoscută.");
}

TEST_F(NexusKindsTest, AGroupEntryChecksEveryoneBeforeItMovesAnyone) {
    const glm::dvec3 panel = centre(0) + glm::dvec3(0, 0, 10);
    stand(ANA, panel);
    stand(DAN, panel);
    auto* ready = tree->add_autoload(std::make_unique<V41Ready>());
    // Each case changes a few things in the state that the loop resets, and names the refusal that
    // must follow.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        Variant data;
        std::string result;
    };
    const std::vector<Case> cases = {
        {"a member leads",
         [&] {
             // A party is stored under its leader's id with the members as a list, so here DAN
             // leads and ANA is only a member.
             social->parties = {{DAN, {DAN, ANA}}};
         },
         {{"era", 0}, {"mode", "Era"}},
         "Liderul Party-ului pornește intrarea comună."},
        {"solo as text is not solo",
         [&] {
             // The text "true" is not the boolean, so the request still counts as the party's and
             // meets the leader check.
             social->parties = {{DAN, {DAN, ANA}}};
         },
         {{"era", 0}, {"mode", "Era"}, {"solo", "true"}},
         "Liderul Party-ului pornește intrarea comună."},
        {"mode not text", [&] {}, {{"era", 0}, {"mode", 5}}, "Activitate necunoscută."},
        {"no ready check",
         [&] {
             // The loop has cleared the ready entry, so the party is valid but nobody has
             // confirmed.
             social->parties = {{ANA, {ANA, DAN}}};
         },
         {{"era", 0}, {"mode", "Era"}},
         "Fiecare participant trebuie să confirme Pregătit înainte de intrarea Party-ului."},
        {"a member far from the panel",
         [&] {
             social->parties = {{ANA, {ANA, DAN}}};
             // The approved entry matches the request in leader, era, mode and members, so the
             // only thing wrong is where DAN stands.
             ready->submitting = V41Ready::Entry{ANA, 0, "Era", {ANA, DAN}};
             stand(DAN, PLAZA);
         },
         {{"era", 0}, {"mode", "Era"}},
         "Adunați întregul Party la același Nexus, la maximum 30 m de panou."},
        {"a member on another map",
         [&] {
             social->parties = {{ANA, {ANA, DAN}}};
             ready->submitting = V41Ready::Entry{ANA, 0, "Era", {ANA, DAN}};
             account(DAN)["v32_map"] = "world";
         },
         {{"era", 0}, {"mode", "Era"}},
         "Toți colegii trebuie să fie disponibili în Nexus."},
        {"sixteen already in the event",
         [&] {
             // Peers 100 to 115 make sixteen, so there is no place left even for one player going
             // solo.
             for (int p = 100; p < 116; ++p) {
                 coop->event_peers.insert(p);
             }
             coop->event = Variant{{"kind", "Temporal Invasion"}};
         },
         {{"era", 0}, {"mode", "Co-op Mission"}, {"solo", true}},
         "Nu sunt suficiente locuri pentru întregul Party."},
        {"another division's event",
         [&] {
             coop->event = Variant{{"kind", "Rift Boss"}, {"v39_era", 4}};
         },
         {{"era", 0}, {"mode", "World Boss"}, {"solo", true}},
         "Arena Nexus găzduiește o altă activitate; așteaptă încheierea ei."},
    };
    for (const Case& c : cases) {
        // Everything a case may have changed is put back first, so the order of the cases does not
        // matter.
        social->parties.clear();
        ready->submitting.reset();
        coop->event = Variant::object();
        coop->event_peers.clear();
        stand(DAN, panel);
        account(DAN)["v32_map"] = "nexus";
        // A leftover from an earlier batch. A refused entry must drop it, or a later commit could
        // act on a peer who is not part of this request.
        QNV39Nexus::staged = {99};
        c.arrange();
        // Both accounts are copied after the case is arranged, so the comparison covers only what
        // the request did. A party moved halfway would show in one of them.
        const Variant ana = account(ANA);
        const Variant dan = account(DAN);
        EXPECT_EQ(apply(ANA, "v39_activity", c.data), c.result) << c.name;
        EXPECT_EQ(account(ANA), ana) << c.name;
        EXPECT_EQ(account(DAN), dan) << c.name;
        EXPECT_TRUE(QNV39Nexus::staged.empty()) << c.name << ": the last batch is gone";
    }
}

TEST_F(NexusKindsTest, AnApprovedPartyTravelsIntoTheEraAndIsStaged) {
    const glm::dvec3 panel = centre(4) + glm::dvec3(5, 0, 0);
    stand(ANA, panel);
    stand(DAN, panel);
    social->parties = {{ANA, {ANA, DAN}}};
    // Without an approved entry for this same leader, era, mode and party, the request would be
    // refused as in the test above.
    tree->add_autoload(std::make_unique<V41Ready>())->submitting = V41Ready::Entry{ANA, 4, "Era", {ANA, DAN}};
    ASSERT_EQ(apply(ANA, "v39_activity", {{"era", 4}, {"mode", "Era"}}), "");
    // The batch keeps the party's order, with the leader first.
    EXPECT_EQ(QNV39Nexus::staged, (std::vector<int>{ANA, DAN}));
    for (const int peer : {ANA, DAN}) {
        EXPECT_EQ(account(peer)["v32_map"], "world");
        EXPECT_EQ(account(peer)["era"], 4);
        EXPECT_EQ(account(peer)["v39_checkpoint"], 4);
    }
    // Members are placed side by side: ANA lands at x -21 and DAN 1.8 m further, at -19.2, so they
    // do not arrive inside each other.
    const glm::vec3 first = engine::to_vec3(account(ANA)["position"]);
    const glm::vec3 second = engine::to_vec3(account(DAN)["position"]);
    EXPECT_NEAR(first.x, -21.0f, 1e-3);
    EXPECT_NEAR(second.x - first.x, 1.8f, 1e-3);
    EXPECT_NEAR(first.z, 15.0f, 1e-3);
}

TEST_F(NexusKindsTest, TheArenaTakesAnIdentifiedPlayerWhileItsEntryIsOpen) {
    auto* arena = tree->find<V10Arena>();
    ASSERT_NE(arena, nullptr);
    stand(ANA, centre(0) + glm::dvec3(0, 0, 10));
    const Variant solo{{"era", 0}, {"mode", "Arena"}, {"solo", true}};
    const std::string closed = "Arena este în pauză sau intrarea s-a închis.";
    const std::string not_ready = "Un coleg nu este pregătit pentru arena acestei epoci.";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string result;
    };
    const std::vector<Case> cases = {
        {"idle", [&] { arena->phase = "idle"; }, closed},
        {"running a minute and more",
         [&] {
             arena->phase = "running";
             // At 61 s the entry has closed, while the accepted entry further down comes in at 30
             // s of the same phase.
             arena->running_seconds = 61.0;
         },
         closed},
        {"a full roster",
         [&] {
             // Ten peers fill the roster, so even a solo player finds no place.
             for (int p = 100; p < 110; ++p) {
                 arena->roster.insert(p);
             }
         },
         "Nu sunt suficiente locuri în Arena."},
        {"not identified to the arena", [&] { arena->identified_peers.clear(); }, not_ready},
        {"its era not opened by the passport", [&] { account(ANA).erase("v20_progress"); }, not_ready},
    };
    for (const Case& c : cases) {
        // The starting state for each case is one in which the entry would be open, so the refusal
        // comes from what the case arranges.
        arena->phase = "open";
        arena->running_seconds = 0.0;
        arena->roster.clear();
        arena->identified_peers = {ANA};
        account(ANA)["v20_progress"] = Variant{{"tier", 2}};
        // Completes the account after its progress is replaced, so that a completion made by the
        // rule itself would not look like a change.
        QNV32Profile::ensure(account(ANA));
        c.arrange();
        // Taken after arrange, because the passport case edits the account itself.
        const Variant before = account(ANA);
        EXPECT_EQ(apply(ANA, "v39_activity", solo), c.result) << c.name;
        EXPECT_EQ(account(ANA), before) << c.name;
    }

    arena->phase = "running";
    arena->running_seconds = 30.0;
    arena->roster.clear();
    arena->identified_peers = {ANA};
    // The landing point is measured from this portal: 2.2 m less in x and 1.5 m more in z, so 37.8
    // and 51.5.
    arena->portal = glm::vec3(40.0f, 1.0f, 50.0f);
    account(ANA)["v20_progress"] = Variant{{"tier", 2}};
    ASSERT_EQ(apply(ANA, "v39_activity", solo), "");
    EXPECT_EQ(account(ANA)["v32_map"], "world");
    EXPECT_EQ(account(ANA)["era"], 1) << "the castle arena's era";
    // The checkpoint is the division the player left from, 0, although the arena itself is in era
    // 1.
    EXPECT_EQ(account(ANA)["v39_checkpoint"], 0);
    EXPECT_EQ(account(ANA)["position"], engine::from_vec3(glm::vec3(40.0f - 2.2f, 1.0f, 51.5f)));
    EXPECT_TRUE(QNV39Nexus::staged_arena);
    EXPECT_EQ(QNV39Nexus::staged, (std::vector<int>{ANA}));
    // The commit turns the staged batch into an arena join, with ANA joined exactly once, and
    // lowers the arena flag so the next batch does not inherit it.
    QNV39Nexus::commit(*tree);
    EXPECT_EQ(arena->joined_matches, (std::vector<int>{ANA}));
    EXPECT_FALSE(QNV39Nexus::staged_arena);
}

TEST_F(NexusKindsTest, OnlyKillsOfAnEventOfTheContractsDivisionCount) {
    const Variant open{{"id", "nexus_c2"}, {"era", 0}, {"kills", 5}, {"boss", 0}, {"claimed", false}};
    const Variant grunt{{"boss", false}};
    const Variant boss{{"boss", true}};
    // A contract, the running event and a killed enemy, with the contract expected afterwards.
    struct Case {
        const char* name;
        Variant contract;
        Variant event;
        Variant enemy;
        Variant after;
    };
    // The expected contracts are built from one another, so each differs from open only in the
    // fields set here. Killing the boss also counts as a kill: 5 becomes 6 and boss goes from 0 to
    // 1.
    Variant claimed = open;
    claimed["claimed"] = true;
    Variant six = open;
    six["kills"] = 6;
    Variant six_boss = six;
    six_boss["boss"] = 1;
    // Kills stop at 6. An event without an era, or with another division's era, leaves the
    // contract as it was, even when its boss falls.
    const Case cases[] = {
        {"a kill", open, {{"v39_era", 0}}, grunt, six},
        {"the boss", open, {{"v39_era", 0}}, boss, six_boss},
        {"past six", six, {{"v39_era", 0}}, grunt, six},
        {"another division's event", open, {{"v39_era", 4}}, boss, open},
        {"an event no division started", open, {{"kind", "Rift Boss"}}, boss, open},
        {"a claimed contract", claimed, {{"v39_era", 0}}, boss, claimed},
        {"no contract", Variant(), {{"v39_era", 0}}, boss, Variant()},
    };
    for (const Case& c : cases) {
        coop->event = c.event;
        // The key is removed first, so the last case runs with no contract at all and not with an
        // empty one left by an earlier case.
        account(ANA).erase("v39_quest");
        if (!c.contract.is_null()) {
            account(ANA)["v39_quest"] = c.contract;
        }
        QNV39Nexus::quest_progress(*tree, account(ANA), c.enemy);
        EXPECT_EQ(engine::field(account(ANA), "v39_quest"), c.after) << c.name;
    }
}

TEST_F(NexusKindsTest, AFailedJoinPutsTheCoopTablesBack) {
    const glm::dvec3 panel = centre(0) + glm::dvec3(0, 0, 10);
    stand(ANA, panel);
    stand(DAN, panel);
    social->parties = {{ANA, {ANA, DAN}}};
    tree->add_autoload(std::make_unique<V41Ready>())->submitting = V41Ready::Entry{ANA, 0, "Co-op Mission", {ANA, DAN}};
    // ANA comes first in the party and is not refused, so the failure falls on the second member.
    // Whatever the first join wrote has to be undone.
    coop->join_refusals[DAN] = "Nu te poți alătura acum.";
    // The co-op tables as they were before any join; the same copy serves the rollback at the end.
    const Variant before = QNV39Nexus::backup(*tree);
    EXPECT_EQ(apply(ANA, "v39_activity", {{"era", 0}, {"mode", "Co-op Mission"}}), "Nu te poți alătura acum.");
    EXPECT_EQ(QNV39Nexus::backup(*tree), before);
    EXPECT_TRUE(QNV39Nexus::staged.empty());

    // Only the refusal is lifted. The ready entry is not set again, so this also shows that the
    // failed attempt did not use it up.
    coop->join_refusals.clear();
    ASSERT_EQ(apply(ANA, "v39_activity", {{"era", 0}, {"mode", "Co-op Mission"}}), "");
    EXPECT_EQ(coop->event["v39_era"], 0);
    // The event is stored under its own kind: the mode "Co-op Mission" runs as "Temporal
    // Invasion".
    EXPECT_EQ(coop->event["kind"], "Temporal Invasion");
    EXPECT_EQ(coop->event_peers, (std::set<int>{ANA, DAN}));
    // DAN sent nothing himself but gets a contract for division 0 too. The default of -1 keeps a
    // missing era from passing as 0.
    EXPECT_EQ(engine::int_field(account(DAN)["v39_quest"], "era", -1), 0);
    EXPECT_EQ(QNV39Nexus::staged, (std::vector<int>{ANA, DAN}));
    // A refused save puts the tables back and forgets the batch.
    QNV39Nexus::rollback(*tree, before);
    EXPECT_TRUE(coop->event_peers.empty());
    EXPECT_TRUE(QNV39Nexus::staged.empty());
}

} // namespace
