// Stand-in: QNV52FloodContent — the Flooded City map, as far as the map build asks: its checkpoints, and a build
// that adds an empty map node and only answers whether the loading ticket lives.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/task.h"

class QNWorld;

namespace QNV52FloodContent {
// The top of every wreck roof, and the spawn of a new run (checkpoint 0).
inline constexpr double ROOF = 3.55;
inline constexpr glm::vec3 START{0.0f, 3.72f, 0.0f};
// The roof point of wreck i on the winding route.
glm::vec3 car(int64_t index);
// START for index 0 or below, else the roof of wreck 3 x index (index clamped to 1..14) raised by 0.17 m.
glm::vec3 checkpoint(int64_t index);
// Adds the empty map node "V52FloodedCity" to the zone; false when the ticket is dead.
engine::Task<bool> build(QNWorld& w, int64_t ticket);
} // namespace QNV52FloodContent
