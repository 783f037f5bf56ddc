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

bool MeshInstance3D::is_skinned() const {
    return mesh && mesh->joint_count() > 0 && skin && skeleton;
}

void MeshInstance3D::append_skin_palette(std::vector<glm::mat4>& out) const {
    if (is_skinned()) {
        engine::append_skin_palette(*skin, *skeleton.get(), global_transform(), mesh->joint_count(), out);
    }
}

AABB MeshInstance3D::local_aabb() const {
    if (!mesh) {
        return {};
    }
    if (!is_skinned()) {
        return mesh->aabb();
    }
    std::vector<glm::mat4> palette;
    append_skin_palette(palette);
    return skinned_bounds(mesh->aabb(), palette);
}

} // namespace engine
