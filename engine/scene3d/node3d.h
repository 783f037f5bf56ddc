// The 3D scene node: a local transform relative to the nearest 3D parent, a cached global transform and the
// visible flag that hides a whole 3D subtree.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/node.h"
#include "engine/scene3d/transform.h"

namespace engine {

class Node3D : public Node {
public:
    Node3D();
    explicit Node3D(std::string name);
    NODE_CLASS(Node3D)

    // Local transform. The rotation is kept as a quaternion; Euler angles (radians, Y-X-Z order) read back
    // exactly as they were last set.
    glm::vec3 position() const { return position_; }
    void set_position(const glm::vec3& p);
    glm::vec3 rotation() const;
    void set_rotation(const glm::vec3& euler);
    glm::quat quaternion() const { return quaternion_; }
    void set_quaternion(const glm::quat& q);
    glm::vec3 scale() const { return scale_; }
    void set_scale(const glm::vec3& s);
    glm::mat3 basis() const { return transform().basis; }
    void set_basis(const glm::mat3& b);
    Transform3D transform() const;
    void set_transform(const Transform3D& t);
    // Turns about an axis of the parent's space (rotate) or of the node's own space (rotate_object_local).
    void rotate(const glm::vec3& axis, float angle);
    void rotate_object_local(const glm::vec3& axis, float angle);

    // The transform in world space: through 3D parents only (a plain Node parent, or top-level mode, starts
    // again at the world).
    const Transform3D& global_transform() const;
    // Bumped whenever the global transform may have changed since it was last read (a retained draw list
    // re-reads only the nodes whose number moved on).
    uint64_t transform_revision() const { return transform_revision_; }
    void set_global_transform(const Transform3D& t);
    glm::vec3 global_position() const { return global_transform().origin; }
    void set_global_position(const glm::vec3& p);
    // Turns -z towards target, keeping up as close to the given up as it can.
    void look_at(const glm::vec3& target, const glm::vec3& up = glm::vec3(0, 1, 0));
    void look_at_from_position(const glm::vec3& position, const glm::vec3& target,
                               const glm::vec3& up = glm::vec3(0, 1, 0));

    bool is_visible() const { return visible_; }
    void set_visible(bool on);
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    // Visible itself and every 3D parent up the chain, and inside a tree. A clean cache is only ever held
    // inside a tree (leaving marks it), so reading it needs nothing else.
    bool is_visible_in_tree() const { return visibility_dirty_ ? find_visible_in_tree() : visible_in_tree_; }

    // The nearest 3D parent, or null when the parent is not a 3D node.
    Node3D* parent_3d() const;

    // A top-level node ignores its parent's transform: its global transform is its own (a camera that
    // follows a figure without turning with it). Switching keeps the node where it is in the world.
    // Visibility is still inherited.
    bool is_set_as_top_level() const { return top_level_; }
    void set_as_top_level(bool on);

private:
    void mark_global_dirty();
    void mark_visibility_dirty();
    bool find_visible_in_tree() const;
    void local_changed();
    // The 3D parent whose transform this node's global one goes through: null when top level.
    const Node3D* transform_parent() const;

    glm::vec3 position_{0.0f};
    glm::quat quaternion_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale_{1.0f};
    std::optional<glm::vec3> euler_; // as last set, so angles read back unchanged
    bool visible_ = true;
    bool top_level_ = false;

    // Caches, kept only while inside a tree (a detached subtree may be re-parented without notice).
    mutable Transform3D global_;
    mutable bool global_dirty_ = true;
    uint64_t transform_revision_ = 0;
    mutable bool visible_in_tree_ = false;
    mutable bool visibility_dirty_ = true;
};

} // namespace engine
