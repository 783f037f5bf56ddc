// The jump router and the long jump: a normal jump's height, two quick presses boosting once, the window, a press
// after the apex, presses that leave a slide, a mantle, a climb or a lift cabin, a bike's wheelie, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/variant.h"
#include "game/player/v29_jump.h"
#include "game/player/v31_motion.h"
#include "game/vehicles/v26_horse.h"
#include "game/vehicles/v26_mounts.h"
#include "game/vehicles/v33_present.h"
#include "game/vehicles/v33_vehicle.h"
#include "game/vehicles/v46_elevator.h"
#include "tests/game_player/player_fixture.h"

namespace {

using engine::Variant;
using testing_env::PlayerTest;

class JumpRouting : public PlayerTest {
protected:
    bool flag(const char* key) const { return player->has_meta(key) && engine::to_bool(player->get_meta(key)); }
    double now() const { return static_cast<double>(tree.clock().ticks_msec()) / 1000.0; }

    // Steps until the body lands again (at most 3 s); the highest point above the start and the step it came at.
    std::pair<float, int> fly() {
        const float start = player->position().y;
        float highest = 0.0f;
        int at = 0;
        for (int i = 1; i <= 180; ++i) {
            steps(1);
            if (player->position().y - start > highest) {
                highest = player->position().y - start;
                at = i;
            }
            if (player->is_on_floor() && player->velocity.y <= 0.0f && i > 2) {
                break;
            }
        }
        // The step after touching down is the first that knows it stands.
        steps(1);
        return {highest, at};
    }
};

TEST_F(JumpRouting, ANormalJumpPeaksNearOnePointFourMetresUpAfterAThirdOfASecond) {
    stand();
    QNV29Jump::request(*player);
    EXPECT_TRUE(flag(QNV31Motion::ARMED));
    const auto [highest, at] = fly();
    // 7.8 m/s against 22 m/s²; the fixed step's sum lands a few centimetres above the exact 1.38 m.
    EXPECT_NEAR(highest, 1.38f, 0.08f);
    EXPECT_NEAR(at * STEP, 0.35, 0.03);
    EXPECT_FALSE(flag(QNV31Motion::ARMED)) << "landing clears the arming";
}

// A second press: quick while rising boosts once along the move; late, or after the apex, never boosts.
TEST_F(JumpRouting, OnlyAQuickSecondPressWhileRisingGivesOneLongJump) {
    struct Case {
        const char* name;
        int rise_steps;   // steps between the presses
        double press_age; // how long before the second press the first is taken to have been
        bool boosts;
    };
    for (const Case c :
         {Case{"quick", 3, 0.05, true}, Case{"after 0.3 s", 3, 0.30, false}, Case{"after the apex", 26, 0.05, false}}) {
        stand();
        player->yaw = 0.0f;
        player->touch_move = {1.0f, 0.0f};
        QNV29Jump::request(*player);
        steps(c.rise_steps);
        player->set_meta(QNV31Motion::PRESS, now() - c.press_age);
        QNV29Jump::request(*player);
        steps(1);
        EXPECT_EQ(flag(QNV31Motion::BOOSTED), c.boosts) << c.name;
        if (c.boosts) {
            EXPECT_GE(player->velocity.y, 8.6f - 23.0f * static_cast<float>(STEP)) << c.name;
            EXPECT_NEAR(player->velocity.x, QNV31Motion::LONG_SPEED, 1e-3f) << c.name << ": along the move";
            EXPECT_NEAR(player->velocity.z, 0.0f, 1e-3f) << c.name;
            // A third quick press is a normal press in the air: no second boost.
            QNV29Jump::request(*player);
            EXPECT_FALSE(flag(QNV31Motion::QUEUED)) << c.name;
            steps(static_cast<int>(QNV31Motion::LONG_TIME / STEP) - 2);
            EXPECT_NEAR(glm::length(glm::vec2(player->velocity.x, player->velocity.z)), QNV31Motion::LONG_SPEED, 1e-3f)
                << c.name << ": the boost lasts 0.34 s";
        } else {
            EXPECT_LT(flat_speed(), 7.0f) << c.name;
        }
        fly();
        EXPECT_FALSE(flag(QNV31Motion::QUEUED)) << c.name << ": landing clears the queue";
        EXPECT_FALSE(flag(QNV31Motion::ARMED)) << c.name;
    }
}

// A press out of a slide, a mantle or a ladder climb leaves it and jumps at once with a full jump.
TEST_F(JumpRouting, APressLeavesASlideAMantleOrAClimbWithAFullJump) {
    struct Case {
        const char* name;
        void (*set)(QNPlayer&);
    };
    const Case cases[] = {
        {"slide",
         [](QNPlayer& p) {
             p.sliding = true;
             p.dodge_timer = 0.3f;
             p.dodge_direction = {1.0f, 0.0f, 0.0f};
         }},
        {"mantle", [](QNPlayer& p) { p.mantle_time = 0.3f; }},
        {"climb", [](QNPlayer& p) { p.set_meta("v16_climbing", true); }},
    };
    for (const Case& c : cases) {
        stand();
        c.set(*player);
        QNV29Jump::request(*player);
        EXPECT_FALSE(player->sliding) << c.name;
        EXPECT_EQ(player->dodge_timer, 0.0f) << c.name;
        EXPECT_EQ(player->mantle_time, 0.0f) << c.name;
        EXPECT_FALSE(flag("v16_climbing")) << c.name;
        EXPECT_TRUE(flag(QNV31Motion::ARMED)) << c.name;
        steps(1);
        EXPECT_GT(player->velocity.y, 7.0f) << c.name;
    }
}

TEST_F(JumpRouting, InALiftCabinAPressLeavesItAndCancelsTheTrip) {
    stand();
    player->set_meta("v33_lifting", true);
    player->set_meta(std::string(QNV46Elevator::STATE), Variant{{"id", "Skyscraper_10"}});
    QNV29Jump::request(*player);
    EXPECT_FALSE(player->has_meta("v33_lifting"));
    EXPECT_FALSE(player->has_meta(std::string(QNV46Elevator::STATE)));
    EXPECT_TRUE(player->has_meta(std::string(QNV46Elevator::JUMP_MARK))) << "no cabin safety until landed outside";
    EXPECT_FALSE(player->has_meta(QNV31Motion::PRESS)) << "the cabin's jump, not a normal press";
    steps(1);
    EXPECT_GT(player->velocity.y, 7.0f);
}

TEST_F(JumpRouting, SeatedInAVehicleThePressIsTheVehiclesAndArmsNoJump) {
    stand();
    auto* vehicles = zone->add_new<QNV33Present>();
    world->v33_present.reset(vehicles);
    vehicles->w = world;
    auto* bike = zone->add_new<QNV33Vehicle>();
    bike->build("meridian_bike", "bike");
    bike->set_global_position({6.0f, 0.0f, 0.0f});
    vehicles->vehicles["meridian_bike"] = bike;
    vehicles->current = "meridian_bike";
    steps(5);
    bike->speed = 5.0f;
    QNV29Jump::request(*player);
    EXPECT_FLOAT_EQ(bike->wheelie_left, 0.85f) << "the bike lifts its front";
    EXPECT_FALSE(player->jump_requested);
}

// On a mount the jump's support is the mount's floor.
TEST_F(JumpRouting, OnAMountTheMountsFloorArmsTheJump) {
    auto* mounts = zone->add_new<QNV26Mounts>();
    world->v26_mounts = mounts;
    spawn({0.0f, 5.0f, 0.0f});
    auto* horse = zone->add_new<QNV26Horse>();
    horse->build("medieval_bay");
    mounts->horses["medieval_bay"] = horse;
    mounts->current = "medieval_bay";
    steps(1);
    for (const bool floor : {true, false}) {
        // Standing on the floor, or a metre above it, as the mount's last move found it.
        horse->set_global_position({0.0f, floor ? 0.2f : 3.0f, 0.0f});
        horse->velocity = {0.0f, -30.0f, 0.0f};
        horse->move_and_slide();
        ASSERT_EQ(horse->is_on_floor(), floor);
        player->remove_meta(QNV31Motion::ARMED);
        QNV29Jump::request(*player);
        EXPECT_EQ(flag(QNV31Motion::ARMED), floor);
        EXPECT_TRUE(player->jump_requested);
        player->jump_requested = false;
        player->set_meta(QNV31Motion::PRESS, -10.0);
    }
}

TEST_F(JumpRouting, NoPressCountsWhileDeadPausedOrBeforeTheStart) {
    struct Case {
        const char* name;
        bool dead, paused, started;
    };
    for (const Case c : {Case{"dead", true, false, true}, Case{"paused", false, true, true},
                         Case{"not started", false, false, false}}) {
        stand();
        player->dead = c.dead;
        game->paused = c.paused;
        game->started = c.started;
        QNV29Jump::request(*player);
        EXPECT_FALSE(player->jump_requested) << c.name;
        EXPECT_FALSE(player->has_meta(QNV31Motion::PRESS)) << c.name;
        player->dead = false;
        game->paused = false;
        game->started = true;
    }
}

TEST_F(JumpRouting, ResetRemovesAllSixTags) {
    stand();
    QNV29Jump::request(*player);
    QNV29Jump::request(*player);
    steps(1);
    QNV31Motion::reset(*player);
    for (const char* tag : QNV31Motion::TAGS) {
        EXPECT_FALSE(player->has_meta(tag)) << tag;
    }
}

} // namespace
