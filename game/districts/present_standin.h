// Stand-in: QNPresent — the present-day era, as far as the terrain asks: its ground is flat at 0.
#pragma once

namespace QNPresent {
// The whole height rule of era 4; flat here.
inline double terrain_height(double /*x*/, double /*z*/) {
    return 0.0;
}
} // namespace QNPresent
