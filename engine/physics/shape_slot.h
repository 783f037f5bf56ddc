// Internal to engine/physics: one shape of a collision object as it is placed in Bullet.
#pragma once

#include <memory>

#include "engine/physics/bullet_shape.h"
#include "engine/physics/shapes.h"
#include "engine/scene3d/transform.h"

namespace engine {
class CollisionObject3D;
class CollisionShape3D;
} // namespace engine

namespace engine::physics_detail {

// Each shape is its own Bullet object, so a hit names its shape directly and a body's shapes move
// together without rebuilding a compound.
struct ShapeSlot final : ShapeUser {
    ShapeSlot(CollisionObject3D* owner, CollisionShape3D* from_node, std::shared_ptr<Shape3D> resource,
              const Transform3D& placement);
    ~ShapeSlot() override;

    // Out of the world it is in, if any.
    void take_out();
    // It has a shape and its node, if any, does not disable it.
    bool active() const;
    // Where it is in world space while the body is at body_placement.
    Transform3D placement(const Transform3D& body_placement) const;
    // The Bullet shape is built and built at this scale.
    bool built_for(glm::vec3 scale) const;

    CollisionObject3D* body;
    CollisionShape3D* node; // null for a shape added directly
    std::shared_ptr<Shape3D> shape;
    Transform3D local; // a direct shape's placement in the body
    int index = 0;

    std::unique_ptr<BuiltShape> built;
    glm::vec3 built_scale{0.0f};
    Transform3D placed;   // the placement Bullet has
    bool stale = true;    // the Bullet shape must be rebuilt
    bool current = false; // Bullet reflects `placed` and the current state
    btCollisionObject object;
    btCollisionWorld* world = nullptr;

protected:
    void shape_changed() override;
};

} // namespace engine::physics_detail
