// Stand-in: QNProjectile — one shot in flight, as far as the world fires it: its fields are set, it neither
// flies nor hits.
#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/physics/collision_object_3d.h"
#include "engine/scene3d/node3d.h"

class QNProjectile : public engine::Node3D {
    BEHAVIOUR_CLASS(QNProjectile, engine::Node3D)

    glm::vec3 direction{0.0f, 0.0f, -1.0f};
    std::string weapon;
    double damage = 0.0;
    double speed = 0.0;
    // The range left, in metres.
    double remaining = 0.0;
    // Fired by a hostile creature rather than by the player.
    bool hostile = false;
    // The shooter's body, which the shot's hit test ignores.
    engine::NodeRef<engine::CollisionObject3D> owner_rid;
};
