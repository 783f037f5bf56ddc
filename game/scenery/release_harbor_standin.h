// Stand-in: QNReleaseHarbor — the harbour, as far as the terrain and the water exits ask: no bay is carved.
#pragma once

namespace QNReleaseHarbor {
// The height with the harbour bay of eras 0 and 1 blended in; unchanged here.
inline double terrain_height(double /*x*/, double /*z*/, double height, int /*era*/) {
    return height;
}
// The x of the era's harbour centre: the frontier port of era 0, the medieval port of every other era.
inline double center_x(int era) {
    return era == 0 ? 162.0 : -82.0;
}
} // namespace QNReleaseHarbor
