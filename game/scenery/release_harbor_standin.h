// Stand-in: QNReleaseHarbor — the harbour, as far as the terrain asks: no bay is carved.
#pragma once

namespace QNReleaseHarbor {
// The height with the harbour bay of eras 0 and 1 blended in; unchanged here.
inline double terrain_height(double /*x*/, double /*z*/, double height, int /*era*/) {
    return height;
}
} // namespace QNReleaseHarbor
