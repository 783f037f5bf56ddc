// The player's own body, stepped at 60 Hz, walks what the Medieval era and the caves are built to be walked:
// the graded road from its first point up to the castle home's doorway on the terrain's own collision, the
// Castle of the Watch's entrance stair into the courtyard and the ramps into its back towers and keep, and
// cave 0 from the terrain down its mouth stairs onto the pad and along the corridor to the reward niche. The
// terrain's collision is laid from the same cells the terrain build lays, so a seam would drop the body.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/variant.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "game/scenery/v11_caves.h"
#include "game/scenery/v56_world.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "tests/support/body_walk.h"

namespace {

class EraWalk : public testing_env::BodyWalkTest {
protected:
    QNTerrainState& terrain() { return tree.service<QNTerrainState>(); }

    void era(int e) {
        game->state["era"] = e;
        terrain().water_era = e;
        terrain().lattice_cache.clear();
    }
    // The terrain's collision over the cells with corners from (x0, z0) to (x1, z1), cut where the caves cut.
    void lay_terrain(int x0, int z0, int x1, int z1) {
        std::vector<glm::vec3> faces;
        const auto down = [](int v) { return v - ((v % QNTerrain::CELL) + QNTerrain::CELL) % QNTerrain::CELL; };
        for (int x = down(x0); x < x1; x += QNTerrain::CELL) {
            for (int z = down(z0); z < z1; z += QNTerrain::CELL) {
                QNTerrain::cell_faces(terrain(), x, z, QNTerrain::cell_cut(terrain().water_era, x, z), faces);
            }
        }
        auto* body = zone->add_new<engine::StaticBody3D>("TerrainPatch");
        body->add_new<engine::CollisionShape3D>("Shape",
                                                std::make_shared<engine::ConcavePolygonShape3D>(std::move(faces)));
    }
    float surface(float x, float z) { return static_cast<float>(QNTerrain::surface_height(terrain(), x, z)); }

    // Walks from the body's place to the point in short legs, checking after each that the body still stands
    // no lower than the floor it should stand on (the terrain's surface, or the floor given).
    bool walk_checked(glm::vec2 to, float floor_under = NAN) {
        const glm::vec3 from = player->position();
        const glm::vec2 start{from.x, from.z};
        const int legs = std::max(1, static_cast<int>(glm::length(to - start) / 1.5f));
        for (int k = 1; k <= legs; ++k) {
            const glm::vec2 p = start + (to - start) * (static_cast<float>(k) / static_cast<float>(legs));
            if (!walk({p})) {
                return false;
            }
            const float under = std::isnan(floor_under) ? surface(p.x, p.y) : floor_under;
            if (feet() < under - 0.25f) {
                ADD_FAILURE() << "fell through near (" << p.x << ", " << p.y << ") " << where();
                return false;
            }
        }
        return true;
    }
};

TEST_F(EraWalk, TheBodyWalksTheMedievalRoadFromItsFirstPointToTheCastleHome) {
    era(1);
    lay_terrain(-140, -156, -80, -88);
    QNV56World::build(*world);
    const auto& route = QNV56World::ROUTE;
    steps(1);
    stand({static_cast<float>(route[0].x), surface(route[0].x, route[0].z) + 0.1f, static_cast<float>(route[0].z)});
    EXPECT_NEAR(feet(), route[0].y, 0.15f) << "not on the road's first point " << where();
    for (size_t i = 1; i < route.size(); ++i) {
        const glm::vec2 p{static_cast<float>(route[i].x), static_cast<float>(route[i].z)};
        ASSERT_TRUE(walk_checked(p)) << "to route point " << i;
        EXPECT_TRUE(player->is_on_floor()) << where();
        if (i + 1 == route.size()) {
            // On the stair's top over the home's raised foundation: its line 0.11 m up, its slab's top 0.07 over that.
            EXPECT_NEAR(feet(), route[i].y + 0.18, 0.05f) << "the road's end " << where();
            break;
        }
        EXPECT_NEAR(feet(), surface(p.x, p.y), 0.05f) << "route point " << i << " " << where();
        // The plateau's blend lifts the turn at point 2 by about 0.3 m; elsewhere the ground is the road's.
        EXPECT_NEAR(surface(p.x, p.y), route[i].y, i == 2 ? 0.45 : 0.15) << "route point " << i;
    }
}

TEST_F(EraWalk, TheBodyClimbsTheCastleStairAndTheRampsIntoItsBackTowersAndKeep) {
    era(1);
    const glm::vec3 c(QNV56World::CASTLE);
    // The landmark load levels the castle's ground to 6.0; a slab stands in for it.
    add_box({120.0f, 1.0f, 120.0f}, {c.x, 5.5f, c.z});
    QNV56World::build(*world);
    steps(1);
    stand({c.x, 6.0f, c.z + 32.0f});
    ASSERT_NEAR(feet(), 6.0f, 0.03f);
    const auto at = [&](float x, float z) { return glm::vec2{c.x + x, c.z + z}; };

    // Up the entrance stair through the gate into the courtyard.
    ASSERT_TRUE(walk({at(0.0f, 27.0f), at(0.0f, 18.0f), at(-6.0f, 16.0f)}));
    EXPECT_NEAR(feet(), c.y, 0.04f) << "not on the courtyard paving " << where();
    struct Ramp {
        const char* name;
        std::vector<glm::vec2> via; // round the keep
        glm::vec2 foot;             // in front of the ramp, on the paving
        glm::vec2 inside;           // on the ground floor past the gate, clear of the first flight
        float floor;                // its height above the castle root
    } ramps[] = {
        {"the back left tower", {{-10.0f, 2.0f}}, {-18.0f, -12.5f}, {-20.5f, -17.4f}, 0.13f},
        {"the back right tower", {{-10.0f, 2.0f}, {10.0f, 2.0f}}, {18.0f, -12.5f}, {15.5f, -17.4f}, 0.13f},
        {"the keep", {{10.0f, 2.0f}}, {0.0f, 3.5f}, {-2.0f, -3.0f}, 0.17f},
    };
    for (const Ramp& r : ramps) {
        std::vector<glm::vec2> way;
        for (const glm::vec2& v : r.via) {
            way.push_back(at(v.x, v.y));
        }
        way.push_back(at(r.foot.x, r.foot.y));
        ASSERT_TRUE(walk(way)) << r.name;
        EXPECT_NEAR(feet(), c.y, 0.04f) << r.name << ": not on the paving " << where();
        const glm::vec2 gate = at(r.foot.x, r.foot.y - 2.5f);
        ASSERT_TRUE(walk({gate, at(r.inside.x, r.inside.y)})) << r.name;
        EXPECT_TRUE(player->is_on_floor()) << where();
        EXPECT_NEAR(feet(), c.y + r.floor, 0.04f) << r.name << ": not on the ground floor " << where();
        ASSERT_TRUE(walk({gate, at(r.foot.x, r.foot.y)})) << r.name << ": back out";
    }
}

// A back tower's storeys, joined by the kit's switchback stairs whose landings the castle trims off the flights:
// its well at x = 1.1, the flights on x = -0.15 and 2.35.
TEST_F(EraWalk, TheBodyClimbsABackTowerOverItsTrimmedLandingsToTheRoof) {
    era(1);
    const glm::vec3 c(QNV56World::CASTLE);
    add_box({120.0f, 1.0f, 120.0f}, {c.x, 5.5f, c.z});
    QNV56World::build(*world);
    steps(1);
    const glm::vec3 tower = c + glm::vec3{-18.0f, 0.0f, -20.0f};
    const auto at = [&](float x, float z) { return glm::vec2{tower.x + x, tower.z + z}; };
    stand({tower.x, c.y, tower.z + 7.5f});
    // Up the ramp through the gate to the foot of the first flight, which the ramp's end overlaps.
    ASSERT_TRUE(walk({at(0.0f, 6.5f), at(0.0f, 3.7f), at(-0.15f, 3.6f)}));
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            ASSERT_TRUE(walk({at(-0.15f, 3.4f)})) << "across the landing " << k;
        }
        ASSERT_TRUE(walk({at(-0.15f, -2.9f), at(2.35f, -2.9f), at(2.35f, 3.4f)})) << "storey " << k;
        EXPECT_TRUE(player->is_on_floor()) << where();
        // The upper landing, lowered 0.02 by the trim, meets the floor above.
        EXPECT_NEAR(feet(), c.y + 3.2f * static_cast<float>(k) + 3.39f, 0.04f) << "storey " << k << " " << where();
    }
    ASSERT_TRUE(walk({at(2.35f, 3.7f), at(-3.0f, 3.0f)}));
    EXPECT_TRUE(player->is_on_floor()) << where();
    EXPECT_NEAR(feet(), c.y + 9.6f + 0.09f, 0.04f) << "not on the roof " << where();
}

TEST_F(EraWalk, TheBodyGoesDownCaveZerosMouthStairsAndAlongTheCorridorToTheNiche) {
    era(0);
    game->state["dead"] = engine::Variant::array({QNV11Caves::guard_id(0, 0)});
    const glm::vec2 site(QNV11Caves::SITES[0]);
    const float base = static_cast<float>(QNV11Caves::BASE[0]);
    lay_terrain(static_cast<int>(site.x) - 12, static_cast<int>(site.y) + 45, static_cast<int>(site.x) + 12,
                static_cast<int>(site.y) + 84);
    world->reset_nav(true);
    QNV11Caves::build(*world, 0, 0);
    steps(1);
    const auto at = [&](float x, float z) { return glm::vec2{site.x + x, site.y + z}; };
    stand({site.x, surface(site.x, site.y + 79.0f) + 0.1f, site.y + 79.0f});

    // Down the stairs to the pad in front of the mouth.
    ASSERT_TRUE(walk_checked(at(0.0f, 75.75f)));
    // The terrain rises a little over the stairs' lower end here; inside the doorway cut the pad carries it.
    ASSERT_TRUE(walk({at(0.0f, 70.0f), at(0.0f, 62.0f)}));
    EXPECT_NEAR(feet(), base + 0.095f, 0.04f) << "not on the pad " << where();
    // Through the mouth and along the corridor, on the cave floor all the way.
    ASSERT_TRUE(walk_checked(at(0.0f, -17.5f), base + 0.13f));
    EXPECT_NEAR(feet(), base + 0.13f, 0.04f) << "not on the cave floor " << where();
    // Into the niche, short of the chest (the body vaults a low box it runs into).
    ASSERT_TRUE(walk({at(1.6f, -17.5f)}));
    EXPECT_NEAR(feet(), base + 0.13f, 0.04f) << "not in the niche " << where();
}

} // namespace
