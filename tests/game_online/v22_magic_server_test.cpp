// The supreme spells on a server: the `_cast` request as the transport brings it, every refusal (which changes and
// sends nothing), an accepted cast's price, commit, broadcast, profile and effects, the rollback of a failed
// commit, the jobs of peers who leave, raid damage and the protection of shields and sanctuaries; then a client
// and a dedicated server on loopback, whose caster sees its cooldown only once its effect arrives.
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/net/multiplayer.h"
#include "game/arena/v10_arena_standin.h"
#include "game/battle/v49_battle_standin.h"
#include "game/colosseum/v83_colosseum_standin.h"
#include "game/colosseum/v83_siege_standin.h"
#include "game/creatures/v22_magic.h"
#include "game/creatures/v22_spells.h"
#include "game/creatures/v62_spell_combat.h"
#include "game/online/v34_trade_standin.h"
#include "game/online/v36_coop_standin.h"
#include "game/player/player.h"
#include "game/raids/v18_raid_standin.h"
#include "game/raids/v20_bastion_standin.h"
#include "game/raids/v52_flood_standin.h"
#include "tests/game_online/request_host.h"
#include "tests/support/game_process.h"
#include "tests/support/game_tree.h"

namespace {

using engine::Variant;
using testing_env::ALICE;
using testing_env::BOB;

// NaN and infinity are of a number type, so a type check lets them through and it takes a test for
// finite values to keep them out of a point.
const double NAN_X = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();
const Variant EVERY_SPELL =
    Variant::array({"v22_tornado", "v22_wave", "v22_meteor", "v22_lightning", "v22_frost", "v62_tempest"});

// ALICE plays on the personal host (peer 1) and BOB is the remote peer 7; both hold the staff, every spell and full
// mana, and stand at the origin of era 0.
class SupremeServerTest : public testing_env::RequestHostTest {
protected:
    V22Magic* magic = nullptr;

    // Gives both accounts whatever a cast asks for, so that a test has to break just the one
    // condition it is about.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RequestHostTest::SetUp());
        magic = tree->find<V22Magic>();
        ASSERT_NE(magic, nullptr);
        for (const std::string& id : {ALICE, BOB}) {
            account(id)["v22_spells"] = EVERY_SPELL;
            account(id)["weapon"] = "staff";
            account(id)["hp"] = 100.0;
            account(id)["mana"] = 100.0;
        }
        // Mana is kept twice, in the account and in the peer's row. The row's value decides a
        // cast: the case "short of mana" lowers that one alone and is refused.
        for (const int peer : {OWN, REMOTE}) {
            network->players[peer]["mana"] = 100.0;
            network->players[peer]["era"] = 0;
        }
        // A static flag shared by all tests in the process, hence the reset both before and after
        // each test.
        QNV20Bastion::lines_blocked = false;
    }
    void TearDown() override { QNV20Bastion::lines_blocked = false; }

    // Takes the route of a remote call, packet and argument checks included; tests that call
    // server_cast directly skip that part.
    void cast(int peer, const Variant& args) {
        const auto packet = engine::net::encode_call(V22Magic::SINGLETON, "_cast", args);
        network->multiplayer.deliver(peer, 0, packet.data(), packet.size());
    }
    // Everything a refused cast must leave as it was.
    struct Trace {
        // Accounts and rows are held whole, so a change in any field shows. Logs, jobs and clocks
        // are held by their length, where an accepted cast would add an entry.
        Variant accounts;
        Variant rows;
        size_t broadcasts;
        int persists;
        size_t profiles;
        size_t jobs;
        size_t effects;
        size_t clocks;
    };
    Trace trace() const {
        // The players are keyed by number and a Variant object by text, so the rows are rebuilt
        // under text keys to be compared in one go.
        Variant rows = Variant::object();
        for (const auto& [peer, row] : network->players) {
            rows[std::to_string(peer)] = row;
        }
        return {world->accounts,
                rows,
                network->broadcasts.size(),
                world->persists,
                world->profiles_sent.size(),
                magic->jobs.size(),
                magic->effects_sent.size(),
                magic->clocks.size()};
    }
    // Uses EXPECT throughout, so one run reports each part that changed and not just the first.
    void expect_unchanged(const Trace& before) const {
        const Trace now = trace();
        EXPECT_EQ(now.accounts, before.accounts);
        EXPECT_EQ(now.rows, before.rows);
        EXPECT_EQ(now.broadcasts, before.broadcasts);
        EXPECT_EQ(now.persists, before.persists);
        EXPECT_EQ(now.profiles, before.profiles);
        EXPECT_EQ(now.jobs, before.jobs);
        EXPECT_EQ(now.effects, before.effects);
        EXPECT_EQ(now.clocks, before.clocks);
    }
    // Moves the clock first and then steps the tree by the same span, in milliseconds for the one
    // and seconds for the other. In the reverse order a step would still see the old time and
    // leave due pulses waiting.
    void frame(int64_t ms = 16) {
        advance_ms(ms);
        tree->step(static_cast<double>(ms) / 1000.0);
    }
    // Another signed-in peer with a row.
    void add_peer(int peer, const std::string& id, glm::vec3 at, int64_t era = 0) {
        // The row alone does not make a full peer: peer 11 in the accepted-cast test has a row but
        // no account, and no effect is sent to it.
        bind(peer, id);
        network->players[peer] = Variant{{"display_name", "P" + std::to_string(peer)},
                                         {"position", Variant::array({at.x, at.y, at.z})},
                                         {"mana", 100.0},
                                         {"era", era}};
    }
    // A set drops order and repeats, so tests compare who was reached and not how often or in
    // which order.
    std::set<int> effect_targets() const {
        std::set<int> out;
        for (const auto& sent : magic->effects_sent) {
            out.insert(sent.to);
        }
        return out;
    }
};

TEST_F(SupremeServerTest, MalformedRequestsAreDroppedBeforeAnyCheck) {
    // On the Colosseum map a well-formed cast goes to the mode's own caster; a malformed one never gets there.
    account(BOB)["v83_colosseum"] = Variant{{"instance", "c1"}};
    // Its list of casts tells a dropped request from a refused one. Both leave the trace
    // unchanged, but a request that passed the argument checks would be recorded here.
    auto& colosseum = tree->service<V83Colosseum>();
    const Variant point = Variant::array({0.0, 0.0, -5.0});
    struct Case {
        std::string name;
        Variant args;
    };
    // A valid request has exactly two arguments: the text id of a supreme spell and an array of
    // exactly three finite numbers. Each case breaks one of these rules.
    for (const Case& c : std::vector<Case>{
             {"unknown id", Variant::array({"v22_nova", point})},
             {"id not text", Variant::array({3, point})},
             {"classic id", Variant::array({"fire", point})},
             {"two numbers", Variant::array({"v22_meteor", Variant::array({0.0, 1.0})})},
             {"four numbers", Variant::array({"v22_meteor", Variant::array({0.0, 1.0, 2.0, 3.0})})},
             {"text in the point", Variant::array({"v22_meteor", Variant::array({0.0, "1", 2.0})})},
             {"not a number", Variant::array({"v22_meteor", Variant::array({0.0, NAN_X, 2.0})})},
             {"infinite", Variant::array({"v22_meteor", Variant::array({INF, 0.0, 2.0})})},
             {"point as object", Variant::array({"v22_meteor", Variant{{"x", 1}}})},
             {"missing point", Variant::array({"v22_meteor"})},
             {"extra argument", Variant::array({"v22_meteor", point, 1})},
             {"nothing", Variant::array()},
         }) {
        SCOPED_TRACE(c.name);
        const Trace before = trace();
        cast(REMOTE, c.args);
        expect_unchanged(before);
        EXPECT_TRUE(colosseum.casts.empty());
    }
    // The counterpart to the cases above: the same peer with a well-formed request does reach the
    // Colosseum, so the empty list was not due to the setup.
    cast(REMOTE, Variant::array({"v22_meteor", point}));
    ASSERT_EQ(colosseum.casts.size(), 1u);
    EXPECT_EQ(colosseum.casts[0].peer, REMOTE);
}

// Each case plants one obstacle, sends an otherwise valid meteor and takes the obstacle away
// again. The cases share one fixture, so an incomplete undo would let a later case be refused for
// the wrong reason.
TEST_F(SupremeServerTest, EachRefusalChangesAndSendsNothing) {
    auto& coop = tree->service<V36Coop>();
    auto& trade = tree->service<V34Trade>();
    auto& battle = tree->service<V49Battle>();
    auto* arena = tree->find<V10Arena>();
    ASSERT_NE(arena, nullptr);
    // The default point is 20 m from the caster, well within reach, so distance matters only in
    // the case that sets its own point.
    struct Case {
        std::string name;
        std::function<void()> set;
        std::function<void()> undo;
        glm::vec3 at{0.0f, 0.0f, -20.0f};
    };
    // Taken before the first case; restore puts the whole account back, whichever field a case has
    // changed.
    const Variant bob = account(BOB);
    const auto restore = [&] { account(BOB) = bob; };
    for (const Case& c : std::vector<Case>{
             {"not unlocked", [&] { account(BOB)["v22_spells"] = Variant::array({"v22_frost"}); }, restore},
             {"a form worn", [&] { account(BOB)["v22_form"] = "bear"; }, restore},
             {"no staff", [&] { account(BOB)["weapon"] = "sword"; }, restore},
             {"no health", [&] { account(BOB)["hp"] = 0.0; }, restore},
             {"downed", [&] { coop.downed_peers.insert(REMOTE); }, [&] { coop.downed_peers.clear(); }},
             {"reserved", [&] { trade.reserved_peers.insert(REMOTE); }, [&] { trade.reserved_peers.clear(); }},
             {"in an arena match", [&] { arena->roster.insert(REMOTE); }, [&] { arena->roster.clear(); }},
             {"battle match not active",
              [&] {
                  // Fighter and weapon are in order here. What is missing is peer 7 among the
                  // active peers of V60Arena, which the test of the battle fighter adds.
                  account(BOB)["v49_battle"] = Variant{{"match", "m1"}};
                  battle.fighting.insert(REMOTE);
                  battle.weapons[REMOTE] = "staff";
              },
              [&] {
                  restore();
                  battle.fighting.clear();
              }},
             {"battle weapon no staff",
              [&] {
                  // The account still holds its staff, so the refusal shows that in a battle the
                  // battle's own weapon counts.
                  battle.fighting.insert(REMOTE);
                  battle.weapons[REMOTE] = "sword";
              },
              [&] { battle.fighting.clear(); }},
             {"cooling down", [&] { magic->clocks["7:v22_meteor"] = tree->clock().ticks_msec() + 1; },
              [&] { magic->clocks.clear(); }},
             {"short of mana", [&] { network->players[REMOTE]["mana"] = 44.9; },
              [&] { network->players[REMOTE]["mana"] = 100.0; }},
             {"too far", [] {}, [] {}, {0.0f, 0.0f, -46.1f}},
             {"no row", [&] { network->players.erase(REMOTE); },
              [&] {
                  // The new row has just a position and mana, which is enough for the remaining
                  // cases and the closing cast.
                  network->players[REMOTE] = Variant{{"position", Variant::array({0, 0, 0})}, {"mana", 100.0}};
              }},
             {"no account", [&] { world->peer_accounts.erase(REMOTE); }, [&] { world->peer_accounts[REMOTE] = BOB; }},
             {"full job list",
              [&] {
                  // The jobs belong to peer 1 and still keep peer 7 from casting: the limit holds
                  // for the list as a whole and not per caster.
                  for (size_t i = 0; i < V22Magic::MAX_JOBS; ++i) {
                      magic->add_job(OWN, "v22_frost", {0.0f, 0.0f, 0.0f});
                  }
              },
              [&] { magic->jobs.clear(); }},
         }) {
        SCOPED_TRACE(c.name);
        // The obstacle goes in before the snapshot, so that it is part of the state the refused
        // cast must preserve.
        c.set();
        const Trace before = trace();
        cast(REMOTE, Variant::array({"v22_meteor", Variant::array({c.at.x, c.at.y, c.at.z})}));
        expect_unchanged(before);
        // Runs after the comparison. The cast that closes the test succeeds only if the undo steps
        // have removed the obstacles.
        c.undo();
    }
    // Just inside the reach: the spell's range and 8 metres.
    ASSERT_TRUE(magic->server_cast(REMOTE, "v22_meteor", {0.0f, 0.0f, -45.9f}));
}

// Surrounds the caster with peers who each differ in one respect, then checks price, commit, mana
// broadcast, profile, effect targets and job of a single meteor.
TEST_F(SupremeServerTest, AnAcceptedCastPaysCommitsAndShowsItselfNearby) {
    // This skill lowers the price by 8 percent: the meteor costs 45 * 0.92 = 41.4 and leaves 58.6
    // mana.
    account(BOB)["skills"] = Variant::array({"spell_weaver"});
    add_peer(8, std::string(64, 'c'), {0.0f, 0.0f, -130.0f});   // beyond 100 m of the point
    add_peer(9, std::string(64, 'd'), {0.0f, 0.0f, -30.0f}, 2); // another era
    add_peer(10, std::string(64, 'e'), {0.0f, 0.0f, -30.0f});   // the Nexus
    account(std::string(64, 'e'))["v32_map"] = "nexus";
    network->players[11] = Variant{{"position", Variant::array({0, 0, -30})}, {"era", 0}}; // no account
    add_peer(12, std::string(64, 'f'), {0.0f, 0.0f, -100.0f}); // at the edge, 80 m from the point
    // Read after the peers are added, so that the difference below belongs to the cast alone.
    const int persists = world->persists;

    cast(REMOTE, Variant::array({"v22_meteor", Variant::array({0.0, 0.0, -20.0})}));

    const double mana = 100.0 - 45.0 * 0.92;
    // Row and account must agree after the cast. They are compared with a tolerance because the
    // price is a product of floating-point numbers.
    EXPECT_NEAR(engine::float_field(network->players[REMOTE], "mana"), mana, 1e-9);
    EXPECT_NEAR(engine::float_field(account(BOB), "mana"), mana, 1e-9);
    EXPECT_EQ(world->persists, persists + 1);
    ASSERT_FALSE(network->broadcasts.empty());
    // The last broadcast carries the mana that is left, not the price, together with the caster's
    // peer id.
    EXPECT_EQ(network->broadcasts.back().method, "_mana");
    EXPECT_EQ(network->broadcasts.back().args, Variant::array({REMOTE, mana}));
    ASSERT_FALSE(world->profiles_sent.empty());
    EXPECT_EQ(world->profiles_sent.back(), REMOTE);
    // The host, the caster and peer 12 see the effect. Peer 8 is 110 m from the point, 9 is in
    // another era, 10 on another map and 11 has no account.
    EXPECT_EQ(effect_targets(), (std::set<int>{OWN, REMOTE, 12}));
    ASSERT_EQ(magic->jobs.size(), 1u);
    EXPECT_EQ(magic->jobs[0].peer, REMOTE);
    EXPECT_EQ(magic->jobs[0].at, glm::vec3(0.0f, 0.0f, -20.0f));
    // The server keeps clocks per peer, this one under "7:v22_meteor", while the HUD asks about
    // the local player, here peer 1.
    EXPECT_EQ(magic->hud_cooldown("v22_meteor"), 0.0) << "the host's own player did not cast it";

    // The 58.6 mana left would pay for a second meteor at 41.4, so it is the cooldown that refuses
    // this one.
    const Trace after = trace();
    cast(REMOTE, Variant::array({"v22_meteor", Variant::array({0.0, 0.0, -20.0})}));
    expect_unchanged(after);
    // Moves the clock without stepping the tree: the cooldown is a deadline compared at the next
    // cast, and no frame has to run for it to end.
    advance_ms(20'000);
    EXPECT_TRUE(magic->server_cast(REMOTE, "v22_meteor", {0.0f, 0.0f, -20.0f})) << "the cooldown is over";
}

// Peers 8 and 9 stand at the same spot, 10 m from the point, so only the instance in their
// accounts can tell them apart.
TEST_F(SupremeServerTest, AnEffectReachesOnlyTheCastersInstanceOfItsMap) {
    account(BOB)["v52_flood"] = Variant{{"instance", "f1"}};
    add_peer(8, std::string(64, 'c'), {0.0f, 0.0f, -10.0f});
    account(std::string(64, 'c'))["v52_flood"] = Variant{{"instance", "f2"}};
    add_peer(9, std::string(64, 'd'), {0.0f, 0.0f, -10.0f});
    account(std::string(64, 'd'))["v52_flood"] = Variant{{"instance", "f1"}};
    ASSERT_TRUE(magic->server_cast(REMOTE, "v22_meteor", {0.0f, 0.0f, -20.0f}));
    EXPECT_EQ(effect_targets(), (std::set<int>{REMOTE, 9})) << "the host's own player is in the open world";
    // The job carries the caster's map and instance, by which its later impact finds the right
    // handler.
    ASSERT_EQ(magic->jobs.size(), 1u);
    EXPECT_EQ(magic->jobs[0].map, "flood");
    EXPECT_EQ(magic->jobs[0].instance, "f1");

    // Its impact goes to the flooded city's own handler, with the spell's damage and radius.
    auto& flood = tree->service<V52Flood>();
    // A single frame of one second is enough to bring the impact due, and the meteor strikes just
    // once.
    frame(1000);
    ASSERT_EQ(flood.spells.calls.size(), 1u);
    EXPECT_EQ(flood.spells.calls[0],
              (Variant{{"peer", REMOTE}, {"id", "v22_meteor"}, {"damage", 125.0}, {"radius", 5.0}}));
}

// The aimed point does not matter for this spell: the request names z = -2, yet the job sits at
// the caster's own position (4, 0, 3).
TEST_F(SupremeServerTest, TheSanctuaryCentresOnTheCasterAndShieldsItsAccount) {
    network->players[REMOTE]["position"] = Variant::array({4.0, 0.0, 3.0});
    ASSERT_TRUE(magic->server_cast(REMOTE, "v22_frost", {0.0f, 0.0f, -2.0f}));
    // An exact comparison works because the test's clock stands still unless a test advances it.
    // The shield's deadline is in seconds of unix time and not in ticks.
    EXPECT_EQ(engine::float_field(account(BOB), "v62_shield_until"), tree->clock().unix_time() + 4.0);
    ASSERT_EQ(magic->jobs.size(), 1u);
    EXPECT_EQ(magic->jobs[0].at, glm::vec3(4.0f, 0.0f, 3.0f));
}

// The cast passes every check and fails at the commit, so whatever was changed by then has to be
// taken back.
TEST_F(SupremeServerTest, AFailedCommitPutsTheAccountAndManaBack) {
    // The hook is asked at the steps of the verified write; answering false makes the commit fail.
    world->persist_faults.at_step = [](engine::WriteVerifiedStep) { return false; };
    const Trace before = trace();
    EXPECT_FALSE(magic->server_cast(REMOTE, "v22_frost", {0.0f, 0.0f, 0.0f}));
    // Compared part by part and without the counts of persists and profiles, since this cast,
    // unlike a refused one, gets as far as a commit.
    EXPECT_EQ(trace().accounts, before.accounts);
    EXPECT_EQ(trace().rows, before.rows);
    EXPECT_EQ(trace().broadcasts, before.broadcasts);
    EXPECT_EQ(trace().jobs, before.jobs);
    EXPECT_EQ(trace().effects, before.effects);
    EXPECT_EQ(trace().clocks, before.clocks);
    // With the fault gone the same cast goes through at the same clock time, which a cooldown or a
    // lost price from the failed try would have prevented.
    world->persist_faults.at_step = nullptr;
    EXPECT_TRUE(magic->server_cast(REMOTE, "v22_frost", {0.0f, 0.0f, 0.0f})) << "no cooldown was started";
}

// In a battle the battle's save and profile take the place of the world's, and the battle's weapon
// that of the account's: the sword in the account does no harm.
TEST_F(SupremeServerTest, ABattleFighterCommitsThroughTheBattle) {
    auto& battle = tree->service<V49Battle>();
    account(BOB)["v49_battle"] = Variant{{"match", "m1"}};
    account(BOB)["weapon"] = "sword";
    battle.fighting.insert(REMOTE);
    // Passes the staff check although its name is not plain "staff".
    battle.weapons[REMOTE] = "red_staff";
    // Without this entry the match does not count as active and the cast is refused.
    tree->service<V60Arena>().active_peers.insert(REMOTE);
    const int persists = world->persists;
    const size_t profiles = world->profiles_sent.size();
    ASSERT_TRUE(magic->server_cast(REMOTE, "v22_tornado", {0.0f, 0.0f, -10.0f}));
    EXPECT_EQ(battle.combat_saves, std::vector<int>{REMOTE});
    EXPECT_EQ(battle.combat_profiles_sent, std::vector<int>{REMOTE});
    // The world must not commit as well: its counts stay where they were before the cast.
    EXPECT_EQ(world->persists, persists);
    EXPECT_EQ(world->profiles_sent.size(), profiles);

    // Its pulses go to the battle's own handler.
    frame();
    // The tornado's first pulse is due within the first frame of 16 ms, and one frame brings
    // exactly one call.
    ASSERT_EQ(battle.spells.calls.size(), 1u);
    EXPECT_EQ(engine::int_field(battle.spells.calls[0], "peer"), REMOTE);

    // A failed battle save must roll back like a failed world commit. The spell is another one
    // because the tornado is cooling down and would be refused before the save.
    battle.combat_save_ok = false;
    const Trace before = trace();
    EXPECT_FALSE(magic->server_cast(REMOTE, "v22_meteor", {0.0f, 0.0f, -10.0f}));
    EXPECT_EQ(trace().accounts, before.accounts);
    EXPECT_EQ(trace().rows, before.rows);
}

// On these maps server_cast hands the request over and returns the mode's own answer: true as set
// for the Colosseum, false from the siege, whose answer is left at its default.
TEST_F(SupremeServerTest, TheModesCastForThemselves) {
    auto& colosseum = tree->service<V83Colosseum>();
    auto& siege = tree->service<V83Siege>();
    colosseum.cast_answer = true;
    account(BOB)["v83_colosseum"] = Variant{{"instance", "c1"}};
    EXPECT_TRUE(magic->server_cast(REMOTE, "v22_wave", {1.0f, 2.0f, 3.0f}));
    // The Colosseum record goes first, so that the account is in one mode at a time and the second
    // cast can only belong to the siege.
    account(BOB).erase("v83_colosseum");
    account(BOB)["v83_siege"] = Variant{{"instance", "s1"}};
    EXPECT_FALSE(magic->server_cast(REMOTE, "v22_wave", {1.0f, 2.0f, 3.0f}));
    ASSERT_EQ(colosseum.casts.size(), 1u);
    ASSERT_EQ(siege.casts.size(), 1u);
    EXPECT_EQ(siege.casts[0].at, glm::vec3(1.0f, 2.0f, 3.0f));
    // The mode carries out its own casts; a job here as well would strike a second time.
    EXPECT_TRUE(magic->jobs.empty());
}

// The first frame shows that both jobs outlast a frame while their casters are present, so the
// loss in the second is due to the missing account.
TEST_F(SupremeServerTest, AJobOfAPeerWhoLeftIsDroppedInTheNextFrame) {
    ASSERT_TRUE(magic->server_cast(REMOTE, "v22_frost", {0.0f, 0.0f, 0.0f}));
    ASSERT_TRUE(magic->server_cast(OWN, "v22_frost", {0.0f, 0.0f, 0.0f}));
    frame();
    ASSERT_EQ(magic->jobs.size(), 2u);
    // Only the link from peer to account is cut, while the row stays: the link decides whether a
    // job lives on.
    world->peer_accounts.erase(REMOTE);
    frame();
    ASSERT_EQ(magic->jobs.size(), 1u);
    EXPECT_EQ(magic->jobs[0].peer, OWN);
}

TEST_F(SupremeServerTest, AnEndedSessionForgetsJobsAndClocks) {
    ASSERT_TRUE(magic->server_cast(REMOTE, "v22_frost", {0.0f, 0.0f, 0.0f}));
    // Given a value other than zero so that the reset at the end of the session can be seen.
    magic->flask_queue = 3;
    network->leave_game();
    EXPECT_TRUE(magic->jobs.empty());
    EXPECT_TRUE(magic->clocks.empty());
    EXPECT_EQ(magic->flask_queue, 0);
}

// Clocks are keyed by peer id, and an id can be given out again. Clocks left behind would make a
// newcomer wait for spells cast by someone else.
TEST_F(SupremeServerTest, APeerThatLeavesTakesItsCooldownsAndANewcomerWithItsIdCastsAtOnce) {
    ASSERT_TRUE(magic->server_cast(REMOTE, "v22_frost", {0.0f, 0.0f, 0.0f}));
    ASSERT_TRUE(magic->server_cast(OWN, "v22_frost", {0.0f, 0.0f, 0.0f}));
    auto& combat = tree->service<QNV62SpellCombat>();
    const double later = tree->clock().unix_time() + 60.0;
    // Peer 70 is there for its first digit: clearing by the prefix "v62:7" without the closing
    // colon would take its clock too.
    combat.clocks = {{"v62:7:fire", later}, {"v62:1:fire", later}, {"v62:70:fire", later}};
    const std::string own_clock = std::to_string(OWN) + ":v22_frost";
    ASSERT_TRUE(magic->clocks.contains(own_clock));

    // Raises the signal by hand, which runs the handlers for a departed peer without a real
    // connection to close.
    network->multiplayer.peer_disconnected.emit(REMOTE);
    for (const auto& [key, deadline] : magic->clocks) {
        EXPECT_FALSE(key.starts_with(std::to_string(REMOTE) + ":")) << key;
    }
    EXPECT_TRUE(magic->clocks.contains(own_clock)) << "the others keep theirs";
    // The clocks of peers 1 and 70 remain.
    EXPECT_EQ(combat.clocks.size(), 2u);
    EXPECT_FALSE(combat.clocks.contains("v62:7:fire"));

    // The same id signs in again at the same clock time, with spells and staff set anew, so that a
    // leftover clock would be the thing to refuse the cast.
    add_peer(REMOTE, BOB, {0.0f, 0.0f, 0.0f});
    account(BOB)["v22_spells"] = EVERY_SPELL;
    account(BOB)["weapon"] = "staff";
    EXPECT_TRUE(magic->server_cast(REMOTE, "v22_frost", {0.0f, 0.0f, 0.0f})) << "the id's last holder cast it";
}

// ------------------------------------------------------------------------------------------------ raids

class SupremeRaidTest : public SupremeServerTest {
protected:
    V18Raid* raid = nullptr;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SupremeServerTest::SetUp());
        raid = &tree->service<V18Raid>();
        // The records start without any contribution, so the first hit has to create that field
        // itself.
        for (const std::string_view id : V18Raid::SELECTED) {
            world->raids[std::string(id)] =
                Variant{{"hp", 500.0}, {"max_hp", 500.0}, {"pos", Variant::array({0.0, 0.0, -10.0})}};
        }
    }
    // The keys have the form "7:karnak". A boss in range is struck only if the caster is listed as
    // inside its raid.
    void inside(const std::vector<std::string>& ids) {
        for (const std::string& id : ids) {
            raid->insiders.insert(std::to_string(REMOTE) + ":" + id);
        }
    }
    double hp(const std::string& id) { return engine::float_field(world->raids[id], "hp"); }
};

// Two hits of 120 follow the two ways to commit: the first leaves the boss alive and persists, the
// second brings it to 0 and goes through the finish.
TEST_F(SupremeRaidTest, RaidDamageIsCappedCreditedAndCommitted) {
    const int persists = world->persists;
    ASSERT_TRUE(magic->raid_damage(REMOTE, "karnak", 120.0));
    EXPECT_EQ(hp("karnak"), 380.0);
    EXPECT_EQ(engine::float_field(world->raids["karnak"]["contribution"], BOB), 120.0);
    // Contribution and activity are filed under the account id and not the peer id.
    EXPECT_TRUE(engine::has_field(engine::field(world->raids["karnak"], "v61_activity"), BOB));
    EXPECT_EQ(world->persists, persists + 1);
    EXPECT_EQ(std::set<int>(raid->states_sent.begin(), raid->states_sent.end()), (std::set<int>{OWN, REMOTE}));

    // With 50 health left, a hit of 120 takes and credits 50, which makes 120 + 50 = 170.
    world->raids["karnak"]["hp"] = 50.0;
    ASSERT_TRUE(magic->raid_damage(REMOTE, "karnak", 120.0));
    EXPECT_EQ(hp("karnak"), 0.0);
    EXPECT_EQ(engine::float_field(world->raids["karnak"]["contribution"], BOB), 170.0) << "capped at what was left";
    EXPECT_EQ(raid->finished, std::vector<std::string>{"karnak"});
    EXPECT_EQ(world->persists, persists + 1) << "the finish commits a defeat";

    // Peer 99 is signed in to no account, so there is nobody to credit and the boss keeps its
    // health.
    EXPECT_FALSE(magic->raid_damage(99, "dracula", 10.0)) << "no account";
    EXPECT_EQ(hp("dracula"), 500.0);
}

// The health picks the commit that fails: 500 - 60 leaves 440 and goes through the persist, while
// 10 health falls to 0 and goes through the finish.
TEST_F(SupremeRaidTest, AFailedRaidCommitPutsTheRecordBack) {
    struct Case {
        std::string name;
        double hp;
        std::function<void(bool)> fail;
    };
    for (const Case& c : std::vector<Case>{
             {"persist", 500.0,
              [this](bool on) {
                  // The lambda is wrapped in std::function by name because a lambda and nullptr
                  // have no common type for the conditional expression.
                  world->persist_faults.at_step = on ? std::function<bool(engine::WriteVerifiedStep)>(
                                                           [](engine::WriteVerifiedStep) { return false; })
                                                     : nullptr;
              }},
             {"finish", 10.0, [this](bool on) { raid->finish_ok = !on; }},
         }) {
        SCOPED_TRACE(c.name);
        world->raids["bastion"]["hp"] = c.hp;
        // Taken after the health is set. The whole record is compared later, so a contribution
        // left by the failed hit would show as well.
        const Variant before = world->raids["bastion"];
        const size_t states = raid->states_sent.size();
        c.fail(true);
        EXPECT_FALSE(magic->raid_damage(REMOTE, "bastion", 60.0));
        c.fail(false);
        EXPECT_EQ(world->raids["bastion"], before);
        EXPECT_EQ(raid->states_sent.size(), states);
    }
}

// All the bosses stand at the spell's point except dracula, 20 m away from it. One frame gives one
// bolt each to karnak, storm and obby.
TEST_F(SupremeRaidTest, PulsesStrikeTheRaidsTheCasterFightsInOrderUpToTheLimit) {
    inside({"karnak", "dracula", "bastion", "storm", "obby"});
    world->raids["dracula"]["pos"] = Variant::array({0.0, 0.0, -30.0}); // out of reach
    // Keeps the bastion's boss from being struck although it stands at the point and the caster is
    // inside.
    QNV20Bastion::lines_blocked = true;
    ASSERT_TRUE(magic->server_cast(REMOTE, "v22_lightning", {0.0f, 0.0f, -10.0f}));
    frame();
    // Read from the spell table, so the expected health follows the table if the damage there
    // changes.
    const double bolt = engine::float_field(QNV22Spells::SPELLS["v22_lightning"], "damage");
    EXPECT_EQ(hp("karnak"), 500.0 - bolt);
    EXPECT_EQ(hp("dracula"), 500.0);
    EXPECT_EQ(hp("bastion"), 500.0);
    EXPECT_EQ(hp("storm"), 500.0 - bolt);
    EXPECT_EQ(hp("obby"), 500.0 - bolt);
    EXPECT_EQ(hp("sky_hades"), 500.0) << "the caster is not inside it";
    EXPECT_GE(raid->ensured, 1);

    // The tornado has no limit and slows every boss it strikes.
    ASSERT_TRUE(magic->server_cast(REMOTE, "v22_tornado", {0.0f, 0.0f, -10.0f}));
    frame();
    // The second frame adds one tornado pulse of 18 and no further bolt: the lightning had struck
    // once and was done.
    EXPECT_EQ(hp("obby"), 500.0 - bolt - 18.0);
    // This deadline counts in the clock's milliseconds, unlike a player's shield, which is kept in
    // unix seconds.
    EXPECT_GT(engine::int_field(world->raids["obby"], "v22_slow_until"), tree->clock().ticks_msec());
    EXPECT_FALSE(engine::has_field(world->raids["sky_hades"], "v22_slow_until"));
}

// ------------------------------------------------------------------------------------------------ protection

TEST_F(SupremeServerTest, ShieldsAndSanctuariesProtectThePlayersInside) {
    // Protection has two sources, a deadline in the account and a sanctuary around the player.
    // Neither is present yet, so this is the baseline for both.
    EXPECT_FALSE(magic->is_protected(REMOTE));
    EXPECT_FALSE(magic->is_protected(42)) << "no row";
    account(BOB)["v62_shield_until"] = tree->clock().unix_time() + 1.0;
    EXPECT_TRUE(magic->is_protected(REMOTE));
    // A deadline equal to the present moment has already run out: the comparison is strict.
    account(BOB)["v62_shield_until"] = tree->clock().unix_time();
    EXPECT_FALSE(magic->is_protected(REMOTE));

    // ALICE's sanctuary at the origin covers whoever stands in it on her map, era and instance.
    ASSERT_TRUE(magic->server_cast(OWN, "v22_frost", {0.0f, 0.0f, 0.0f}));
    // The cast also gave ALICE a shield. Clearing it leaves the sanctuary as the one thing that
    // can protect her below.
    account(ALICE)["v62_shield_until"] = 0.0;
    struct Case {
        std::string name;
        glm::vec3 at;
        int64_t era;
        bool inside;
    };
    // The point (3, 3) is about 4.24 m from the centre and is covered, (4, 3.5) is about 5.32 m
    // away and is not. The last case is close enough and fails on the era alone.
    for (const Case& c : std::vector<Case>{
             {"inside", {3.0f, 0.0f, 3.0f}, 0, true},
             {"outside", {4.0f, 0.0f, 3.5f}, 0, false},
             {"another era", {1.0f, 0.0f, 0.0f}, 1, false},
         }) {
        SCOPED_TRACE(c.name);
        network->players[REMOTE]["position"] = Variant::array({c.at.x, c.at.y, c.at.z});
        network->players[REMOTE]["era"] = c.era;
        EXPECT_EQ(magic->is_protected(REMOTE), c.inside);
    }
    // Puts BOB back inside in the right era, so that the false at the end can come only from the
    // sanctuary's end.
    network->players[REMOTE]["position"] = Variant::array({1.0, 0.0, 0.0});
    network->players[REMOTE]["era"] = 0;
    EXPECT_TRUE(magic->is_protected(OWN));
    // 260 frames of 16 ms make 4.16 s, just past the four seconds.
    for (int i = 0; i < 260; ++i) {
        frame();
    }
    EXPECT_FALSE(magic->is_protected(REMOTE)) << "the sanctuary lasts four seconds";
}

// ------------------------------------------------------------------------------------------------ on loopback

TEST(SupremeWireTest, TheCastersCooldownStartsWhenItsEffectArrives) {
    // Declared first and so destroyed last: the directory outlives both processes, which are torn
    // down in reverse order.
    testing_env::UserDir user_dir;
    testing_env::GameProcess server({"--server"});
    testing_env::GameProcess client;
    // The port is chosen at run time and read back for the client, so parallel test runs do not
    // collide on a fixed number.
    ASSERT_TRUE(testing_env::host_on_free_port(*server.network));
    ASSERT_EQ(client.network->join_game("127.0.0.1:" + std::to_string(server.network->listen_port)), V7Network::OK);
    const std::vector<engine::SceneTree*> trees{&server.tree, &client.tree};
    // Both trees must be stepped in turn, as each side handles its packets in its own steps. Id 1
    // is the server's, so a larger one means the client has been given its own.
    ASSERT_TRUE(testing_env::step_trees_until(
        trees, [&] { return client.id() > 1 && server.network->players.contains(client.id()); }));
    const std::string id(64, 'a');
    // Writes the link and the account straight into the server's world in place of a sign-in.
    server.world().peer_accounts[client.id()] = id;
    server.world().accounts[id] = Variant{{"player_id", "wire"},
                                          {"v22_spells", EVERY_SPELL},
                                          {"weapon", "staff"},
                                          {"gear", Variant::object()},
                                          {"weapons", Variant::array({"staff"})},
                                          {"seq", 0}};

    // cast_local works on the client's own game and player, so the client needs a started game and
    // a world before it can ask for a spell.
    Game* game = client.tree.find<Game>();
    game->started = true;
    QNWorld* world = testing_env::add_idle_world(client.tree);
    ASSERT_NE(world->player.get(), nullptr);
    // Keeps the player from falling or moving, so the position copied to the server below stays
    // true.
    world->player->set_physics_process(false);
    // The client checks its own copy of spells, mana and form before it asks; the server decides
    // by its account and row.
    game->state["v22_spells"] = EVERY_SPELL;
    game->state["mana"] = 100.0;
    game->state["v22_form"] = "";
    const glm::vec3 at = world->player->global_position();
    server.network->players[client.id()]["position"] = Variant::array({at.x, at.y, at.z});
    auto* magic = client.tree.find<V22Magic>();
    auto* server_magic = server.tree.find<V22Magic>();

    // True means that a request went out and not that the server accepted it.
    ASSERT_TRUE(magic->cast_local("v22_frost"));
    EXPECT_FALSE(magic->cast_local("v22_frost")) << "one request per 250 ms";
    // Neither tree has been stepped since the request, so no answer can have arrived and the HUD
    // must not show a cooldown yet.
    EXPECT_EQ(magic->hud_cooldown("v22_frost"), 0.0);
    EXPECT_TRUE(magic->jobs.empty()) << "a client keeps no jobs online";
    // The request travels to the server, which accepts it and sends the effect back; its arrival
    // starts the client's clock.
    ASSERT_TRUE(testing_env::step_trees_until(trees, [&] { return magic->hud_cooldown("v22_frost") > 0.0; }));
    EXPECT_GT(magic->hud_cooldown("v22_frost"), 17.0);
    // Removes the limit on requests, so the HUD's cooldown is the only thing left to refuse the
    // next try. The key staying absent shows that no request was made.
    magic->clocks.erase("request:v22_frost");
    EXPECT_FALSE(magic->cast_local("v22_frost")) << "no request while the HUD's cooldown runs";
    EXPECT_FALSE(magic->clocks.contains("request:v22_frost"));
    // One job on the server for three tries on the client: the two refused ones never became a
    // cast.
    EXPECT_EQ(server_magic->jobs.size(), 1u);
    EXPECT_LT(engine::float_field(server.network->players[client.id()], "mana"), 100.0);

    // Ends the session on the client's side first, then steps the server alone until it holds no
    // job any more.
    client.network->leave_game();
    EXPECT_EQ(magic->hud_cooldown("v22_frost"), 0.0) << "the session's clocks went with it";
    ASSERT_TRUE(testing_env::step_trees_until({&server.tree}, [&] { return server_magic->jobs.empty(); }));
}

} // namespace
