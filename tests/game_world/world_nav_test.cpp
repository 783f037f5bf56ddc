// The world root's obstacles and navigation grid: which cells a box marks, what a rebuild keeps, where routes
// lead and which cell the safe position picks.
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <utility>

#include "engine/core/scene_tree.h"
#include "engine/physics/collision_object_3d.h"
#include "engine/physics/physics_space.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/geometry/materials.h"
#include "game/geometry/visual.h"
#include "game/world/terrain.h"
#include "game/world/world.h"

namespace {

using Cells = std::set<std::pair<int, int>>;

class WorldNav : public ::testing::Test {
protected:
    engine::SceneTree tree;
    QNWorld* world = tree.root()->add_new<QNWorld>();

    void SetUp() override {
        world->zone.reset(world->add_new<engine::Node3D>("Zone"));
        world->reset_nav(true);
    }

    // The solid cells within a window around the origin.
    Cells solid_cells(int reach = 12) const {
        Cells cells;
        for (int x = -reach; x <= reach; ++x) {
            for (int z = -reach; z <= reach; ++z) {
                if (world->nav.is_point_solid(x, z)) {
                    cells.insert({x, z});
                }
            }
        }
        return cells;
    }

    static Cells square(int x0, int z0, int x1, int z1) {
        Cells cells;
        for (int x = x0; x <= x1; ++x) {
            for (int z = z0; z <= z1; ++z) {
                cells.insert({x, z});
            }
        }
        return cells;
    }

    StructureEntry structure(const std::string& id, glm::vec3 at, int rotation = 0) {
        auto* node = world->zone->add_new<engine::Node3D>(id);
        node->set_position(at);
        return {engine::NodeRef<engine::Node3D>(node), engine::Variant{{"id", id}, {"rotation", rotation}}};
    }

    double terrain_height(double x, double z) { return QNTerrain::height_at(tree.service<QNTerrainState>(), x, z); }
};

TEST_F(WorldNav, TheGridCoversTheMapOnTheOpenWorldOnly) {
    EXPECT_EQ(world->nav.region_offset(), (engine::GridCell{-336, -320}));
    EXPECT_EQ(world->nav.region_size(), (engine::GridCell{673, 641}));
    world->reset_nav(false);
    EXPECT_FALSE(world->nav.is_prepared());
}

TEST_F(WorldNav, AMarkTakesTheFootprintWithItsMarginOutwardToWholeCells) {
    struct Case {
        const char* name;
        glm::vec3 pos;
        glm::vec3 size;
        Cells cells;
    };
    const Case cases[] = {
        // Edges -0.3 and 1.3 after the margin become -1 and 2, both included: 16 cells.
        {.name = "unit box", .pos = {0.5f, 0.0f, 0.5f}, .size = {1.0f, 1.0f, 1.0f}, .cells = square(-1, -1, 2, 2)},
        {.name = "thin wall along x",
         .pos = {0.0f, 0.0f, 0.0f},
         .size = {3.0f, 2.5f, 0.3f},
         .cells = square(-2, -1, 2, 1)},
        {.name = "only height", .pos = {4.0f, 0.0f, 4.0f}, .size = {0.0f, 9.0f, 0.0f}, .cells = square(3, 3, 5, 5)},
    };
    for (const Case& c : cases) {
        world->nav.clear_solid();
        world->mark_nav(c.pos, c.size);
        EXPECT_EQ(solid_cells(), c.cells) << c.name;
    }
}

TEST_F(WorldNav, MarksOutsideTheRegionOrOnAnUnpreparedGridDoNothing) {
    world->mark_nav({400.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
    world->mark_nav({1e30f, 0.0f, -1e30f}, {1e30f, 1.0f, 1e30f});
    world->mark_nav({336.0f, 0.0f, 320.0f}, {1.0f, 1.0f, 1.0f});
    EXPECT_TRUE(world->nav.is_point_solid(336, 320));
    EXPECT_FALSE(world->nav.is_point_solid(335, 0));

    world->reset_nav(false);
    world->mark_nav({0.0f, 0.0f, 0.0f}, {4.0f, 1.0f, 4.0f});
    EXPECT_FALSE(world->nav.is_point_solid(0, 0));
}

TEST_F(WorldNav, ASolidBoxIsTexturedByItsColourAndBlocksOnlyWhenAsked) {
    QNVisual::clear_cache();
    QNMaterials::clear_cache();
    const engine::Color red{0.6f, 0.2f, 0.2f};
    engine::CollisionObject3D* wall = world->solid({10.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 2.0f}, red);
    ASSERT_NE(wall, nullptr);
    EXPECT_TRUE(wall->get_collision_layer_value(1));
    ASSERT_EQ(world->obstacles.size(), 1u);
    EXPECT_EQ(world->obstacles[0].body.get(), wall);
    EXPECT_EQ(world->obstacles[0].size, glm::vec3(2.0f));
    EXPECT_TRUE(world->nav.is_point_solid(10, 0));

    const engine::Color grey{0.4f, 0.4f, 0.4f};
    engine::CollisionObject3D* rail = world->solid({-10.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 2.0f}, grey, false);
    ASSERT_NE(rail, nullptr);
    EXPECT_EQ(world->obstacles.size(), 1u);
    EXPECT_FALSE(world->nav.is_point_solid(-10, 0));

    // The boxes are the visual kit's, textured with tile 8 above 0.4 red and tile 2 otherwise.
    std::vector<engine::MeshInstance3D*> boxes;
    for (const auto& child : world->zone->get_children()) {
        if (auto* mesh = dynamic_cast<engine::MeshInstance3D*>(child.get())) {
            boxes.push_back(mesh);
        }
    }
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0]->material_override,
              QNMaterials::get_mat(8, engine::Color::white(), 0.6f, true, QNMaterials::metallic_of(8)));
    EXPECT_EQ(boxes[1]->material_override,
              QNMaterials::get_mat(2, engine::Color::white(), 0.6f, true, QNMaterials::metallic_of(2)));

    // Both collide on the world layer.
    auto* space = &tree.service<engine::PhysicsSpace>();
    EXPECT_TRUE(space->intersect_ray({-10.0f, 5.0f, 0.0f}, {-10.0f, -5.0f, 0.0f}, 1));
    EXPECT_TRUE(space->intersect_ray({10.0f, 5.0f, 0.0f}, {10.0f, -5.0f, 0.0f}, 1));
}

TEST_F(WorldNav, ARebuildMarksObstaclesAndStructuresByTheirRules) {
    world->mark_nav({-8.0f, 0.0f, -8.0f}, {1.0f, 1.0f, 1.0f}); // a direct edit a rebuild forgets
    world->obstacles.push_back({.pos = {0.0f, 0.0f, 0.0f}, .size = {1.0f, 1.0f, 1.0f}, .body = {}});
    world->structures.push_back(structure("wall", {8.0f, 0.0f, 0.0f}, 1));
    world->structures.push_back(structure("foundation", {0.0f, 0.0f, 8.0f}));
    world->structures.push_back(structure("lodge", {-8.0f, 0.0f, 8.0f}));
    world->structures.push_back(structure("castle5", {8.0f, 0.0f, 8.0f}));
    world->rebuild_nav();

    Cells expected = square(-1, -1, 1, 1);
    // A wall turned a quarter: 0.3 x 3 with the margin, from 7.55 to 8.45 and -1.8 to 1.8.
    const Cells wall = square(7, -2, 9, 2);
    expected.insert(wall.begin(), wall.end());
    EXPECT_EQ(solid_cells(), expected);

    world->reset_nav(false);
    world->rebuild_nav();
    EXPECT_TRUE(solid_cells().empty());
}

TEST_F(WorldNav, RoutesFollowTheGrid) {
    // A ring of solid cells around (20, 0), one cell thick, open nowhere; from outside, (17, 0) is nearest.
    for (int x = 18; x <= 22; ++x) {
        for (int z = -3; z <= 3; ++z) {
            if (x == 18 || x == 22 || z == -3 || z == 3) {
                world->nav.set_point_solid(x, z);
            }
        }
    }
    const std::vector<glm::vec3> straight = world->route({0.2f, 5.0f, -0.4f}, {3.4f, 0.0f, 0.0f});
    ASSERT_EQ(straight.size(), 4u);
    EXPECT_EQ(straight.front(), glm::vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(straight.back(), glm::vec3(3.0f, 0.0f, 0.0f));

    EXPECT_TRUE(world->route({0.0f, 0.0f, 0.0f}, {18.0f, 0.0f, 0.0f}).empty()) << "end cell solid";
    EXPECT_TRUE(world->route({22.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}).empty()) << "start cell solid";

    const std::vector<glm::vec3> enclosed = world->route({0.0f, 0.0f, 0.0f}, {20.0f, 0.0f, 0.0f});
    ASSERT_FALSE(enclosed.empty());
    EXPECT_EQ(enclosed.back(), glm::vec3(17.0f, 0.0f, 0.0f)) << "the reachable cell nearest the target";

    // Far points are clamped one cell inside the region.
    const std::vector<glm::vec3> edge = world->route({1000.0f, 0.0f, -1000.0f}, {330.0f, 0.0f, -300.0f});
    ASSERT_FALSE(edge.empty());
    EXPECT_EQ(edge.front(), glm::vec3(335.0f, 0.0f, -319.0f));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(world->route({nan, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}).empty()) << "no start";
    EXPECT_TRUE(world->route({0.0f, 0.0f, 0.0f}, {3.0f, 0.0f, nan}).empty()) << "no end";

    world->reset_nav(false);
    EXPECT_TRUE(world->route({0.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}).empty()) << "special map";
}

TEST_F(WorldNav, TheSafePositionTakesTheFirstFreeCellOfTheGrowingSquares) {
    const auto on_ground = [&](int x, int z) {
        return glm::vec3(x, static_cast<float>(terrain_height(x, z) + 0.05), z);
    };
    // Away from the flat centre, so that the height is the terrain's own.
    const glm::vec3 p{60.4f, 9.0f, 100.4f};
    EXPECT_EQ(world->safe_position(p), on_ground(60, 100));

    // Every cell of the squares solid but one of radius 4 and two of radius 2: the radius comes first, and
    // within a square the x offset runs outer, the z offset inner.
    world->nav.fill_solid_region({56, 96}, {64, 104});
    for (const auto& [x, z] : {std::pair{56, 96}, std::pair{62, 98}, std::pair{58, 102}}) {
        world->nav.set_point_solid(x, z, false);
    }
    EXPECT_EQ(world->safe_position(p), on_ground(58, 102));
    world->nav.set_point_solid(58, 102);
    world->nav.set_point_solid(62, 98);
    EXPECT_EQ(world->safe_position(p), on_ground(56, 96));
    world->nav.set_point_solid(56, 96);
    EXPECT_EQ(world->safe_position(p), QNWorld::DEFAULT_START) << "all 81 cells solid";
    EXPECT_EQ(world->safe_position({2000.0f, 0.0f, 0.0f}), QNWorld::DEFAULT_START) << "no cell inside the grid";
    // At the map's corner only the cells inside count.
    EXPECT_EQ(world->safe_position({339.0f, 0.0f, -323.0f}), on_ground(336, -320));

    world->reset_nav(false);
    EXPECT_EQ(world->safe_position(p), on_ground(60, 100)) << "special map: its own cell";
}

} // namespace
