// A collision object that never moves by itself: level geometry and the colliders of the visual kit.
#pragma once

#include "engine/physics/collision_object_3d.h"

namespace engine {

// Moving its node moves it.
class StaticBody3D : public CollisionObject3D {
public:
    using CollisionObject3D::CollisionObject3D;
    NODE_CLASS(StaticBody3D)
};

} // namespace engine
