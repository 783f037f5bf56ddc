// The player's own body walks up the watch tower build piece: from the ground at the foot of its ramp to the
// platform, on the ramp's collider alone.
#include <gtest/gtest.h>

#include "game/scenery/detail.h"
#include "tests/support/body_walk.h"

namespace {

using TowerWalk = testing_env::BodyWalkTest;

TEST_F(TowerWalk, TheBodyWalksFromTheGroundUpTheRampOntoThePlatform) {
    auto* tower = zone->add_new<engine::Node3D>("tower");
    QNDetail::build_piece(tower, "tower", true);
    steps(1);
    stand({0.0f, 0.0f, 7.0f});
    ASSERT_NEAR(feet(), 0.0f, 0.03f) << "the body does not stand on the ground";

    ASSERT_TRUE(walk({{0.0f, 6.0f}, {0.0f, 0.0f}}));
    EXPECT_TRUE(player->is_on_floor()) << where();
    EXPECT_NEAR(feet(), 3.7f, 0.03f) << "not on the platform " << where();
}

TEST_F(TowerWalk, WithoutCollisionTheTowerHoldsNothingUp) {
    auto* tower = zone->add_new<engine::Node3D>("tower");
    QNDetail::build_piece(tower, "tower", false);
    steps(1);
    stand({0.0f, 0.0f, 7.0f});
    ASSERT_TRUE(walk({{0.0f, 6.0f}, {0.0f, 0.0f}}));
    EXPECT_NEAR(feet(), 0.0f, 0.03f) << "walked through on the ground " << where();
}

} // namespace
