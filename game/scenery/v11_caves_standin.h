// Stand-in: QNV11Caves — the cave sites, as far as the terrain asks: no cave mountains and no mouth cuts.
#pragma once

#include <glm/vec2.hpp>

namespace QNV11Caves {
// The height with the cave mountains of the era raised; unchanged here.
inline double mountain_height(int /*water_era*/, double /*x*/, double /*z*/, double height) {
    return height;
}
// The floor height of the cave mouth cut at the point, or -1000 where there is none.
inline double cut_floor(glm::vec2 /*point*/) {
    return -1000.0;
}
} // namespace QNV11Caves
