// What previews stage a model with: the orthographic camera, the bounds of the visible meshes below a node and
// compacting a surface cut out of a larger mesh.
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/surface_compact.h"
#include "engine/scene3d/visible_bounds.h"

using namespace engine;

namespace {

// Builds small scenes and meshes and compares what the camera, the bounds query and the surface
// compaction return with numbers worked out by hand. Vectors that come out of transforms go
// through expect_near, component by component within a tolerance, while vertex data that is only
// copied is compared exactly. The bounds test reuses one scene and hides more of it as it goes, so
// its steps depend on their order. The compaction tests cut index lists, compact them and pass the
// result back into a Mesh, which has to accept it.
void expect_near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(OrthographicCamera, ShowsItsHeightAtEveryDistanceAndCastsParallelRays) {
    SceneTree tree;
    auto* cam = tree.root()->add_new<Camera3D>();
    cam->projection_mode = Camera3D::Projection::Orthogonal;
    cam->size = 4.0f;
    // From z = 10 looking down -z, a point's depth is 10 - z, which is the depth handed to
    // project_position below.
    cam->look_at_from_position({0, 0, 10}, {0, 0, 0});
    const glm::vec2 vp(400, 200);
    struct Case {
        glm::vec3 world;
        glm::vec2 screen;
    };
    // 4 units high over 200 px: 50 px a unit, the same near and far.
    for (const Case& c : {Case{{0, 0, 0}, {200, 100}}, Case{{0, 2, 0}, {200, 0}}, Case{{0, 2, -50}, {200, 0}},
                          Case{{4, -1, 5}, {400, 150}}, Case{{-2, 1, -20}, {100, 50}}}) {
        // Screen y grows downwards: {4, -1, 5} lands at 200 + 4 * 50 = 400 and 100 + 1 * 50 = 150.
        const glm::vec2 s = cam->unproject_position(c.world, vp);
        EXPECT_NEAR(s.x, c.screen.x, 1e-2f);
        EXPECT_NEAR(s.y, c.screen.y, 1e-2f);
        // Back along the ray at the point's depth.
        expect_near(cam->project_position(s, 10.0f - c.world.z, vp), c.world, 1e-3f);
    }
    expect_near(cam->project_ray_normal({0, 0}, vp), {0, 0, -1});
    expect_near(cam->project_ray_normal({400, 200}, vp), {0, 0, -1});
    // The top right corner is 200 px right of and 100 px above the centre, so its ray starts 4 and
    // 2 units off the camera's axis.
    expect_near(cam->project_ray_origin({400, 0}, vp), {4, 2, 10});
    cam->projection_mode = Camera3D::Projection::Perspective;
    EXPECT_GT(cam->unproject_position({0, 2, -50}, vp).y, 50.0f) << "far points shrink in perspective";
}

TEST(VisibleBounds, UniteTheVisibleMeshesInTheNodesSpace) {
    SceneTree tree;
    auto* holder = tree.root()->add_new<Node3D>("holder");
    auto* body = holder->add_new<MeshInstance3D>("body");
    body->mesh = Mesh::box({1, 2, 1});
    auto* arm = holder->add_new<Node3D>("arm");
    arm->set_position({3, 0, 0});
    auto* hand = arm->add_new<MeshInstance3D>("hand");
    hand->mesh = Mesh::box({1, 1, 1});
    // The scaled box reaches 1 unit each way from x = 3, so it spans 2 to 4 in x and sets the far
    // end of the union.
    hand->set_scale({2, 2, 2});
    auto* hidden = holder->add_new<MeshInstance3D>("hidden");
    hidden->mesh = Mesh::box({50, 50, 50});
    hidden->hide();
    auto* folded = holder->add_new<Node3D>("folded");
    folded->hide();
    folded->add_new<MeshInstance3D>("inside")->mesh = Mesh::box({80, 1, 1});
    // The plain Node cuts the chain of 3D parents, so this box, 45 units to each side, must not
    // widen the result.
    holder->add_new<Node>("plain")->add_new<MeshInstance3D>("under_plain")->mesh = Mesh::box({90, 1, 1});
    holder->add_new<MeshInstance3D>("empty");
    // The holder's own place must not show in the bounds, since they are given in its space.
    holder->set_position({100, 100, 100});

    const AABB box = visible_bounds(*holder);
    expect_near(box.position, {-0.5f, -1.0f, -1.0f});
    expect_near(box.end(), {4.0f, 1.0f, 1.0f});
    // The extra transform applies to the result: y from -1 to 1 becomes 4 to 6.
    const AABB moved = visible_bounds(*holder, Transform3D::from({0, 5, 0}, glm::quat(1, 0, 0, 0), glm::vec3(1)));
    expect_near(moved.position, {-0.5f, 4.0f, -1.0f});
    body->hide();
    // Hiding the arm takes the hand with it, though the hand's own flag stays set.
    arm->hide();
    EXPECT_EQ(visible_bounds(*holder), AABB()) << "nothing visible is an empty box";
}

// Writes the vertex number into the position, uv, colour and first joint, so a vertex copied to
// the wrong slot shows up. Indices and uv2s stay empty.
MeshArrays skinned_quad_with_spares() {
    MeshArrays a;
    for (int i = 0; i < 6; ++i) {
        const float f = static_cast<float>(i);
        a.positions.push_back({f, 0, 0});
        a.normals.push_back({0, 0, 1});
        a.uvs.push_back({f, 0});
        a.colors.push_back({f, 1, 1, 1});
        a.joints.push_back({static_cast<uint32_t>(i), 0, 0, 0});
        a.weights.push_back({1, 0, 0, 0});
    }
    return a;
}

TEST(SurfaceCompaction, KeepsTheUsedVerticesInFirstUseOrderWithEveryChannel) {
    struct Case {
        const char* what;
        std::vector<uint32_t> indices;
        std::vector<uint32_t> kept; // old vertex numbers, in their new order
        // The triangle corners as places in kept: {5, 3, 4, 4, 3, 5} meets 5, 3 and 4 first, which
        // become 0, 1 and 2.
        std::vector<uint32_t> renumbered;
    };
    const Case cases[] = {
        {"every vertex used in order", {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}},
        {"unused vertices dropped", {5, 3, 4, 4, 3, 5}, {5, 3, 4}, {0, 1, 2, 2, 1, 0}},
        {"shared corners", {2, 0, 4, 0, 2, 1}, {2, 0, 4, 1}, {0, 1, 2, 1, 0, 3}},
    };
    for (const Case& c : cases) {
        MeshArrays in = skinned_quad_with_spares();
        in.indices = c.indices;
        const MeshArrays out = compact_surface(in);
        EXPECT_EQ(out.indices, c.renumbered) << c.what;
        // The size checks are fatal because the loop below indexes the output up to kept.size().
        ASSERT_EQ(out.vertex_count(), c.kept.size()) << c.what;
        ASSERT_EQ(out.joints.size(), c.kept.size()) << c.what;
        ASSERT_EQ(out.weights.size(), c.kept.size()) << c.what;
        for (size_t i = 0; i < c.kept.size(); ++i) {
            EXPECT_EQ(out.positions[i], in.positions[c.kept[i]]) << c.what;
            EXPECT_EQ(out.uvs[i], in.uvs[c.kept[i]]) << c.what;
            EXPECT_EQ(out.colors[i], in.colors[c.kept[i]]) << c.what;
            EXPECT_EQ(out.joints[i], in.joints[c.kept[i]]) << c.what;
        }
        // A channel the input lacks stays absent instead of being filled with defaults.
        EXPECT_TRUE(out.uv2s.empty()) << c.what;
        EXPECT_EQ(out.check(), "") << c.what;
        ASSERT_NE(Mesh::from_arrays(out), nullptr) << c.what;
    }
    const MeshArrays unindexed = skinned_quad_with_spares();
    EXPECT_EQ(compact_surface(unindexed).positions, unindexed.positions);
}

TEST(SurfaceCompaction, AMeshRebuiltFromACompactedSurfaceIsBoundByItsVerticesOnly) {
    SceneTree tree;
    const std::shared_ptr<Mesh> body = Mesh::box({4, 4, 4});
    MeshArrays cut = body->surface(0).arrays;
    // Keeps one triangle but still all of the box's vertices; compacting is what drops the others.
    cut.indices.resize(3);
    const std::shared_ptr<Mesh> garment = Mesh::from_arrays(compact_surface(cut));
    ASSERT_NE(garment, nullptr);
    EXPECT_EQ(garment->surface(0).arrays.vertex_count(), 3u);
    // One triangle of a box face is flat, whereas leftover corners would bring back the full 4 * 4
    // * 4 = 64.
    EXPECT_LT(garment->aabb().size.x * garment->aabb().size.y * garment->aabb().size.z, 64.0f);
}

} // namespace
