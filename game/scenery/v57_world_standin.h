// Stand-in: QNV57World — the future mountain approach, as far as the terrain asks: the ground stays as it is.
#pragma once

namespace QNV57World {
// The height with era 2's mountain route blended in; unchanged here.
inline double ground(int /*era*/, double /*x*/, double /*z*/, double height) {
    return height;
}
} // namespace QNV57World
