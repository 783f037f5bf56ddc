// A node that draws a MultiMesh: all its visible instances in one call per surface.
#pragma once

#include "engine/scene3d/geometry_instance_3d.h"
#include "engine/scene3d/multimesh.h"

namespace engine {

class MultiMeshInstance3D : public GeometryInstance3D {
public:
    MultiMeshInstance3D() = default;
    explicit MultiMeshInstance3D(std::string name) : GeometryInstance3D(std::move(name)) {}
    NODE_CLASS(MultiMeshInstance3D)

    std::shared_ptr<MultiMesh> multimesh;
    const std::shared_ptr<Material>& active_material(size_t surface) const;
    GeometryKind geometry_kind() const override { return GeometryKind::MultiMesh; }
    AABB local_aabb() const override { return multimesh ? multimesh->aabb() : AABB{}; }
};

} // namespace engine
