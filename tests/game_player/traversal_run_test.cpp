// One run through the traversals in a row, headless: up a made ladder onto a platform, a mantle onto a crate on it,
// a long jump over a gap too wide for a normal jump, then the fury power, which makes the strikes harder for 10 s.
#include <gtest/gtest.h>

#include "game/creatures/v8_combat.h"
#include "game/player/v16_ladders.h"
#include "game/player/v29_jump.h"
#include "tests/game_player/player_fixture.h"

namespace {

using TraversalRun = testing_env::PlayerTest;

TEST_F(TraversalRun, ClimbsALadderMantlesACrateLongJumpsAGapAndStrikesHarderInFury) {
    // A 3 m platform from z = -1 to -7 with a 1 m crate at its far end, and past a 4 m gap a landing as high as
    // the crate.
    add_box({4.0f, 3.0f, 6.0f}, {0.0f, 1.5f, -4.0f});
    add_box({4.0f, 1.0f, 2.0f}, {0.0f, 3.5f, -6.0f});
    add_box({4.0f, 4.0f, 6.0f}, {0.0f, 2.0f, -14.0f});
    const engine::Variant ladder = QNV16Ladders::make(*world, {0, 0, -1}, {0, 3, -1}, {0, 3, -2});
    stand({0.0f, 0.0f, 0.5f});
    player->yaw = 0.0f;

    ASSERT_TRUE(QNV16Ladders::start(*player, ladder));
    for (int i = 0; i < 600 && player->climbing(); ++i) {
        steps(1);
    }
    steps(10);
    ASSERT_TRUE(player->is_on_floor());
    ASSERT_NEAR(player->position().y, 3.0f, 0.1f) << "on the platform";

    bool mantled = false;
    for (int i = 0; i < 180 && player->position().y < 3.9f; ++i) {
        player->touch_move = {0.0f, -1.0f};
        steps(1);
        mantled = mantled || player->mantle_time > 0.0f;
    }
    ASSERT_TRUE(mantled);
    steps(10);
    ASSERT_NEAR(player->position().y, 4.0f, 0.1f) << "on the crate";

    // Run to the crate's edge and press twice quickly.
    for (int i = 0; i < 180 && player->position().z > -6.7f; ++i) {
        player->touch_move = {0.0f, -1.0f};
        steps(1);
    }
    QNV29Jump::request(*player);
    steps(3);
    QNV29Jump::request(*player);
    for (int i = 0; i < 180; ++i) {
        player->touch_move = {0.0f, -1.0f};
        steps(1);
        if (i > 10 && player->is_on_floor()) {
            break;
        }
    }
    EXPECT_NEAR(player->position().y, 4.0f, 0.1f) << "over the gap";
    EXPECT_LT(player->position().z, -11.0f);

    game->state["v8"] = engine::Variant{
        {"owned", engine::Variant::array({"fury"})}, {"selected", "fury"}, {"cooldowns", engine::Variant::object()}};
    const double plain = player->strike_damage();
    ASSERT_TRUE(player->legendary->cast());
    EXPECT_NEAR(player->strike_damage(), plain * QNV8Combat::FURY_DAMAGE, 1e-6);
    steps(static_cast<int>(10.0 / STEP) + 2);
    EXPECT_EQ(player->legendary->fury, 0.0);
    EXPECT_NEAR(player->strike_damage(), plain, 1e-6) << "10 s later";
}

} // namespace
