// Stand-in: QNPresent — the present-day era, as far as the terrain and the supply nodes ask: its ground is flat at
// 0 and nothing is reserved.
#pragma once

#include <glm/vec3.hpp>

namespace QNPresent {
// The whole height rule of era 4; flat here.
inline double terrain_height(double /*x*/, double /*z*/) {
    return 0.0;
}
// Whether the point lies in an area the present-day city keeps free; none here.
inline bool reserved(const glm::vec3& /*position*/) {
    return false;
}
} // namespace QNPresent
