/*
 * Drives a player body through fixed ticks of 1/60 s and checks the speed, position, timers and
 * pose bits that result. The usual path is to place the body with stand() or spawn(), write input
 * or state on the player, game or world, advance with steps(n), then read the player back. Time is
 * counted in ticks, so many expected values are a rate times n/60. Table-driven tests run their
 * rows on one fixture, so state kept outside the player has to be reset between rows or it leaks
 * into the next.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/scene3d/camera_3d.h"
#include "game/creatures/v8_combat.h"
#include "game/online/v36_coop_standin.h"
#include "game/vehicles/v26_horse.h"
#include "game/vehicles/v26_mounts.h"
#include "game/vehicles/v33_present.h"
#include "game/world/v47_rifts.h"
#include "tests/game_player/player_fixture.h"
#include "tests/support/input_events.h"

namespace {

using testing_env::axis;
using testing_env::joypad;
using testing_env::PlayerTest;

TEST_F(PlayerTest, TargetSpeeds) {
    struct Case {
        const char* name;
        // The lambdas capture this rather than the player pointer, so they look the player up when
        // called, which is after stand().
        std::function<void()> setup;
        float speed;
    };
    // Blocking and building win over sprinting: with the sprint flag set the speeds still come out
    // at 3.96 and 3.5, below the plain walk of 4.8.
    const Case cases[] = {
        {"walking", [] {}, 4.8f},
        {"sprinting", [this] { player->sprinting = true; }, 7.2f},
        {"blocking while sprinting",
         [this] {
             player->sprinting = true;
             player->set_block(true);
         },
         3.96f},
        {"swimming",
         [this] {
             sample = {QNV42Surface::WATER, 3.0, true};
         },
         2.7f},
        {"swimming with the cascade amulet",
         [this] {
             sample = {QNV42Surface::WATER, 3.0, true};
             game->state["v7_amuleta_cascadei"] = true;
         },
         3.5f},
        {"building while sprinting",
         [this] {
             world->building = true;
             player->sprinting = true;
         },
         3.5f},
    };
    for (const Case& c : cases) {
        // These values live outside the player, so the rows undo them by hand. The sprint and
        // block flags are not undone here: the rows count on stand() for a fresh state, which is
        // why setup() must come after it.
        sample = {};
        game->state.erase("v7_amuleta_cascadei");
        world->building = false;
        stand();
        c.setup();
        player->touch_move = {0.0f, -1.0f};
        steps(60);
        EXPECT_NEAR(flat_speed(), c.speed, 1e-3f) << c.name;
        // Forward input moves along the look heading.
        const glm::vec3 forward(-std::sin(player->yaw), 0.0f, -std::cos(player->yaw));
        // A dot product above 0.999 allows about 2.5 degrees between the motion and the heading.
        // At yaw 0 forward is -z.
        EXPECT_GT(glm::dot(glm::normalize(glm::vec3(player->velocity.x, 0, player->velocity.z)), forward), 0.999f)
            << c.name;
    }
}

// Each gate holds the body for the whole tick; all but the rift transition still place the camera.
TEST_F(PlayerTest, EachGateTakesTheTick) {
    auto* rifts = tree.find<V47Rifts>();
    auto* coop = tree.add_autoload(std::make_unique<V36Coop>());
    struct Case {
        const char* name;
        std::function<void(bool)> set;
        bool camera;
    };
    const Case cases[] = {
        {"rift transition", [rifts](bool on) { rifts->transition_in_progress = on; }, false},
        {"co-op downed", [coop](bool on) { coop->downed = on; }, true},
        {"lift", [this](bool on) { on ? player->set_meta("v33_lifting", true) : player->remove_meta("v33_lifting"); },
         true},
        {"dead", [this](bool on) { player->dead = on; }, true},
        {"paused", [this](bool on) { game->paused = on; }, true},
        {"ladder",
         [this](bool on) { on ? player->set_meta("v16_climbing", true) : player->remove_meta("v16_climbing"); }, true},
    };
    for (const Case& c : cases) {
        stand();
        c.set(true);
        // Velocity and stick both ask for motion. At 3 m/s one tick would shift the body 0.05 m,
        // far over the 1e-4 tolerance, so a gate that lets the move through shows up.
        player->velocity = {3.0f, 0.0f, 0.0f};
        player->touch_move = {0.0f, -1.0f};
        const glm::vec3 before = player->position();
        // Parking the camera 100 m away separates the two outcomes: a tick that places it brings
        // it back within 10 m, a tick that skips it leaves it far off.
        player->camera->set_global_position(before + glm::vec3(100.0f, 0.0f, 0.0f));
        steps(1);
        EXPECT_NEAR(glm::distance(player->position(), before), 0.0f, 1e-4f) << c.name;
        EXPECT_EQ(glm::distance(player->camera->global_position(), before) < 10.0f, c.camera) << c.name;
        // The rift, co-op and pause flags sit outside the player; left on, they would hold the
        // body in the later rows too.
        c.set(false);
    }
}

// Each slowing or quickening of the ground speed, on a plain walk of 4.8 m/s (7.2 when sprinting).
TEST_F(PlayerTest, SpeedMultipliers) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        float speed;
    };
    // The 1e12 deadlines and the 10 s attack timer outlast the one-second run, so the effect still
    // holds when the speed is read. Super sprint multiplies the sprint, not the walk: 7.2 × 1.35 =
    // 9.72 m/s.
    const Case cases[] = {
        {"slowed", [this] { player->set_meta("v68_slow_until", 1e12); }, 4.8f * 0.45f},
        {"webbed", [this] { player->set_meta("v16_web_until", 1e12); }, 4.8f * 0.45f},
        {"swinging a melee weapon", [this] { player->attack_timer = 10.0f; }, 4.8f * 0.62f},
        {"griffin feather", [this] { game->state["v7_pana_grifon"] = true; }, 4.8f * 1.12f},
        {"super sprint",
         [this] {
             game->state["v8"] = engine::Variant{{"owned", engine::Variant::array({"super_sprint"})}};
             player->sprinting = true;
         },
         7.2f * 1.35f},
    };
    for (const Case& c : cases) {
        // Both keys persist in game->state, so without the erase the feather's bonus would carry
        // over into the super sprint row.
        game->state.erase("v7_pana_grifon");
        game->state.erase("v8");
        stand();
        c.setup();
        player->touch_move = {0.0f, -1.0f};
        steps(60);
        EXPECT_NEAR(flat_speed(), c.speed, 1e-3f) << c.name;
    }
}

// Steering in the air is weaker on the world map than in the smaller maps.
TEST_F(PlayerTest, AirSteeringByMap) {
    for (const auto& [map, accel] : {std::pair<std::string, float>{"world", 10.0f}, {"nexus", 14.0f}}) {
        world->map_key = map;
        spawn({0.0f, 50.0f, 0.0f});
        player->yaw = 0.0f;
        player->touch_move = {1.0f, 0.0f};
        // Six ticks from 50 m up cannot reach the ground, and the speed stays far below walking
        // pace, so the result is pure acceleration: 10 × 6/60 = 1.0 m/s on the world map and 14 ×
        // 6/60 = 1.4 m/s in nexus.
        steps(6);
        EXPECT_NEAR(player->velocity.x, accel * 6.0f * static_cast<float>(STEP), 1e-3f) << map;
    }
}

TEST_F(PlayerTest, FootstepsComeFasterAtARun) {
    for (const auto& [sprint, interval] : {std::pair<bool, float>{false, 0.42f}, {true, 0.29f}}) {
        stand();
        player->sprinting = sprint;
        player->touch_move = {0.0f, -1.0f};
        // The peak of the step timer is the value it is loaded with. It cannot be a count up in
        // ticks, since 0.42 s is 25.2 ticks and 0.29 s is 17.4. The 90 ticks cover several
        // footsteps at either pace.
        float longest = 0.0f;
        for (int i = 0; i < 90; ++i) {
            steps(1);
            longest = std::max(longest, player->steps);
        }
        EXPECT_NEAR(longest, interval, 1e-4f) << sprint;
    }
}

TEST_F(PlayerTest, TouchingDownStartsTheLanding) {
    spawn({0.0f, 0.6f, 0.0f});
    float longest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        steps(1);
        // Sampling after each tick keeps the value set at touchdown, even if the landing has run
        // out again by the end of the second.
        longest = std::max(longest, player->landing);
    }
    EXPECT_NEAR(longest, 0.22f, 1e-4f);
}

TEST_F(PlayerTest, AFallBelowTheVoidDepthIsRecovered) {
    // The first tick drops the body less than 1 cm, to about -9.91. Seven ticks of falling at 29
    // m/s² add up to about 0.23 m, so the recovery depth has to lie between -9.91 and roughly
    // -10.13.
    spawn({150.0f, -9.9f, 150.0f});
    steps(1);
    EXPECT_EQ(player->void_recoveries, 0) << "above the depth the fall goes on";
    steps(6);
    EXPECT_GT(player->void_recoveries, 0);
}

TEST_F(PlayerTest, ReleasingTheStickStopsOnTheGroundButBarelySlowsInTheAir) {
    stand();
    player->touch_move = {0.0f, -1.0f};
    steps(40);
    // The expected values below subtract from 4.8, so the test stops here if the walk has not
    // reached it.
    ASSERT_NEAR(flat_speed(), 4.8f, 1e-3f);
    player->touch_move = {0.0f, 0.0f};
    for (int k = 1; k <= 3; ++k) {
        steps(1);
        EXPECT_NEAR(flat_speed(), 4.8f - k * 34.0f / 60.0f, 1e-3f) << "step " << k;
    }
    // Ground braking takes 34/60 = 0.567 m/s per tick, so 4.8 m/s needs 8.5 ticks; these six make
    // nine in total.
    steps(6);
    EXPECT_LT(flat_speed(), 1e-4f) << "stopped within about 0.14 s";

    spawn({0.0f, 30.0f, 0.0f});
    player->velocity = {4.8f, 0.0f, 0.0f};
    // Half a second falls under 4 m of the 30, so the body stays airborne and loses 2 m/s² × 0.5 s
    // = 1 m/s, ending at 3.8.
    steps(30);
    EXPECT_NEAR(flat_speed(), 4.8f - 0.5f * 2.0f, 1e-3f);
}

TEST_F(PlayerTest, GravityPullsHarderWhenFalling) {
    struct Case {
        float rising;
        float after;
    };
    // The sign of the vertical speed picks the gravity: 22 m/s² while rising, 29 while falling.
    // From 5.0 one tick leaves 4.633, from -1.0 it leaves -1.483.
    for (const Case& c : {Case{5.0f, 5.0f - 22.0f / 60.0f}, Case{-1.0f, -1.0f - 29.0f / 60.0f}}) {
        spawn({0.0f, 30.0f, 0.0f});
        player->velocity = {0.0f, c.rising, 0.0f};
        steps(1);
        EXPECT_NEAR(player->velocity.y, c.after, 1e-4f) << c.rising;
    }
}

// A jump pressed shortly before landing fires on landing; one pressed too early is lost.
TEST_F(PlayerTest, AJumpPressedBeforeLandingFiresOnLanding) {
    // A trial drop measures how many ticks the fall takes. The cases repeat the same drop, so they
    // can place the press a known number of ticks before touchdown.
    spawn({0.0f, 0.6f, 0.0f});
    int landed = 0;
    while (!player->is_on_floor() && landed < 120) {
        steps(1);
        ++landed;
    }
    ASSERT_LT(landed, 120);
    // Grounded counts from the step after the touching move: the buffer set 10 steps before still holds.
    struct Case {
        int early;
        bool jumps;
    };
    for (const Case c : {Case{10, true}, Case{4, true}, Case{11, false}}) {
        spawn({0.0f, 0.6f, 0.0f});
        steps(landed - c.early);
        player->jump_requested = true;
        float highest = player->velocity.y;
        // Two ticks beyond the landing leave room for the buffered jump, which fires one tick
        // after the touch. A plain drop has no upward speed, so a peak above 7 can only come from
        // a jump.
        for (int i = 0; i < c.early + 2; ++i) {
            steps(1);
            highest = std::max(highest, player->velocity.y);
        }
        EXPECT_EQ(highest > 7.0f, c.jumps) << c.early << " steps early";
    }
}

// Walking off an edge leaves 0.12 s in which a jump is still a ground jump.
TEST_F(PlayerTest, AJumpJustAfterAnEdgeIsStillAGroundJump) {
    // The box spans x 38 to 42 with its top at y = 6, so the ledge start is 3 m from the edge the
    // stick walks towards.
    add_box({4.0f, 2.0f, 4.0f}, {40.0f, 5.0f, 0.0f});
    const glm::vec3 ledge(39.0f, 6.0f, 0.0f);
    stand(ledge);
    player->yaw = 0.0f;
    player->touch_move = {1.0f, 0.0f};
    // A trial walk finds the tick on which the floor is lost; the cases replay the same walk and
    // count from there.
    int off = 0;
    while (player->is_on_floor() && off < 120) {
        steps(1);
        ++off;
    }
    ASSERT_LT(off, 120);
    struct Case {
        int late;
        bool double_jump;
        bool jumps;
        bool air_used;
    };
    // Seven ticks are 0.117 s, inside the 0.12 s allowance, so the jump leaves the air jump
    // unspent even when it is owned. Nine ticks are 0.15 s: the jump then spends the double jump,
    // or fails without it.
    for (const Case c : {Case{1, true, true, false}, Case{7, true, true, false}, Case{9, true, true, true},
                         Case{9, false, false, false}}) {
        stand(ledge);
        player->yaw = 0.0f;
        game->state["v8"]["owned"] = c.double_jump ? engine::Variant::array({"double_jump"}) : engine::Variant::array();
        player->touch_move = {1.0f, 0.0f};
        // The press is handled in the single tick that follows, so this run stops one short: off +
        // late - 1 ticks, then the jump on tick off + late.
        steps(off + c.late - 1);
        player->jump_requested = true;
        steps(1);
        EXPECT_EQ(player->velocity.y > 7.0f, c.jumps) << c.late << " steps after the edge";
        EXPECT_EQ(player->legendary->air_used, c.air_used) << c.late << " steps after the edge";
    }
}

TEST_F(PlayerTest, NoJumpDuringADodge) {
    stand();
    player->dodge_timer = 0.3f;
    player->dodge_direction = {1.0f, 0.0f, 0.0f};
    player->jump_requested = true;
    steps(1);
    EXPECT_LE(player->velocity.y, 0.0f);
    EXPECT_NEAR(player->velocity.x, 70.0f / 60.0f, 1e-3f) << "the dodge accelerates at 70 m/s²";
    // Masked, because other pose bits may be set in the same tick.
    EXPECT_EQ(player->pose_action() & QNPlayer::POSE_DODGE, QNPlayer::POSE_DODGE);
}

TEST_F(PlayerTest, WalksUpAKerbButNotAWall) {
    struct Case {
        const char* name;
        float height;
        bool beam;
        bool on_top;
    };
    const Case cases[] = {
        {"a kerb", 0.30f, false, true},
        {"a wall", 2.0f, false, false},
        // A beam just above head height leaves no room to stand on the kerb.
        {"a kerb under a low beam", 0.30f, true, false},
    };
    for (const Case& c : cases) {
        // The block spans x 2 to 12 and rises from y = 0. The beam's underside is at 2.0, which
        // leaves 1.7 m above the 0.30 kerb, too little for the body to stand.
        engine::StaticBody3D* block = add_box({10.0f, c.height, 6.0f}, {7.0f, c.height / 2.0f, 0.0f});
        engine::StaticBody3D* beam = c.beam ? add_box({10.0f, 0.5f, 6.0f}, {7.0f, 2.25f, 0.0f}) : nullptr;
        stand();
        // The capsule's foot sits a few centimetres above the body's origin.
        const float standing = player->position().y;
        player->yaw = 0.0f;
        player->touch_move = {1.0f, 0.0f};
        // The peak height catches a body that is lifted and dropped back within the run, which the
        // final position alone would miss.
        float highest = standing;
        for (int i = 0; i < 60; ++i) {
            steps(1);
            highest = std::max(highest, player->position().y);
        }
        EXPECT_NEAR(highest, c.on_top ? standing + c.height : standing, 0.06f) << c.name << ": never lifted higher";
        if (c.on_top) {
            EXPECT_NEAR(player->position().y, standing + c.height, 0.01f) << c.name;
            EXPECT_GT(player->position().x, 2.3f) << c.name;
        } else {
            EXPECT_NEAR(player->position().y, standing, 0.01f) << c.name;
            // Stopped at the face at x = 2, the body's centre stays one radius short of it.
            EXPECT_LT(player->position().x, 2.0f - QNPlayer::RADIUS + 0.01f) << c.name;
        }
        block->queue_free();
        if (beam != nullptr) {
            beam->queue_free();
        }
        // A tick after queue_free() lets the removal take effect before the next row puts new
        // boxes in the same place.
        steps(1);
    }
}

TEST_F(PlayerTest, SwimmingFloatsBelowTheSurfaceAndJumpsOut) {
    stand();
    sample = {QNV42Surface::WATER, 2.0, true};
    // Three seconds let the bobbing settle at the floating height, 2.0 - 0.92 = 1.08.
    steps(180);
    EXPECT_TRUE(player->swimming);
    EXPECT_NEAR(player->position().y, 2.0f - 0.92f, 0.04f);
    EXPECT_EQ(player->pose_action(), QNPlayer::POSE_SWIM) << "swimming is not airborne";
    player->jump_requested = true;
    steps(1);
    // The swim jump sets the vertical speed to exactly 7.8 instead of adding to what was there.
    EXPECT_FLOAT_EQ(player->velocity.y, 7.8f);
}

TEST_F(PlayerTest, AKnockBackJoinsTheVelocityOnce) {
    stand();
    player->set_meta(
        "v25_knock",
        engine::Variant{{"velocity", engine::Variant::array({6.0, -2.0, 0.0})}, {"time", 0.5}, {"applied", false}});
    steps(1);
    EXPECT_NEAR(player->velocity.x, 6.0f, 1e-3f);
    EXPECT_TRUE(engine::bool_field(player->get_meta("v25_knock"), "applied"));
    // The applied flag stops a second push, so ground braking is what remains: 6 - 34/60 = 5.433.
    steps(1);
    EXPECT_NEAR(player->velocity.x, 6.0f - 34.0f / 60.0f, 1e-3f) << "not added again";
    // With these, 32 ticks or 0.533 s have passed, more than the record's 0.5 s, so the tag is
    // removed.
    steps(30);
    EXPECT_FALSE(player->has_meta("v25_knock"));
}

TEST_F(PlayerTest, AKnockBackTagThatIsNoRecordIsDroppedAndOneWithoutVelocityKeepsAJump) {
    stand();
    player->set_meta("v25_knock", 1.0);
    steps(1);
    EXPECT_FALSE(player->has_meta("v25_knock"));

    // One tick of rising gravity leaves about 4.63. A missing velocity treated as zero and written
    // over the rise would fail the check.
    player->velocity.y = 5.0f;
    player->set_meta("v25_knock", engine::Variant{{"time", 0.5}});
    steps(1);
    EXPECT_GT(player->velocity.y, 4.0f) << "the rise goes on";
}

TEST_F(PlayerTest, TheWorldMapKeepsThePlayerInsideItsBounds) {
    struct Case {
        const char* name;
        std::string map;
        int era;
        glm::vec2 from;
        glm::vec2 to;
        glm::vec2 push{0.0f};
    };
    // The second component of from, to and push is world z. The bounds are x ±330 and z ±314; in
    // era 4 the sea extends them to z = 530 for x between 135 and 315. The pushed rows start 0.05
    // m inside an edge, and 6 m/s over two ticks would carry them about 0.2 m, so they must be
    // stopped at the edge itself.
    const Case cases[] = {
        {"east", "world", 0, {400, 0}, {330, 0}},
        {"west", "world", 0, {-400, 0}, {-330, 0}},
        {"north", "world", 0, {0, -400}, {0, -314}},
        {"south", "world", 0, {0, 400}, {0, 314}},
        {"over the present era's sea", "world", 4, {200, 500}, {200, 500}},
        {"leaving the present era's sea southward", "world", 4, {200, 529.95f}, {200, 530}, {0, 6}},
        {"leaving the present era's sea eastward", "world", 4, {314.95f, 500}, {315, 500}, {6, 0}},
        {"leaving the present era's sea westward", "world", 4, {135.05f, 500}, {135, 500}, {-6, 0}},
        {"another era's sea", "world", 3, {200, 500}, {200, 314}},
        {"another map", "nexus", 0, {400, 0}, {400, 0}},
    };
    for (const Case& c : cases) {
        world->map_key = c.map;
        game->state["era"] = c.era;
        spawn({c.from.x, 0.0f, c.from.y});
        player->velocity.x = c.push.x;
        player->velocity.z = c.push.y;
        steps(2);
        EXPECT_NEAR(player->position().x, c.to.x, 0.01f) << c.name;
        EXPECT_NEAR(player->position().z, c.to.y, 0.01f) << c.name;
    }
}

TEST_F(PlayerTest, TheShoreCurrentRunsOnlyWhereTheMapBoundsDo) {
    struct Case {
        const char* name;
        std::string map;
        bool pulled;
    };
    const Case cases[] = {
        {"the world map", "world", true},
        {"another map", "nexus", false},
    };
    for (const Case& c : cases) {
        world->map_key = c.map;
        notices.clear();
        // Two metres inside the eastern bound of 330, so the pull towards -x comes from the
        // current and not from the clamp.
        spawn({328.0f, 0.0f, 0.0f});
        steps(1);
        EXPECT_EQ(player->velocity.x < 0.0f, c.pulled) << c.name;
        EXPECT_EQ(!notices.empty(), c.pulled) << c.name;
    }
}

TEST_F(PlayerTest, GamepadSticksCountBeyondTheirDeadzone) {
    struct Case {
        int32_t axis;
        float value;
        bool moves;
        float yaw_per_step;
    };
    // Half deflection enters unscaled by the deadzone: 0.5 × 340 × 0.0038 / 60 is about 0.0108 rad
    // per tick. Pushing right lowers the yaw, hence -turn in the table.
    const float turn = 0.5f * (1.0f / 60.0f) * 340.0f * 0.0038f;
    for (const Case c :
         {Case{engine::JOY_AXIS_LEFT_X, 0.15f, false, 0.0f}, Case{engine::JOY_AXIS_LEFT_X, 0.5f, true, 0.0f},
          Case{engine::JOY_AXIS_RIGHT_X, 0.15f, false, 0.0f}, Case{engine::JOY_AXIS_RIGHT_X, 0.5f, false, -turn}}) {
        stand();
        tree.push_input(joypad(0));
        tree.push_input(axis(c.axis, c.value));
        // One tick passes before the yaw is noted, so the difference covers exactly ten ticks of
        // turning.
        steps(1);
        const float yaw = player->yaw;
        steps(10);
        EXPECT_EQ(flat_speed() > 1.0f, c.moves) << c.axis << " " << c.value;
        EXPECT_NEAR(player->yaw - yaw, 10 * c.yaw_per_step, 1e-4f) << c.axis << " " << c.value;
        // An axis keeps its last value until another event arrives, so it is centred before the
        // next row.
        tree.push_input(axis(c.axis, 0.0f));
        steps(1);
    }
}

TEST_F(PlayerTest, PoseActionBits) {
    struct Case {
        const char* name;
        std::function<void(QNPlayer&)> setup;
        bool on_floor;
        int bits;
    };
    // The literal numbers pin the bit layout. The combo index sits from bit 3 upwards and counts
    // only during an attack: index 2 gives 1 | 16 = 17. Swimming suppresses the airborne bit, so
    // off the floor it yields 32 and not 160.
    const Case cases[] = {
        {"standing", [](QNPlayer&) {}, true, 0},
        {"attacking, third combo step",
         [](QNPlayer& p) {
             p.attack_timer = 0.2f;
             p.combo = 2;
         },
         true, 1 | (2 << 3)},
        {"combo step without an attack", [](QNPlayer& p) { p.combo = 2; }, true, 0},
        {"blocking", [](QNPlayer& p) { p.blocking = true; }, true, 2},
        {"dodging", [](QNPlayer& p) { p.dodge_timer = 0.1f; }, true, 4},
        {"aiming", [](QNPlayer& p) { p.aiming = true; }, true, 64},
        {"airborne", [](QNPlayer&) {}, false, 128},
        {"swimming off the floor", [](QNPlayer& p) { p.swimming = true; }, false, 32},
    };
    for (const Case& c : cases) {
        if (c.on_floor) {
            stand();
        } else {
            spawn({0.0f, 20.0f, 0.0f});
        }
        c.setup(*player);
        EXPECT_EQ(player->pose_action(), c.bits) << c.name;
    }
}

TEST_F(PlayerTest, LavaBurnsOncePerSecondOffline) {
    stand();
    // Bare: the whole burn lands.
    game->state["armor"] = "none";
    game->state["hp"] = 100.0;
    sample = {QNV42Surface::LAVA, 0.5, false};
    notices.clear();
    // 90 ticks are 1.5 s, which fits two burns one second apart only if the first lands within the
    // first half second: 100 - 2 × 10 = 80.
    steps(90);
    EXPECT_DOUBLE_EQ(engine::float_field(game->state, "hp"), 80.0) << "two burns of 10";
    EXPECT_EQ(notices, (std::vector<std::string>(2, "Lavă fierbinte! Ieși din crater.")));

    ASSERT_NO_FATAL_FAILURE(go_online());
    // The lava sample is still in place, and 1.5 s would bring at least one more burn offline, so
    // an unchanged 80 shows that the local step leaves health alone.
    steps(90);
    EXPECT_DOUBLE_EQ(engine::float_field(game->state, "hp"), 80.0) << "the server burns online players";
}

// A ridden vehicle or mount takes the whole step; the body does not walk on its own.
TEST_F(PlayerTest, ARiderStepIsTheRidesAndTheBodyHoldsStill) {
    auto* vehicles = zone->add_new<QNV33Present>();
    auto* mounts = zone->add_new<QNV26Mounts>();
    world->v33_present = vehicles;
    world->v26_mounts = mounts;
    vehicles->w = world;
    mounts->setup(*world, 1);
    // Borrowed pointer: the horses map keeps ownership, so the entry must stay in place for the
    // whole test.
    QNV26Horse* horse = mounts->horses.at("medieval_bay").get();
    auto* car = zone->add_new<QNV33Vehicle>();
    car->build("test_car", "car");
    vehicles->vehicles["test_car"] = car;
    struct Case {
        const char* name;
        bool vehicle;
        bool mount;
        bool vehicle_moves;
        bool mount_moves;
    };
    for (const Case& c : {Case{"driving", true, false, true, false}, Case{"riding", false, true, false, true},
                          Case{"a vehicle goes first", true, true, true, false}}) {
        stand();
        // Horse and car keep their place and speed between rows, so both go back to rest; the
        // checks below compare against z = 0.
        horse->set_global_position({1.0f, 0.0f, 0.0f});
        horse->velocity = glm::vec3(0.0f);
        car->set_global_position({-6.0f, 0.02f, 0.0f});
        car->set_rotation(glm::vec3(0.0f));
        car->speed = 0.0f;
        vehicles->current = c.vehicle ? "test_car" : "";
        mounts->current = c.mount ? "medieval_bay" : "";
        player->touch_move = {0.0f, -1.0f};
        const glm::vec3 at = player->position();
        steps(10);
        EXPECT_EQ(car->global_position().z < -0.05f, c.vehicle_moves) << c.name;
        EXPECT_EQ(horse->global_position().z < -0.05f, c.mount_moves) << c.name;
        const glm::vec3 seat = horse->global_position() + glm::vec3(0.0f, 1.3f, 0.0f);
        // The seat goes through the model's transform, so it follows the car as it moves and
        // turns.
        const glm::vec3 car_seat = car->model_root->global_transform().xform(car->seat());
        if (c.vehicle) {
            EXPECT_LT(glm::distance(player->position(), car_seat), 0.05f) << c.name;
        } else {
            EXPECT_EQ(player->position(), c.mount_moves ? seat : at) << c.name;
        }
        // The ride is released here so that the next row's stand() does not begin with the player
        // still seated.
        vehicles->current.clear();
        mounts->current.clear();
    }
}

} // namespace
