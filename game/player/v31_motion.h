// The normal jump press and the long jump: a quick second press while rising boosts the jump along the move
// direction once; the six v31_* tags on the player carry the state between presses and steps.
#pragma once

#include <array>

#include <glm/vec3.hpp>

class QNPlayer;

namespace QNV31Motion {
// A second press within this many seconds of the first, while the jump is still armed, queues the long jump.
inline constexpr double DOUBLE_WINDOW = 0.28;
inline constexpr float LONG_SPEED = 9.5f;
inline constexpr float LONG_LIFT = 8.6f;
inline constexpr float LONG_TIME = 0.34f;
// The ground grace a press out of a mantle or a ladder climb jumps with.
inline constexpr float LEAVE_GRACE = 0.12f;

inline constexpr const char* ARMED = "v31_jump_armed";
inline constexpr const char* PRESS = "v31_press";
inline constexpr const char* QUEUED = "v31_boost_queued";
inline constexpr const char* BOOSTED = "v31_boosted";
inline constexpr const char* BOOST_TIME = "v31_boost_time";
inline constexpr const char* BOOST_AXIS = "v31_boost_axis";
inline constexpr std::array<const char*, 6> TAGS = {ARMED, PRESS, QUEUED, BOOSTED, BOOST_TIME, BOOST_AXIS};

// Arms a normal jump, or queues the long jump on a quick second press; nothing while dead, before the game
// starts or while paused.
void request(QNPlayer& player);
// The step after the jump impulse: landing clears the arming, a queued boost starts while rising, a running
// boost drives the flat velocity along its axis.
void airborne(QNPlayer& player, double dt, glm::vec3 direction);
// Removes the six tags.
void reset(QNPlayer& player);
} // namespace QNV31Motion
