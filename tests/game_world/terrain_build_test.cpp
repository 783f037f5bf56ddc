// The era build of the terrain: the mesh and its collision strips, the loading steps and their labels, a
// cancelled ticket, the boundary walls and the boulders with their obstacles.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/core/task.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/physics_space.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/surface_builder.h"
#include "game/geometry/visual.h"
#include "game/world/terrain.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

namespace T = QNTerrain;

namespace {

// The lattice has 230 by 220 cells of two triangles each, so an uncut mesh has 101200 triangles,
// or 303600 corners.
constexpr size_t CELLS = 230 * 220;
const std::string BUILDING = "Building terrain…";
const std::string VISUAL = "Preparing visual resources…";
const std::string PHYSICS = "Preparing physics…";
const std::string ENVIRONMENT = "Preparing environment…";

// The result stays empty until the build returns, which lets the caller tell an unfinished build
// from one that returned false.
engine::Task<void> run_build(QNWorld& w, int era, int64_t ticket, std::optional<bool>& result) {
    result = co_await T::build(w, era, ticket);
}

// GoogleTest makes a new fixture for each test, so every test starts with its own tree, world and
// empty zone. The tree must be declared first, because the initialisers of the two pointers below
// it use it.
class TerrainBuild : public ::testing::Test {
protected:
    engine::SceneTree tree;
    V47Rifts* rifts = tree.add_autoload(std::make_unique<V47Rifts>());
    QNWorld* world = tree.root()->add_new<QNWorld>();

    void SetUp() override {
        world->zone.reset(world->add_new<engine::Node3D>("Zone"));
        world->reset_nav(true);
    }

    // Builds the era as the world root does (its era set first), a frame at a time; each_frame runs before
    // every frame. Empty when the build had not finished after many frames.
    std::optional<bool> build(int era, int64_t ticket = 0, const std::function<void()>& each_frame = {}) {
        tree.service<QNTerrainState>().water_era = era;
        std::optional<bool> result;
        engine::spawn(tree, world, run_build(*world, era, ticket, result));
        // The result is checked before each frame, so stepping stops as soon as the build returns.
        // The limit of 1000 frames, about 17 simulated seconds, keeps a stuck build from hanging
        // the test.
        for (int frame = 0; frame < 1000 && !result; ++frame) {
            if (each_frame) {
                each_frame();
            }
            tree.step(1.0 / 60.0);
        }
        return result;
    }

    // Null until the build has put the mesh into the zone; strips() then returns an empty list, so
    // both can be called from each_frame in the middle of a build.
    engine::MeshInstance3D* terrain() const {
        return dynamic_cast<engine::MeshInstance3D*>(world->zone->find_child("TraversableTerrain", false));
    }
    // Strips are the terrain mesh's own children and come back in child order, which the
    // comparison with the mesh's corners relies on.
    std::vector<engine::StaticBody3D*> strips() const {
        std::vector<engine::StaticBody3D*> out;
        if (auto* mesh = terrain()) {
            for (const auto& child : mesh->get_children()) {
                if (child->name == "TerrainCollisionStrip") {
                    out.push_back(dynamic_cast<engine::StaticBody3D*>(child.get()));
                }
            }
        }
        return out;
    }
    // The faces are a flat list of corners, three in a row to a triangle, so sizes count corners
    // and not triangles.
    static const std::vector<glm::vec3>& faces(const engine::StaticBody3D& strip) {
        const auto* shape = strip.find_child_of_type<engine::CollisionShape3D>();
        return std::dynamic_pointer_cast<engine::ConcavePolygonShape3D>(shape->get_shape())->get_faces();
    }
    size_t labels(const std::string& label) const {
        return std::count(world->step_labels.begin(), world->step_labels.end(), label);
    }
    // The boxes of the kit's colliders directly in the zone: centre and size.
    std::vector<std::pair<glm::vec3, glm::vec3>> walls() const {
        std::vector<std::pair<glm::vec3, glm::vec3>> out;
        for (const auto& child : world->zone->get_children()) {
            if (auto* body = dynamic_cast<engine::StaticBody3D*>(child.get());
                body != nullptr && body->name == "Collider") {
                const auto* shape = body->find_child_of_type<engine::CollisionShape3D>();
                out.emplace_back(body->position(),
                                 std::dynamic_pointer_cast<engine::BoxShape3D>(shape->get_shape())->get_size());
            }
        }
        return out;
    }
    std::vector<engine::MeshInstance3D*> boulders() const {
        std::vector<engine::MeshInstance3D*> out;
        for (const auto& child : world->zone->get_children()) {
            // The waters' surfaces, foam and smoke share the zone; a boulder is the kit's rock.
            if (auto* mesh = dynamic_cast<engine::MeshInstance3D*>(child.get());
                mesh != nullptr && mesh->mesh == QNVisual::shape("rock")) {
                out.push_back(mesh);
            }
        }
        return out;
    }
};

class TerrainBuildWithoutCuts : public TerrainBuild, public ::testing::WithParamInterface<int> {};

// These eras have no cave cuts, so the counts are fixed; a cut would add floor faces and clip or
// drop ground.
TEST_P(TerrainBuildWithoutCuts, TwoTrianglesPerCellAndFiftyEightStripsOfItsFaces) {
    const int era = GetParam();
    // An empty result does not equal true, so a build that ran out of frames fails here as well.
    ASSERT_EQ(build(era), true);
    ASSERT_NE(terrain(), nullptr);
    const auto& mesh = *terrain()->mesh;
    EXPECT_EQ(mesh.triangle_count(), 2 * CELLS);
    EXPECT_EQ(terrain()->material_override, T::ground_material(era));
    const auto all = strips();
    ASSERT_EQ(all.size(), 58u);
    // A full strip holds 5280 corners, four columns of 220 cells at six corners a cell. 230
    // columns make 57 full strips and leave two columns, 2 * 220 * 6 = 2640 corners, for the last.
    EXPECT_EQ(faces(*all.back()).size(), 2640u);
    // Every visible triangle is a collision face, in the mesh's order.
    std::vector<glm::vec3> joined;
    for (const auto* strip : all) {
        if (strip != all.back()) {
            EXPECT_EQ(faces(*strip).size(), T::STRIP_VERTICES);
        }
        joined.insert(joined.end(), faces(*strip).begin(), faces(*strip).end());
    }
    // Compared exactly, without a tolerance: a strip that is missing, repeated or out of order
    // changes the joined list and fails the test.
    EXPECT_TRUE(joined == mesh.surface(0).arrays.positions);

    EXPECT_EQ(world->step_labels.front(), BUILDING);
    EXPECT_EQ(labels(BUILDING), 58u);
    EXPECT_EQ(labels(VISUAL), 2u);
    // One more than the number of strips.
    EXPECT_EQ(labels(PHYSICS), 59u);
    EXPECT_EQ(labels(ENVIRONMENT), era == 3 ? 2u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Terrain, TerrainBuildWithoutCuts, ::testing::Values(3, 4, 5));

TEST_F(TerrainBuild, TheMeshAndTheCollisionFollowTheWalkableSurface) {
    ASSERT_EQ(build(0), true);
    QNTerrainState& state = tree.service<QNTerrainState>();
    // The whole lattice was computed during the build.
    EXPECT_EQ(state.lattice_cache.size(), 231u * 221u);
    auto* space = &tree.service<engine::PhysicsSpace>();
    // The last point lies just south of the northern ridge, which covers the ground beyond.
    for (const glm::vec2 p : {glm::vec2(10.3f, -20.7f), glm::vec2(145.2f, 94.1f), glm::vec2(-250.5f, 180.2f),
                              glm::vec2(111.0f, 1.4f), glm::vec2(300.0f, -289.0f)}) {
        // Each ray falls 400 m straight down, so the first hit is the topmost collision surface at
        // that point.
        const engine::RayHit hit = space->intersect_ray({p.x, 200.0f, p.y}, {p.x, -200.0f, p.y});
        ASSERT_TRUE(hit) << p.x << ", " << p.y;
        EXPECT_NEAR(hit.position.y, T::surface_height(state, p.x, p.y), 2e-3) << p.x << ", " << p.y;
        EXPECT_GT(hit.normal.y, 0.0f);
    }
    // The vertices of the mesh carry up-facing smooth normals.
    const auto& arrays = terrain()->mesh->surface(0).arrays;
    ASSERT_EQ(arrays.normals.size(), arrays.positions.size());
    EXPECT_TRUE(std::all_of(arrays.normals.begin(), arrays.normals.end(), [](const glm::vec3& n) { return n.y > 0; }));
    // They are the smooth normals the mesh builder gives the same corners.
    engine::SurfaceBuilder smoothed;
    for (const glm::vec3& v : arrays.positions) {
        smoothed.add_vertex(v);
    }
    smoothed.generate_normals();
    const auto& expected = smoothed.arrays().normals;
    // Differences are counted and checked once, so a wrong normal gives one failure with a total
    // and not one message per corner.
    size_t differing = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        differing += glm::distance(arrays.normals[i], expected[i]) > 1e-5f;
    }
    EXPECT_EQ(differing, 0u);
}

// The callback runs between frames and waits for exactly ten strips, so the build has to pause
// after the tenth. If a frame passed over that count, the flag would stay set and the build would
// finish with true.
TEST_F(TerrainBuild, ACancelledTicketStopsAfterTheCurrentStrip) {
    rifts->transition_in_progress = true;
    rifts->generation = 7;
    const auto result = build(0, 7, [this] {
        if (strips().size() == 10) {
            rifts->transition_in_progress = false;
        }
    });
    EXPECT_EQ(result, false);
    EXPECT_EQ(strips().size(), 10u);
    EXPECT_TRUE(walls().empty());
    EXPECT_TRUE(world->obstacles.empty());
}

// Here the ticket lapses while the columns are still being computed. A fourth label must not
// appear, and the mesh must not have entered the zone yet.
TEST_F(TerrainBuild, ACancelledTicketStopsAtTheNextColumnStep) {
    rifts->transition_in_progress = true;
    rifts->generation = 7;
    const auto result = build(0, 7, [this] {
        if (labels(BUILDING) == 3) {
            rifts->transition_in_progress = false;
        }
    });
    EXPECT_EQ(result, false);
    EXPECT_EQ(labels(BUILDING), 3u);
    EXPECT_EQ(terrain(), nullptr);
}

TEST_F(TerrainBuild, TheWallsCloseTheMapAndOpenToThePresentSea) {
    using Box = std::pair<glm::vec3, glm::vec3>;
    ASSERT_EQ(build(0), true);
    // Centre and full size: the west wall spans x from -333 to -331 and y from -36 to 64. The
    // order matters too, as the lists are compared item by item.
    const std::vector<Box> closed = {{{-332, 14, 0}, {2, 100, 638}},
                                     {{332, 14, 0}, {2, 100, 638}},
                                     {{0, 14, -316}, {670, 100, 2}},
                                     {{0, 14, 316}, {670, 100, 2}}};
    EXPECT_EQ(walls(), closed);

    // A new load: a fresh zone and obstacle list.
    world->zone->queue_free();
    tree.step(1.0 / 60.0);
    world->zone.reset(world->add_new<engine::Node3D>("Zone"));
    // The obstacle list belongs to the world, not the zone, so it is emptied separately; the last
    // check must see era 4's obstacles alone.
    world->obstacles.clear();
    ASSERT_EQ(build(4), true);
    const std::vector<Box> open = {{{-332, 14, 0}, {2, 100, 638}},
                                   {{332, 14, 0}, {2, 100, 638}},
                                   {{0, 14, -316}, {670, 100, 2}},
                                   {{-97.5f, 14, 316}, {465, 100, 2}},
                                   {{324, 14, 316}, {16, 100, 2}},
                                   // The sea beyond the opening: its floor, side walls and end wall.
                                   {{225, -6.5f, 422}, {180, 1, 219}},
                                   {{134, 14, 422}, {2, 100, 220}},
                                   {{316, 14, 422}, {2, 100, 220}},
                                   {{225, 14, 532}, {182, 100, 2}}};
    EXPECT_EQ(walls(), open);
    EXPECT_TRUE(boulders().empty());
    EXPECT_TRUE(world->obstacles.empty());
}

TEST_F(TerrainBuild, SixBouldersStandClearOfTheBridgesAsObstacles) {
    ASSERT_EQ(build(1), true);
    // The order is part of the check: rock i and obstacle i are both compared with site i.
    const std::vector<glm::vec2> sites = {{-76, -72}, {75, -62}, {-74, 73}, {76, 56}, {72, 0}, {-73, -2}};
    const auto rocks = boulders();
    ASSERT_EQ(rocks.size(), sites.size());
    // The northern ridge's 37 blocks follow the boulders'.
    ASSERT_EQ(world->obstacles.size(), sites.size() + 37);
    EXPECT_NE(world->zone->find_child("V17NorthernRidge", false), nullptr);
    for (size_t i = 0; i < sites.size(); ++i) {
        const glm::vec2 p = sites[i];
        EXPECT_EQ(rocks[i]->position(), glm::vec3(p.x, 5, p.y));
        EXPECT_EQ(rocks[i]->scale(), glm::vec3(16, 12, 18));
        // The turn comes from the site itself, so it is the same on every build: at (72, 0) it is
        // pi * sin(21.6), about 1.20 radians.
        EXPECT_NEAR(rocks[i]->rotation().y, glm::pi<float>() * std::sin(0.3f * p.x + p.y), 1e-5f);
        EXPECT_NE(rocks[i]->find_child_of_type<engine::StaticBody3D>(), nullptr);
        EXPECT_EQ(world->obstacles[i].pos, glm::vec3(p.x, 0, p.y));
        // The obstacle stands on y = 0 and is one metre narrower in x and z than the rock's scale.
        EXPECT_EQ(world->obstacles[i].size, glm::vec3(15, 12, 17));
        EXPECT_TRUE(world->nav.is_point_solid(static_cast<int>(p.x), static_cast<int>(p.y)));
        // Half of 15 by 17 is 7.5 by 8.5, so an offset of 7 and -8 is just inside the blocked
        // area, near its corner.
        EXPECT_TRUE(world->nav.is_point_solid(static_cast<int>(p.x) + 7, static_cast<int>(p.y) - 8));
    }
    // The second boulder's centre is at z = -62, so its obstacle ends at -70.5 and this point lies
    // 2.5 m beyond it.
    EXPECT_FALSE(world->nav.is_point_solid(75, -73)) << "the boulder moved away from the bridge";
    EXPECT_EQ(labels(ENVIRONMENT), 2u);
    EXPECT_EQ(world->step_labels.back(), ENVIRONMENT);
}

} // namespace
