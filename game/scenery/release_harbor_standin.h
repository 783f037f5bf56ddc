// Stand-in: QNReleaseHarbor — the harbour, as far as the terrain, the water exits and the medieval port ask: no
// bay is carved and a harbour build is only recorded.
#pragma once

#include <vector>

class QNWorld;

namespace QNReleaseHarbor {
// The eras of the harbour builds asked, in order.
inline std::vector<int> built;
// Builds the harbour of the era into the world's zone; recorded here.
inline void build(QNWorld& /*w*/, int era) {
    built.push_back(era);
}
// The height with the harbour bay of eras 0 and 1 blended in; unchanged here.
inline double terrain_height(double /*x*/, double /*z*/, double height, int /*era*/) {
    return height;
}
// The x of the era's harbour centre: the frontier port of era 0, the medieval port of every other era.
inline double center_x(int era) {
    return era == 0 ? 162.0 : -82.0;
}
} // namespace QNReleaseHarbor
