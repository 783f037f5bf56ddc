// The player's own body, stepped at 60 Hz, walks into the colosseum through a gate and up the ramp to the
// upper level of the wall; it must end standing on the ramp's top at its height, not merely somewhere higher.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/geometry/v15_architecture.h"
#include "tests/support/body_walk.h"

namespace {

class ColosseumWalk : public testing_env::BodyWalkTest {
protected:
    engine::Node3D* root = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(BodyWalkTest::SetUp());
        root = QNV15Architecture::colosseum(*world);
        ASSERT_NE(root, nullptr);
        // On the test's flat floor at the origin, 0.12 up as on the ground of the era.
        root->set_position({0.0f, 0.12f, 0.0f});
        steps(1);
    }
};

class RampClimb : public ColosseumWalk, public ::testing::WithParamInterface<float> {};

// The ramp at each end of the long axis: from x = 12 at 0.18 to x = 21 at 3.7, its top 0.07 over that line,
// all 0.12 above the floor.
TEST_P(RampClimb, TheBodyWalksUpTheRampOntoItsTop) {
    const float side = GetParam();
    const auto ramp_top = [](float x) { return 0.12f + 0.18f + (std::abs(x) - 12.0f) * (3.52f / 9.0f) + 0.07f; };
    // On the arena's sand, before the foot of the ramp.
    stand({10.5f * side, 0.24f, 0.0f});
    ASSERT_NEAR(feet(), 0.24f, 0.03f) << "the body does not stand on the arena floor";
    ASSERT_TRUE(walk({{16.0f * side, 0.0f}}));
    EXPECT_TRUE(player->is_on_floor()) << where();
    EXPECT_NEAR(feet(), ramp_top(16.0f), 0.05f) << "not on the ramp halfway up " << where();
    ASSERT_TRUE(walk({{20.6f * side, 0.0f}}));
    EXPECT_TRUE(player->is_on_floor()) << where();
    EXPECT_NEAR(feet(), ramp_top(20.6f), 0.05f) << "not at the ramp's top " << where();
}

INSTANTIATE_TEST_SUITE_P(Ends, RampClimb, ::testing::Values(-1.0f, 1.0f),
                         [](const auto& info) { return std::string(info.param < 0.0f ? "west" : "east"); });

// In from outside through the gate on the +z end and out across the arena to the one on the -z end.
TEST_F(ColosseumWalk, TheBodyWalksThroughTheGatesAcrossTheArena) {
    stand({1.5f, 0.0f, 23.0f});
    ASSERT_TRUE(walk({{1.5f, 14.0f}, {1.5f, -14.0f}, {1.5f, -23.0f}}, 900));
    EXPECT_TRUE(player->is_on_floor()) << where();
}

} // namespace
