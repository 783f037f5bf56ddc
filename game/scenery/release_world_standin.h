// Stand-in: QNReleaseWorld — the frontier landmarks and river bridges, as far as the terrain, the water and the
// population ask: none is flattened, no bridge is built and no route reserved unless a test says so.
#pragma once

#include <glm/vec3.hpp>

class QNWorld;

namespace QNReleaseWorld {
// The height with the frontier landmark sites flattened; unchanged here.
inline double landmark_height(double /*x*/, double /*z*/, double height) {
    return height;
}
// Whether the point lies on a reserved route: nowhere, or everywhere while a test sets the flag.
inline bool route_everywhere = false;
inline bool reserved_route(const glm::vec3& /*position*/) {
    return route_everywhere;
}
// Builds the river bridge crossing at z into the world's zone; nothing here.
inline void bridge(QNWorld& /*w*/, double /*z*/) {}
} // namespace QNReleaseWorld
