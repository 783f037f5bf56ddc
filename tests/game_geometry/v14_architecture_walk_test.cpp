// The player's own body walks into a skyscraper of the kit and up its staircase: the stone finish, the desks,
// the shelves and the glazing must leave the flights as walkable as the bare storey stack.
#include <gtest/gtest.h>

#include <string>

#include "game/geometry/v11_buildings.h"
#include "game/geometry/v14_architecture.h"
#include "tests/support/body_walk.h"

namespace {

using SkyscraperWalk = testing_env::BodyWalkTest;

// Half-width 9 puts the well at x = 5.9: the first flight runs on x = 4.65 up towards -z to the turning
// landing at z = -2.875 (top 1.81), the second on x = 7.15 back towards +z to the top landing (top 3.41).
TEST_F(SkyscraperWalk, TheBodyWalksUpTheFirstFlightsOfTheTenStoreyTower) {
    engine::Node3D* top = QNV14Architecture::tower(*world, {0.0f, 0.0f, 0.0f}, 10, 9.0f);
    ASSERT_NE(top, nullptr);
    steps(1);
    stand({4.65f, 0.13f, 4.6f});
    ASSERT_NEAR(feet(), 0.13f, 0.02f) << "the body does not stand on the ground slab";

    ASSERT_TRUE(walk({{4.65f, -2.9f}}));
    EXPECT_TRUE(player->is_on_floor()) << where();
    EXPECT_NEAR(feet(), 1.81f, 0.03f) << "not on the turning landing " << where();

    ASSERT_TRUE(walk({{7.15f, -2.9f}, {7.15f, 3.4f}}));
    EXPECT_TRUE(player->is_on_floor()) << where();
    EXPECT_NEAR(feet(), 3.41f, 0.03f) << "not on the top landing " << where();
}

} // namespace
