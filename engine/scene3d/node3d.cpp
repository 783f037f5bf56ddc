// Node3D: local transform components, the cached global transform and inherited visibility.
#include "engine/scene3d/node3d.h"

#include <cmath>

namespace engine {

Node3D::Node3D() : Node3D(std::string()) {}

Node3D::Node3D(std::string n) : Node(std::move(n)) {
    // A new parent means a new global transform and visibility.
    tree_entered.connect([this] {
        mark_global_dirty();
        mark_visibility_dirty();
    });
    tree_exiting.connect([this] { mark_visibility_dirty(); });
}

Node3D* Node3D::parent_3d() const {
    return dynamic_cast<Node3D*>(get_parent());
}

const Node3D* Node3D::transform_parent() const {
    return top_level_ ? nullptr : parent_3d();
}

void Node3D::set_as_top_level(bool on) {
    if (top_level_ == on) {
        return;
    }
    const Transform3D global = global_transform();
    top_level_ = on;
    set_global_transform(global);
}

void Node3D::set_position(const glm::vec3& p) {
    position_ = p;
    local_changed();
}

glm::vec3 Node3D::rotation() const {
    return euler_ ? *euler_ : euler_from_quat(quaternion_);
}

void Node3D::set_rotation(const glm::vec3& euler) {
    euler_ = euler;
    quaternion_ = quat_from_euler(euler);
    local_changed();
}

void Node3D::set_quaternion(const glm::quat& q) {
    const float len = glm::length(q);
    quaternion_ = len > 0.0f ? q / len : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    euler_.reset();
    local_changed();
}

void Node3D::set_scale(const glm::vec3& s) {
    scale_ = s;
    local_changed();
}

void Node3D::set_basis(const glm::mat3& b) {
    set_transform({b, position_});
}

Transform3D Node3D::transform() const {
    return Transform3D::from(position_, quaternion_, scale_);
}

void Node3D::set_transform(const Transform3D& t) {
    position_ = t.origin;
    scale_ = t.scale();
    quaternion_ = t.rotation();
    euler_.reset();
    local_changed();
}

void Node3D::rotate(const glm::vec3& axis, float angle) {
    set_quaternion(glm::angleAxis(angle, glm::normalize(axis)) * quaternion_);
}

void Node3D::rotate_object_local(const glm::vec3& axis, float angle) {
    set_quaternion(quaternion_ * glm::angleAxis(angle, glm::normalize(axis)));
}

const Transform3D& Node3D::global_transform() const {
    if (global_dirty_ || !is_inside_tree()) {
        const Node3D* parent = transform_parent();
        global_ = parent != nullptr ? parent->global_transform() * transform() : transform();
        global_dirty_ = !is_inside_tree();
    }
    return global_;
}

void Node3D::set_global_transform(const Transform3D& t) {
    const Node3D* parent = transform_parent();
    set_transform(parent != nullptr ? parent->global_transform().affine_inverse() * t : t);
}

void Node3D::set_global_position(const glm::vec3& p) {
    Transform3D t = global_transform();
    t.origin = p;
    set_global_transform(t);
}

void Node3D::look_at(const glm::vec3& target, const glm::vec3& up) {
    look_at_from_position(global_position(), target, up);
}

void Node3D::look_at_from_position(const glm::vec3& position, const glm::vec3& target, const glm::vec3& up) {
    const glm::vec3 forward = target - position;
    if (glm::length(forward) < 1e-6f) {
        set_global_position(position);
        return;
    }
    const glm::vec3 z = -glm::normalize(forward);
    glm::vec3 x = glm::cross(up, z);
    if (glm::length(x) < 1e-6f) {
        // Looking along the up axis: any side axis will do.
        x = glm::cross(glm::vec3(0, 0, 1), z);
        if (glm::length(x) < 1e-6f) {
            x = glm::vec3(1, 0, 0);
        }
    }
    x = glm::normalize(x);
    const glm::vec3 y = glm::cross(z, x);
    const glm::vec3 s = global_transform().scale();
    Transform3D t(glm::mat3(x * s.x, y * s.y, z * s.z), position);
    set_global_transform(t);
}

void Node3D::set_visible(bool on) {
    if (visible_ == on) {
        return;
    }
    visible_ = on;
    mark_visibility_dirty();
}

bool Node3D::find_visible_in_tree() const {
    if (!is_inside_tree()) {
        return false;
    }
    if (visibility_dirty_) {
        // The parent first, so that a clean node always has clean parents.
        const Node3D* parent = parent_3d();
        const bool parent_visible = parent == nullptr || parent->is_visible_in_tree();
        visible_in_tree_ = visible_ && parent_visible;
        visibility_dirty_ = false;
    }
    return visible_in_tree_;
}

void Node3D::local_changed() {
    mark_global_dirty();
}

// A clean node has clean 3D parents up to its nearest top-level one (a cache is filled through the parents
// its transform goes through), so a node found dirty already has a dirty subtree and the walk can stop
// there. A top-level child does not move with this node, so the walk leaves its subtree alone.
void Node3D::mark_global_dirty() {
    if (global_dirty_) {
        return;
    }
    global_dirty_ = true;
    ++transform_revision_;
    for (const auto& child : get_children()) {
        auto* c = dynamic_cast<Node3D*>(child.get());
        if (c != nullptr && !c->top_level_) {
            c->mark_global_dirty();
        }
    }
}

void Node3D::mark_visibility_dirty() {
    if (visibility_dirty_) {
        return;
    }
    visibility_dirty_ = true;
    for (const auto& child : get_children()) {
        if (auto* c = dynamic_cast<Node3D*>(child.get())) {
            c->mark_visibility_dirty();
        }
    }
}

} // namespace engine
