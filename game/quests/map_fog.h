// QNMapFog — the world map's fog: a grid of 85 × 82 cells of 8 m from (−340, −328), numbered row by row, and the
// disc of cells around a point that becomes explored in the current era's `explored` list of the save.
#pragma once

#include <cstddef>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"

namespace QNMapFog {
inline constexpr int COLUMNS = 85;
inline constexpr int ROWS = 82;
inline constexpr int CELLS = COLUMNS * ROWS;
inline constexpr double CELL_SIZE = 8.0;
inline constexpr double ORIGIN_X = -340.0;
inline constexpr double ORIGIN_Z = -328.0;
// The cells within this many cells of the centre cell are revealed (the 5 × 5 square without its corners).
inline constexpr int REACH = 2;
inline constexpr double RADIUS = 2.5;

// Adds the cells around p to the current era's explored list (made when missing), each once; how many were new.
// A point that is not finite reveals nothing.
size_t reveal(engine::Variant& state, const glm::vec3& p);
} // namespace QNMapFog
