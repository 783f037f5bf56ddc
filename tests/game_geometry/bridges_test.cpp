// Bridges: where the deck's points lie on arched and straight spans, how the slabs overlap, which parts are
// solid, the posts along the edges and the piers down to the ground, and the village bridge over the stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/geometry/bridges.h"
#include "game/geometry/materials.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

using engine::Color;

namespace {

constexpr float EPS = 2e-3f;

// A deck slab as laid: its walking line from start to end (before the slab's 0.07 lift), width and the slab's
// own node.
struct Slab {
    glm::vec3 start;
    glm::vec3 end;
    float width;
    engine::Node3D* node;
};

std::vector<Slab> slabs_of(engine::Node* parent) {
    std::vector<Slab> out;
    for (const auto& child : parent->get_children()) {
        auto* node = dynamic_cast<engine::Node3D*>(child.get());
        if (node == nullptr || node->name != "Ramp") {
            continue;
        }
        for (const auto& part : node->get_children()) {
            if (const auto* mesh = dynamic_cast<const engine::MeshInstance3D*>(part.get())) {
                const glm::vec3 along = node->basis()[2] * (mesh->scale().z / 2.0f);
                out.push_back({node->position() - along, node->position() + along, mesh->scale().x, node});
            }
        }
    }
    return out;
}

// The meshes directly under the parent whose size is the given one in x and z (the posts, the piers).
std::vector<const engine::MeshInstance3D*> boxes_of_side(const engine::Node* parent, float side) {
    std::vector<const engine::MeshInstance3D*> out;
    for (const auto& child : parent->get_children()) {
        const auto* mesh = dynamic_cast<const engine::MeshInstance3D*>(child.get());
        if (mesh != nullptr && std::abs(mesh->scale().x - side) < 1e-4f && std::abs(mesh->scale().z - side) < 1e-4f) {
            out.push_back(mesh);
        }
    }
    return out;
}

std::vector<const engine::MeshInstance3D*> posts_of(const engine::Node* parent) {
    return boxes_of_side(parent, 0.15f);
}
std::vector<const engine::MeshInstance3D*> piers_of(const engine::Node* parent) {
    return boxes_of_side(parent, 0.32f);
}

// The box colliders directly under the node, by centre.
std::vector<glm::vec3> colliders_of(const engine::Node* node) {
    std::vector<glm::vec3> out;
    for (const auto& child : node->get_children()) {
        const auto* body = dynamic_cast<const engine::StaticBody3D*>(child.get());
        if (body == nullptr) {
            continue;
        }
        for (const auto& part : body->get_children()) {
            if (const auto* shape = dynamic_cast<const engine::CollisionShape3D*>(part.get())) {
                out.push_back(shape->global_position());
            }
        }
    }
    return out;
}

size_t colliders_below(const engine::Node* node) {
    size_t count = colliders_of(node).size();
    for (const auto& child : node->get_children()) {
        count += colliders_below(child.get());
    }
    return count;
}

class BridgeKit : public ::testing::Test {
protected:
    engine::SceneTree tree;
    engine::Node3D* root = tree.root()->add_new<engine::Node3D>("Crossing");
};

// ---------------------------------------------------------------------------------------------------------
// The deck's points: each slab starts 0.06 before its point and ends 0.06 past the next, so slab i's start
// gives point i and the last slab's end the far point.

struct Span {
    const char* name;
    glm::vec3 a;
    glm::vec3 b;
    float clearance;
    bool arched;
    size_t segments;
    float step; // horizontal distance between points
    std::vector<std::pair<size_t, float>> heights;
    friend void PrintTo(const Span& c, std::ostream* os) { *os << c.name; }
};

std::vector<float> point_heights(const std::vector<Slab>& slabs) {
    std::vector<float> out;
    for (const Slab& s : slabs) {
        out.push_back(s.start.y);
    }
    if (!slabs.empty()) {
        out.push_back(slabs.back().end.y);
    }
    return out;
}

class DeckPoints : public BridgeKit, public ::testing::WithParamInterface<Span> {};

TEST_P(DeckPoints, LieAtTheirHeightsOnePerSegment) {
    const Span& c = GetParam();
    QNBridges::build(root, c.a, c.b, 3.0f, c.clearance, c.arched);
    const std::vector<Slab> slabs = slabs_of(root);
    ASSERT_EQ(slabs.size(), c.segments);
    const std::vector<float> heights = point_heights(slabs);
    for (const auto& [index, height] : c.heights) {
        ASSERT_LT(index, heights.size());
        EXPECT_NEAR(heights[index], height, EPS) << "point " << index;
    }
    const glm::vec3 axis = glm::normalize(glm::vec3(c.b.x - c.a.x, 0.0f, c.b.z - c.a.z));
    for (size_t i = 0; i < slabs.size(); ++i) {
        const Slab& s = slabs[i];
        const glm::vec2 run(s.end.x - s.start.x, s.end.z - s.start.z);
        EXPECT_NEAR(glm::length(run), c.step + 0.12f, EPS) << "slab " << i << " is not one step plus the overlaps";
        EXPECT_NEAR(s.width, 3.0f, 1e-4f);
        if (i + 1 < slabs.size()) {
            // The next slab starts 0.12 back along the axis, at the height this one ends at.
            const glm::vec3 back = s.end - slabs[i + 1].start;
            EXPECT_NEAR(glm::dot(back, axis), 0.12f, EPS) << "slabs " << i << " and " << i + 1 << " do not overlap";
            EXPECT_NEAR(back.y, 0.0f, EPS) << "a seam between slabs " << i << " and " << i + 1;
        }
    }
    EXPECT_NEAR(glm::distance(slabs.front().start + axis * 0.06f, c.a), 0.0f, EPS) << "the deck misses end a";
    EXPECT_NEAR(glm::distance(slabs.back().end - axis * 0.06f, c.b), 0.0f, EPS) << "the deck misses end b";
}

INSTANTIATE_TEST_SUITE_P(
    Spans, DeckPoints,
    ::testing::Values(
        // The deck rises over the first 22 % of the span, stays level and comes down over the last 22 %.
        Span{"arched_20m",
             {0.0f, 0.0f, 0.0f},
             {20.0f, 0.0f, 0.0f},
             0.62f,
             true,
             10,
             2.0f,
             {{0, 0.0f},
              {1, 0.268f},
              {2, 0.606f},
              {3, 0.62f},
              {4, 0.62f},
              {5, 0.62f},
              {6, 0.62f},
              {7, 0.62f},
              {8, 0.606f},
              {9, 0.268f},
              {10, 0.0f}}},
        // Ends above the clearance less 0.18: the deck stands 0.18 over the higher end.
        Span{"high_ends",
             {0.0f, 1.0f, 0.0f},
             {0.0f, 1.5f, -20.0f},
             0.62f,
             true,
             11, // the full distance, slightly over 20 m, makes 11
             20.0f / 11.0f,
             {{0, 1.0f}, {4, 1.68f}, {5, 1.68f}, {7, 1.68f}, {11, 1.5f}}},
        // A short crossing keeps 8 segments.
        Span{"short_4m",
             {2.0f, 0.3f, 1.0f},
             {2.0f, 0.3f, 5.0f},
             0.62f,
             true,
             8,
             0.5f,
             {{0, 0.3f}, {4, 0.62f}, {8, 0.3f}}},
        // Not arched: an even climb from a to b, the clearance ignored.
        Span{"straight",
             {0.0f, 0.0f, 0.0f},
             {6.0f, 2.0f, 8.0f},
             3.0f,
             false,
             8,
             1.25f,
             {{0, 0.0f}, {1, 0.25f}, {2, 0.5f}, {3, 0.75f}, {4, 1.0f}, {5, 1.25f}, {6, 1.5f}, {7, 1.75f}, {8, 2.0f}}},
        // One segment per 2 m of the full distance, rounded up.
        Span{"long_25m", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 25.0f}, 0.0f, false, 13, 25.0f / 13.0f, {{13, 0.0f}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BridgeKit, EndsOneAboveTheOtherBuildNothing) {
    QNBridges::build(root, {1.0f, 0.0f, 1.0f}, {1.0f, 4.0f, 1.0f}, 3.0f, 0.62f);
    QNBridges::build(nullptr, {0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, 3.0f, 0.62f);
    EXPECT_TRUE(root->get_children().empty());
}

// ---------------------------------------------------------------------------------------------------------
// What a 20 m bridge along x, 4.6 wide, is made of.

class TwentyMetres : public BridgeKit {
protected:
    void SetUp() override { QNBridges::build(root, {0.0f, 0.0f, 0.0f}, {20.0f, 0.0f, 0.0f}, 4.6f, 0.62f); }
};

TEST_F(TwentyMetres, PostsStandAtEveryOtherPointOfEachEdgeButTheFarEnd) {
    std::vector<glm::vec3> seen;
    for (const auto* post : posts_of(root)) {
        EXPECT_NEAR(post->scale().y, 1.15f, 1e-4f);
        seen.push_back(post->position());
    }
    std::vector<glm::vec3> expected;
    const float heights[] = {0.0f, 0.606f, 0.62f, 0.62f, 0.606f}; // points 0, 2, 4, 6, 8
    for (int k = 0; k < 5; ++k) {
        for (const float z : {-2.18f, 2.18f}) {
            expected.push_back({4.0f * static_cast<float>(k), heights[k] + 0.52f, z});
        }
    }
    ASSERT_EQ(seen.size(), expected.size());
    for (const glm::vec3& want : expected) {
        const bool found =
            std::any_of(seen.begin(), seen.end(), [&](const glm::vec3& p) { return glm::distance(p, want) < EPS; });
        EXPECT_TRUE(found) << "no post at (" << want.x << ", " << want.y << ", " << want.z << ")";
    }
}

TEST_F(TwentyMetres, OnlyTheSlabsAndThePostsAreSolid) {
    const std::vector<Slab> slabs = slabs_of(root);
    ASSERT_EQ(slabs.size(), 10u);
    for (const Slab& s : slabs) {
        EXPECT_EQ(colliders_below(s.node), 1u) << "a slab is not one collider";
    }
    // Directly under the bridge only the posts have colliders, one each at the post; rails and piers none.
    const std::vector<glm::vec3> solid = colliders_of(root);
    const auto posts = posts_of(root);
    ASSERT_EQ(solid.size(), posts.size());
    for (const auto* post : posts) {
        const bool found = std::any_of(solid.begin(), solid.end(),
                                       [&](const glm::vec3& p) { return glm::distance(p, post->position()) < EPS; });
        EXPECT_TRUE(found) << "a post without its collider";
    }
    EXPECT_EQ(colliders_below(root), slabs.size() + posts.size());
}

TEST_F(TwentyMetres, TheDeckWearsTheSandyWorldSpaceTile) {
    const auto deck = QNMaterials::get_mat(4, Color::hex("d4bd99"), 0.65f, true, QNMaterials::metallic_of(4));
    for (const Slab& s : slabs_of(root)) {
        for (const auto& part : s.node->get_children()) {
            if (const auto* mesh = dynamic_cast<const engine::MeshInstance3D*>(part.get())) {
                EXPECT_EQ(mesh->material_override, deck);
            }
        }
    }
    // The rails run 1 m over the deck along each edge, one rod per slab and side.
    size_t rails = 0;
    for (const auto& child : root->get_children()) {
        const auto* mesh = dynamic_cast<const engine::MeshInstance3D*>(child.get());
        if (mesh != nullptr && std::abs(mesh->scale().x - 0.07f) < 1e-4f) {
            ++rails;
            EXPECT_NEAR(std::abs(mesh->position().z), 2.18f, EPS);
            EXPECT_GE(mesh->position().y, 1.0f - EPS);
        }
    }
    EXPECT_EQ(rails, 20u);
}

// The piers reach from the terrain under each post up to the deck, at least 0.12 tall; the crossing stands
// where the ground is uneven so that each pier has its own length. Under a moved parent (a ship's gangway) the
// terrain is the one under where the post really stands.
class Piers : public BridgeKit, public ::testing::WithParamInterface<glm::vec3> {};

TEST_P(Piers, ReachFromTheGroundUpToTheDeck) {
    const glm::vec3 origin = GetParam();
    auto* parent = root->add_new<engine::Node3D>("Moved");
    parent->set_position(origin);
    QNTerrainState& terrain = tree.service<QNTerrainState>();
    const auto height = [&](float x, float z) {
        return static_cast<float>(QNTerrain::surface_height(terrain, x + origin.x, z + origin.z)) - origin.y;
    };
    const glm::vec3 a{40.0f, 0.0f, 60.0f};
    const glm::vec3 b{40.0f, 0.0f, 90.0f};
    const float deck = std::max(height(a.x, a.z), height(b.x, b.z)) + 1.0f;
    QNBridges::build(parent, {a.x, deck, a.z}, {b.x, deck, b.z}, 4.0f, 0.0f, false);
    const auto piers = piers_of(parent);
    ASSERT_EQ(piers.size(), posts_of(parent).size());
    ASSERT_FALSE(piers.empty());
    for (const auto* pier : piers) {
        const glm::vec3 p = pier->position();
        const float g = height(p.x, p.z);
        EXPECT_NEAR(pier->scale().y, std::max(0.12f, deck - g), EPS) << "at z " << p.z;
        EXPECT_NEAR(p.y, (deck + g) / 2.0f, EPS) << "at z " << p.z;
        EXPECT_EQ(pier->material_override,
                  QNMaterials::get_mat(3, Color::white(), 1.2f, true, QNMaterials::metallic_of(3)));
    }
}

INSTANTIATE_TEST_SUITE_P(Parents, Piers, ::testing::Values(glm::vec3(0.0f), glm::vec3(120.0f, 1.4f, 150.0f)),
                         [](const auto& info) { return info.index == 0 ? "at_the_origin" : "moved"; });

// ---------------------------------------------------------------------------------------------------------
// The village bridge

class VillageBridge : public testing_env::PlayingWorldTest {};

TEST_F(VillageBridge, SpansTheStreamBetweenItsRoutePointsInTheZone) {
    auto* zone = world->add_new<engine::Node3D>("Zone");
    world->zone = zone;
    QNBridges::village(*world);
    auto* bridge = dynamic_cast<engine::Node3D*>(zone->find_child("V13VillageBridge"));
    ASSERT_NE(bridge, nullptr);
    QNTerrainState& terrain = tree.service<QNTerrainState>();
    const glm::vec3 a(1.0f, static_cast<float>(QNTerrain::surface_height(terrain, 1.0, -28.0)) + 0.06f, -28.0f);
    const glm::vec3 b(1.0f, static_cast<float>(QNTerrain::surface_height(terrain, 1.0, -8.0)) + 0.06f, -8.0f);
    const std::vector<Slab> slabs = slabs_of(bridge);
    ASSERT_EQ(slabs.size(), 10u);
    EXPECT_NEAR(glm::distance(slabs.front().start, a - glm::vec3(0.0f, 0.0f, 0.06f)), 0.0f, EPS);
    EXPECT_NEAR(glm::distance(slabs.back().end, b + glm::vec3(0.0f, 0.0f, 0.06f)), 0.0f, EPS);
    EXPECT_NEAR(slabs.front().width, 4.6f, 1e-4f);
    EXPECT_NEAR(slabs[4].end.y, std::max(0.62f, std::max(a.y, b.y) + 0.18f), EPS) << "the middle is not the deck";
}

TEST_F(VillageBridge, NothingWithoutAZone) {
    world->zone.reset();
    QNBridges::village(*world);
    EXPECT_EQ(world->find_child("V13VillageBridge", true), nullptr);
}

} // namespace
