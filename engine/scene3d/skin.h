// How a skinned mesh hangs on a skeleton: for each joint its vertices name, the bone it follows and the
// inverse of that bone's global rest transform (its bind pose), in the skeleton's space.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/scene3d/transform.h"

namespace engine {

class Skeleton3D;

struct SkinBind {
    int bone = -1; // a bone of the skeleton; a joint naming none stays at rest
    glm::mat4 inverse_bind{1.0f};
};

struct Skin {
    std::vector<SkinBind> binds; // by joint
};

// Appends count matrices, joint by joint, each taking a vertex of the mesh from its rest place to its posed
// place in the mesh node's own space: mesh⁻¹ · skeleton · global pose of the bone · inverse bind. Joints
// past the skin's binds, or naming no bone, get the identity.
void append_skin_palette(const Skin& skin, const Skeleton3D& skeleton, const Transform3D& mesh_global, uint32_t count,
                         std::vector<glm::mat4>& out);

// Bounds of a skinned mesh under a palette: its rest bounds moved by each matrix, merged. A blended vertex
// lies between the places its joints move it to, so it stays inside.
AABB skinned_bounds(const AABB& rest, std::span<const glm::mat4> palette);

} // namespace engine
