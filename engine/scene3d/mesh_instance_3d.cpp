// MeshInstance3D.
#include "engine/scene3d/mesh_instance_3d.h"

namespace engine {

// Resolves which material a surface is drawn with, and derives the skin palette and local bounds
// from mesh, skin and skeleton. The material getters return references, so "no material" is a
// static null pointer that outlives the call. Palette and bounds both depend on is_skinned(): when
// it is false, nothing is appended and the mesh's rest bounds are used.
const std::shared_ptr<Material>& MeshInstance3D::active_material(size_t surface) const {
    if (material_override) {
        return material_override;
    }
    if (surface < surface_overrides_.size() && surface_overrides_[surface]) {
        return surface_overrides_[surface];
    }
    return surface_material(surface);
}

const std::shared_ptr<Material>& MeshInstance3D::surface_material(size_t surface) const {
    static const std::shared_ptr<Material> none;
    if (mesh && surface < mesh->surface_count()) {
        return mesh->surface(surface).material;
    }
    return none;
}

void MeshInstance3D::set_surface_override_material(size_t surface, std::shared_ptr<Material> material) {
    // A bounded index: surfaces come from meshes, which hold a handful.
    if (surface >= MAX_SURFACE_OVERRIDES) {
        return;
    }
    // Clearing a slot that was never stored must not grow the vector. Setting surface 3 on an
    // empty one resizes it to 4, leaving 0 to 2 null, which active_material() passes over.
    if (surface >= surface_overrides_.size()) {
        if (!material) {
            return;
        }
        surface_overrides_.resize(surface + 1);
    }
    if (surface_overrides_[surface] != material) {
        surface_overrides_[surface] = std::move(material);
        ++surface_override_revision_;
    }
}

const std::shared_ptr<Material>& MeshInstance3D::get_surface_override_material(size_t surface) const {
    static const std::shared_ptr<Material> none;
    return surface < surface_overrides_.size() ? surface_overrides_[surface] : none;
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
    // Built afresh on each call, since the bounds follow the skeleton's current pose.
    std::vector<glm::mat4> palette;
    append_skin_palette(palette);
    return skinned_bounds(mesh->aabb(), palette);
}

} // namespace engine
