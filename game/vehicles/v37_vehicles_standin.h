// Stand-in: QNV37Vehicles — the vehicles, as far as the terrain asks: the sea's extent and the era's bounds; no sea
// is built.
#pragma once

#include <cmath>

#include <glm/vec3.hpp>

class QNWorld;

namespace QNV37Vehicles {
// The southern end of the present era's sea.
inline constexpr double SEA_MAX = 530.0;
// The sea strip's west and east shores.
inline constexpr double SEA_WEST = 135.0;
inline constexpr double SEA_EAST = 315.0;
// Adds the present era's sea floor and walls to the world's zone; nothing here.
inline void sea_build(QNWorld& /*w*/) {}
// Whether a position lies over the present era's sea region (era 4 only has one).
inline bool sea(const glm::dvec3& p) {
    return p.x >= SEA_WEST && p.x <= SEA_EAST && p.z >= 274.0 && p.z <= SEA_MAX;
}
// Whether a position lies where the era can be played: the playable limits plus 2 m, and in era 4 the sea.
inline bool bounds(const glm::dvec3& p, int era) {
    return std::abs(p.x) <= 332.0 && (std::abs(p.z) <= 316.0 || (era == 4 && sea(p)));
}
} // namespace QNV37Vehicles
