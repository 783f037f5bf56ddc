// The player's own body, stepped at 60 Hz, boards a ship along its gangway from the quay, crosses the main deck
// onto the pointed bow without a step, and walks back up the gangway to the quay: the short, steep gangway of
// the tanker as well as the yacht's.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "game/geometry/v14_architecture.h"
#include "tests/support/body_walk.h"

namespace {

// Ways across a ship's deck, in its own (x, z): from inside the stern's gap along the main deck, round the cabin
// and whatever stands amidships, to the middle of the pointed bow.
struct Boarding {
    const char* kind;
    float length;                  // of the ship
    std::vector<glm::vec2> across; // its first point on the main deck, its last on the bow deck
};

void PrintTo(const Boarding& c, std::ostream* os) {
    *os << c.kind;
}

class ShipWalk : public testing_env::BodyWalkTest, public ::testing::WithParamInterface<Boarding> {};

TEST_P(ShipWalk, TheBodyBoardsAlongTheGangwayOntoTheBowAndWalksBackAshore) {
    const Boarding& b = GetParam();
    const glm::vec3 ship(166.0f, 1.4f, 287.0f);
    constexpr float QUAY = 2.16f;
    const auto on_ship = [&](const glm::vec2& p) { return glm::vec2(ship.x + p.x, ship.z + p.y); };
    // Standing where it was sent: a body that fell off is put back on safe ground, which its height alone hides.
    const auto stands_at = [&](const glm::vec2& p) {
        return glm::length(glm::vec2(player->position().x, player->position().z) - p) < 0.3f;
    };
    // The quay ends at z = 263, where every modern gangway starts; there is no ground under the ship.
    add_box({24.0f, 2.0f, 24.0f}, {ship.x, QUAY - 1.0f, 251.0f});
    ASSERT_NE(QNV14Architecture::ship(*world, ship, b.kind, 0), nullptr);
    steps(1);
    stand({ship.x, QUAY, 257.0f});
    ASSERT_NEAR(feet(), QUAY, 0.03f) << "the body does not stand on the quay";

    // Along the gangway and through the stern's gap onto the main deck.
    ASSERT_TRUE(walk({{ship.x, 262.5f}, on_ship(b.across.front())}, 600));
    EXPECT_TRUE(player->is_on_floor()) << where();
    EXPECT_NEAR(feet(), ship.y, 0.03f) << "not on the main deck " << where();
    EXPECT_TRUE(stands_at(on_ship(b.across.front()))) << where();

    // Across the deck and over the bow's shoulder: the same level, no step.
    std::vector<glm::vec2> route;
    for (const glm::vec2& p : b.across) {
        route.push_back(on_ship(p));
    }
    ASSERT_TRUE(walk(route, 600));
    EXPECT_TRUE(player->is_on_floor()) << where();
    EXPECT_NEAR(feet(), ship.y, 0.03f) << "not on the bow deck " << where();
    EXPECT_TRUE(stands_at(route.back())) << where();

    // The same way back to the stern and up the gangway to the quay.
    std::reverse(route.begin(), route.end());
    route.insert(route.end(), {{ship.x, 262.0f}, {ship.x, 258.0f}});
    ASSERT_TRUE(walk(route, 600));
    EXPECT_TRUE(player->is_on_floor()) << where();
    EXPECT_NEAR(feet(), QUAY, 0.03f) << "not back on the quay " << where();
    EXPECT_TRUE(stands_at(route.back())) << where();
}

INSTANTIATE_TEST_SUITE_P(
    Ships, ShipWalk,
    ::testing::Values(
        // The yacht's cabin stands amidships: round it on the port side, between its wall and the bulwark.
        Boarding{"yacht", 23.0f, {{0.0f, -9.5f}, {-3.37f, -6.0f}, {-3.37f, 6.0f}, {0.0f, 8.5f}, {0.0f, 10.5f}}},
        // The tanker's tanks fill the middle and its cabin the starboard quarter: along the port side.
        Boarding{"oil", 40.0f, {{0.0f, -18.0f}, {-5.0f, -17.0f}, {-5.0f, 12.0f}, {0.0f, 16.0f}}}),
    [](const auto& info) { return std::string(info.param.kind); });

} // namespace
