// Collision objects: 3D nodes with collision shapes, on collision layers, that rays and shape queries find.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/shapes.h"
#include "engine/scene3d/node3d.h"

namespace engine {

class CollisionShape3D;
class PhysicsSpace;
namespace physics_detail {
struct ShapeSlot;
}

// Shapes come from CollisionShape3D children (they join when they enter the tree) and from add_shape; the
// shape index of a hit is the position in that one list, in the order the shapes joined. The body is in
// its tree's physics space while it is inside the tree; new shapes, shape changes and disabling take effect
// at the next query, moves of the node at the next physics step (or force_update_transform).
class CollisionObject3D : public Node3D {
public:
    CollisionObject3D();
    explicit CollisionObject3D(std::string name);
    ~CollisionObject3D() override;
    NODE_CLASS(CollisionObject3D)

    // Layers it is on, and layers it looks at; bit n − 1 is layer n. Changes apply to the next query.
    uint32_t get_collision_layer() const { return collision_layer_; }
    void set_collision_layer(uint32_t layer) { collision_layer_ = layer; }
    uint32_t get_collision_mask() const { return collision_mask_; }
    void set_collision_mask(uint32_t mask) { collision_mask_ = mask; }
    // Layer numbers run from 1 to 32; others read false and are ignored.
    bool get_collision_layer_value(int layer_number) const;
    void set_collision_layer_value(int layer_number, bool value);
    bool get_collision_mask_value(int layer_number) const;
    void set_collision_mask_value(int layer_number, bool value);

    // A shape placed in the body's own space, without a node; returns its shape index.
    int add_shape(std::shared_ptr<Shape3D> shape, const Transform3D& local = {});
    // Removes the shapes added with add_shape (not those of CollisionShape3D children).
    void clear_shapes();
    int get_shape_count() const { return static_cast<int>(slots_.size()); }
    std::shared_ptr<Shape3D> get_shape(int index) const;
    // The node a shape came from, or null for a shape added directly.
    CollisionShape3D* get_shape_node(int index) const;

    PhysicsSpace* get_space() const { return space_; }
    // Moves the shapes in the space to where the node is now. The space does this for every body at each
    // physics step; this is for a query right after moving a body within the same step.
    void force_update_transform();

protected:
    void _enter_tree() override;
    void _exit_tree() override;

private:
    friend class CollisionShape3D;
    friend class PhysicsSpace;
    friend struct physics_detail::ShapeSlot;

    void attach(CollisionShape3D* node);
    void detach(CollisionShape3D* node);
    void remove_slot(size_t index);
    physics_detail::ShapeSlot* slot_of(const CollisionShape3D* node) const;
    void request_sync();
    // Places the shapes in Bullet whose placement, shape or state changed.
    void sync();
    // Takes every shape out of the space's world and forgets the space.
    void leave_space();

    uint32_t collision_layer_ = 1;
    uint32_t collision_mask_ = 1;
    std::vector<std::unique_ptr<physics_detail::ShapeSlot>> slots_;
    PhysicsSpace* space_ = nullptr;
    bool sync_pending_ = false;
};

} // namespace engine
