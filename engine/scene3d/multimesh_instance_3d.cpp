// MultiMeshInstance3D.
#include "engine/scene3d/multimesh_instance_3d.h"

namespace engine {

// Chooses a surface's material: the node-wide override first, then the shared mesh's own, else a
// static null when multimesh, mesh or surface is missing.
const std::shared_ptr<Material>& MultiMeshInstance3D::active_material(size_t surface) const {
    static const std::shared_ptr<Material> none;
    if (material_override) {
        return material_override;
    }
    if (multimesh && multimesh->mesh && surface < multimesh->mesh->surface_count()) {
        return multimesh->mesh->surface(surface).material;
    }
    return none;
}

} // namespace engine
