// QNGrounding — where a body may stand: supported ground, room for a standing player, and the nearby safe
// points for actors and for the player.
//
// Static operations without state, on the client. Physics queries look only at layer 1, the static world
// geometry, so the player, creatures and companions never block them.
#pragma once

#include <array>

#include <glm/vec3.hpp>

#include "engine/physics/physics_space.h"

class QNWorld;

namespace QNGrounding {

// Ring radii of the searches; radius 0 is the point itself, every other radius a ring of RING_PROBES points
// at angles 0°, 30°, ... measured from +x towards +z.
inline constexpr std::array<double, 9> ACTOR_RADII = {0, 2, 4, 7, 11, 16, 24, 32, 44};
inline constexpr std::array<double, 7> CLEAR_RADII = {0, 2, 4, 7, 11, 16, 24};
inline constexpr int RING_PROBES = 12;

// The player capsule: total height (caps included), radius, and its centre above the tested point.
inline constexpr float CAPSULE_HEIGHT = 1.82f;
inline constexpr float CAPSULE_RADIUS = 0.34f;
inline constexpr float CAPSULE_LIFT = 1.04f;

// A point near p where a creature or an NPC can stand, at the surface + 0.08: on a free navigation cell,
// clear of water by 0.4 m and not too steep; p at the surface when no probe qualifies. Outside the playable
// limits and inside caves p is returned unchanged. Uses the grid and the terrain only.
glm::vec3 actor_position(QNWorld& w, const glm::vec3& p);
// The hit of a ray from 0.25 m above p down to depth below p, on layer 1; no hit when nothing is there.
engine::RayHit floor_hit(QNWorld& w, const glm::vec3& p, float depth = 8.0f);
// Walkable ground within 0.3 m of p's height, facing up more than 0.7.
bool supported(QNWorld& w, const glm::vec3& p);
// The player capsule standing at p overlaps nothing on layer 1.
bool capsule_clear(QNWorld& w, const glm::vec3& p);
// The nearest dry, supported, capsule-clear surface point near p; p itself, exactly, when there is none.
glm::vec3 clear_ground_position(QNWorld& w, const glm::vec3& p);

} // namespace QNGrounding
