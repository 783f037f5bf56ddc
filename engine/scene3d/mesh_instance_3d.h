// A node that draws a mesh, skinned when it has a skin and a skeleton to follow.
#pragma once

#include "engine/scene3d/geometry_instance_3d.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/skeleton_3d.h"
#include "engine/scene3d/skin.h"

#include <cstdint>
#include <vector>

namespace engine {

class MeshInstance3D : public GeometryInstance3D {
public:
    MeshInstance3D() = default;
    explicit MeshInstance3D(std::string name) : GeometryInstance3D(std::move(name)) {}
    NODE_CLASS(MeshInstance3D)

    // The most surfaces a node keeps overrides for.
    static constexpr size_t MAX_SURFACE_OVERRIDES = 64;

    std::shared_ptr<Mesh> mesh;
    // The material a surface is drawn with: the override, else the surface's override, else the surface's own,
    // else null (the default).
    const std::shared_ptr<Material>& active_material(size_t surface) const;
    // Per-surface overrides: the mesh and its surfaces' own (named) materials stay as they are, so shared meshes
    // can be dressed differently per node. Null clears one.
    void set_surface_override_material(size_t surface, std::shared_ptr<Material> material);
    const std::shared_ptr<Material>& get_surface_override_material(size_t surface) const;
    // The surface's own material, whatever overrides it (null past the mesh's surfaces).
    const std::shared_ptr<Material>& surface_material(size_t surface) const;
    // Counts every change of a surface override, so draw lists that keep what they drew can tell.
    uint64_t surface_override_revision() const { return surface_override_revision_; }
    GeometryKind geometry_kind() const override { return GeometryKind::Mesh; }
    // Skinned: the rest bounds under the current palette.
    AABB local_aabb() const override;

    // The skin and the skeleton whose poses move the mesh's skinned surfaces. Without either (or once the
    // skeleton is freed) the mesh draws at rest.
    std::shared_ptr<Skin> skin;
    NodeRef<Skeleton3D> skeleton;
    bool is_skinned() const;
    // Appends the palette of the mesh's joints for the skeleton's current pose (see append_skin_palette).
    void append_skin_palette(std::vector<glm::mat4>& out) const;

private:
    std::vector<std::shared_ptr<Material>> surface_overrides_;
    uint64_t surface_override_revision_ = 0;
};

} // namespace engine
