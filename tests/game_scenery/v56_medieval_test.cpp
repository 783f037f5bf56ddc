// The masonry tower: its tags, merlons every 2 m by its size, gates only on the ground level's z sides, no
// solid part without collision, the old stone and wooden rails, and a top left bare without a roof.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/geometry/v14_materials.h"
#include "game/scenery/v56_medieval.h"
#include "tests/game_geometry/kit_nodes.h"

namespace {

using engine::Color;
using kit_nodes::all_under;
using kit_nodes::Solid;

// The tint handed to each tower; the material test compares the stone meshes with it.
const Color GREY = Color::hex("8c938c");

// Builds towers in a bare scene tree, without a game or a world, since the masonry needs nothing
// more than a parent node.
class MasonryTower : public ::testing::Test {
protected:
    engine::SceneTree tree;

    // Puts a new tower at the origin, so coordinates in the tests are the tower's own: walls at
    // plus and minus half, one level every 3.2 m. Earlier towers stay in the tree, which is why
    // the helpers are given the tower's node and not the root.
    engine::Node3D* tower(int64_t count, float half, bool collision = true, bool roof = true) {
        auto* node = tree.root()->add_new<engine::Node3D>("Tower");
        QNV56Medieval::levels(node, count, half, GREY, collision, roof);
        return node;
    }
};

// True if the point lies in or on one of the boxes. Boxes are taken as aligned with the axes: a
// side 2 m long centred on 0 covers -1 to 1, both ends included.
bool solid_point(const std::vector<Solid>& all, const glm::vec3& p) {
    return std::any_of(all.begin(), all.end(), [&](const Solid& s) {
        const glm::vec3 d = glm::abs(p - s.at);
        return d.x <= s.size.x / 2.0f && d.y <= s.size.y / 2.0f && d.z <= s.size.z / 2.0f;
    });
}

TEST_F(MasonryTower, TheRootCarriesItsTags) {
    for (const bool collision : {true, false}) {
        engine::Node3D* node = tower(3, 4.2f, collision);
        EXPECT_EQ(node->get_meta("v56_medieval"), true);
        EXPECT_EQ(node->get_meta("v56_collision"), collision);
        // The fallback of -1 keeps a missing tag from passing as a floor count.
        EXPECT_EQ(engine::to_int(node->get_meta("v11_floors"), -1), 3);
        EXPECT_NEAR(engine::to_float(node->get_meta("v11_stair_x")), 1.1, 1e-5);
    }
}

struct MerlonCase {
    const char* name;
    float half;
    std::vector<int> offsets; // along every edge
};

class Merlons : public MasonryTower, public ::testing::WithParamInterface<MerlonCase> {};

TEST_P(Merlons, StandEveryTwoMetresAlongEachEdge) {
    const MerlonCase& c = GetParam();
    engine::Node3D* node = tower(2, c.half);
    // The height of a merlon's centre: two levels of 3.2 m plus 0.79 m, so 7.19 m.
    const float y = 2.0f * 3.2f + 0.79f;
    // Edge name -> offsets along it.
    std::map<std::string, std::vector<int>> edges;
    for (const Solid& s : kit_nodes::solids(node)) {
        // Merlons are picked from all solid parts by the height of their centre and their own
        // height of 0.65 m.
        if (std::abs(s.at.y - y) > 1e-3f || std::abs(s.size.y - 0.65f) > 1e-3f) {
            continue;
        }
        // A merlon whose x equals the half width stands on an x edge and is placed along z;
        // otherwise the roles of the axes swap. The sign of the other coordinate tells the two
        // opposite edges apart.
        const bool x_edge = std::abs(std::abs(s.at.x) - c.half) < 1e-3f;
        const float along = x_edge ? s.at.z : s.at.x;
        const float across = x_edge ? s.at.x : s.at.z;
        // Rounding to whole metres removes float noise, so the offsets can be compared as
        // integers.
        edges[std::string(x_edge ? "x" : "z") + (across > 0.0f ? "+" : "-")].push_back(
            static_cast<int>(std::lround(along)));
        EXPECT_NEAR(x_edge ? s.size.z : s.size.x, 0.85f, 1e-4f) << "a merlon's length along its edge";
    }
    ASSERT_EQ(edges.size(), 4u) << c.name;
    for (auto& [edge, offsets] : edges) {
        // The order in which parts are built does not matter, so the offsets are sorted before the
        // comparison.
        std::sort(offsets.begin(), offsets.end());
        EXPECT_EQ(offsets, c.offsets) << c.name << " edge " << edge;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, Merlons,
                         ::testing::Values(MerlonCase{"half_4_2", 4.2f, {-3, -1, 1, 3}},
                                           MerlonCase{"half_6_5", 6.5f, {-5, -3, -1, 1, 3, 5}},
                                           MerlonCase{"half_7_5", 7.5f, {-6, -4, -2, 0, 2, 4, 6}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each level's four walls probed along their middle line: a body walks through only where a gate is.
TEST_F(MasonryTower, GatesOpenOnlyOnTheGroundLevelsZSides) {
    constexpr float HALF = 6.5f;
    constexpr int64_t LEVELS = 3;
    const std::vector<Solid> all = kit_nodes::solids(tower(LEVELS, HALF));
    for (int64_t k = 0; k < LEVELS; ++k) {
        const float y = 3.2f * static_cast<float>(k);
        for (const float side : {-1.0f, 1.0f}) {
            // Samples run from -6.15 to below 6.3 in steps of 0.25 m. The ones nearest the gate's
            // edges are -1.9, -1.65, 1.6 and 1.85, so none falls on the limit of 1.7 where
            // rounding could decide.
            for (float along = -HALF + 0.35f; along < HALF - 0.2f; along += 0.25f) {
                // All three heights are below the gate's top at 2.8 m, so one condition on the
                // position along the wall describes the opening.
                for (const float up : {0.4f, 1.4f, 2.6f}) {
                    const bool gate = k == 0 && std::abs(along) < 1.7f;
                    const glm::vec3 on_z{along, y + up, side * HALF};
                    const glm::vec3 on_x{side * HALF, y + up, along};
                    EXPECT_EQ(solid_point(all, on_z), !gate)
                        << "level " << k << " z side " << side << " at " << along << ", " << up << " up";
                    EXPECT_TRUE(solid_point(all, on_x))
                        << "level " << k << " x side " << side << " at " << along << ", " << up << " up";
                }
            }
        }
    }
    // The gate is 3.4 wide and 2.8 high.
    EXPECT_FALSE(solid_point(all, {1.65f, 2.75f, HALF}));
    // These two points lie 0.05 m beyond the opening, past 1.7 m to the side and above 2.8 m, and
    // must be solid again.
    EXPECT_TRUE(solid_point(all, {1.75f, 1.0f, HALF}));
    EXPECT_TRUE(solid_point(all, {0.0f, 2.85f, HALF}));
}

TEST_F(MasonryTower, WithoutCollisionNoPartIsSolid) {
    EXPECT_TRUE(all_under<engine::StaticBody3D>(tower(3, 6.5f, false)).empty());
    // The same tower with collision does have bodies, which shows that the search above was able
    // to find some.
    EXPECT_FALSE(all_under<engine::StaticBody3D>(tower(3, 6.5f, true)).empty());
    // A block asked for alone follows the root's tag as well.
    engine::Node3D* bare = tower(1, 4.2f, false);
    // The last argument is true, and still no body may appear, because the root was tagged without
    // collision.
    QNV56Medieval::stone(bare, {0.0f, 5.0f, 0.0f}, glm::vec3(1.0f), GREY, true);
    EXPECT_TRUE(all_under<engine::StaticBody3D>(bare).empty());
}

// Climbs from the node itself to the root of the tree, so a mesh nested at any depth inside a
// railing counts as part of it. A null node gives false.
bool under_rail(const engine::Node* node) {
    for (const engine::Node* n = node; n != nullptr; n = n->get_parent()) {
        if (n->name == "SafetyRailing" || n->name == "Handrail") {
            return true;
        }
    }
    return false;
}

TEST_F(MasonryTower, StoneEverywhereButTheWoodenRails) {
    engine::Node3D* node = tower(2, 6.5f);
    const int stone = QNV14Materials::style_of("medieval_stone");
    const int wood = QNV14Materials::style_of("wood");
    size_t wooden = 0;
    for (const auto* mesh : all_under<engine::MeshInstance3D>(node)) {
        const bool rail = under_rail(mesh);
        wooden += rail ? 1 : 0;
        EXPECT_EQ(kit_nodes::style(*mesh), rail ? wood : stone) << mesh->name;
        if (!rail) {
            EXPECT_TRUE(kit_nodes::drawn_with(*mesh, "medieval_stone", GREY)) << "tinted with the tower's colour";
        }
    }
    // Without a single wooden mesh the rail branch above would have gone untested.
    EXPECT_GT(wooden, 0u);
}

TEST_F(MasonryTower, WithoutARoofTheTopFloorHasNoBattlements) {
    for (const bool roof : {true, false}) {
        const std::vector<Solid> all = kit_nodes::solids(tower(2, 6.5f, true, roof));
        const float top = 2.0f * 3.2f;
        EXPECT_EQ(solid_point(all, {-1.0f, top + 0.79f, 6.5f}), roof) << "a merlon, roof " << roof;
        // A merlon's underside is at 7.19 - 0.325 = 6.865 m, so this point at 6.7 m hits the
        // parapet below it and not a merlon.
        EXPECT_EQ(solid_point(all, {-3.0f, top + 0.3f, -6.5f}), roof) << "the parapet, roof " << roof;
        // The floor itself must stay in both cases; leaving out the roof removes just what stands
        // on its edge.
        EXPECT_TRUE(solid_point(all, {-3.0f, top, 0.0f})) << "the top floor, roof " << roof;
    }
}

} // namespace
