// The player's own body, stepped at 60 Hz, crosses what the crossing builders lay down: over an arched bridge
// from end to end, and out of the sea up a water-exit flight onto the quay. It must stand on the deck at its
// height in the middle, and end on the quay dry, not merely somewhere higher.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/physics/physics_space.h"
#include "game/geometry/bridges.h"
#include "game/geometry/v151_access.h"
#include "game/world/v42_surface.h"
#include "tests/support/body_walk.h"

namespace {

// Crossings are longer than a storey's flight: more ticks to reach each point.
class CrossingWalk : public testing_env::BodyWalkTest {
protected:
    static constexpr int TICKS = 600;
};

// The village bridge's shape on the test floor: 20 m along -z, its ends 0.06 over the ground, 4.6 wide.
TEST_F(CrossingWalk, TheBodyWalksOverAnArchedBridgeFromEndToEnd) {
    auto* bridge = zone->add_new<engine::Node3D>("Bridge");
    QNBridges::build(bridge, {1.0f, 0.06f, 10.0f}, {1.0f, 0.06f, -10.0f}, 4.6f, 0.62f);
    steps(1);
    stand({1.0f, 0.0f, 13.0f});
    // Onto the level middle of the deck: its top lies 0.07 over the deck height.
    ASSERT_TRUE(walk({{1.0f, 0.0f}}, TICKS));
    EXPECT_TRUE(player->is_on_floor()) << where();
    EXPECT_NEAR(feet(), 0.62f + 0.07f, 0.03f) << "not on the deck " << where();
    // Down the far side and off onto the ground beyond.
    ASSERT_TRUE(walk({{1.0f, -13.0f}}, TICKS));
    EXPECT_TRUE(player->is_on_floor()) << where();
    EXPECT_NEAR(feet(), 0.0f, 0.03f) << where();
    EXPECT_LT(peak, 0.62f + 0.07f + 0.05f) << "the body went over something higher than the deck";
}

// A swimmer in the sea (surface at 0) off era 0's east quay flight, which climbs from 2.85 m under water to the
// quay edge; the test's quay is a block whose top is the flight's top. The body swims while the water under it
// is deeper than a swimmer, as the world's own liquid sample says.
TEST_F(CrossingWalk, ASwimmerClimbsAWaterExitOutOntoTheQuay) {
    QNV151Access::build(*world, 0);
    add_box({16.0f, 4.24f, 10.0f}, {168.0f, 0.12f, 281.9f});
    steps(1);
    spawn({192.0f, -0.92f, 281.9f});
    player->surface_sample = [this](const QNPlayer& body) {
        const glm::vec3 p = body.position();
        const engine::RayHit hit = tree.service<engine::PhysicsSpace>().intersect_ray(
            p + glm::vec3(0.0f, 0.25f, 0.0f), p - glm::vec3(0.0f, 5.0f, 0.0f), WORLD_LAYER, {&body});
        const double bottom = hit ? hit.position.y : -10.0;
        QNV42Surface::Sample s;
        s.kind = QNV42Surface::WATER;
        s.level = 0.0;
        s.swimming = 0.0 - bottom > 1.05 && p.y < 0.15f;
        return s;
    };
    steps(60);
    ASSERT_TRUE(player->swimming) << "the body does not swim at the start " << where();
    // Up the flight (its foot at x 189, its top at 178.2), over the landing and onto the quay.
    ASSERT_TRUE(walk({{178.2f, 281.9f}, {172.0f, 281.9f}}, 900));
    EXPECT_FALSE(player->swimming) << where();
    EXPECT_TRUE(player->is_on_floor()) << where();
    EXPECT_NEAR(feet(), 2.24f, 0.03f) << "not on the quay " << where();
}

} // namespace
