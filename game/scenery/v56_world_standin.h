// Stand-in: QNV56World — the medieval mountain route, as far as the terrain asks: the ground stays as it is.
#pragma once

namespace QNV56World {
// The height with era 1's mountain route and castle terrace blended in; unchanged here.
inline double ground(int /*era*/, double /*x*/, double /*z*/, double height) {
    return height;
}
} // namespace QNV56World
