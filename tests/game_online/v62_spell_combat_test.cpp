// The staffs' spells the server casts on the combat maps: which maps, each spell's combat row, every refusal
// (which changes and sends nothing), the jobs a cast queues and when they strike, the beam's rays, heal's caps,
// the shield rule, the rollback of a failed commit, and a client's academy request on a combat map and off one.
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/net/multiplayer.h"
#include "game/arena/v10_arena_standin.h"
#include "game/battle/v49_battle_standin.h"
#include "game/creatures/v22_magic.h"
#include "game/creatures/v62_spell_combat.h"
#include "game/online/v34_trade_standin.h"
#include "game/online/v36_coop_standin.h"
#include "game/raids/v52_flood_standin.h"
#include "tests/game_online/request_host.h"
#include "tests/support/game_process.h"
#include "tests/support/game_tree.h"

namespace {

using engine::Variant;
using testing_env::BOB;

// BOB (peer 7) stands at the origin of the flooded city, holding the red staff and owning both staffs, with every
// lesson learned and full mana.
class SpellCombatTest : public testing_env::RequestHostTest {
protected:
    // Both pointers are borrowed from the tree that the base SetUp builds, so they are looked up
    // only after it has succeeded.
    V22Magic* magic = nullptr;
    QNV62SpellCombat* combat = nullptr;
    // Cooldowns for direct casts, passed to server_cast by reference. A key such as
    // "v62:7:red_bolt" joins peer and spell, and a time still ahead of the clock blocks the cast.
    std::map<std::string, double> clocks;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RequestHostTest::SetUp());
        magic = tree->find<V22Magic>();
        combat = &tree->service<QNV62SpellCombat>();
        Variant& bob = account(BOB);
        bob["weapon"] = "red_staff";
        bob["weapons"] = Variant::array({"staff", "red_staff"});
        bob["hp"] = 100.0;
        bob["mana"] = 100.0;
        // This entry alone puts BOB on a combat map; its instance is stamped on the jobs he
        // queues.
        bob["v52_flood"] = Variant{{"instance", "f1"}};
        // Mana is held twice, in the account and in this player row. The refusals below lower only
        // the row, so the row is what the price is checked against, while a paid cast lowers both.
        Variant& row = network->players[REMOTE];
        row["mana"] = 100.0;
        row["era"] = 0;
        row["spell_count"] = 7;
        network->players[OWN]["era"] = 0;
    }

    // Goes straight to the server's rule, past the packet decoding, and returns whether the cast
    // was accepted.
    bool cast(const std::string& id, glm::vec3 at = {0.0f, 0.0f, -10.0f}) {
        return combat->server_cast(REMOTE, id, at, clocks);
    }
    // Delivers an encoded packet as if the peer had sent it, so the arguments pass through
    // decoding and may be malformed on purpose.
    void request(int peer, const Variant& args) {
        const auto packet = engine::net::encode_call("V7Network", "_cast", args);
        network->multiplayer.deliver(peer, 0, packet.data(), packet.size());
    }
    // The accounts and the row are kept as full copies, the rest as counts, which is enough to
    // notice anything added to those lists.
    struct Trace {
        Variant accounts;
        Variant row;
        size_t broadcasts;
        int persists;
        size_t jobs;
        size_t clocks;
        size_t effects;
    };
    // Both cooldown maps are summed: cast() fills the fixture's own, which a request off the wire
    // has no way to reach.
    Trace trace() {
        return {world->accounts,
                network->players[REMOTE],
                network->broadcasts.size(),
                world->persists,
                magic->jobs.size(),
                clocks.size() + combat->clocks.size(),
                tree->service<V10Arena>().red_effects.size()};
    }
    void expect_unchanged(const Trace& before) {
        const Trace now = trace();
        EXPECT_EQ(now.accounts, before.accounts);
        EXPECT_EQ(now.row, before.row);
        EXPECT_EQ(now.broadcasts, before.broadcasts);
        EXPECT_EQ(now.persists, before.persists);
        EXPECT_EQ(now.jobs, before.jobs);
        EXPECT_EQ(now.clocks, before.clocks);
        EXPECT_EQ(now.effects, before.effects);
    }
    // The clock moves before the tree steps, and by the same amount, so cooldowns read from the
    // clock and waits counted from the step agree.
    void frame(int64_t ms = 10) {
        advance_ms(ms);
        tree->step(static_cast<double>(ms) / 1000.0);
    }
    // Counts the strikes recorded by the flood's own service, so a job landing on another map
    // would not show up here.
    size_t flood_strikes() { return tree->service<V52Flood>().spells.calls.size(); }
};

TEST_F(SpellCombatTest, TheCombatMapsAndTheirRows) {
    // The empty key is tested too, so an account with no known map is not treated as being in
    // combat.
    for (const char* key : {"world", "nexus", ""}) {
        EXPECT_FALSE(QNV62SpellCombat::handles(key)) << key;
    }
    for (const std::string_view key : QNV62SpellCombat::MAPS) {
        EXPECT_TRUE(QNV62SpellCombat::handles(std::string(key))) << key;
    }
    // Pins the number of maps: adding one fails here until the expectation is raised.
    EXPECT_EQ(QNV62SpellCombat::MAPS.size(), 14u);
    const Variant fire = QNV62SpellCombat::config("fire");
    EXPECT_EQ(engine::text_field(fire, "name"), "Flacără");
    EXPECT_EQ(engine::float_field(fire, "damage"), 38.0);
    EXPECT_EQ(engine::float_field(fire, "radius"), 1.6);
    EXPECT_EQ(engine::float_field(fire, "range"), 38.0);
    EXPECT_EQ(engine::float_field(QNV62SpellCombat::config("wave"), "radius"), 5.0);
    EXPECT_EQ(engine::float_field(QNV62SpellCombat::config("heal"), "damage"), 0.0);
    EXPECT_EQ(engine::float_field(QNV62SpellCombat::config("meteor_strike"), "damage"), 130.0);
    // The meteor's combat row goes by meteor_strike; an id without a row yields an empty value,
    // not an error, and callers can test for that.
    EXPECT_TRUE(QNV62SpellCombat::config("v22_meteor").empty());
}

// Off the combat maps and for every failed check nothing changes and nothing is sent.
TEST_F(SpellCombatTest, EachRefusalChangesAndSendsNothing) {
    // These are copies, not references, because each case damages the originals and they are
    // restored from here.
    const Variant bob = account(BOB);
    const Variant row = network->players[REMOTE];
    struct Case {
        std::string name;
        std::function<void()> set;
        std::string id = "red_bolt";
        glm::vec3 at{0.0f, 0.0f, -10.0f};
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Most cases break one condition and leave the rest valid, so the refusal can be put down to
    // it. The numbers sit just past their limits: 45.5 m against 45, and for the beam 7 + 41.9 =
    // 48.9 mana against a full price of 49.
    const std::vector<Case> cases{
        {"the open world", [&] { account(BOB).erase("v52_flood"); }},
        {"the Nexus",
         [&] {
             account(BOB).erase("v52_flood");
             account(BOB)["v32_map"] = "nexus";
         }},
        {"blink", [] {}, "blink"},
        {"no combat row", [] {}, "v22_meteor"},
        {"unknown id", [] {}, "nonsense"},
        {"not a finite point", [] {}, "red_bolt", {nan, 0.0f, 0.0f}},
        {"beyond 45 m", [] {}, "red_bolt", {0.0f, 0.0f, -45.5f}},
        {"downed", [&] { tree->service<V36Coop>().downed_peers.insert(REMOTE); }},
        {"reserved by a trade", [&] { tree->service<V34Trade>().reserved_peers.insert(REMOTE); }},
        {"no health", [&] { account(BOB)["hp"] = 0.0; }},
        {"a form worn", [&] { account(BOB)["v22_form"] = "bear"; }},
        {"another weapon held", [&] { account(BOB)["weapon"] = "staff"; }},
        {"the staff not owned", [&] { account(BOB)["weapons"] = Variant::array({"red_staff"}); }, "fire"},
        {"the lesson not learned", [&] { network->players[REMOTE]["spell_count"] = 0; }, "fire"},
        {"cooling down", [&] { clocks["v62:7:red_bolt"] = tree->clock().unix_time() + 1.0; }},
        {"short of mana", [&] { network->players[REMOTE]["mana"] = 5.9; }},
        {"the beam's continuation unpaid", [&] { network->players[REMOTE]["mana"] = 7.0 + 41.9; }, "red_beam"},
        {"no room for the beam's jobs",
         [&] {
             // With 26 jobs waiting there is no room for the beam's seven, so the cast must be
             // refused whole before anything is paid, not queued in part.
             for (int i = 0; i < 26; ++i) {
                 magic->add_job(0, "v22_frost", {0.0f, 0.0f, 0.0f});
             }
         },
         "red_beam"},
        {"battle match not active",
         [&] {
             // The account names a match, but the battle service does not list the peer as
             // fighting, and the entry alone is not enough.
             account(BOB).erase("v52_flood");
             account(BOB)["v49_battle"] = Variant{{"match", "m1"}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The matching weapon is put in hand before the case's own change, so the wrong weapon is
        // not what refuses the other cases, and the case about the weapon can still override it.
        account(BOB)["weapon"] = c.id == "fire" || c.id == "blink" ? "staff" : "red_staff";
        c.set();
        // Taken after the case's change, so that only what the cast does can count as a
        // difference.
        const Trace before = trace();
        EXPECT_FALSE(cast(c.id, c.at));
        expect_unchanged(before);
        // Everything a case may have touched is put back, including the jobs and the peer sets,
        // which live outside the account and the row.
        account(BOB) = bob;
        network->players[REMOTE] = row;
        tree->service<V36Coop>().downed_peers.clear();
        tree->service<V34Trade>().reserved_peers.clear();
        clocks.clear();
        magic->jobs.clear();
    }
    // The counterpart to the refusals: if the fixture itself were unfit to cast, every case above
    // would pass for the wrong reason.
    account(BOB)["weapon"] = "staff";
    EXPECT_TRUE(cast("fire")) << "every check passes once nothing is wrong";
}

// How many jobs each spell queues, where, and when each strikes.
TEST_F(SpellCombatTest, EachSpellQueuesItsJobs) {
    struct Case {
        std::string id;
        glm::vec3 at;
        std::vector<double> waits;
        bool at_caster;
    };
    // The waits are seconds from the cast. The beam strikes every 0.2 s and the storm every 0.3 s
    // starting at 0.15. The bolt's 20 m in 0.5 s fits 40 m/s, and the 24 m in 1.0 s of fire and
    // fire_blast fits 24 m/s. The meteor takes 1.2 s and the shockwave strikes at once. Shield and
    // heal queue nothing.
    const std::vector<Case> cases{
        {"red_beam", {0.0f, 0.0f, -10.0f}, {0.2, 0.4, 0.6, 0.8, 1.0, 1.2, 1.4}, false},
        {"temporal_storm", {0.0f, 0.0f, -10.0f}, {0.15, 0.45, 0.75, 1.05, 1.35, 1.65}, true},
        {"meteor_strike", {0.0f, 0.0f, -10.0f}, {1.2}, false},
        {"red_bolt", {0.0f, 0.0f, -20.0f}, {0.5}, false},
        {"fire_blast", {0.0f, 0.0f, -24.0f}, {1.0}, false},
        {"shockwave", {0.0f, 0.0f, -24.0f}, {0.0}, true},
        {"fire", {0.0f, 0.0f, -24.0f}, {1.0}, false},
        {"red_shield", {0.0f, 0.0f, -24.0f}, {}, true},
        {"heal", {0.0f, 0.0f, -24.0f}, {}, true},
    };
    // The caster stands off the origin, so a job placed or timed from the world's origin would
    // give wrong numbers.
    const glm::vec3 caster{3.0f, 0.0f, 0.0f};
    network->players[REMOTE]["position"] = Variant::array({caster.x, caster.y, caster.z});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        magic->jobs.clear();
        clocks.clear();
        // The beam alone costs 49 of 100 mana, so without a refill the later spells would be
        // refused for want of it.
        network->players[REMOTE]["mana"] = 100.0;
        // Spells whose row has a color belong to the plain staff, the others to the red one.
        account(BOB)["weapon"] = QNV62SpellCombat::config(c.id).contains("color") ? "staff" : "red_staff";
        ASSERT_TRUE(cast(c.id, caster + c.at));
        // The loop indexes the jobs by the list of waits, so the counts must match before it runs.
        ASSERT_EQ(magic->jobs.size(), c.waits.size());
        for (size_t i = 0; i < c.waits.size(); ++i) {
            const SpellJob& job = magic->jobs[i];
            // No frame has run yet, so tick still holds the whole wait. The life is 0.15 s longer,
            // for example 0.65 for the bolt's 0.5, so the job outlives its strike.
            EXPECT_NEAR(job.tick, c.waits[i], 1e-3);
            EXPECT_NEAR(job.life, c.waits[i] + 0.15, 1e-3);
            EXPECT_EQ(job.at, c.at_caster ? caster : caster + c.at);
            EXPECT_EQ(job.origin, caster + glm::vec3(0.0f, 1.4f, 0.0f));
            EXPECT_EQ(job.map, "flood");
            EXPECT_EQ(job.instance, "f1");
        }
    }
}

// A fire job cast 24 m away strikes once, one second after the cast.
TEST_F(SpellCombatTest, AFireJobStrikesOnceASecondLater) {
    account(BOB)["weapon"] = "staff";
    ASSERT_TRUE(cast("fire", {0.0f, 0.0f, -24.0f}));
    // 98 frames of 10 ms make 0.98 s, just short of the strike, and four more make 1.02 s.
    // Checking on both sides avoids relying on a sum of steps hitting exactly 1.0.
    for (int i = 0; i < 98; ++i) {
        frame();
    }
    EXPECT_EQ(flood_strikes(), 0u);
    for (int i = 0; i < 4; ++i) {
        frame();
    }
    ASSERT_EQ(flood_strikes(), 1u);
    EXPECT_EQ(tree->service<V52Flood>().spells.calls[0],
              (Variant{{"peer", REMOTE}, {"id", "fire"}, {"damage", 38.0}, {"radius", 1.6}}));
    // Half a second more passes the job's life of 1.15 s, so it must have gone without a second
    // strike.
    for (int i = 0; i < 50; ++i) {
        frame();
    }
    EXPECT_EQ(flood_strikes(), 1u);
    EXPECT_TRUE(magic->jobs.empty());
}

// The beam pays its seven ticks up front; each job draws one ray for the peers of the map before it strikes.
TEST_F(SpellCombatTest, TheBeamPaysUpFrontAndEachJobDrawsOneRay) {
    ASSERT_TRUE(cast("red_beam", {0.0f, 1.0f, -10.0f}));
    // Seven ticks at 7 mana each are 49, taken at the cast from both copies of the mana.
    EXPECT_NEAR(engine::float_field(network->players[REMOTE], "mana"), 100.0 - 49.0, 1e-9);
    EXPECT_NEAR(engine::float_field(account(BOB), "mana"), 100.0 - 49.0, 1e-9);
    auto& arena = tree->service<V10Arena>();
    ASSERT_EQ(arena.red_effects.size(), 1u) << "the cast's own effect, to BOB only: the host plays elsewhere";
    EXPECT_EQ(arena.red_effects[0].to, REMOTE);
    EXPECT_EQ(arena.red_effects[0].caster, "world:7");
    EXPECT_EQ(arena.red_effects[0].stage, "cast");
    EXPECT_EQ(arena.red_effects[0].origin, glm::vec3(0.0f, 1.35f, 0.0f));
    // 1.6 s runs past the last tick at 1.4 s and the end of its life at 1.55 s.
    for (int i = 0; i < 160; ++i) {
        frame();
    }
    EXPECT_EQ(flood_strikes(), 7u);
    size_t rays = 0;
    for (const auto& sent : arena.red_effects) {
        // The cast's own effect is in the same list, so only those of stage tick are counted.
        rays += sent.stage == "tick" && sent.id == "red_beam" ? 1 : 0;
    }
    EXPECT_EQ(rays, 7u);
}

TEST_F(SpellCombatTest, HealStopsAtTheSkillsCapAndShieldsProtect) {
    struct Case {
        Variant skills;
        double cap;
    };
    account(BOB)["weapon"] = "staff";
    // The base cap is 100; health adds 25 and vitality_2 adds 20. All three skills together give
    // 145, so herbalist adds nothing to the cap.
    for (const Case& c : {Case{Variant::array(), 100.0}, Case{Variant::array({"health"}), 125.0},
                          Case{Variant::array({"vitality_2"}), 120.0},
                          Case{Variant::array({"health", "vitality_2", "herbalist"}), 145.0}}) {
        SCOPED_TRACE(c.cap);
        clocks.clear();
        account(BOB)["skills"] = c.skills;
        // Starting ten below the cap makes the heal reach it and be cut there, for example from
        // 135 to 145. The result must appear in both the account and the player row.
        account(BOB)["hp"] = c.cap - 10.0;
        network->players[REMOTE]["mana"] = 100.0;
        ASSERT_TRUE(cast("heal"));
        EXPECT_EQ(engine::float_field(account(BOB), "hp"), c.cap);
        EXPECT_EQ(engine::float_field(network->players[REMOTE], "hp"), c.cap);
        EXPECT_TRUE(magic->jobs.empty());
    }
    const double now = tree->clock().unix_time();
    struct Shield {
        const char* name;
        Variant record;
        double factor;
    };
    // Protection depends only on the stored end time against the given now: 0.25 while it lies
    // ahead, 1.0 once past or when the record has none.
    for (const Shield& s :
         {Shield{"ahead", Variant{{"v62_shield_until", now + 1.0}}, 0.25},
          Shield{"past", Variant{{"v62_shield_until", now - 1.0}}, 1.0}, Shield{"missing", Variant::object(), 1.0}}) {
        EXPECT_EQ(QNV62SpellCombat::protection(s.record, now), s.factor) << s.name;
    }
    // Ties the rule to the spell: the cast has to leave on the account the same end time that
    // protection reads.
    ASSERT_TRUE(cast("shield"));
    EXPECT_EQ(QNV62SpellCombat::protection(account(BOB), tree->clock().unix_time()), 0.25);
}

TEST_F(SpellCombatTest, AFailedCommitRestoresTheAccountBeforeAnythingIsSent) {
    // Every write step reports failure, so the commit cannot go through.
    world->persist_faults.at_step = [](engine::WriteVerifiedStep) { return false; };
    const Trace before = trace();
    EXPECT_FALSE(cast("red_shield"));
    // The number of persists is not compared here, unlike in expect_unchanged; what matters is
    // that the account, the row, the cooldowns and everything sent are as before.
    const Trace now = trace();
    EXPECT_EQ(now.accounts, before.accounts);
    EXPECT_EQ(now.row, before.row);
    EXPECT_EQ(now.broadcasts, before.broadcasts);
    EXPECT_EQ(now.clocks, before.clocks);
    EXPECT_EQ(now.effects, before.effects);
    // With writes working again the same cast must succeed at once, which it could not if the
    // failed one had left a cooldown or taken the staff away.
    world->persist_faults.at_step = nullptr;
    EXPECT_TRUE(cast("red_shield")) << "no cooldown was started";
}

// A client's academy request on the battle map with an active match is cast there: committed, announced, and its
// job strikes at the point; in the open world it is checked, paid and committed, queues no job and reaches the
// clients as an approval.
TEST_F(SpellCombatTest, AClientRequestIsCastOnACombatMapAndOnlyApprovedElsewhere) {
    auto& battle = tree->service<V49Battle>();
    account(BOB).erase("v52_flood");
    // A match counts as active only when several places agree: the account's entry, the battle's
    // fighters and held weapon, and the arena's active peers.
    account(BOB)["v49_battle"] = Variant{{"match", "m1"}};
    account(BOB)["weapon"] = "staff";
    battle.fighting.insert(REMOTE);
    battle.weapons[REMOTE] = "staff";
    tree->service<V60Arena>().active_peers.insert(REMOTE);
    std::vector<int> approved;
    // Peer and index are packed into one number, so index 2 from peer 7 reads 72.
    network->spell_approved.connect(network->life(),
                                    [&](int peer, int index, glm::vec3) { approved.push_back(peer * 10 + index); });

    // A request carries a spell's index, not its id; index 0 is fire, as the recorded strike
    // confirms.
    request(REMOTE, Variant::array({0, Variant::array({0.0, 0.0, -12.0})}));
    ASSERT_EQ(combat->requests.size(), 1u);
    EXPECT_TRUE(combat->requests[0].accepted);
    // On the battle map the commit goes through the battle's own save for this peer.
    EXPECT_EQ(battle.combat_saves, std::vector<int>{REMOTE});
    EXPECT_NEAR(engine::float_field(network->players[REMOTE], "mana"), 89.0, 1e-9);
    ASSERT_GE(network->broadcasts.size(), 2u);
    // The order matters: the new mana goes out before the cast is shown.
    EXPECT_EQ(network->broadcasts[network->broadcasts.size() - 2].method, "_mana");
    EXPECT_EQ(network->broadcasts.back().method, "_show_cast");
    ASSERT_EQ(magic->jobs.size(), 1u);
    EXPECT_EQ(magic->jobs[0].at, glm::vec3(0.0f, 0.0f, -12.0f));
    // The point is 12 m away, so the fire lands after about half a second, and 0.8 s covers both
    // the strike and the rest of the job's life.
    for (int i = 0; i < 80; ++i) {
        frame();
    }
    ASSERT_EQ(battle.spells.calls.size(), 1u);
    ASSERT_TRUE(magic->jobs.empty()) << "struck once and gone";
    EXPECT_EQ(engine::text_field(battle.spells.calls[0], "id"), "fire");

    // The match is left in both places, which puts BOB back in the open world with no other
    // change.
    battle.fighting.clear();
    account(BOB).erase("v49_battle");
    const int persists = world->persists;
    approved.clear();
    // Another index is used, so the cooldown of the fire just cast does not stand in the way.
    request(REMOTE, Variant::array({2, Variant::array({0.0, 0.0, -12.0})}));
    ASSERT_EQ(combat->requests.size(), 2u);
    EXPECT_TRUE(combat->requests[1].accepted);
    EXPECT_EQ(world->persists, persists + 1);
    EXPECT_TRUE(magic->jobs.empty()) << "the caster's client applies it";
    EXPECT_EQ(network->broadcasts.back().method, "_show_cast");
    EXPECT_EQ(approved, std::vector<int>{72}) << "the host's own copy of the broadcast";

    // Bad input off the wire: nothing is cast and nothing sent.
    const Trace before = trace();
    // The cases are an index past the end, a negative one, a point with two coordinates and an id
    // where the index belongs.
    for (const Variant& args :
         {Variant::array({7, Variant::array({0.0, 0.0, 0.0})}), Variant::array({-1, Variant::array({0.0, 0.0, 0.0})}),
          Variant::array({0, Variant::array({0.0, 0.0})}), Variant::array({"fire", Variant::array({0.0, 0.0, 0.0})})}) {
        request(REMOTE, args);
    }
    expect_unchanged(before);
}

// ------------------------------------------------------------------------------------------------ on loopback

// A dedicated server and a client: an academy request off the combat maps is paid on the server, queues nothing
// there and comes back to the client as an approval; on the flooded city the server queues the job itself.
TEST(SpellCombatWireTest, TheServerAnswersAClientsRequestOnAndOffTheCombatMaps) {
    testing_env::UserDir user_dir;
    testing_env::GameProcess server({"--server"});
    testing_env::GameProcess client;
    // The port is chosen at run time, so the client has to read it back from the server's network.
    ASSERT_TRUE(testing_env::host_on_free_port(*server.network));
    ASSERT_EQ(client.network->join_game("127.0.0.1:" + std::to_string(server.network->listen_port)), V7Network::OK);
    const std::vector<engine::SceneTree*> trees{&server.tree, &client.tree};
    // Both sides must be ready: the client has its own id, where 1 is the server's, and the server
    // has a row for it. Both trees are stepped together, since neither can finish the exchange
    // alone.
    ASSERT_TRUE(testing_env::step_trees_until(
        trees, [&] { return client.id() > 1 && server.network->players.contains(client.id()); }));
    const std::string id(64, 'a');
    // The peer is tied to its account by hand, in place of a sign-in.
    server.world().peer_accounts[client.id()] = id;
    Variant& account = server.world().accounts[id];
    account = Variant{{"player_id", "wire"}, {"weapon", "staff"}, {"weapons", Variant::array({"staff"})},
                      {"hp", 100.0},         {"mana", 100.0},     {"seq", 0}};
    Variant& row = server.network->players[client.id()];
    row["mana"] = 100.0;
    row["spell_count"] = 7;
    std::vector<std::pair<int, int>> approved;
    // Connected on the client's network, so an approval counts only after it has crossed the
    // connection.
    client.network->spell_approved.connect(client.network->life(),
                                           [&](int peer, int index, glm::vec3) { approved.emplace_back(peer, index); });
    auto* server_magic = server.tree.find<V22Magic>();

    client.network->request_spell_cast(2, {0.0, 0.0, -12.0});
    ASSERT_TRUE(testing_env::step_trees_until(trees, [&] { return !approved.empty(); }));
    EXPECT_EQ(approved.front(), std::make_pair(client.id(), 2));
    EXPECT_LT(engine::float_field(server.network->players[client.id()], "mana"), 100.0);
    EXPECT_TRUE(server_magic->jobs.empty()) << "off the combat maps the caster's client applies it";

    // Changing the account on the server is enough to move the player: the map is looked up anew
    // for the next request.
    account["v52_flood"] = Variant{{"instance", "f1"}};
    // Emptied so that the next wait cannot end on the first approval.
    approved.clear();
    client.network->request_spell_cast(0, {0.0, 0.0, -12.0});
    ASSERT_TRUE(testing_env::step_trees_until(trees, [&] { return !approved.empty(); }));
    EXPECT_EQ(approved.front(), std::make_pair(client.id(), 0));
    EXPECT_EQ(server_magic->jobs.size(), 1u) << "the flood's fire is the server's to strike";
}

} // namespace
