// sector_grid — the 32 m square sectors of an era's ground that the scenery is streamed by and the ambient
// population is planned by: the sector of a point and the centre of a sector.
#pragma once

#include <compare>
#include <cstdint>

#include <glm/vec3.hpp>

namespace sector_grid {

// The side of a sector, in metres, and the most sectors an index reaches from the origin.
inline constexpr double SIZE = 32.0;
inline constexpr int64_t BOUND = 1'000'000'000'000;

struct Sector {
    int64_t x = 0;
    int64_t z = 0;
    auto operator<=>(const Sector&) const = default;
};

// The sector holding a point by its x and z: (floor(x / SIZE), floor(z / SIZE)). A coordinate that is not a number
// reads as 0, and one far past any map (infinite too) is held at BOUND sectors, so a damaged position never
// overflows an index.
Sector of(const glm::vec3& p);
// The middle of a sector's square, at height 0.
glm::vec3 centre(const Sector& sector);

} // namespace sector_grid
