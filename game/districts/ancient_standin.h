// Stand-in: QNAncient — the ancient districts, as far as the terrain asks: no pads, temples or reserved areas.
#pragma once

#include <glm/vec3.hpp>

namespace QNAncient {
// The height with era 3's district pads, plots, temples and pyramid shaped in; unchanged here.
inline double terrain_height(double /*x*/, double /*z*/, double height) {
    return height;
}
// Whether the point lies in an area the ancient districts keep free; none here.
inline bool reserved(const glm::vec3& /*position*/) {
    return false;
}
} // namespace QNAncient
