// One run through the traversals in a row, headless: up a made ladder onto a platform, a mantle onto a crate on it,
// a long jump over a gap too wide for a normal jump, then the fury power, which makes the strikes harder for 10 s.
#include <gtest/gtest.h>

#include "game/creatures/v8_combat.h"
#include "tests/game_player/player_fixture.h"
#include "tests/game_player/traversal_course.h"

namespace {

using TraversalRun = testing_env::PlayerTest;
using testing_env::TraversalCourse;

TEST_F(TraversalRun, ClimbsALadderMantlesACrateLongJumpsAGapAndStrikesHarderInFury) {
    TraversalCourse course(*world, *zone, [this](int n) { steps(n); });
    stand(TraversalCourse::START);
    player->yaw = 0.0f;

    ASSERT_TRUE(course.climb(*player));
    ASSERT_TRUE(player->is_on_floor());
    ASSERT_NEAR(player->position().y, TraversalCourse::PLATFORM_TOP, 0.1f) << "on the platform";

    ASSERT_NO_FATAL_FAILURE(course.cross_crate_and_gap(*player));

    TraversalCourse::own_fury(*game);
    const double plain = player->strike_damage();
    ASSERT_TRUE(player->legendary->cast());
    EXPECT_NEAR(player->strike_damage(), plain * QNV8Combat::FURY_DAMAGE, 1e-6);
    steps(static_cast<int>(10.0 / STEP) + 2);
    EXPECT_EQ(player->legendary->fury, 0.0);
    EXPECT_NEAR(player->strike_damage(), plain, 1e-6) << "10 s later";
}

} // namespace
