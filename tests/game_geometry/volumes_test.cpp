// The volume builder: scaled, pitched unit spheres merged into one surface whose normals follow the flattened
// shapes.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/node.h"
#include "game/geometry/volumes.h"

namespace {

TEST(Volumes, PartsMergeIntoOneSurfacePlacedScaledAndPitched) {
    struct Case {
        const char* name;
        QNVolumes::Volume part;
        glm::vec3 low, high;
    };
    const float quarter = 1.5707963f;
    for (const Case& c : {Case{"unit", {{0, 0, 0}, {1, 1, 1}, 0.0f}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                          Case{"moved and scaled", {{1, 2, 3}, {2, 0.5f, 4}, 0.0f}, {0, 1.75f, 1}, {2, 2.25f, 5}},
                          // A quarter pitch about x turns the long y axis onto z.
                          Case{"pitched", {{0, 0, 0}, {1, 4, 1}, quarter}, {-0.5f, -0.5f, -2}, {0.5f, 0.5f, 2}}}) {
        SCOPED_TRACE(c.name);
        const auto mesh = QNVolumes::merge({c.part}, nullptr);
        ASSERT_NE(mesh, nullptr);
        const engine::AABB box = mesh->aabb();
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(box.position[k], c.low[k], 0.02f) << k;
            EXPECT_NEAR(box.end()[k], c.high[k], 0.02f) << k;
        }
    }
    const auto two = QNVolumes::merge({{}, {{3, 0, 0}}}, nullptr);
    const auto one = QNVolumes::merge({{}}, nullptr);
    ASSERT_EQ(two->surface_count(), 1u);
    EXPECT_EQ(two->surface(0).arrays.vertex_count(), 2 * one->surface(0).arrays.vertex_count());
    EXPECT_EQ(two->surface(0).arrays.indices.size(), 2 * one->surface(0).arrays.indices.size());
    EXPECT_EQ(QNVolumes::merge({}, nullptr), nullptr);
}

// A flat disc's normals point mostly up and down, where the sphere's own would point out sideways, and stay unit.
TEST(Volumes, NormalsFollowTheInverseScale) {
    const auto mesh = QNVolumes::merge({{{0, 0, 0}, {4, 0.2f, 4}, 0.0f}}, nullptr);
    const engine::MeshArrays& a = mesh->surface(0).arrays;
    for (size_t i = 0; i < a.vertex_count(); ++i) {
        const glm::vec3 p = a.positions[i];
        const glm::vec3 n = a.normals[i];
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
        // The gradient of the ellipsoid: (x / a^2, y / b^2, z / c^2), normalised.
        const glm::vec3 gradient = glm::normalize(glm::vec3(p.x / 4.0f, p.y / 0.01f, p.z / 4.0f) + glm::vec3(1e-9f));
        if (glm::length(p) > 0.05f) {
            EXPECT_GT(glm::dot(n, gradient), 0.999f) << i;
        }
    }
}

TEST(Volumes, TheBuiltNodeCarriesTheNameAndMaterial) {
    engine::Node parent("Parent");
    EXPECT_EQ(QNVolumes::build(nullptr, "None", {{}}, nullptr), nullptr);
    EXPECT_EQ(QNVolumes::build(&parent, "Empty", {}, nullptr), nullptr);
    auto material = std::make_shared<engine::StandardMaterial>();
    engine::MeshInstance3D* node = QNVolumes::build(&parent, "Group", {{}, {{1, 0, 0}}}, material);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->name, "Group");
    EXPECT_EQ(node->get_parent(), &parent);
    EXPECT_EQ(node->mesh->surface(0).material, material);
}

} // namespace
