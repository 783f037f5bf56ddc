// MeshInstance3D.
#include "engine/scene3d/mesh_instance_3d.h"

namespace engine {

const std::shared_ptr<Material>& MeshInstance3D::active_material(size_t surface) const {
    static const std::shared_ptr<Material> none;
    if (material_override) {
        return material_override;
    }
    if (mesh && surface < mesh->surface_count()) {
        return mesh->surface(surface).material;
    }
    return none;
}

} // namespace engine
