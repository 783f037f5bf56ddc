// Grounding: the ring order of the searches, what counts as supported ground and as room for the player,
// and what the searches answer when nothing qualifies.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_tree.h"
#include "engine/physics/static_body_3d.h"
#include "game/geometry/visual.h"
#include "game/world/grounding.h"
#include "game/world/terrain.h"
#include "game/world/waters.h"
#include "game/world/world.h"

namespace G = QNGrounding;

namespace {

class Grounding : public ::testing::Test {
protected:
    engine::SceneTree tree;
    QNWorld* world = tree.root()->add_new<QNWorld>();
    // In the flat centre of the map, away from the village stream.
    const glm::vec3 open{5.0f, 0.0f, 10.0f};

    void SetUp() override {
        world->zone.reset(world->add_new<engine::Node3D>("Zone"));
        world->reset_nav(true);
    }

    double surface(double x, double z) { return QNTerrain::surface_height(tree.service<QNTerrainState>(), x, z); }
    glm::vec3 on_surface(double x, double z) {
        return {static_cast<float>(x), static_cast<float>(surface(x, z) + 0.08), static_cast<float>(z)};
    }

    // A box whose top lies at the given height.
    engine::StaticBody3D* slab(const glm::vec3& centre, float top, float width, float thickness = 1.0f) {
        return QNVisual::collider(world->zone.get(), {centre.x, top - thickness / 2.0f, centre.z},
                                  {width, thickness, width});
    }
    // A wide floor at the terrain surface under the open point.
    void floor() { slab(open, static_cast<float>(surface(open.x, open.z)), 80.0f); }
};

void expect_near(const glm::vec3& got, const glm::vec3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

TEST_F(Grounding, LevelOpenGroundAnswersThePointItselfOnTheSurface) {
    ASSERT_NEAR(surface(open.x, open.z), 0.0, 1e-9);
    floor();
    const glm::vec3 p{open.x, 3.0f, open.z};
    expect_near(G::actor_position(*world, p), on_surface(open.x, open.z), "actor");
    expect_near(G::clear_ground_position(*world, p), on_surface(open.x, open.z), "player");
}

TEST_F(Grounding, AnActorOnASolidCellMovesToTheFirstFreeProbeOfTheRings) {
    // The point's cell and the ring of 2 m at 0° and 30° are solid; 60° is the first free probe. Turning from
    // +x towards -z instead would find 330° free at (7, 9).
    for (const auto& [x, z] : {std::pair{5, 10}, std::pair{7, 10}, std::pair{7, 11}}) {
        world->nav.set_point_solid(x, z);
    }
    const double x = open.x + 2.0 * std::cos(glm::radians(60.0));
    const double z = open.z + 2.0 * std::sin(glm::radians(60.0));
    expect_near(G::actor_position(*world, open), on_surface(x, z), "60°");

    // With no free cell at all (a special map's grid has none), the point itself on the surface.
    world->reset_nav(false);
    const glm::vec3 high{open.x, 9.0f, open.z};
    expect_near(G::actor_position(*world, high), on_surface(open.x, open.z), "every probe rejected");
}

TEST_F(Grounding, AnActorOverALakeMovesToGroundWellAboveTheWater) {
    // The middle of the lake at (187, 33), whose level is 2.3.
    const glm::vec3 lake{187.0f, 5.0f, 33.0f};
    const double level = QNWaters::water_level(tree, glm::dvec3(lake));
    ASSERT_NEAR(level, 2.3, 1e-9);
    ASSERT_LT(surface(lake.x, lake.z), level);
    const glm::vec3 shore = G::actor_position(*world, lake);
    EXPECT_GT(glm::distance(glm::vec2(shore.x, shore.z), glm::vec2(lake.x, lake.z)), 10.0f);
    EXPECT_GE(surface(shore.x, shore.z), QNWaters::water_level(tree, glm::dvec3(shore)) + 0.4);
}

// Water of any depth moves an actor on, the shallows of the lake too; the pools of the future district lie deep
// under its ground, which holds the actor where it is.
TEST_F(Grounding, AnActorStandsOnlyOnGroundClearOfTheWater) {
    const double level = 2.3;
    double shallow = 0.0;
    for (double x = 187.0; x < 240.0 && shallow == 0.0; x += 0.25) {
        const double h = surface(x, 33.0);
        if (h > level - 0.4 && h < level - 0.1) {
            shallow = x;
        }
    }
    ASSERT_NE(shallow, 0.0) << "the lake's shore shelves";
    ASSERT_NEAR(QNWaters::water_level(tree, {shallow, 0.0, 33.0}), level, 1e-9);
    const glm::vec3 moved = G::actor_position(*world, {static_cast<float>(shallow), 5.0f, 33.0f});
    EXPECT_GT(glm::distance(glm::vec2(moved.x, moved.z), glm::vec2(shallow, 33.0f)), 0.5f);
    EXPECT_GE(surface(moved.x, moved.z), level - 0.04) << "out of the shallows";

    tree.service<QNTerrainState>().water_era = 2;
    const glm::vec3 pool{-183.0f, 40.0f, -233.0f};
    const double pool_level = QNWaters::water_level(tree, glm::dvec3(pool));
    ASSERT_NEAR(pool_level, 7.55, 1e-9);
    ASSERT_GT(surface(pool.x, pool.z), pool_level + 10.0);
    expect_near(G::actor_position(*world, pool), on_surface(pool.x, pool.z), "over a pool deep under the ground");
}

TEST_F(Grounding, OutsideThePlayableLimitsAnActorKeepsItsPosition) {
    for (const glm::vec3 p : {glm::vec3(331.0f, 4.0f, 0.0f), glm::vec3(-10.0f, 4.0f, -315.0f)}) {
        EXPECT_EQ(G::actor_position(*world, p), p);
    }
}

TEST_F(Grounding, SupportNeedsAnUpwardFloorWithinAThirdOfAMetre) {
    floor();
    const glm::vec3 p = on_surface(open.x, open.z) - glm::vec3(0.0f, 0.08f, 0.0f);
    EXPECT_TRUE(G::supported(*world, p + glm::vec3(0.0f, 0.25f, 0.0f)));
    EXPECT_FALSE(G::supported(*world, p + glm::vec3(0.0f, 0.35f, 0.0f))) << "0.35 m above the floor";
    const engine::RayHit hit = G::floor_hit(*world, p + glm::vec3(0.0f, 5.0f, 0.0f));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.position.y, p.y, 1e-4);
    EXPECT_FALSE(G::floor_hit(*world, p + glm::vec3(0.0f, 8.5f, 0.0f))) << "beyond the depth";
}

TEST_F(Grounding, ASlopeIsSupportedOnlyWhileItsNormalRisesAboveSevenTenths) {
    struct Case {
        const char* name;
        double degrees;
        bool supported;
    };
    const Case cases[] = {
        {.name = "44°, normal 0.719", .degrees = 44.0, .supported = true},
        {.name = "46°, normal 0.695", .degrees = 46.0, .supported = false},
    };
    for (const Case& c : cases) {
        const glm::vec3 centre{60.0f, 20.0f, 60.0f};
        engine::StaticBody3D* ramp = QNVisual::collider(world->zone.get(), centre, {6.0f, 1.0f, 6.0f});
        ramp->set_rotation({0.0f, 0.0f, static_cast<float>(glm::radians(c.degrees))});
        ramp->force_update_transform();
        // The ramp's top right above its centre.
        const glm::vec3 p = centre + glm::vec3(0.0f, static_cast<float>(0.5 / std::cos(glm::radians(c.degrees))), 0.0f);
        EXPECT_EQ(G::supported(*world, p), c.supported) << c.name;
        world->zone->remove_child(ramp);
    }
}

TEST_F(Grounding, UnderALowRoofThePointIsSupportedButHasNoRoom) {
    floor();
    const glm::vec3 p = on_surface(open.x, open.z);
    EXPECT_TRUE(G::capsule_clear(*world, p));
    // A roof 1.5 m up, 3 m wide: the capsule reaches 1.95 m.
    slab(open, 1.75f, 3.0f, 0.5f);
    EXPECT_TRUE(G::supported(*world, p));
    EXPECT_FALSE(G::capsule_clear(*world, p));
    // The player goes to the first ring probe with room, at 0°, 2 m along +x.
    expect_near(G::clear_ground_position(*world, p), on_surface(open.x + 2.0, open.z), "out from under");
}

TEST_F(Grounding, OnlyTheWorldLayerCounts) {
    const float top = static_cast<float>(surface(open.x, open.z));
    slab(open, top, 80.0f)->set_collision_layer(2);
    const glm::vec3 p = on_surface(open.x, open.z);
    EXPECT_FALSE(G::supported(*world, p)) << "a floor on the player's layer";
    slab(open, top, 80.0f);
    slab(open, 1.75f, 3.0f, 0.5f)->set_collision_layer(4 | 8);
    EXPECT_TRUE(G::supported(*world, p));
    EXPECT_TRUE(G::capsule_clear(*world, p)) << "a roof on the creatures' and companions' layers";
}

TEST_F(Grounding, WithoutAnyClearGroundThePlayerKeepsItsInputExactly) {
    const glm::vec3 p{open.x, 7.25f, open.z};
    EXPECT_EQ(G::clear_ground_position(*world, p), p) << "no floor at all";
    floor();
    slab(open, 1.75f, 60.0f, 0.5f); // a low ceiling over every probe
    EXPECT_EQ(G::clear_ground_position(*world, p), p) << "no room anywhere";
}

} // namespace
