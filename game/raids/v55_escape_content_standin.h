// Stand-in: QNV55EscapeContent — the Temporal Prison map, as far as the map build asks: its corridor constants and
// checkpoints, and a build that adds an empty map node and takes one labelled loading step.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/task.h"

class QNWorld;

namespace QNV55EscapeContent {
// The top of every room floor, and the spawn of a new run (checkpoint 0).
inline constexpr double ROOF = 1.35;
inline constexpr glm::vec3 START{0.0f, 1.52f, 0.0f};
// The floor point at the end of corridor segment i (segments of 4.1 m).
glm::vec3 car(int64_t index);
// START for index 0 or below, else the end of room index (clamped to 1..14) raised by 0.17 m.
glm::vec3 checkpoint(int64_t index);
// Adds the empty map node "TemporalPrison" to the zone; false when the ticket died during its loading step.
engine::Task<bool> build(QNWorld& w, int64_t ticket);
} // namespace QNV55EscapeContent
