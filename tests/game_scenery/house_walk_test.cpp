// The player's own body, stepped at 60 Hz, on a medieval village house: from the door step along the front,
// up the outside stair on the +x side, across its landing and onto the roof, where the guards hold it but for
// the gap where the stair lands.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "game/scenery/scenery.h"
#include "tests/support/body_walk.h"

namespace {

// The roof slab's walkable top, and the wall tops along its edges, which stand a little above it.
constexpr float ROOF_TOP = 3.545f;
constexpr float WALL_TOP = 3.6f;

class HouseWalk : public testing_env::BodyWalkTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(BodyWalkTest::SetUp());
        ASSERT_NE(QNScenery::house(*world, {0.0f, 0.0f, 0.0f}), nullptr);
        steps(1);
    }

    // From the door step round to the foot of the stair, up it, onto the landing and across to the roof.
    bool climb() {
        stand({0.0f, 0.1f, 4.0f});
        return walk({{4.12f, 4.3f}, {4.12f, -2.3f}, {4.12f, -2.75f}, {2.2f, -2.6f}, {0.0f, 0.0f}});
    }
};

TEST_F(HouseWalk, TheDoorStepStairAndLandingLeadOntoTheRoof) {
    ASSERT_TRUE(climb());
    EXPECT_TRUE(player->is_on_floor()) << where();
    EXPECT_NEAR(feet(), ROOF_TOP, 0.03f) << "not on the roof " << where();
}

// Heading for a point past an edge of the roof: the guards stop the body on the roof; only the back of the +x
// edge, where the stair lands, lets it through.
struct Edge {
    const char* name;
    glm::vec2 beyond;
    bool guarded;
};

void PrintTo(const Edge& e, std::ostream* out) {
    *out << e.name;
}

class RoofEdge : public HouseWalk, public ::testing::WithParamInterface<Edge> {};

TEST_P(RoofEdge, TheGuardsHoldTheBodyOnTheRoof) {
    const Edge& e = GetParam();
    ASSERT_TRUE(climb());
    const glm::vec2 from(0.0f, e.beyond.y);
    ASSERT_TRUE(walk({from}));
    for (int i = 0; i < 240; ++i) {
        const glm::vec3 p = player->position();
        player->yaw = std::atan2(-(e.beyond.x - p.x), -(e.beyond.y - p.z));
        player->touch_move = {0.0f, -1.0f};
        steps(1);
    }
    player->touch_move = {0.0f, 0.0f};
    steps(30);
    if (e.guarded) {
        EXPECT_GT(feet(), ROOF_TOP - 0.03f) << "off the roof " << where();
        EXPECT_LT(feet(), WALL_TOP + 0.03f) << "off the roof " << where();
        EXPECT_LT(std::abs(player->position().x), 3.45f) << where();
    } else {
        EXPECT_GT(player->position().x, 3.4f) << "the gap to the landing is shut " << where();
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, RoofEdge,
                         ::testing::Values(Edge{"west", {-6.0f, 0.5f}, true}, Edge{"east_front", {6.0f, 1.0f}, true},
                                           Edge{"east_back_to_the_landing", {6.0f, -2.7f}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
