// A node that gives its parent collision object one shape.
#pragma once

#include <memory>

#include "engine/physics/shapes.h"
#include "engine/scene3d/node3d.h"

namespace engine {

class CollisionObject3D;

// Gives its parent collision object a shape, placed by this node's transform.
class CollisionShape3D : public Node3D {
public:
    CollisionShape3D();
    explicit CollisionShape3D(std::string name);
    CollisionShape3D(std::string name, std::shared_ptr<Shape3D> shape);
    NODE_CLASS(CollisionShape3D)

    const std::shared_ptr<Shape3D>& get_shape() const { return shape_; }
    void set_shape(std::shared_ptr<Shape3D> shape);
    bool is_disabled() const { return disabled_; }
    void set_disabled(bool disabled);
    // The collision object this shape belongs to while inside the tree.
    CollisionObject3D* get_owner_body() const { return owner_; }

protected:
    void _enter_tree() override;
    void _exit_tree() override;

private:
    friend class CollisionObject3D;
    std::shared_ptr<Shape3D> shape_;
    CollisionObject3D* owner_ = nullptr;
    bool disabled_ = false;
};

} // namespace engine
