// The player's own body, stepped at 60 Hz, walks from the village through the tunnel into the rift chamber, in
// era 1 along the narrow way between the house at (10, -10) and the tunnel's north wall.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/scenery/scenery.h"
#include "tests/support/body_walk.h"

namespace {

class ChamberWalk : public testing_env::BodyWalkTest, public ::testing::WithParamInterface<int> {};

TEST_P(ChamberWalk, FromTheVillageTheBodyReachesTheRift) {
    const int era = GetParam();
    game->state["era"] = era;
    if (era == 0) {
        QNScenery::prehistoric(*world);
    } else {
        QNScenery::medieval(*world);
    }
    steps(1);
    stand({2.0f, 0.1f, -3.0f});
    EXPECT_TRUE(walk({{5.0f, -6.9f}, {12.0f, -6.6f}, {20.0f, -7.5f}, {29.0f, -8.0f}}, 600)) << where();
}

INSTANTIATE_TEST_SUITE_P(Eras, ChamberWalk, ::testing::Values(0, 1));

} // namespace
