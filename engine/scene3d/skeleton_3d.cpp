// Skeleton3D: bones, poses and the global poses built from them.
#include "engine/scene3d/skeleton_3d.h"

namespace engine {

// Refusing a parent at or past the current count means a parent's index is lower than its child's,
// which the single pass in bone_global_pose relies on. With 3 bones, parents -1 to 2 are accepted
// and the new bone becomes index 3.
int Skeleton3D::add_bone(std::string bone_name, int parent, const Transform3D& rest) {
    if (bone_count() >= MAX_BONES || parent < -1 || parent >= bone_count()) {
        return -1;
    }
    Bone b;
    b.name = std::move(bone_name);
    b.parent = parent;
    b.rest = rest;
    b.position = rest.origin;
    b.rotation = rest.rotation();
    b.scale = rest.scale();
    bones_.push_back(std::move(b));
    // A new bone must also mark the global poses stale: that cache is resized only on a rebuild,
    // and reading the new index from the old one would run past its end.
    pose_changed();
    return bone_count() - 1;
}

int Skeleton3D::find_bone(std::string_view bone_name) const {
    for (int i = 0; i < bone_count(); ++i) {
        if (bones_[static_cast<size_t>(i)].name == bone_name) {
            return i;
        }
    }
    return -1;
}

const std::string& Skeleton3D::bone_name(int bone) const {
    // Static, so the reference returned for an invalid index stays valid after the call.
    static const std::string none;
    return has(bone) ? bones_[static_cast<size_t>(bone)].name : none;
}

int Skeleton3D::bone_parent(int bone) const {
    return has(bone) ? bones_[static_cast<size_t>(bone)].parent : -1;
}

Transform3D Skeleton3D::bone_rest(int bone) const {
    return has(bone) ? bones_[static_cast<size_t>(bone)].rest : Transform3D();
}

void Skeleton3D::set_bone_pose_position(int bone, const glm::vec3& position) {
    if (has(bone)) {
        bones_[static_cast<size_t>(bone)].position = position;
        pose_changed();
    }
}

void Skeleton3D::set_bone_pose_rotation(int bone, const glm::quat& rotation) {
    if (has(bone)) {
        const float len = glm::length(rotation);
        // Normalised here so the stored pose is a unit rotation: (2, 0, 0, 0) becomes (1, 0, 0,
        // 0). A zero quaternion has no direction to keep and becomes the identity instead of
        // dividing by zero.
        bones_[static_cast<size_t>(bone)].rotation = len > 0.0f ? rotation / len : glm::quat(1, 0, 0, 0);
        pose_changed();
    }
}

void Skeleton3D::set_bone_pose_scale(int bone, const glm::vec3& scale) {
    if (has(bone)) {
        bones_[static_cast<size_t>(bone)].scale = scale;
        pose_changed();
    }
}

glm::vec3 Skeleton3D::bone_pose_position(int bone) const {
    return has(bone) ? bones_[static_cast<size_t>(bone)].position : glm::vec3(0.0f);
}

glm::quat Skeleton3D::bone_pose_rotation(int bone) const {
    return has(bone) ? bones_[static_cast<size_t>(bone)].rotation : glm::quat(1, 0, 0, 0);
}

glm::vec3 Skeleton3D::bone_pose_scale(int bone) const {
    return has(bone) ? bones_[static_cast<size_t>(bone)].scale : glm::vec3(1.0f);
}

Transform3D Skeleton3D::bone_pose(int bone) const {
    if (!has(bone)) {
        return {};
    }
    const Bone& b = bones_[static_cast<size_t>(bone)];
    return Transform3D::from(b.position, b.rotation, b.scale);
}

// Splits each rest transform into position, rotation and scale again, as add_bone does, and counts
// as one pose change however many bones there are.
void Skeleton3D::reset_pose() {
    for (Bone& b : bones_) {
        b.position = b.rest.origin;
        b.rotation = b.rest.rotation();
        b.scale = b.rest.scale();
    }
    pose_changed();
}

// Rebuilt lazily: the first read after a change computes every bone, and later reads only index
// the cache. Though const, it writes the mutable cache.
Transform3D Skeleton3D::bone_global_pose(int bone) const {
    if (!has(bone)) {
        return {};
    }
    if (globals_dirty_) {
        // Parents come before their children, so one pass in order builds every bone on its parent's.
        global_poses_.resize(bones_.size());
        for (size_t i = 0; i < bones_.size(); ++i) {
            const Transform3D local = bone_pose(static_cast<int>(i));
            const int parent = bones_[i].parent;
            // With no rotation or scale, a parent at (0, 1, 0) and a child at local (0, 2, 0) put
            // the child at (0, 3, 0).
            global_poses_[i] = parent >= 0 ? global_poses_[static_cast<size_t>(parent)] * local : local;
        }
        globals_dirty_ = false;
    }
    return global_poses_[static_cast<size_t>(bone)];
}

// Every edit of the bones must end here. The flag serves this class's own cache and is cleared by
// a rebuild, while the version only grows, so outside holders can compare it with the value they
// last saw.
void Skeleton3D::pose_changed() {
    ++pose_version_;
    globals_dirty_ = true;
}

} // namespace engine
