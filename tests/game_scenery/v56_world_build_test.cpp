// The Castle of the Watch and the graded roads as the era loads build them: the castle's parts and signs, the
// staircase landings trimmed off the flights, the paving strips and junction patches lying on the terrain's
// triangulated surface, the road treads, slabs and metas, and the Future road with the district roots it hands
// to the level of detail.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/variant.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/core/game.h"
#include "game/geometry/visual.h"
#include "game/scenery/v56_world.h"
#include "game/scenery/v57_world.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

namespace {

using engine::Variant;

// Fixture with a started game and an idle world whose zone can be swapped for an empty one of a
// chosen era. SetUp leaves it at era 1, the medieval one.
class V56WorldBuild : public testing_env::GameTreeTest {
protected:
    QNWorld* world = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        world = testing_env::add_idle_world(tree);
        game->started = true;
        fresh(1);
    }
    // Starts over with an empty zone for the given era. The era is written to both the game's
    // state and the terrain, which must agree, because the tests measure what the build lays
    // against the terrain's surface.
    void fresh(int era) {
        if (engine::Node3D* old = world->zone.get()) {
            old->queue_free();
        }
        // The old zone is merely queued for deletion, so tests have to go through world->zone and
        // not search the world by name.
        world->zone = world->add_new<engine::Node3D>("Zone");
        world->interactables.clear();
        game->state["era"] = era;
        QNTerrainState& terrain = tree.service<QNTerrainState>();
        terrain.water_era = era;
        // Drops what the terrain cached under the previous era, so that it cannot answer for the
        // new one.
        terrain.lattice_cache.clear();
    }
    QNTerrainState& terrain() { return tree.service<QNTerrainState>(); }

    // Direct children whose name starts with the prefix, which also catches repeated parts that
    // carry a suffix. The pointers stay owned by the tree.
    std::vector<const engine::Node*> named(const engine::Node& parent, const std::string& prefix) const {
        std::vector<const engine::Node*> out;
        for (const auto& child : parent.get_children()) {
            if (child->name.starts_with(prefix)) {
                out.push_back(child.get());
            }
        }
        return out;
    }
    // The first direct child that is a label with exactly this text, or null.
    const engine::Label3D* label(const engine::Node& parent, const std::string& text) const {
        for (const auto& child : parent.get_children()) {
            if (const auto* l = dynamic_cast<const engine::Label3D*>(child.get()); l != nullptr && l->text == text) {
                return l;
            }
        }
        return nullptr;
    }
    // The worst gap between a mesh's corners and the terrain's surface plus the lift.
    double worst_gap(const engine::MeshInstance3D& mesh, double lift) {
        // The corners are used as world coordinates without the node's transform, so this suits
        // meshes whose vertices are already in world space. The absolute value catches floating as
        // well as sinking corners. A mesh without corners gives 0, which is why the tests also
        // check counts.
        double worst = 0.0;
        for (const glm::vec3& p : mesh.mesh->surface(0).arrays.corners()) {
            const double gap = p.y - (QNTerrain::surface_height(terrain(), p.x, p.z) + lift);
            worst = std::max(worst, std::abs(gap));
        }
        return worst;
    }
};

TEST_F(V56WorldBuild, TheCastleStandsWithItsTowersKeepSignAndMarkers) {
    // No era is passed in; the build works with the era 1 that SetUp stored.
    QNV56World::build(*world);
    auto* castle = dynamic_cast<engine::Node3D*>(world->zone->find_child("V56CastleOfTheWatch", false));
    ASSERT_NE(castle, nullptr);
    EXPECT_NEAR(glm::length(castle->position() - glm::vec3(QNV56World::CASTLE)), 0.0f, 1e-4f);
    EXPECT_TRUE(engine::to_bool(castle->get_meta("v32_permanent_shell")));
    EXPECT_EQ(named(*castle, "WatchTower").size(), 4u);
    // An assertion and not an expectation, because the keep is looked up and dereferenced further
    // down.
    ASSERT_EQ(named(*castle, "WatchKeep").size(), 1u);
    const engine::Label3D* sign = label(*castle, QNV56World::CASTLE_SIGN);
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->font_size, 28);
    EXPECT_FALSE(named(*world->zone.get(), "V29Quest_").empty()) << "the castle quest's markers";
    // The keep's roof collides along its own triangles.
    const engine::Node* roof = castle->find_child("WatchKeep", false)->find_child("KeepRoof", false);
    ASSERT_NE(roof, nullptr);
    EXPECT_NE(roof->find_child("KeepRoofCollision", false), nullptr);
}

TEST_F(V56WorldBuild, TheMedievalRoadHasPavingTreadsSlabsSignAndMeta) {
    QNV56World::build(*world);
    const engine::Node* road = world->zone->find_child("V56MountainCastleApproach", false);
    ASSERT_NE(road, nullptr);
    const auto paving = named(*road, "V56ContinuousGroundedPaving");
    ASSERT_EQ(paving.size(), 4u) << "no paving under the last stair";
    for (const engine::Node* strip : paving) {
        const auto* mesh = dynamic_cast<const engine::MeshInstance3D*>(strip);
        ASSERT_NE(mesh, nullptr);
        // The strip has to lie 7.5 cm above the terrain, to within a millimetre, at all its
        // corners.
        EXPECT_LT(worst_gap(*mesh, 0.075), 1e-3) << "the strip leaves the terrain's surface";
        EXPECT_EQ(mesh->cast_shadow, engine::ShadowCasting::Off);
    }
    EXPECT_EQ(named(*road, "V17AccessibleStairs").size(), 5u);
    const engine::Label3D* sign = label(*road, QNV56World::ROAD_SIGN);
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->font_size, 22);
    EXPECT_FLOAT_EQ(sign->visibility_range_end, 30.0f);
    // The build leaves the route's points on the zone as a meta. They must match ROUTE in number
    // and order, within the rounding from double to float.
    const Variant& meta = world->zone->get_meta(QNV56World::ROUTE_META);
    ASSERT_EQ(meta.size(), QNV56World::ROUTE.size());
    for (size_t i = 0; i < meta.size(); ++i) {
        EXPECT_NEAR(glm::length(engine::to_vec3(meta[i]) - glm::vec3(QNV56World::ROUTE[i])), 0.0f, 1e-4f) << i;
    }
}

// The number of pieces is the length divided by 0.65 m, rounded up: 40 / 0.65 = 61.5 gives 62, and
// a strip of 0.3 m still gets one. Short pieces let the strip bend with the ground where a long
// one would cut through or hang over it.
TEST_F(V56WorldBuild, PavingStripsFollowTheSurfaceInPiecesOfAtMostSixtyFiveCentimetres) {
    struct Case {
        const char* name;
        glm::vec3 a, b;
        size_t pieces;
    } cases[] = {
        {"the first road segment", glm::vec3(QNV56World::ROUTE[0]), glm::vec3(QNV56World::ROUTE[1]), 31},
        {"a short level piece", {-100.0f, 5.0f, -140.0f}, {-100.0f, 5.0f, -139.7f}, 1},
        {"across the plateau's edge", {-150.0f, 10.0f, -112.0f}, {-110.0f, 13.0f, -112.0f}, 62},
    };
    for (const Case& c : cases) {
        auto* parent = world->zone->add_new<engine::Node3D>("Strip");
        engine::MeshInstance3D* mesh = QNV56World::grounded_paving(parent, c.a, c.b);
        ASSERT_NE(mesh, nullptr) << c.name;
        // A piece is a quad of two triangles, so it has six corners.
        EXPECT_EQ(mesh->mesh->surface(0).arrays.corners().size(), 6 * c.pieces) << c.name;
        EXPECT_LT(worst_gap(*mesh, 0.075), 1e-3) << c.name;
    }
    auto* parent = world->zone->add_new<engine::Node3D>("Strip");
    // The two ends differ by 3 m in height but share x and z. Such a strip has no direction on the
    // ground to be laid along, and the answer is null and not an empty mesh.
    EXPECT_EQ(QNV56World::grounded_paving(parent, {1.0f, 0.0f, 1.0f}, {1.0f, 3.0f, 1.0f}), nullptr)
        << "a strip with no run on the ground";
}

// A trimmed middle landing shrinks from 1.8 m to 0.3 m deep and its centre moves from z -2.875 to
// -3.0; the upper one goes from 2.0 m to 0.75 m in place. Both sink by 0.02 m. Sizes 0.005 m off
// still match, while a slab 1.0 m deep does not.
TEST_F(V56WorldBuild, OnlyTheStaircaseLandingsAmongTheRootsChildrenAreTrimmed) {
    struct Case {
        const char* name;
        glm::vec3 size;
        glm::vec3 at;
        bool direct;
        float depth;  // after the trim
        glm::vec3 to; // after the trim
    } cases[] = {
        {"the middle landing", {5.15f, 0.18f, 1.8f}, {1.1f, 1.6f, -2.875f}, true, 0.3f, {1.1f, 1.58f, -3.0f}},
        {"the upper landing", {5.15f, 0.18f, 2.0f}, {1.1f, 3.2f, 3.1f}, true, 0.75f, {1.1f, 3.18f, 3.1f}},
        {"within the tolerance", {5.155f, 0.185f, 1.805f}, {0.0f, 4.8f, -2.875f}, true, 0.3f, {0.0f, 4.78f, -3.0f}},
        {"another slab", {5.15f, 0.18f, 1.0f}, {1.1f, 1.6f, -2.0f}, true, 1.0f, {1.1f, 1.6f, -2.0f}},
        {"a landing deeper down the tree",
         {5.15f, 0.18f, 1.8f},
         {1.1f, 1.6f, -2.875f},
         false,
         1.8f,
         {1.1f, 1.6f, -2.875f}},
    };
    for (const Case& c : cases) {
        auto* root = world->zone->add_new<engine::Node3D>("Root");
        engine::Node3D* parent = c.direct ? root : root->add_new<engine::Node3D>("Inner");
        // The visible box and its collider are separate nodes with the same place and size. Both
        // must be trimmed alike, or the player would bump into a part of the landing that is no
        // longer drawn.
        engine::MeshInstance3D* mesh = QNVisual::box(parent, c.at, c.size, engine::Color::white());
        engine::StaticBody3D* body = QNVisual::collider(parent, c.at, c.size);
        QNV56World::open_stair_landings(root);
        // The mesh carries its size as scale, the collider in its box shape, so the depth is read
        // in two different ways.
        EXPECT_NEAR(mesh->scale().z, c.depth, 1e-5f) << c.name;
        EXPECT_NEAR(glm::length(mesh->position() - c.to), 0.0f, 1e-5f) << c.name;
        EXPECT_NEAR(glm::length(body->position() - c.to), 0.0f, 1e-5f) << c.name;
        auto* shape = dynamic_cast<engine::CollisionShape3D*>(body->get_children().front().get());
        auto box = std::dynamic_pointer_cast<engine::BoxShape3D>(shape->get_shape());
        EXPECT_NEAR(box->get_size().z, c.depth, 1e-5f) << c.name;
    }
}

TEST_F(V56WorldBuild, JunctionPatchesLieOnTheSurface) {
    for (const glm::dvec3& p : QNV56World::ROUTE) {
        auto* parent = world->zone->add_new<engine::Node3D>("Junction");
        engine::MeshInstance3D* patch = QNV57World::grounded_junction(parent, glm::vec3(p));
        ASSERT_NE(patch, nullptr);
        const std::vector<glm::vec3> corners = patch->mesh->surface(0).arrays.corners();
        // A patch is a grid of 16 by 16 cells with two triangles each, 1536 corners. Over its
        // width of 5.2 m a cell measures 0.325 m.
        ASSERT_EQ(corners.size(), 16u * 16u * 6u);
        // The lift is 0.085 m against 0.075 m for the paving, so a patch lies 1 cm above the
        // strips it joins and does not share their plane.
        EXPECT_LT(worst_gap(*patch, 0.085), 1e-3);
        float lo = 1e9f, hi = -1e9f;
        for (const glm::vec3& c : corners) {
            lo = std::min(lo, c.x - static_cast<float>(p.x));
            hi = std::max(hi, c.x - static_cast<float>(p.x));
        }
        EXPECT_NEAR(lo, -2.6f, 1e-4f);
        EXPECT_NEAR(hi, 2.6f, 1e-4f);
    }
}

// One era and whether the road is expected there; the name becomes part of the test's name.
struct FutureCase {
    const char* name;
    int era;
    bool built;
};

// GoogleTest finds this by its name and argument type and prints the case's name in failure
// messages in place of the raw bytes.
void PrintTo(const FutureCase& c, std::ostream* out) {
    *out << c.name;
}

class FutureRoad : public V56WorldBuild, public ::testing::WithParamInterface<FutureCase> {};

TEST_P(FutureRoad, OnlyEraTwoGetsTheRoadAndHandsTheDistrictToTheDetail) {
    const FutureCase& c = GetParam();
    // SetUp has already prepared era 1, so the zone is made anew before the district's nodes are
    // added. They must exist before the build, which changes their metas.
    fresh(c.era);
    auto* city = world->zone->add_new<engine::Node3D>("V50FutureCity");
    auto* tower = world->zone->add_new<engine::Node3D>("V50FutureTower_3");
    auto* other = world->zone->add_new<engine::Node3D>("V50FutureShop");
    for (engine::Node3D* n : {city, tower, other}) {
        n->set_meta("v32_permanent_shell", true);
    }
    QNV57World::build(*world, c.era);
    const engine::Node* road = world->zone->find_child(QNV57World::ROAD_NODE, false);
    ASSERT_EQ(road != nullptr, c.built) << c.name;
    EXPECT_EQ(world->zone->has_meta(QNV57World::ROUTE_META), c.built) << c.name;
    // When the road is built, the city gives up its permanent shell and the tower becomes a
    // candidate instead. The shop in the same zone keeps its flag in all eras, so the handover
    // must pick nodes and not take whatever is permanent.
    EXPECT_EQ(engine::to_bool(city->get_meta("v32_permanent_shell")), !c.built) << c.name;
    EXPECT_EQ(engine::to_bool(tower->get_meta("v31_complete_candidate")), c.built) << c.name;
    EXPECT_EQ(engine::to_bool(city->get_meta(QNV57World::GROUNDED_EDGES)), c.built) << c.name;
    EXPECT_TRUE(engine::to_bool(other->get_meta("v32_permanent_shell"))) << c.name;
    // The grounded edges are marked on the city alone; the tower must not get that meta even when
    // it is handed over.
    EXPECT_FALSE(tower->has_meta(QNV57World::GROUNDED_EDGES)) << c.name;
    if (road == nullptr) {
        return;
    }
    // Five strips have six ends in a connected path, hence six landings, the two outer ends
    // included.
    EXPECT_EQ(named(*road, "V56ContinuousGroundedPaving").size(), 5u);
    EXPECT_EQ(named(*road, "V57JoinedPathLanding").size(), 6u);
    EXPECT_EQ(named(*road, "V17AccessibleStairs").size(), 1u);
    const engine::Label3D* sign = label(*road, QNV57World::ROAD_SIGN);
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->font_size, 20);
}

INSTANTIATE_TEST_SUITE_P(Eras, FutureRoad,
                         ::testing::Values(FutureCase{"future", 2, true}, FutureCase{"medieval", 1, false},
                                           FutureCase{"present", 4, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
