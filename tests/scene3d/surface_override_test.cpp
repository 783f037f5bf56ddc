// Per-surface override materials of a mesh node, and moving or freeing a 3D node at once through its parent.
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/surface_builder.h"

using namespace engine;

namespace {

// Puts small meshes and node trees together and checks which material each surface is drawn with,
// and what becomes of a 3D node taken out of its parent. Materials are told apart by resource name
// when they are the mesh's own, and by pointer when they are overrides. The order of precedence
// expected is the node-wide override, then the surface's override, then the mesh's material.
std::shared_ptr<StandardMaterial> named(const char* name) {
    auto m = std::make_shared<StandardMaterial>();
    m->resource_name = name;
    return m;
}

// Surface 0 is "Face" and surface 1 is "Tunic", the same triangle twice. Each surface gets its own
// builder, so its arrays hold three vertices and none from the surface before.
std::shared_ptr<Mesh> two_surfaces() {
    auto mesh = std::make_shared<Mesh>();
    for (const char* name : {"Face", "Tunic"}) {
        SurfaceBuilder sb;
        sb.add_vertex({0, 0, 0});
        sb.add_vertex({1, 0, 0});
        sb.add_vertex({0, 1, 0});
        mesh->add_surface(sb.take_arrays(), named(name));
    }
    return mesh;
}

TEST(SurfaceOverride, EachSurfaceDrawsItsOverrideAndKeepsItsOwnNamedMaterial) {
    MeshInstance3D node;
    node.mesh = two_surfaces();
    const auto red = named("red");
    const uint64_t before = node.surface_override_revision();
    node.set_surface_override_material(1, red);
    EXPECT_GT(node.surface_override_revision(), before);
    EXPECT_EQ(node.active_material(0)->resource_name, "Face");
    EXPECT_EQ(node.active_material(1), red);
    EXPECT_EQ(node.get_surface_override_material(1), red);
    EXPECT_EQ(node.get_surface_override_material(0), nullptr);
    EXPECT_EQ(node.surface_material(1)->resource_name, "Tunic") << "the mesh's own stays readable";
    EXPECT_EQ(node.mesh->surface(1).material->resource_name, "Tunic");
    // The node's one override still wins over every surface; clearing it shows the surface overrides again.
    const auto all = named("all");
    node.material_override = all;
    EXPECT_EQ(node.active_material(0), all);
    EXPECT_EQ(node.active_material(1), all);
    node.material_override = nullptr;
    // Setting the same again is no change; null clears.
    const uint64_t set = node.surface_override_revision();
    node.set_surface_override_material(1, red);
    EXPECT_EQ(node.surface_override_revision(), set);
    node.set_surface_override_material(1, nullptr);
    EXPECT_EQ(node.active_material(1)->resource_name, "Tunic");
    // An index past what any mesh holds is refused.
    node.set_surface_override_material(MeshInstance3D::MAX_SURFACE_OVERRIDES, red);
    // Valid indices end one below the limit, so the limit itself is already out of range; reading
    // it gives null.
    EXPECT_EQ(node.get_surface_override_material(MeshInstance3D::MAX_SURFACE_OVERRIDES), nullptr);
    // The mesh has two surfaces, so index 7 has no material to give and the answer is null.
    EXPECT_EQ(node.surface_material(7), nullptr);
}

TEST(Reparent, ANodeMovesKeepingItsLocalTransformAndIsFreedAtOnce) {
    SceneTree tree;
    auto* left = tree.root()->add_new<Node3D>("left");
    auto* right = tree.root()->add_new<Node3D>("right");
    left->set_position({-1, 0, 0});
    right->set_position({1, 0, 0});
    auto* socket = right->add_new<Node3D>("socket");
    socket->set_position({0, 0.5f, 0});
    socket->set_rotation({0.3f, 0, 0});
    auto* blade = socket->add_new<Node3D>("blade");
    // remove_child hands back ownership and add_child takes it in the same expression. If the
    // result were dropped, the socket and its blade would be freed, as happens to the blade below.
    left->add_child(right->remove_child(socket));
    EXPECT_EQ(socket->get_parent(), left);
    EXPECT_TRUE(socket->is_inside_tree());
    EXPECT_EQ(socket->position(), glm::vec3(0, 0.5f, 0));
    EXPECT_NEAR(socket->rotation().x, 0.3f, 1e-6f);
    // The local x is 0, so the global x is the parent's: 1 under right, -1 under left.
    EXPECT_NEAR(socket->global_position().x, -1.0f, 1e-6f) << "the new parent's place";
    // The raw blade pointer dangles after the free; the reference can still be asked.
    const NodeRef<Node3D> ref(blade);
    socket->remove_child(blade);
    EXPECT_EQ(ref.get(), nullptr) << "dropped, so freed before the frame ends";
    EXPECT_EQ(socket->get_child_count(), 0u);
}

} // namespace
