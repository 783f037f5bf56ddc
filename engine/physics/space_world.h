// Internal to engine/physics: the Bullet world behind a physics space.
#pragma once

#include <btBulletCollisionCommon.h>

#include "engine/physics/physics_space.h"

namespace engine {

// Members are built in order and torn down in reverse: the world goes before what it uses.
struct PhysicsSpace::World {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld collision{&dispatcher, &broadphase, &configuration};
};

} // namespace engine
