// The player's own body, stepped at 60 Hz, walks up what the building kit and the storey pieces lay down: the
// switchback flights of a storey stack and a straight stair between two player floors. It must end standing
// on the landing and the floor above at their heights, not merely somewhere higher.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/variant.h"
#include "game/geometry/v11_buildings.h"
#include "game/world/v21_building.h"
#include "tests/support/body_walk.h"

using engine::Variant;

namespace {

using StoreyWalk = testing_env::BodyWalkTest;

// ---------------------------------------------------------------------------------------------------------
// A storey stack: half-width 6.5 puts the well at x = 3.4, the first flight on x = 2.15 climbing towards -z,
// the turning landing at z = -2.875 and the second flight on x = 4.65 back towards +z to the top landing.

struct StackWalk {
    const char* name;
    int storeys; // of the stack
    int climbed; // storeys walked up
};

class StackClimb : public StoreyWalk, public ::testing::WithParamInterface<StackWalk> {};

TEST_P(StackClimb, TheBodyEndsOnTheTopLandingAndStepsDownOntoTheSlab) {
    const StackWalk& c = GetParam();
    auto* building = zone->add_new<engine::Node3D>("Stack");
    QNV11Buildings::levels(building, c.storeys, 6.5f, engine::Color::hex("939b94"));
    steps(1);
    // Inside the ground storey, before the foot of the first flight.
    stand({2.15f, 0.13f, 4.6f});
    ASSERT_NEAR(feet(), 0.13f, 0.02f) << "the body does not stand on the ground slab";

    std::vector<glm::vec2> route;
    for (int k = 0; k < c.climbed; ++k) {
        // Along the first flight, across the turning landing, up the second flight onto the top landing and,
        // above the first storey, across that landing to the foot of the next first flight.
        if (k > 0) {
            route.push_back({2.15f, 3.4f});
        }
        route.insert(route.end(), {{2.15f, -2.9f}, {4.65f, -2.9f}, {4.65f, 3.4f}});
    }
    ASSERT_TRUE(walk(route));
    const float storey = QNV11Buildings::FLOOR * static_cast<float>(c.climbed - 1);
    EXPECT_TRUE(player->is_on_floor()) << where();
    EXPECT_NEAR(feet(), storey + 3.41f, 0.03f) << "not on the top landing " << where();

    // Off the landing's end onto the floor slab beyond the well, 0.12 lower.
    ASSERT_TRUE(walk({{4.65f, 5.3f}}));
    EXPECT_TRUE(player->is_on_floor()) << where();
    EXPECT_NEAR(feet(), storey + 3.29f, 0.03f) << "not on the slab of the next storey " << where();
}

INSTANTIATE_TEST_SUITE_P(Storeys, StackClimb,
                         ::testing::Values(StackWalk{"one_of_one", 1, 1}, StackWalk{"one_of_two", 2, 1},
                                           StackWalk{"two_of_two", 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------
// A straight stair between two player floors: foundations in a row along z, the stair on the middle one
// climbing towards -z, and upper floors over the cells it arrives at.

Variant piece(const std::string& id, glm::vec3 pos, int rotation = 0) {
    return Variant{{"id", id}, {"era", 0}, {"pos", engine::from_vec3(pos)}, {"rotation", rotation}};
}

class StraightStair : public StoreyWalk, public ::testing::WithParamInterface<int> {};

TEST_P(StraightStair, TheBodyClimbsItOntoTheUpperFloor) {
    const int rotation = GetParam();
    // The way the stair climbs: its own -z turned by its quarter turns, as the piece builder turns its node.
    const float turn = 1.5707964f * static_cast<float>(rotation);
    const glm::vec3 up_the_stair(-std::sin(turn), 0.0f, -std::cos(turn));
    const auto cell = [&](float steps) { return glm::vec2(up_the_stair.x, up_the_stair.z) * (3.0f * steps); };
    const auto at = [&](float steps, float y) { return glm::vec3(cell(steps).x, y, cell(steps).y); };
    for (const float n : {-1.0f, 0.0f, 1.0f, 2.0f}) {
        world->add_structure(piece("foundation", at(n, 0.0f)));
    }
    // Upper floors stand on the ground storey's walking surface; their own surface is 2.65 higher.
    for (const float n : {0.0f, 1.0f, 2.0f}) {
        world->add_structure(piece("floor_upper", at(n, 0.24f)));
    }
    const Variant stair = piece(std::string(QNV21Building::STAIRS), at(0.0f, 0.24f), rotation);
    ASSERT_TRUE(QNV21Building::validate(stair, QNV21Building::rows(*world))) << "the stair has no support or landing";
    world->add_structure(stair);
    QNV21Building::refresh_floors(*world);
    steps(1);

    stand(at(-1.4f, 0.24f));
    ASSERT_NEAR(feet(), 0.24f, 0.02f) << "the body does not stand on the foundation";
    // Up the flight, over its top landing and on across the upper floors.
    ASSERT_TRUE(walk({cell(4.0f / 3.0f)}));
    EXPECT_TRUE(player->is_on_floor()) << where();
    EXPECT_NEAR(feet(), 0.24f + 2.65f, 0.03f) << "not on the landing floor " << where();
    ASSERT_TRUE(walk({cell(6.5f / 3.0f)}));
    EXPECT_TRUE(player->is_on_floor()) << where();
    EXPECT_NEAR(feet(), 0.24f + 2.65f, 0.03f) << "not on the upper floor " << where();
}

INSTANTIATE_TEST_SUITE_P(Rotations, StraightStair, ::testing::Values(0, 1, 2, 3),
                         [](const auto& info) { return "turned_" + std::to_string(info.param); });

} // namespace
