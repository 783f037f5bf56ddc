// QNV50Aim — the aim assist: a ranged aim bent a little toward the best visible hostile target near the
// crosshair, and that target marked on the player for the reticle.
#pragma once

#include <glm/vec3.hpp>

namespace engine {
class Node;
}
class QNPlayer;

namespace QNV50Aim {

// Degrees: the widest angle between the aim and a target that is assisted, and the largest turn of the aim.
inline constexpr double CONE = 6.0;
inline constexpr double CORRECTION = 2.2;
// The largest share of the angle one correction closes.
inline constexpr double STRENGTH = 0.55;
// A target counts this far (m) beyond the weapon's reach; its point is this far above its feet.
inline constexpr double REACH_SLACK = 0.8;
inline constexpr float TARGET_HEIGHT = 1.0f;
// Score per metre of distance, added to the angle in radians: it only parts targets at practically equal angles.
inline constexpr double DISTANCE_WEIGHT = 0.00008;
// Neither the raw point nor the target is nearer the origin than this (m) for a correction.
inline constexpr double NEAREST = 0.1;
// The player's mark: the target point the last aim locked, three infinities when none.
inline constexpr const char* TARGET_MARK = "v50_aim_target";

// raw bent from origin toward target when the target lies within the cone: the turn is strength × the angle, at
// most the correction, and the point lies at the target's distance. Otherwise raw.
glm::vec3 corrected(const glm::vec3& origin, const glm::vec3& raw, const glm::vec3& target, double strength = STRENGTH);
// The player's aim point for a reach of distance metres: raw, or raw bent toward the best target while aiming a
// ranged weapon. Marks the chosen target on the player (or none) every call.
glm::vec3 point(QNPlayer& p, const glm::vec3& raw, double distance);

// The mark on the node, three infinities when it holds no finite point.
glm::vec3 locked(const engine::Node& p);
glm::vec3 none();

} // namespace QNV50Aim
