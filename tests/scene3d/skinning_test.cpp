// Skeletons and skinned meshes: bone poses through their parents, the palette that moves the skinned vertices
// (checked against hand-worked places), the bounds culling uses, and what the frame list and the null
// renderer make of skinned nodes.
#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/null_renderer.h"
#include "engine/scene3d/render_list.h"
#include "engine/scene3d/render_scene.h"
#include "tests/support/skinned_bar.h"

using namespace engine;

namespace {

void expect_near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

const glm::quat QUARTER_LEFT = glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 0, 1)); // +y turns to -x

// The reference: a vertex blended from its joints' matrices, in the mesh's space.
glm::vec3 skin_vertex(const MeshArrays& a, size_t v, const std::vector<glm::mat4>& palette) {
    glm::mat4 m(0.0f);
    for (int k = 0; k < 4; ++k) {
        m += palette.at(a.joints[v][k]) * a.weights[v][k];
    }
    return glm::vec3(m * glm::vec4(a.positions[v], 1.0f));
}

// The vertex of the bar nearest to a rest place.
size_t vertex_at(const MeshArrays& a, const glm::vec3& rest) {
    size_t best = 0;
    for (size_t i = 0; i < a.positions.size(); ++i) {
        if (glm::distance(a.positions[i], rest) < glm::distance(a.positions[best], rest)) {
            best = i;
        }
    }
    return best;
}

} // namespace

TEST(Skeleton3D, ARotatedBoneCarriesItsChildrenAndTheRestResets) {
    Skeleton3D s;
    ASSERT_EQ(s.add_bone("hips", -1, Transform3D::translated({0, 1, 0})), 0);
    ASSERT_EQ(s.add_bone("thigh", 0, Transform3D::translated({0.1f, 0, 0})), 1);
    ASSERT_EQ(s.add_bone("shin", 1, Transform3D::translated({0, -0.5f, 0})), 2);
    EXPECT_EQ(s.find_bone("shin"), 2);
    EXPECT_EQ(s.find_bone("foot"), -1);
    expect_near(s.bone_global_pose(2).origin, {0.1f, 0.5f, 0});

    const uint64_t before = s.pose_version();
    s.set_bone_pose_rotation(1, QUARTER_LEFT);
    EXPECT_GT(s.pose_version(), before);
    expect_near(s.bone_global_pose(1).origin, {0.1f, 1, 0}); // turns where it stands
    expect_near(s.bone_global_pose(2).origin, {0.6f, 1, 0}); // the hanging shin swings out to +x
    s.set_bone_pose_position(0, {0, 2, 0});
    expect_near(s.bone_global_pose(2).origin, {0.6f, 2, 0});

    s.reset_pose();
    expect_near(s.bone_global_pose(2).origin, {0.1f, 0.5f, 0});
    EXPECT_EQ(s.bone_pose_rotation(1), glm::quat(1, 0, 0, 0));
}

TEST(Skeleton3D, BonesAreAddedOnlyUnderEarlierBonesAndUpToTheCap) {
    Skeleton3D s;
    EXPECT_EQ(s.add_bone("orphan", 0, {}), -1); // no bone 0 yet
    EXPECT_EQ(s.add_bone("bad", -2, {}), -1);
    for (int i = 0; i < Skeleton3D::MAX_BONES; ++i) {
        ASSERT_EQ(s.add_bone("b", i - 1, {}), i);
    }
    EXPECT_EQ(s.add_bone("one too many", 0, {}), -1);
    // Indices that name no bone read as a root at rest and set nothing.
    s.set_bone_pose_position(-1, {1, 2, 3});
    s.set_bone_pose_position(Skeleton3D::MAX_BONES, {1, 2, 3});
    EXPECT_EQ(s.bone_global_pose(Skeleton3D::MAX_BONES).origin, glm::vec3(0.0f));
    EXPECT_EQ(s.bone_parent(-1), -1);
    EXPECT_EQ(s.bone_name(999), "");
}

TEST(MeshArrays, JointsAndWeightsAreCheckedWithTheOtherArrays) {
    MeshArrays a;
    a.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    a.joints = {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}};
    a.weights = {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
    EXPECT_EQ(a.check(), "");
    EXPECT_EQ(a.joint_count(), 3u);
    a.weights.pop_back();
    EXPECT_NE(a.check(), "");
    a.weights.push_back({1, 0, 0, 0});
    a.joints[1].w = MeshArrays::MAX_JOINTS;
    EXPECT_EQ(a.check(), "joint index out of range");
}

class SkinnedBar : public ::testing::Test {
protected:
    SkinnedBar() {
        camera = tree.root()->add_new<Camera3D>("camera");
        camera->set_position({0, 1, 10});
        scene = &tree.service<RenderScene>();
        holder = tree.root()->add_new<Node3D>("holder");
        bar = skinned_bar::add(holder);
    }
    std::vector<glm::mat4> palette() const {
        std::vector<glm::mat4> p;
        bar.body->append_skin_palette(p);
        return p;
    }
    // Where a rest vertex of the bar lands in the world.
    glm::vec3 world_of(const glm::vec3& rest) const {
        const MeshArrays& a = bar.body->mesh->surface(0).arrays;
        return bar.body->global_transform().xform(skin_vertex(a, vertex_at(a, rest), palette()));
    }

    SceneTree tree;
    Camera3D* camera = nullptr;
    RenderScene* scene = nullptr;
    Node3D* holder = nullptr;
    skinned_bar::Bar bar;
};

TEST_F(SkinnedBar, ATurnedBoneMovesTheVerticesItWeighsAndLeavesTheRest) {
    ASSERT_TRUE(bar.body->is_skinned());
    expect_near(world_of({0.2f, 2, 0}), {0.2f, 2, 0}); // at rest, where they were made
    bar.skeleton->set_bone_pose_rotation(1, QUARTER_LEFT);
    expect_near(world_of({0.2f, 2, 0}), {-1, 1.2f, 0});      // all on the tip bone
    expect_near(world_of({0.2f, 0.5f, 0}), {0.2f, 0.5f, 0}); // all on the root
    // Half and half at the joint: midway between where each bone takes it.
    expect_near(world_of({0.2f, 1, 0}), {0.1f, 1.1f, 0});
}

TEST_F(SkinnedBar, ThePaletteIsInTheMeshSpaceWhereverTheNodesStand) {
    bar.skeleton->set_bone_pose_rotation(1, QUARTER_LEFT);
    holder->set_position({5, 0, 0});
    expect_near(world_of({0.2f, 2, 0}), {4, 1.2f, 0});
    // The mesh node's own transform does not move the skinned body: only the skeleton places it.
    bar.body->set_position({0, 3, 0});
    bar.body->set_rotation({0, 1, 0});
    expect_near(world_of({0.2f, 2, 0}), {4, 1.2f, 0});
}

TEST_F(SkinnedBar, CullingUsesThePosedBounds) {
    const AABB rest = bar.body->global_aabb();
    EXPECT_NEAR(rest.end().y, 2.0f, 1e-4f);
    bar.skeleton->set_bone_pose_rotation(1, QUARTER_LEFT);
    const AABB bent = bar.body->global_aabb();
    EXPECT_LE(bent.position.x, -1.0f + 1e-4f);
    // Looking only at where the tip went: seen bent, not at rest.
    camera->set_position({-0.8f, 1.1f, 1.2f});
    camera->look_at({-0.8f, 1.1f, 0});
    camera->fov = 20.0f;
    EXPECT_EQ(build_frame_list(*scene, *camera, {320, 240}, {}).stats.skinned_instances, 1);
    bar.skeleton->reset_pose();
    EXPECT_EQ(build_frame_list(*scene, *camera, {320, 240}, {}).stats.skinned_instances, 0);
}

TEST_F(SkinnedBar, EachSkinnedNodeIsADrawOfItsOwnWithItsPaletteInTheList) {
    auto second = skinned_bar::add(holder, bar.body->mesh);
    second.skeleton->set_bone_pose_rotation(1, QUARTER_LEFT);
    // Two plain nodes of the same mesh still share one draw.
    auto* plain_a = holder->add_new<MeshInstance3D>();
    auto* plain_b = holder->add_new<MeshInstance3D>();
    plain_a->mesh = plain_b->mesh = bar.body->mesh;

    const FrameList list = build_frame_list(*scene, *camera, {320, 240}, {});
    EXPECT_EQ(list.stats.draw_calls, 3);
    EXPECT_EQ(list.stats.skinned_instances, 2);
    EXPECT_EQ(list.stats.skin_matrices, 4);
    ASSERT_EQ(list.skin_matrices.size(), 4u);
    int skinned_draws = 0;
    for (const Batch& b : list.opaque) {
        if (b.skin_offset < 0) {
            EXPECT_EQ(b.instances.size(), 2u);
            continue;
        }
        ++skinned_draws;
        ASSERT_EQ(b.skin_count, 2);
        ASSERT_EQ(b.instances.size(), 1u);
        // The second bar's tip matrix carries the turn.
        const glm::mat4& tip = list.skin_matrices[static_cast<size_t>(b.skin_offset + 1)];
        const bool turned = std::abs(tip[1][0] + 1.0f) < 1e-4f;
        EXPECT_EQ(turned, b.skin_offset == 2);
    }
    EXPECT_EQ(skinned_draws, 2);

    // The null renderer counts them the same way.
    scene->set_renderer(std::make_unique<NullRenderer>());
    const RenderStats& counted = scene->draw();
    EXPECT_EQ(counted.skinned_instances, 2);
    EXPECT_EQ(counted.skin_matrices, 4);
}

TEST_F(SkinnedBar, TransparentSkinnedDrawsAreNeverMergedAndShadowsSkinToo) {
    auto glass = std::make_shared<StandardMaterial>();
    glass->transparency = Transparency::Alpha;
    bar.body->material_override = glass;
    auto second = skinned_bar::add(holder, bar.body->mesh);
    second.body->material_override = glass;
    const FrameList list = build_frame_list(*scene, *camera, {320, 240}, {});
    ASSERT_EQ(list.transparent.size(), 2u);
    EXPECT_NE(list.transparent[0].skin_offset, list.transparent[1].skin_offset);
    for (const Batch& b : list.transparent) {
        EXPECT_GE(b.skin_offset, 0);
        EXPECT_EQ(b.instances.size(), 1u);
    }

    // Opaque again, under a sun: each bar's shadow draw points at its own palette.
    bar.body->material_override = nullptr;
    second.body->material_override = nullptr;
    auto* sun = tree.root()->add_new<DirectionalLight3D>();
    sun->shadow_enabled = true;
    const FrameList lit = build_frame_list(*scene, *camera, {320, 240}, {});
    ASSERT_EQ(lit.shadow_casters.size(), 2u);
    EXPECT_EQ(lit.shadow_casters[0].skin_offset, lit.opaque[0].skin_offset);
    EXPECT_EQ(lit.shadow_casters[1].skin_offset, lit.opaque[1].skin_offset);
    EXPECT_NE(lit.shadow_casters[0].skin_offset, lit.shadow_casters[1].skin_offset);
}

TEST_F(SkinnedBar, WithoutItsSkeletonTheMeshDrawsAtRestLikeAnyOther) {
    bar.skeleton->set_bone_pose_rotation(1, QUARTER_LEFT);
    holder->add_child(bar.skeleton->remove_child(bar.body));
    holder->remove_child(bar.skeleton).reset();
    EXPECT_FALSE(bar.body->is_skinned());
    EXPECT_NEAR(bar.body->global_aabb().end().y, 2.0f, 1e-4f);
    const FrameList list = build_frame_list(*scene, *camera, {320, 240}, {});
    EXPECT_EQ(list.stats.skinned_instances, 0);
    EXPECT_TRUE(list.skin_matrices.empty());
    ASSERT_EQ(list.opaque.size(), 1u);
    EXPECT_EQ(list.opaque[0].skin_offset, -1);
}
