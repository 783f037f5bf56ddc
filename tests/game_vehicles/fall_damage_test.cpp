// Fall and impact damage: the formulas, the solo fall of the player's own physics step, and the server's check of
// pushed poses (airborne marking, water and lava, player-built floors, fatal falls and failed writes).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "addons/network/v7_network.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "game/courses/v31_arenas_standin.h"
#include "game/creatures/creature.h"
#include "game/online/v33_social_standin.h"
#include "game/online/v37_social_standin.h"
#include "game/online/v9_world.h"
#include "game/vehicles/v37_physics.h"
#include "game/world/terrain_state.h"
#include "game/world/v42_surface.h"
#include "tests/game_player/player_fixture.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"

using engine::Variant;
namespace P = QNV37Physics;

namespace {

// Checks fall and impact damage at three levels: the bare formulas, a player or creature stepped
// in a solo tree, and a server that judges poses one by one. The solo tests let physics produce
// the landing, while the server tests have no body at all and feed positions through a manual
// clock. On the server a fall is the gap between a remembered peak and the landing, so the
// account, the live row and the fall tables must agree from pose to pose. NaN stands in for a
// broken height, speed or coordinate.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Both formulas are pinned on each side of their thresholds, and a negative or NaN input has to
// cost nothing. The second argument of the fall formula scales the result: 62.96 of 100 HP at 10 m
// becomes 157.41 of 250.
TEST(FallFormula, FallsAndImpactsTakeTheirTabledHp) {
    struct Case {
        double height;
        double damage;
    };
    // The values are not one straight line. From 10 m to 15 m the damage grows by 18.52, or about
    // 3.70 a metre; carried on to 19.9 m that would give 99.63, but 99.0 is expected, and the full
    // 100 comes only at 20 m.
    for (const Case& c : {Case{4.79, 0.0}, Case{4.8, 50.0}, Case{10.0, 62.96}, Case{15.0, 81.48}, Case{19.9, 99.0},
                          Case{20.0, 100.0}, Case{35.0, 100.0}, Case{-3.0, 0.0}, Case{NaN, 0.0}}) {
        EXPECT_NEAR(P::fall_damage(c.height), c.damage, 0.005) << c.height << " m";
    }
    EXPECT_NEAR(P::fall_damage(10.0, 250.0), 157.41, 0.005) << "a share of the maximum HP";
    EXPECT_EQ(P::fall_damage(20.0, 250.0), 250.0);

    // Here the field named height holds a speed in m/s. The expected damage is 6 for each m/s
    // above 2, so 17 gives 15 * 6 = 90; it is zero below 3 m/s and capped at 110, which 20.34
    // would pass with 110.04.
    for (const Case& c : {Case{2.99, 0.0}, Case{3.0, 6.0}, Case{17.0, 90.0}, Case{18.0, 96.0}, Case{20.33, 109.98},
                          Case{20.34, 110.0}, Case{40.0, 110.0}, Case{NaN, 0.0}}) {
        EXPECT_NEAR(P::damage_for_speed(c.height), c.damage, 1e-3) << c.height << " m/s";
    }
}

class SoloFall : public testing_env::PlayerTest {};

// The player drops from a height onto the floor through its own physics steps.
TEST_F(SoloFall, ALandingCostsTheFallsShare) {
    // An hp of 100 means full health whatever the player's maximum is; another number is taken as
    // it stands.
    struct Case {
        const char* name;
        float height;
        double hp;
        bool rebirth;
        bool dead;
        double hp_after; // as a share of the maximum HP, or -1 for hp - fall_damage
        bool rebirth_after;
        bool notice;
    };
    // The two rebirth rows differ in what kills. A 25 m fall is deadly by its height and uses up
    // the rebirth without reviving, whereas 12 m only exceeds the 10 HP left, so the rebirth is
    // spent and the player goes on with half the maximum.
    const Case cases[] = {
        {"4.7 m costs nothing", 4.7f, 100.0, false, false, 1.0, false, false},
        {"10 m costs 63%", 10.0f, 100.0, false, false, -1.0, false, true},
        {"25 m kills past the rebirth", 25.0f, 100.0, true, true, 0.0, false, false},
        {"12 m that empties the HP leaves the rebirth to revive", 12.0f, 10.0, true, false, 0.5, false, false},
    };
    for (const Case& c : cases) {
        notices.clear();
        game->state["v7_rebirth"] = c.rebirth;
        spawn({0.0f, c.height + 0.05f, 0.0f});
        const double max_hp = game->max_hp();
        game->state["hp"] = c.hp == 100.0 ? max_hp : c.hp;
        // The cap of 400 steps ends the wait if the player never lands; the assertion after it
        // then names the case.
        for (int i = 0; i < 400 && !player->is_on_floor(); ++i) {
            steps(1);
        }
        ASSERT_TRUE(player->is_on_floor()) << c.name;
        steps(2);
        EXPECT_EQ(player->dead, c.dead) << c.name;
        // For the 10 m row with a maximum of 100 this gives 100 - 62.96 = 37.04. The tolerance of
        // 0.35 leaves room for HP regained in the steps after the landing.
        const double expected = c.hp_after < 0.0 ? max_hp - P::fall_damage(c.height, max_hp) : c.hp_after * max_hp;
        EXPECT_NEAR(engine::float_field(game->state, "hp"), expected, 0.35) << c.name;
        EXPECT_EQ(engine::bool_field(game->state, "v7_rebirth"), c.rebirth_after) << c.name;
        // The notice names the whole HP the fall took (the HP may have regenerated a little since).
        const double lost = (c.hp == 100.0 ? max_hp : c.hp) - engine::float_field(game->state, "hp");
        const std::string prefix = "Cădere • −";
        const auto shown =
            std::find_if(notices.begin(), notices.end(), [&](const std::string& n) { return n.starts_with(prefix); });
        ASSERT_EQ(shown != notices.end(), c.notice) << c.name;
        if (c.notice) {
            EXPECT_EQ(*shown, prefix + std::to_string(static_cast<int>(lost + 0.5)) + " HP") << c.name;
        }
        // The same game serves every row, so a death must not carry over into the next one.
        player->dead = false;
    }
}

// The sample makes the surface deep water during the dive, then goes back to its default before
// the player walks on. A peak kept from the 30 m drop would be charged on that first dry floor, so
// the HP must be exactly what it was.
TEST_F(SoloFall, ADiveIntoDeepWaterAndAWalkAshoreCostNothing) {
    sample = {QNV42Surface::WATER, 1.0, true};
    spawn({0.0f, 30.05f, 0.0f});
    const double hp = game->max_hp();
    game->state["hp"] = hp;
    for (int i = 0; i < 400 && player->position().y > 0.5f; ++i) {
        steps(1);
    }
    steps(10);
    sample = {};
    player->velocity = {0.0f, 0.0f, -3.0f};
    steps(30);
    EXPECT_EQ(engine::float_field(game->state, "hp"), hp);
    EXPECT_TRUE(notices.empty() || notices.back().find("Cădere") == std::string::npos);
}

// A car runs into a creature: knocked down for 2 s on layer 0 with the speed's damage, once.
TEST_F(SoloFall, AnImpactKnocksACreatureDownOnce) {
    auto* wolf = zone->add_new<QNCreature>("Wolf");
    wolf->kind = "wolf";
    wolf->defn = Variant{{"name", "Lup"}, {"hp", 300.0}};
    wolf->set_position({5.0f, 1.0f, 5.0f});
    steps(1);
    wolf->hp = 300.0;
    const double now = tree.clock().unix_time();
    struct Case {
        const char* name;
        double speed;
        double hp_after;
    };
    // At 17 m/s the damage is 90, so 300 becomes 210. The third row repeats the hit on the same
    // creature and expects 210 again, because it is still knocked down.
    for (const Case& c : {Case{"below 3 m/s", 2.9, 300.0}, Case{"17 m/s", 17.0, 210.0},
                          Case{"a second pass while down", 17.0, 210.0}}) {
        P::impact_offline(*wolf, c.speed);
        EXPECT_NEAR(wolf->hp, c.hp_after, 1e-9) << c.name;
    }
    // The meta value is wrapped in a small object so that the field reader can turn it into a
    // number.
    EXPECT_NEAR(engine::float_field(Variant{{"k", wolf->get_meta("v37_knock_until")}}, "k"), now + 2.0, 0.05);
    EXPECT_EQ(wolf->get_collision_layer(), 0u);
    EXPECT_EQ(wolf->velocity, glm::vec3(0.0f));
}

// A server tree hosting a session with one signed-in peer whose poses the test pushes through the fall check.
class ServerFall : public ::testing::Test {
protected:
    static constexpr int PEER = 5;
    const std::string IDENTITY = std::string(64, 'c');
    testing_env::UserDir user_dir;
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    // Members are built in the order they are declared, so the clock has to stand above the tree
    // that takes it. Time then moves only when a test advances it.
    engine::SceneTree tree{engine::SceneTreeOptions{{}, true, clock}};
    V9World* world = nullptr;
    V37Social* social = nullptr;
    V7Network* network = nullptr;
    // A dry meadow point of era 0 and its ground.
    glm::dvec3 meadow{3, 0, 4};

    // A port reported free can be taken before the server binds it, so hosting is tried up to five
    // times, each with a new port. The variable is set only within one pass of the loop, which is
    // why hosting happens inside it. The meadow's height is read last, from the tree's own
    // terrain.
    void SetUp() override {
        world = tree.add_autoload(std::make_unique<V9World>());
        tree.add_autoload(std::make_unique<V33Social>());
        social = tree.add_autoload(std::make_unique<V37Social>());
        network = tree.add_autoload(std::make_unique<V7Network>());
        for (int attempt = 0; attempt < 5 && !network->active(); ++attempt) {
            testing_env::ScopedEnv env("VMN_SERVER_PORT", std::to_string(testing_env::free_udp_port()));
            network->host_game(true);
        }
        ASSERT_TRUE(network->active());
        ASSERT_TRUE(world->prepare_host());
        world->peer_accounts[PEER] = IDENTITY;
        world->accounts[IDENTITY] = Variant{{"era", 0}, {"hp", 100.0}, {"position", Variant::array({0, 0, 0})}};
        meadow.y = QNV42Surface::terrain(tree.service<QNTerrainState>(), 0, meadow);
    }

    Variant& account() { return world->accounts[IDENTITY]; }
    QNV37FallTables& tables() { return tree.service<QNV37FallTables>(); }
    // One pose after `gap_ms`; a taken pose moves the live row as the add-on does.
    bool push(const glm::dvec3& p, int64_t gap_ms = 100) {
        // Time moves before the check, while the row still holds the last taken pose, so the gap
        // belongs to this move. A refused pose leaves the row as it was.
        clock->advance_usec(gap_ms * 1000);
        const bool taken = P::server_pose(tree, PEER, p);
        if (taken) {
            Variant& row = network->players[PEER];
            row["position"] = Variant::array({p.x, p.y, p.z});
            row["last_pose_ms"] = clock->ticks_msec();
        }
        return taken;
    }
    // Poses from `height` above the point straight down to its ground, `per_pose` metres each.
    void descend(const glm::dvec3& at, double height, double per_pose, int64_t gap_ms) {
        // With 15 m and 2.99 m a pose the heights are 15, 12.01, 9.02, 6.03, 3.04 and 0.05, and
        // the last push lands exactly on the ground.
        for (double h = height; h > 0.0; h -= per_pose) {
            push(at + glm::dvec3(0, h, 0), gap_ms);
        }
        push(at, gap_ms);
    }
};

TEST_F(ServerFall, WalkingDownASlopeNeverMarksTheFall) {
    struct Case {
        const char* name;
        double per_pose;
        int64_t gap_ms;
    };
    // The first row moves at 10 m/s but only half a metre a pose; the other two take long steps at
    // just under 6 m/s. Neither kind may count as a fall, although each descent is 15 m in all.
    for (const Case& c : {Case{"0.5 m a pose", 0.5, 50}, Case{"6 m/s over half-second poses", 2.99, 500},
                          Case{"6 m/s over 0.2 s poses", 1.19, 200}}) {
        push(meadow + glm::dvec3(0, 15, 0));
        descend(meadow, 15.0, c.per_pose, c.gap_ms);
        EXPECT_EQ(account()["hp"], 100.0) << c.name;
        EXPECT_FALSE(tables().airborne.contains(PEER)) << c.name;
    }
}

// The first drop covers 15 m in one pose and leaves 100 - 81.48 = 18.52 HP, with 81 in the notice.
// The second, from 25 m, is fatal: the account returns to full HP at the spawn point, the peer is
// warped there, and the peak is erased so that the warp is not taken for another fall.
TEST_F(ServerFall, ADropCostsItsShareAndAFatalOneRespawns) {
    push(meadow + glm::dvec3(0, 15, 0));
    EXPECT_TRUE(push(meadow));
    EXPECT_NEAR(engine::float_field(account(), "hp"), 18.52, 0.01);
    ASSERT_EQ(social->notices.size(), 1u);
    EXPECT_EQ(social->notices[0].text, "Fall • −81 HP");
    EXPECT_EQ(world->profiles_sent.size(), 1u);
    EXPECT_TRUE(network->broadcasts.empty());

    push(meadow + glm::dvec3(0, 25, 0));
    EXPECT_FALSE(push(meadow)) << "the pose of a fatal fall is dropped";
    EXPECT_EQ(account()["hp"], 100.0);
    const Variant spawn = engine::from_vec3(QNV31Arenas::safe_spawn(account()));
    EXPECT_EQ(account()["position"], spawn);
    EXPECT_EQ(social->notices.back().text, "Fatal fall • respawn");
    ASSERT_EQ(network->broadcasts.size(), 1u);
    EXPECT_EQ(network->broadcasts[0].method, "_warp_player");
    EXPECT_EQ(network->broadcasts[0].args, Variant::array({PEER, spawn}));
    EXPECT_FALSE(tables().peaks.contains(PEER));
}

TEST_F(ServerFall, WaterLavaAndSeatsClearThePeakAndAFloorEndsTheFall) {
    struct Case {
        const char* name;
        glm::dvec3 landing;
        Variant extra;
        bool peak_kept;
    };
    const Case cases[] = {
        {"the river", {111, 0.3, 0}, Variant::object(), false},
        {"the crater's lava", {145, 19.0, 94}, Variant::object(), false},
        {"in a vehicle", {3, 2, 4}, Variant{{"v33_vehicle_id", "car_1"}}, false},
        {"on a mount", {3, 2, 4}, Variant{{"v26_mount_id", "horse_1"}}, false},
        {"in the air", {3, 2, 4}, Variant::object(), true},
    };
    // Each row starts with no peak and a fresh account, then drops 20 m in one pose. The last
    // three share one point above the meadow: without a seat the peak stays for the landing still
    // to come, and with one it goes.
    for (const Case& c : cases) {
        tables().forget(PEER);
        account() = Variant{{"era", 0}, {"hp", 100.0}};
        for (const auto& [key, value] : c.extra.items()) {
            account()[key] = value;
        }
        push(c.landing + glm::dvec3(0, 20, 0));
        push(c.landing);
        EXPECT_EQ(tables().peaks.contains(PEER), c.peak_kept) << c.name;
        EXPECT_EQ(account()["hp"], 100.0) << c.name;
    }
    // Out of the water onto the bank: the dive is forgotten.
    tables().forget(PEER);
    account() = Variant{{"era", 0}, {"hp", 100.0}};
    push({111, 30.3, 0});
    push({111, 0.3, 0});
    push(meadow, 500);
    EXPECT_EQ(account()["hp"], 100.0);

    // A player-built floor 5 m up: a 20 m fall onto it is a 15 m one.
    const glm::dvec3 floor = meadow + glm::dvec3(0, 5, 0);
    world->structures["f"] =
        Variant{{"id", "wood_floor"}, {"era", 0}, {"pos", Variant::array({floor.x, floor.y, floor.z})}};
    // The first pose is 20 m above the terrain. Measured to the terrain the fall would be fatal,
    // measured to the floor it costs 81.48.
    push(floor + glm::dvec3(0, 15, 0));
    EXPECT_TRUE(push(floor));
    EXPECT_NEAR(engine::float_field(account(), "hp"), 100.0 - P::fall_damage(15.0), 1e-6);
}

TEST_F(ServerFall, AFailedWriteRestoresTheAccountAndTakesThePose) {
    account()["note"] = Variant{{"kept", Variant::array({1, 2})}};
    const Variant before = account();
    // A step that answers false fails the write. The 25 m fall would be fatal, yet nothing may
    // remain of it: the account, nested note included, equals its earlier value, no notice or warp
    // goes out, and the pose is accepted.
    world->persist_faults.at_step = [](engine::WriteVerifiedStep) { return false; };
    push(meadow + glm::dvec3(0, 25, 0));
    EXPECT_TRUE(push(meadow));
    EXPECT_EQ(account(), before);
    EXPECT_TRUE(social->notices.empty());
    EXPECT_TRUE(network->broadcasts.empty());
}

TEST_F(ServerFall, NonFiniteAndUnsignedPosesStoreNothing) {
    push(meadow + glm::dvec3(0, 10, 0));
    const std::map<int, double> peaks = tables().peaks;
    // These calls bypass the push helper, so neither the clock nor the live row takes part. A pose
    // that cannot be judged is let through but must not touch the peaks, since a NaN stored there
    // would spoil later comparisons. The peer without an account leaves no entry either.
    EXPECT_TRUE(P::server_pose(tree, PEER, {3, NaN, 4}));
    EXPECT_TRUE(P::server_pose(tree, PEER, {NaN, 3, 4}));
    EXPECT_EQ(tables().peaks, peaks);
    EXPECT_TRUE(std::isfinite(engine::float_field(account(), "hp")));
    EXPECT_TRUE(P::server_pose(tree, PEER + 1, meadow));
    EXPECT_FALSE(tables().peaks.contains(PEER + 1));
}

} // namespace
