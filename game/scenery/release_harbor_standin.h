// Stand-in: QNReleaseHarbor — the harbour, as far as the terrain, the water exits, the medieval port and the
// population ask: no bay is carved, nothing is reserved unless a test says so, and a harbour build is only recorded.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "game/core/handoffs_standin.h"

class QNWorld;

namespace QNReleaseHarbor {
// The eras of the harbour builds asked, in order.
inline std::vector<int> built;
// Builds the harbour of the era into the world's zone; recorded here.
inline void build(QNWorld& /*w*/, int era) {
    standin_record(built, era);
}
// The height with the harbour bay of eras 0 and 1 blended in; unchanged here.
inline double terrain_height(double /*x*/, double /*z*/, double height, int /*era*/) {
    return height;
}
// Whether the point lies in the era's harbour reserve: nowhere, or everywhere while a test sets the flag.
inline bool reserved_everywhere = false;
inline bool reserved(const glm::vec3& /*position*/, int /*era*/) {
    return reserved_everywhere;
}
// The x of the era's harbour centre: the frontier port of era 0, the medieval port of every other era.
inline double center_x(int era) {
    return era == 0 ? 162.0 : -82.0;
}
} // namespace QNReleaseHarbor
