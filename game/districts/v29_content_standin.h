// Stand-in: QNV29Content — the district content, as far as the terrain and the resources ask: no levelling
// and no reserved areas.
#pragma once

#include <glm/vec3.hpp>

namespace QNV29Content {
// The height with era 5's berth, airfield and canal levelling and era 1's castle terrace; unchanged here.
inline double ground(int /*era*/, double /*x*/, double /*z*/, double height) {
    return height;
}
// Whether the point lies in an area the era's districts keep free of resources; none is yet.
inline bool reserved(int /*era*/, const glm::vec3& /*pos*/) {
    return false;
}
} // namespace QNV29Content
