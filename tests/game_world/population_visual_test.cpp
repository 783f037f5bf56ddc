// The streamed wood's tree: its seeded height and crown, its bark, and its near-only, shadowless drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/multimesh.h"
#include "engine/scene3d/multimesh_instance_3d.h"
#include "game/geometry/materials.h"
#include "game/world/population_visual.h"

namespace {

// These tests build trees from given seeds under a live scene root and read the finished nodes
// back. Each build gets a parent of its own, so child counts and lookups concern one tree only.
// The trunk's vertical scale is read as the tree's height, and the bounds on the crown are
// measured from it. Other tests compare builds from equal and different seeds, and a build with no
// parent.
class PopulationVisual : public ::testing::Test {
protected:
    engine::SceneTree tree;
    engine::Node3D* tree_of(uint32_t seed) {
        auto* parent = tree.root()->add_new<engine::Node3D>("Resource");
        QNPopulationVisual::tree(parent, seed);
        return parent;
    }
    static engine::MeshInstance3D* trunk(engine::Node3D* parent) {
        return parent->find_child_of_type<engine::MeshInstance3D>(false);
    }
    static engine::MultiMeshInstance3D* crown(engine::Node3D* parent) {
        return parent->find_child_of_type<engine::MultiMeshInstance3D>(false);
    }
};

TEST_F(PopulationVisual, ATreeIsATrunkAndA64LeafCrownAroundItsTop) {
    // The last seed is above 2,147,483,647, the largest signed 32-bit value, so the full unsigned
    // range is exercised along with zero.
    for (const uint32_t seed : {0u, 1u, 77u, 4'000'000'000u}) {
        engine::Node3D* parent = tree_of(seed);
        ASSERT_EQ(parent->get_child_count(), 2u) << seed;
        engine::MeshInstance3D* stem = trunk(parent);
        engine::MultiMeshInstance3D* leaves = crown(parent);
        ASSERT_NE(stem, nullptr);
        ASSERT_NE(leaves, nullptr);
        const float h = stem->scale().y;
        EXPECT_GE(h, 4.2f) << seed;
        EXPECT_LE(h, 5.8f) << seed;
        // The middle sits half the height up, so a centred trunk stands on its parent's origin: at
        // 5.0 high it is placed at 2.5.
        EXPECT_FLOAT_EQ(stem->position().y, h / 2.0f);
        EXPECT_FLOAT_EQ(stem->scale().x, 0.38f);
        EXPECT_EQ(stem->material_override,
                  QNMaterials::get_mat(3, engine::Color::hex("b8a58a"), 0.6f, true, QNMaterials::metallic_of(3)));
        const engine::MultiMesh& cards = *leaves->multimesh;
        ASSERT_EQ(cards.instance_count(), 64);
        for (int i = 0; i < cards.instance_count(); ++i) {
            const glm::vec3 at = cards.instance_transform(i).origin;
            const float r = std::hypot(at.x, at.z);
            EXPECT_GE(r, 0.2f - 1e-4f);
            EXPECT_LE(r, 2.0f + 1e-4f);
            // The crown's band moves with the height: for a trunk 4.2 high the leaves lie between
            // 2.9 and 4.85, allowing 1e-4 for rounding.
            EXPECT_GE(at.y, h - 1.3f - 1e-4f);
            EXPECT_LE(at.y, h + 0.65f + 1e-4f);
            // The length of a basis column is the leaf's scale along that axis whatever its
            // rotation, so turned cards can be measured too.
            const float s = glm::length(cards.instance_transform(i).basis[0]);
            EXPECT_GE(s, 1.5f - 1e-4f);
            EXPECT_LE(s, 2.2f + 1e-4f);
        }
        for (engine::GeometryInstance3D* part :
             {static_cast<engine::GeometryInstance3D*>(stem), static_cast<engine::GeometryInstance3D*>(leaves)}) {
            EXPECT_FLOAT_EQ(part->visibility_range_end, 105.0f) << seed;
            EXPECT_EQ(part->cast_shadow, engine::ShadowCasting::Off) << seed;
        }
    }
}

TEST_F(PopulationVisual, OneSeedGivesOneTreeAndAnotherSeedAnother) {
    engine::Node3D* first = tree_of(12345);
    engine::Node3D* again = tree_of(12345);
    engine::Node3D* other = tree_of(12346);
    EXPECT_EQ(trunk(first)->scale(), trunk(again)->scale());
    std::vector<glm::vec3> a;
    std::vector<glm::vec3> b;
    std::vector<glm::vec3> c;
    for (int i = 0; i < 64; ++i) {
        a.push_back(crown(first)->multimesh->instance_transform(i).origin);
        b.push_back(crown(again)->multimesh->instance_transform(i).origin);
        c.push_back(crown(other)->multimesh->instance_transform(i).origin);
    }
    EXPECT_EQ(a, b);
    // Vector inequality needs just one differing leaf, so this does not show that every leaf
    // moved.
    EXPECT_NE(a, c);
    EXPECT_NE(trunk(first)->scale().y, trunk(other)->scale().y);
}

TEST_F(PopulationVisual, NoParentBuildsNothing) {
    EXPECT_NO_FATAL_FAILURE(QNPopulationVisual::tree(nullptr, 3));
}

} // namespace
