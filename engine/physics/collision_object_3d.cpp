// Collision objects and how their shapes are placed in the space's Bullet world.
#include "engine/physics/collision_object_3d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_tree.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/physics_space.h"
#include "engine/physics/shape_slot.h"
#include "engine/physics/space_world.h"

namespace engine {

namespace {

// The tolerance is 1e-6 up to a scale of 1 and relative above it, so 100 allows a difference of
// 1e-4. Scales are measured anew from the basis at each sync, and rounding from a mere rotation
// should not cause a rebuild.
bool same_scale(glm::vec3 a, glm::vec3 b) {
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(a[i] - b[i]) > 1e-6f * std::max(1.0f, std::fabs(b[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace

namespace physics_detail {

// The Bullet object carries the slot's address as its user pointer, which leads from an object
// back to its slot. A slot must therefore stay where it was created, which is why the body holds
// slots by unique_ptr.
ShapeSlot::ShapeSlot(CollisionObject3D* owner, CollisionShape3D* from_node, std::shared_ptr<Shape3D> resource,
                     const Transform3D& placement)
    : body(owner), node(from_node), shape(std::move(resource)), local(placement) {
    watch(shape.get());
    object.setUserPointer(this);
    object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
}

// Bullet's world holds plain pointers to its objects, so the object has to leave it before its
// memory goes.
ShapeSlot::~ShapeSlot() {
    take_out();
}

// May be called repeatedly: world is non-null just while the object is in a Bullet world, and
// sync() uses the same field to choose between adding and updating.
void ShapeSlot::take_out() {
    if (world != nullptr) {
        world->removeCollisionObject(&object);
        world = nullptr;
    }
}

bool ShapeSlot::active() const {
    return shape != nullptr && (node == nullptr || !node->is_disabled());
}

// A slot made from a node follows that node's own global transform and ignores local; one made by
// add_shape has no node and is placed relative to the body.
Transform3D ShapeSlot::placement(const Transform3D& body_placement) const {
    return node != nullptr ? node->global_transform() : body_placement * local;
}

bool ShapeSlot::built_for(glm::vec3 scale) const {
    return built != nullptr && same_scale(scale, built_scale);
}

// Only marks the slot; the Bullet shape is rebuilt in the next sync(), so several changes before
// it cost one rebuild.
void ShapeSlot::shape_changed() {
    stale = true;
    body->request_sync();
}

} // namespace physics_detail

using physics_detail::ShapeSlot;

namespace {

// Layers count from 1: layer 1 is bit 0 and layer 32 is bit 31. Outside that range bit is left
// alone, the getters answer false and the setters change nothing.
bool layer_bit(int layer_number, uint32_t& bit) {
    if (layer_number < 1 || layer_number > 32) {
        return false;
    }
    bit = 1u << (layer_number - 1);
    return true;
}

} // namespace

CollisionObject3D::CollisionObject3D() : CollisionObject3D(std::string()) {}

CollisionObject3D::CollisionObject3D(std::string node_name) : Node3D(std::move(node_name)) {}

CollisionObject3D::~CollisionObject3D() {
    if (space_ != nullptr) {
        // leave_space() clears space_, so the pointer is kept aside for remove_body().
        PhysicsSpace* space = space_;
        leave_space();
        space->remove_body(this);
    }
    for (const auto& slot : slots_) {
        if (slot->node != nullptr) {
            // The nodes point back at this body; without this they would keep the address of a
            // destroyed object.
            slot->node->owner_ = nullptr;
        }
    }
}

bool CollisionObject3D::get_collision_layer_value(int layer_number) const {
    uint32_t bit = 0;
    return layer_bit(layer_number, bit) && (collision_layer_ & bit) != 0;
}

void CollisionObject3D::set_collision_layer_value(int layer_number, bool value) {
    uint32_t bit = 0;
    if (layer_bit(layer_number, bit)) {
        collision_layer_ = value ? (collision_layer_ | bit) : (collision_layer_ & ~bit);
    }
}

bool CollisionObject3D::get_collision_mask_value(int layer_number) const {
    uint32_t bit = 0;
    return layer_bit(layer_number, bit) && (collision_mask_ & bit) != 0;
}

void CollisionObject3D::set_collision_mask_value(int layer_number, bool value) {
    uint32_t bit = 0;
    if (layer_bit(layer_number, bit)) {
        collision_mask_ = value ? (collision_mask_ | bit) : (collision_mask_ & ~bit);
    }
}

// The shape enters the Bullet world at the next sync, not here. The returned index holds until a
// slot before it is removed, as later slots then move down.
int CollisionObject3D::add_shape(std::shared_ptr<Shape3D> shape, const Transform3D& local) {
    auto slot = std::make_unique<ShapeSlot>(this, nullptr, std::move(shape), local);
    slot->index = static_cast<int>(slots_.size());
    slots_.push_back(std::move(slot));
    request_sync();
    return static_cast<int>(slots_.size()) - 1;
}

void CollisionObject3D::clear_shapes() {
    // Goes backwards because a removal shifts just the slots after it, which have been visited
    // already. With slots own, node, own, it removes 2, keeps 1 and removes 0, and the node's slot
    // ends at index 0.
    for (size_t i = slots_.size(); i-- > 0;) {
        if (slots_[i]->node == nullptr) {
            remove_slot(i);
        }
    }
}

std::shared_ptr<Shape3D> CollisionObject3D::get_shape(int index) const {
    return index >= 0 && index < get_shape_count() ? slots_[static_cast<size_t>(index)]->shape : nullptr;
}

CollisionShape3D* CollisionObject3D::get_shape_node(int index) const {
    return index >= 0 && index < get_shape_count() ? slots_[static_cast<size_t>(index)]->node : nullptr;
}

void CollisionObject3D::_enter_tree() {
    space_ = &get_tree()->service<PhysicsSpace>();
    space_->add_body(this);
    // Requests made outside a tree are dropped for want of a space, so this one picks up the
    // shapes added before; space_ must be set first.
    request_sync();
}

void CollisionObject3D::_exit_tree() {
    if (space_ != nullptr) {
        PhysicsSpace* space = space_;
        leave_space();
        space->remove_body(this);
    }
}

// Runs the sync at once instead of queueing it, so that queries later in the same step find the
// body at its new place; move_and_slide() relies on this.
void CollisionObject3D::force_update_transform() {
    sync();
}

void CollisionObject3D::attach(CollisionShape3D* node) {
    if (slot_of(node) != nullptr) {
        return;
    }
    auto slot = std::make_unique<ShapeSlot>(this, node, node->get_shape(), Transform3D());
    slot->index = static_cast<int>(slots_.size());
    slots_.push_back(std::move(slot));
    request_sync();
}

void CollisionObject3D::detach(CollisionShape3D* node) {
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i]->node == node) {
            remove_slot(i);
            return;
        }
    }
}

void CollisionObject3D::remove_slot(size_t index) {
    // Erasing destroys the slot, whose destructor takes its object out of the world, so no sync is
    // needed.
    slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(index));
    // Each slot's index must equal its position in slots_, the number get_shape() and
    // get_shape_node() take.
    for (size_t i = index; i < slots_.size(); ++i) {
        slots_[i]->index = static_cast<int>(i);
    }
}

ShapeSlot* CollisionObject3D::slot_of(const CollisionShape3D* node) const {
    for (const auto& slot : slots_) {
        if (slot->node == node) {
            return slot.get();
        }
    }
    return nullptr;
}

void CollisionObject3D::request_sync() {
    // The flag keeps a body from being queued again while a request is pending, however many
    // shapes change.
    if (space_ != nullptr && !sync_pending_) {
        sync_pending_ = true;
        space_->queue_sync(this);
    }
}

// Brings the Bullet objects in line with the slots. For each one, current says that placed has
// been dealt with, and stale that the shape resource changed since the last build; an unchanged
// slot is skipped cheaply.
void CollisionObject3D::sync() {
    if (space_ == nullptr) {
        return;
    }
    btCollisionWorld& world = space_->world().collision;
    const Transform3D& body_placement = global_transform();
    for (const auto& slot : slots_) {
        if (!slot->active()) {
            slot->take_out();
            // Without this, a shape enabled again at the same placement would be taken as up to
            // date and stay out of the world.
            slot->current = false;
            continue;
        }
        const Transform3D placement = slot->placement(body_placement);
        if (slot->current && !slot->stale && placement == slot->placed) {
            continue;
        }
        // Whatever happens below, Bullet then reflects this placement (a degenerate one leaves it out).
        slot->placed = placement;
        slot->current = true;
        btTransform rigid;
        glm::vec3 scale(1.0f);
        if (!physics_detail::split_transform(placement, rigid, scale)) {
            // The slot stays current, so an unchanged degenerate placement is not tried again
            // unless the shape is stale. The old build is kept for when a valid scale returns.
            slot->take_out();
            continue;
        }
        // Moving and turning reuse the built shape; only a new scale, a changed resource or a
        // failed earlier build leads to building.
        if (slot->stale || !slot->built_for(scale)) {
            // The object must leave the world first: the assignment below frees the old shape,
            // which the object still points to.
            slot->take_out();
            slot->built = physics_detail::build_shape(*slot->shape, scale);
            slot->built_scale = scale;
            slot->stale = false;
            if (!slot->built) {
                continue;
            }
            slot->object.setCollisionShape(slot->built->shape.get());
        }
        btTransform placed = rigid;
        // The offset is in the shape's own axes with scale already included, so it is only
        // rotated: (0, 2, 0) on a body whose y axis points along world x moves the object 2 along
        // x.
        placed.setOrigin(rigid.getOrigin() + rigid.getBasis() * slot->built->offset);
        slot->object.setWorldTransform(placed);
        if (slot->world == nullptr) {
            // Static shapes never pair with each other in the broadphase; queries filter on their own.
            world.addCollisionObject(&slot->object, btBroadphaseProxy::StaticFilter, 0);
            slot->world = &world;
        } else {
            // An object already in the world keeps its old bounding box until told otherwise, and
            // the broadphase would go on finding it at its former place.
            world.updateSingleAabb(&slot->object);
        }
    }
}

// Built shapes are kept, so entering a tree again at the same scale only places them. Clearing
// sync_pending_ matters too: left set, it would block the request made on the next entry.
void CollisionObject3D::leave_space() {
    for (const auto& slot : slots_) {
        slot->take_out();
        slot->current = false;
    }
    sync_pending_ = false;
    space_ = nullptr;
}

} // namespace engine
