// A skeleton: named bones, each with a parent that comes before it, a rest transform relative to that parent
// and a pose (position, rotation, scale) set every frame by whatever animates it. Skinned meshes bound to it
// follow its global poses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene3d/node3d.h"

namespace engine {

class Skeleton3D : public Node3D {
public:
    static constexpr int MAX_BONES = 256;

    Skeleton3D() = default;
    explicit Skeleton3D(std::string name) : Node3D(std::move(name)) {}
    NODE_CLASS(Skeleton3D)

    // Adds a bone under parent (-1 for a root) with its rest transform relative to the parent; its pose
    // starts at rest. The new bone's index, or -1 when the parent is not an earlier bone or the skeleton is
    // full.
    int add_bone(std::string bone_name, int parent, const Transform3D& rest);
    int bone_count() const { return static_cast<int>(bones_.size()); }
    // The first bone of that name, -1 when there is none.
    int find_bone(std::string_view bone_name) const;

    // Bone queries and pose setters take any index: an index that names no bone reads as an unnamed root at
    // rest and is not set.
    const std::string& bone_name(int bone) const;
    int bone_parent(int bone) const;
    Transform3D bone_rest(int bone) const;

    // The pose, relative to the parent bone.
    void set_bone_pose_position(int bone, const glm::vec3& position);
    void set_bone_pose_rotation(int bone, const glm::quat& rotation);
    void set_bone_pose_scale(int bone, const glm::vec3& scale);
    glm::vec3 bone_pose_position(int bone) const;
    glm::quat bone_pose_rotation(int bone) const;
    glm::vec3 bone_pose_scale(int bone) const;
    Transform3D bone_pose(int bone) const;
    // Every bone back to its rest transform.
    void reset_pose();

    // The posed bone in the skeleton's own space: its parents' poses applied to its own.
    Transform3D bone_global_pose(int bone) const;
    // Bumped by every pose change, so a palette built from the poses knows when it is stale.
    uint64_t pose_version() const { return pose_version_; }

private:
    struct Bone {
        std::string name;
        int parent = -1;
        Transform3D rest;
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
    };
    bool has(int bone) const { return bone >= 0 && bone < bone_count(); }
    void pose_changed();

    std::vector<Bone> bones_;
    uint64_t pose_version_ = 0;
    mutable std::vector<Transform3D> global_poses_;
    mutable bool globals_dirty_ = true;
};

} // namespace engine
