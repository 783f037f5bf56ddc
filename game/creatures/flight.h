// One stretch of a straight flight, shared by the thrown and shot projectiles and the spell bolts: the ray over
// the stretch first, the move only when it met nothing.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/physics/physics_space.h"

namespace engine {
class CollisionObject3D;
class Node3D;
} // namespace engine

namespace QNFlight {
// The contact on the way from the node's position over `travel` metres along `direction` against the bodies on
// `mask` (ignoring `owner`); without one the node moves there and the result is empty. A zero mask only moves.
engine::RayHit step(engine::Node3D& node, const glm::vec3& direction, double travel, uint32_t mask,
                    const engine::CollisionObject3D* owner);
} // namespace QNFlight
