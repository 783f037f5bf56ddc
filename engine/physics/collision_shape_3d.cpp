// Collision shape nodes: one shape for the parent collision object.
#include "engine/physics/collision_shape_3d.h"

#include "engine/physics/collision_object_3d.h"
#include "engine/physics/shape_slot.h"

namespace engine {

// Ties a shape node to its parent collision object while the node is in the tree: entering
// attaches it, leaving detaches it. Changes made in between are only requested from the body,
// which applies them at its next sync.
CollisionShape3D::CollisionShape3D() : CollisionShape3D(std::string()) {}

CollisionShape3D::CollisionShape3D(std::string node_name) : Node3D(std::move(node_name)) {}

CollisionShape3D::CollisionShape3D(std::string node_name, std::shared_ptr<Shape3D> shape)
    : Node3D(std::move(node_name)), shape_(std::move(shape)) {}

void CollisionShape3D::set_shape(std::shared_ptr<Shape3D> shape) {
    shape_ = std::move(shape);
    if (owner_ == nullptr) {
        return;
    }
    if (auto* slot = owner_->slot_of(this)) {
        // The slot keeps its own pointer to the shape, so it is updated and marked stale before
        // the sync is requested.
        slot->shape = shape_;
        slot->watch(shape_.get());
        slot->stale = true;
    }
    owner_->request_sync();
}

void CollisionShape3D::set_disabled(bool disabled) {
    disabled_ = disabled;
    if (owner_ != nullptr) {
        owner_->request_sync();
    }
}

void CollisionShape3D::_enter_tree() {
    // Under another kind of parent owner_ stays null, and the setters just store their values.
    if (auto* body = dynamic_cast<CollisionObject3D*>(get_parent())) {
        owner_ = body;
        body->attach(this);
    }
}

void CollisionShape3D::_exit_tree() {
    if (owner_ != nullptr) {
        owner_->detach(this);
        owner_ = nullptr;
    }
}

} // namespace engine
