// A node that draws a mesh.
#pragma once

#include "engine/scene3d/geometry_instance_3d.h"
#include "engine/scene3d/mesh.h"

namespace engine {

class MeshInstance3D : public GeometryInstance3D {
public:
    MeshInstance3D() = default;
    explicit MeshInstance3D(std::string name) : GeometryInstance3D(std::move(name)) {}
    NODE_CLASS(MeshInstance3D)

    std::shared_ptr<Mesh> mesh;
    // The material a surface is drawn with: the override, else the surface's own, else null (the default).
    const std::shared_ptr<Material>& active_material(size_t surface) const;
    GeometryKind geometry_kind() const override { return GeometryKind::Mesh; }
    AABB local_aabb() const override { return mesh ? mesh->aabb() : AABB{}; }
};

} // namespace engine
