// The player's own body, stepped at 60 Hz, climbs a home shell from outside its door to its roof by the
// stairs alone (bare, and furnished as the furniture catalogue builds it), and a watch tower from the terrain in front
// of it up the ramp, through the doorway and up every storey to its roof, in the generic stack and in the Medieval
// masonry. It must end standing on the surface at its height, not merely somewhere higher.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/scenery/architecture.h"
#include "game/scenery/v101_world.h"
#include "game/world/furnishing.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "tests/support/body_walk.h"

namespace {

using ShellWalk = testing_env::BodyWalkTest;

// ---------------------------------------------------------------------------------------------------------
// Home shells: each flight runs on x = 4.35 from the front of the well (z = 3.18) up to the back landing of the
// floor above; the way round to the next flight's foot is over the hall (x = 1.6) to the front landing.

struct ShellCase {
    const char* id;
    bool furnished; // built by the furniture catalogue, its household set inside
};

class ShellClimb : public ShellWalk, public ::testing::WithParamInterface<ShellCase> {};

TEST_P(ShellClimb, TheBodyWalksInAndUpEveryFlightOntoTheRoof) {
    const std::string id = GetParam().id;
    auto* home = zone->add_new<engine::Node3D>("Home");
    if (GetParam().furnished) {
        QNFurnishing::make(home, id, true);
    } else {
        QNArchitecture::make(home, id, true);
    }
    const int floors = QNArchitecture::floors_of(id);
    steps(1);
    stand({0.0f, 0.0f, 9.0f});

    // In through the open door to the foot of the first flight.
    ASSERT_TRUE(walk({{0.0f, 4.6f}, {4.35f, 4.6f}}));
    EXPECT_NEAR(feet(), 0.06f, 0.03f) << "not on the ground slab " << where();
    for (int f = 0; f < floors; ++f) {
        ASSERT_TRUE(walk({{4.35f, -3.7f}, {4.35f, -4.6f}})) << "flight " << f;
        const bool roof = f == floors - 1;
        const float surface =
            roof ? 3.2f * static_cast<float>(floors) + 0.28f : 3.2f * static_cast<float>(f + 1) + 0.12f;
        EXPECT_TRUE(player->is_on_floor()) << where();
        EXPECT_NEAR(feet(), surface, 0.03f) << (roof ? "not on the roof " : "not on the back landing ") << where();
        if (!roof) {
            ASSERT_TRUE(walk({{1.6f, -4.6f}, {1.6f, 4.6f}, {4.35f, 4.6f}})) << "round to the flight above " << f;
            EXPECT_NEAR(feet(), surface, 0.03f) << "not on the front landing " << where();
        }
    }
    // Across the roof to its far corner.
    ASSERT_TRUE(walk({{1.0f, -4.6f}, {-5.0f, 5.0f}}));
    EXPECT_TRUE(player->is_on_floor()) << where();
    EXPECT_NEAR(feet(), 3.2f * static_cast<float>(floors) + 0.28f, 0.03f) << "not on the roof " << where();
}

INSTANTIATE_TEST_SUITE_P(Ids, ShellClimb,
                         ::testing::Values(ShellCase{"villa", false}, ShellCase{"castle", false},
                                           ShellCase{"bunkerhome", false}, ShellCase{"villa", true},
                                           ShellCase{"castle", true}),
                         [](const auto& info) {
                             return std::string(info.param.id) + (info.param.furnished ? "_furnished" : "");
                         });

// ---------------------------------------------------------------------------------------------------------
// The watch tower on ground at 4.0 (a slab stands in for the terrain's collision; the terrain's lattice is laid
// level at the same height): its base at 4.16, the well at x = 3.4 with the flights on x = 2.15 and 4.65.

class TowerClimb : public ShellWalk, public ::testing::WithParamInterface<int> {};

TEST_P(TowerClimb, TheBodyWalksFromTheTerrainUpTheRampAndEveryStoreyToTheRoof) {
    game->state["era"] = GetParam();
    constexpr float GROUND = 4.0f;
    QNTerrainState& terrain = tree.service<QNTerrainState>();
    for (const float z : {0.0f, 10.0f}) {
        QNTerrain::surface_height(terrain, 0.0, z);
    }
    for (auto& [key, value] : terrain.lattice_cache) {
        value = GROUND;
    }
    add_box({60.0f, 1.0f, 60.0f}, {0.0f, GROUND - 0.5f, 0.0f});
    engine::Node3D* tower = QNV101World::watch_tower(*world, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(tower, nullptr);
    const float base = tower->position().y;
    ASSERT_NEAR(base, GROUND + 0.16f, 1e-4f);
    steps(1);
    stand({0.0f, GROUND, 12.0f});
    ASSERT_NEAR(feet(), GROUND, 0.03f);

    // Half way up the ramp its slab carries the body, clear of the ground: the line from 4.08 at z = 10 to the
    // floor's edge at base + 0.13, the slab's top 0.07 above it.
    ASSERT_TRUE(walk({{0.0f, 8.15f}}));
    EXPECT_NEAR(feet(), (GROUND + 0.08f + base + 0.13f) / 2.0f + 0.07f, 0.03f) << "not on the ramp " << where();
    // On through the doorway to the foot of the first flight.
    ASSERT_TRUE(walk({{0.0f, 4.8f}, {2.15f, 4.6f}}));
    EXPECT_NEAR(feet(), base + 0.13f, 0.03f) << "not on the ground floor " << where();
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            ASSERT_TRUE(walk({{2.15f, 3.4f}}));
        }
        ASSERT_TRUE(walk({{2.15f, -2.9f}, {4.65f, -2.9f}, {4.65f, 3.4f}})) << "storey " << k;
        EXPECT_TRUE(player->is_on_floor()) << where();
        EXPECT_NEAR(feet(), base + 3.2f * static_cast<float>(k) + 3.41f, 0.03f) << "storey " << k << " " << where();
    }
    // Off the top landing onto the roof.
    ASSERT_TRUE(walk({{4.65f, 5.3f}, {-4.5f, 4.5f}}));
    EXPECT_TRUE(player->is_on_floor()) << where();
    EXPECT_NEAR(feet(), base + 9.6f + 0.09f, 0.03f) << "not on the roof " << where();
}

INSTANTIATE_TEST_SUITE_P(Eras, TowerClimb, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 1 ? "masonry" : "generic"; });

} // namespace
