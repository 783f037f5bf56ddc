// QNV41Facing — the facing of seated avatars.
#include "game/vehicles/v41_facing.h"

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

namespace QNV41Facing {
namespace {

// Head rotation, torso yaw and torso roll back to 0; the torso's pitch stays the pose's.
void straighten(AvatarModel& model) {
    if (engine::Node3D* head = model.head.get()) {
        head->set_rotation(glm::vec3(0.0f));
    }
    if (engine::Node3D* torso = model.torso.get()) {
        torso->set_rotation({torso->rotation().x, 0.0f, 0.0f});
    }
}

// Keeps the direction of x, takes z at right angles to x and y, then rebuilds y from both, which
// removes scale and shear. x and y must be non-zero and not parallel, otherwise the normalising
// yields NaN.
glm::mat3 orthonormal(const glm::mat3& b) {
    const glm::vec3 x = glm::normalize(b[0]);
    const glm::vec3 z = glm::normalize(glm::cross(x, b[1]));
    return {x, glm::cross(z, x), z};
}

} // namespace

void seated(AvatarModel& model, const engine::Node3D& frame) {
    engine::Node3D* rig = model.rig.get();
    if (rig == nullptr) {
        return;
    }
    // The scale is read before the new basis replaces it; a rig scaled to 0.9 would otherwise
    // return to full size. Only the basis changes, so the rig keeps its global position.
    const glm::vec3 scale = rig->scale();
    engine::Transform3D placed = rig->global_transform();
    glm::mat3 basis = orthonormal(frame.global_transform().basis);
    basis[0] *= scale.x;
    basis[1] *= scale.y;
    basis[2] *= scale.z;
    placed.basis = basis;
    rig->set_global_transform(placed);
    straighten(model);
}

void coachman(AvatarModel& model) {
    if (engine::Node3D* rig = model.rig.get()) {
        // Only the local yaw is cleared; pitch and roll stay as the pose left them.
        rig->set_rotation({rig->rotation().x, 0.0f, rig->rotation().z});
    }
    straighten(model);
}

} // namespace QNV41Facing
