// QNV17Access — every straight flight of stairs in the game, built one way: a walkable slope that the player's
// capsule climbs smoothly, visual treads on it and a safety rail on each side. Client only.
#pragma once

#include <memory>

#include <glm/vec3.hpp>

namespace engine {
class Node;
class Node3D;
class ShaderMaterial;
} // namespace engine

namespace QNV17Access {

// The radius of the player's collision capsule, as the stairs assume it.
inline constexpr float PLAYER_RADIUS = 0.34f;
// The narrowest clear width of a walking path: a capsule with a margin either side.
inline constexpr float SUMMIT_PATH_WORLD = 2.0f * PLAYER_RADIUS + 0.40f;

// The stair material: the atlas tile 4 tinted in the stair colour, in the mesh's own coordinates.
std::shared_ptr<engine::ShaderMaterial> material();

// Adds the node "V17AccessibleStairs" under the parent, holding a flight from start to finish (both on the
// walking line, in the parent's space; it may rise or fall), and returns it. The turn clearance is the length
// along the flight kept free of rails at each end, so that a capsule can step on or off sideways. A flight
// with no horizontal run (which has no side to put rails on) or with an end that is not a finite point gets an
// empty node.
engine::Node3D* stairs(engine::Node* parent, const glm::vec3& start, const glm::vec3& finish, float width = 1.8f,
                       bool collision = true, float turn_clearance = 0.0f);

} // namespace QNV17Access
