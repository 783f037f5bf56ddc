// Ladders: props the map builders make, climbed by interacting with them. A climb takes the body off normal
// physics: onto the climbing line, along it at 2 m a second, then off to the exit, with a climbing pose.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/variant.h"

class QNPlayer;
class QNWorld;

namespace QNV16Ladders {
inline constexpr float RUNG_SPACING = 0.30f;
inline constexpr float REACH = 3.2f;
inline constexpr float CLIMB_SPEED = 2.0f;
inline constexpr float ONTO = 0.25f;
inline constexpr float OFF = 0.4f;
// The climb ends this long after the line's end is reached (the step off and a short settle).
inline constexpr float END_AFTER = 0.65f;
inline constexpr const char* TYPE = "v16_ladder";

// Builds a ladder in the world's zone at bottom (rails, rungs and its label) and returns its entry, added to the
// world's ladders and interactables; null without a zone.
engine::Variant make(QNWorld& world, const glm::vec3& bottom, const glm::vec3& top, const glm::vec3& landing);
// How far point is from the ladder's axis at the point's height, clamped to the ladder.
double distance(const glm::vec3& point, const engine::Variant& entry);
// Starts a climb of the entry, down from its top or up from below; false when refused.
bool start(QNPlayer& player, const engine::Variant& entry);
// The step of a running climb.
void advance(QNPlayer& player, double dt);
} // namespace QNV16Ladders
