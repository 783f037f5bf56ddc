// The lathe of the character kit: a body of revolution from profile rows, open at both ends.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/scene_tree.h"
#include "game/geometry/visual.h"
#include "game/player/avatar.h"

namespace {

// Builds the same four-row trunk through QNAvatar::form and checks the mesh vertex by vertex
// against the ellipse formula, then the row order, the seam and inputs too short to join. The
// fixture gives each test its own scene tree with one parent node, and empties the QNVisual cache
// first so that no test meets what an earlier one left there.
class Form : public ::testing::Test {
protected:
    void SetUp() override { QNVisual::clear_cache(); }
    engine::SceneTree tree;
    engine::Node3D* parent = tree.root()->add_new<engine::Node3D>("parent");
};

// A row is height, radius along x, radius along z. The heights must rise here, since TRUNK doubles
// as the expected row order.
const std::vector<glm::vec3> TRUNK = {
    {0.74f, 0.22f, 0.20f}, {1.01f, 0.42f, 0.32f}, {1.55f, 0.46f, 0.33f}, {1.72f, 0.28f, 0.25f}};

} // namespace

TEST_F(Form, RingsOfTwentyStepsJoinConsecutiveRowsWithOpenEnds) {
    auto* node = QNAvatar::form(parent, TRUNK, "#879da3");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->get_parent(), parent);
    ASSERT_NE(node->mesh, nullptr);
    EXPECT_EQ(node->material_override, QNVisual::mat(engine::Color::hex("#879da3")));
    const engine::MeshArrays& a = node->mesh->surface(0).arrays;
    EXPECT_EQ(a.triangle_count(), 3u * 20u * 2u) << "two triangles per step between each pair of rows, no caps";
    ASSERT_EQ(a.uvs.size(), a.positions.size());
    ASSERT_EQ(a.normals.size(), a.positions.size());
    for (size_t i = 0; i < a.positions.size(); ++i) {
        const glm::vec3& p = a.positions[i];
        const glm::vec2& uv = a.uvs[i];
        // The texture coordinate tells which step and row a vertex belongs to, so no vertex order
        // is assumed. For uv (0.25, 0.5) that is step 5 and row 2: a quarter turn, hence the
        // position (0, 1.55, 0.33). The top row, 3, sits at 0.75 and not at 1.
        const float step = uv.x * 20.0f;
        const float row = uv.y * 4.0f;
        ASSERT_NEAR(step, std::round(step), 1e-4f);
        ASSERT_NEAR(row, std::round(row), 1e-4f);
        const glm::vec3& r = TRUNK.at(static_cast<size_t>(std::lround(row)));
        const float angle = glm::two_pi<float>() * std::round(step) / 20.0f;
        EXPECT_NEAR(p.x, std::cos(angle) * r.y, 1e-4f);
        EXPECT_NEAR(p.y, r.x, 1e-4f);
        EXPECT_NEAR(p.z, std::sin(angle) * r.z, 1e-4f);
        EXPECT_NEAR(glm::length(a.normals[i]), 1.0f, 1e-3f);
        EXPECT_GT(glm::dot(a.normals[i], glm::vec3(p.x, 0, p.z)), 0.0f) << "faces outwards";
    }
}

TEST_F(Form, RowsAreSortedOnACopyAndTheSeamIsSmooth) {
    std::vector<glm::vec3> shuffled = {TRUNK[2], TRUNK[0], TRUNK[3], TRUNK[1]};
    const std::vector<glm::vec3> given = shuffled;
    auto* sorted = QNAvatar::form(parent, TRUNK, "#879da3");
    auto* from_shuffled = QNAvatar::form(parent, shuffled, "#879da3");
    EXPECT_EQ(shuffled, given);
    const engine::MeshArrays& a = sorted->mesh->surface(0).arrays;
    const engine::MeshArrays& b = from_shuffled->mesh->surface(0).arrays;
    EXPECT_EQ(a.positions, b.positions);
    EXPECT_EQ(a.indices, b.indices);
    // The first and last step of a ring share a position but not a texture coordinate: one normal for both.
    for (size_t i = 0; i < a.positions.size(); ++i) {
        for (size_t j = i + 1; j < a.positions.size(); ++j) {
            if (glm::length(a.positions[i] - a.positions[j]) < 1e-5f) {
                // Differing coordinates also rule out the same vertex being stored twice.
                EXPECT_NE(a.uvs[i], a.uvs[j]);
                EXPECT_NEAR(glm::dot(a.normals[i], a.normals[j]), 1.0f, 1e-4f);
            }
        }
    }
}

TEST_F(Form, FewerThanTwoRowsGiveAnEmptyNode) {
    auto* none = QNAvatar::form(parent, {}, "#ffffff");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->mesh, nullptr);
    EXPECT_EQ(QNAvatar::form(parent, {TRUNK[0]}, "#ffffff")->mesh, nullptr);
    // A null parent gives no node at all, unlike too few rows.
    EXPECT_EQ(QNAvatar::form(nullptr, TRUNK, "#ffffff"), nullptr);
}
