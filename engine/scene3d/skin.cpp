// Skin palettes and the bounds they give.
#include "engine/scene3d/skin.h"

#include "engine/scene3d/skeleton_3d.h"

namespace engine {

void append_skin_palette(const Skin& skin, const Skeleton3D& skeleton, const Transform3D& mesh_global, uint32_t count,
                         std::vector<glm::mat4>& out) {
    // Skeleton space to world, then world to mesh space; the same for every joint, so it is
    // computed once.
    const glm::mat4 to_mesh = (mesh_global.affine_inverse() * skeleton.global_transform()).matrix();
    for (uint32_t j = 0; j < count; ++j) {
        const SkinBind* bind = j < skin.binds.size() ? &skin.binds[j] : nullptr;
        if (bind == nullptr || bind->bone < 0 || bind->bone >= skeleton.bone_count()) {
            // A placeholder is still appended so that joint j stays at offset j from where this
            // palette starts in out.
            out.emplace_back(1.0f);
            continue;
        }
        out.push_back(to_mesh * skeleton.bone_global_pose(bind->bone).matrix() * bind->inverse_bind);
    }
}

AABB skinned_bounds(const AABB& rest, std::span<const glm::mat4> palette) {
    AABB box = rest;
    // The first moved box replaces the rest box rather than merging with it, so the rest place
    // does not widen the result. An empty palette returns the rest bounds.
    bool first = true;
    for (const glm::mat4& m : palette) {
        const AABB moved = rest.transformed(Transform3D(glm::mat3(m), glm::vec3(m[3])));
        box = first ? moved : box.merged(moved);
        first = false;
    }
    return box;
}

} // namespace engine
