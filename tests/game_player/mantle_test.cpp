// The mantle on physics fixtures: a 1.0 m crate top with room above is climbed straight up and then over the edge
// with a landing dip; a ledge too high, a slope, a low ceiling, an attack, a dodge, a jump, water or a running course
// never mantle; something moving into the path aborts the mantle and holds off a new one for 0.7 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "game/courses/v23_obby_standin.h"
#include "game/player/v29_jump.h"
#include "tests/game_player/player_fixture.h"

namespace {

using testing_env::PlayerTest;

class Mantle : public PlayerTest {
protected:
    static constexpr float CRATE_FRONT = 0.5f;

    // Each case of a table runs in its own lane across z.
    float lane = 0.0f;

    // A crate of the height whose front face is at x = CRATE_FRONT, 2 m deep and 3 m wide.
    engine::StaticBody3D* crate(float height) {
        return add_box({2.0f, height, 3.0f}, {CRATE_FRONT + 1.0f, height / 2.0f, lane});
    }

    // Stands a metre before the crate and runs at it along +x for at most the steps, each step after before;
    // the step a mantle started on, or -1.
    int run_at(
        int most, const std::function<void()>& before = [] {}) {
        stand({CRATE_FRONT - 1.0f, 0.0f, lane});
        player->yaw = 0.0f;
        for (int i = 0; i < most; ++i) {
            player->touch_move = {1.0f, 0.0f};
            before();
            steps(1);
            if (player->mantle_time > 0.0f) {
                return i;
            }
        }
        return -1;
    }
};

TEST_F(Mantle, ACrateTopWithRoomIsClimbedUpThenOverAndLandedWithADip) {
    crate(1.0f);
    ASSERT_GE(run_at(90), 0);
    const glm::vec3 from = player->mantle_from;
    EXPECT_NEAR(player->mantle_to.y, 1.045f, 0.01f);
    // Straight up first: the body stays over its start until the rise is done.
    int rising = 1;
    float leaned = 0.0f;
    while (player->mantle_time > 0.0f && std::abs(player->position().x - from.x) < 1e-4f) {
        steps(1);
        ++rising;
        leaned = std::min(leaned, player->model.torso->rotation().x);
    }
    EXPECT_LT(leaned, -0.1f) << "the figure leans into the climb";
    int over = 0;
    while (player->mantle_time > 0.0f) {
        steps(1);
        ++over;
    }
    EXPECT_NEAR(rising * STEP, 0.23, 0.034);
    EXPECT_NEAR(over * STEP, 0.21, 0.034);
    EXPECT_FLOAT_EQ(player->landing, 0.18f);
    EXPECT_FLOAT_EQ(player->velocity.y, -1.0f);
    EXPECT_GT(player->position().x, CRATE_FRONT);
    steps(10);
    EXPECT_TRUE(player->is_on_floor());
    EXPECT_NEAR(player->position().y, 1.0f, 0.08f) << "on the crate";
}

TEST_F(Mantle, NoMantleWhereTheLedgeOrTheMomentIsWrong) {
    struct Case {
        const char* name;
        std::function<void()> build;
        std::function<void()> each_step;
    };
    const auto none = [] {};
    const Case cases[] = {
        {"a 1.4 m ledge", [this] { crate(1.4f); }, none},
        {"a slope",
         [this] {
             engine::StaticBody3D* ramp = crate(1.0f);
             ramp->set_rotation({0.0f, 0.0f, 0.7f});
         },
         none},
        {"a low ceiling",
         [this] {
             crate(1.0f);
             add_box({2.0f, 0.2f, 3.0f}, {CRATE_FRONT + 1.0f, 2.3f, lane});
         },
         none},
        {"an attack", [this] { crate(1.0f); }, [this] { player->attack_timer = 1.0f; }},
        {"a dodge", [this] { crate(1.0f); },
         [this] {
             player->dodge_timer = 0.2f;
             player->dodge_direction = {1.0f, 0.0f, 0.0f};
         }},
        {"a jump", [this] { crate(1.0f); }, [this] { QNV29Jump::request(*player); }},
        {"water", [this] { crate(1.0f); },
         [this] {
             sample.swimming = true;
             sample.level = 1.0;
         }},
        {"a running course",
         [this] {
             crate(1.0f);
             tree.add_autoload(std::make_unique<V23Obby>())->active = true;
         },
         none},
    };
    for (const Case& c : cases) {
        lane += 10.0f;
        c.build();
        EXPECT_EQ(run_at(90, [&] { c.each_step(); }), -1) << c.name;
        sample = {};
    }
}

TEST_F(Mantle, ANewMantleWaitsUntilAWhileAfterTheLastOneStarted) {
    crate(1.0f);
    ASSERT_GE(run_at(90), 0);
    // A second crate right behind the first one's edge, its top a metre above the first.
    add_box({2.0f, 1.0f, 3.0f}, {CRATE_FRONT + 2.0f, 1.5f, lane});
    int again = 0;
    while (!(player->mantle_time > 0.0f && player->mantle_to.y > 1.5f) && again < 120) {
        player->touch_move = {1.0f, 0.0f};
        steps(1);
        ++again;
    }
    ASSERT_LT(again, 120) << "the second crate is mantled";
    EXPECT_GE(again * STEP, 0.78) << "not before the wait after the first start";
}

TEST_F(Mantle, SomethingInThePathAbortsItAndHoldsOffANewOneForAWhile) {
    crate(1.0f);
    ASSERT_GE(run_at(90), 0);
    const glm::vec3 at = player->position();
    engine::StaticBody3D* beam = add_box({2.0f, 0.2f, 2.0f}, at + glm::vec3(0.0f, 2.05f, 0.0f));
    int moving = 0;
    while (player->mantle_time > 0.0f && moving < 30) {
        steps(1);
        ++moving;
    }
    EXPECT_LT(moving * STEP, 0.2) << "aborted well before its end";
    EXPECT_FLOAT_EQ(player->mantle_cooldown, 0.7f);
    EXPECT_LT(player->position().y, at.y + 0.3f) << "the body stays";
    beam->queue_free();
    int again = 0;
    while (player->mantle_time <= 0.0f && again < 90) {
        player->touch_move = {1.0f, 0.0f};
        steps(1);
        ++again;
    }
    EXPECT_GE(again * STEP, 0.6) << "no new mantle during the hold-off";
    EXPECT_LT(again, 90) << "and one after it";
}

} // namespace
