// Stand-in: QNV56World — the medieval mountain route, as far as the terrain and the placement rules ask: the ground
// stays as it is and no point is kept free.
#pragma once

namespace QNV56World {
// Whether the point lies on the Medieval castle's route or era 2's approach; none here.
inline bool reserved(int /*era*/, double /*x*/, double /*z*/) {
    return false;
}
// The height with era 1's mountain route and castle terrace blended in; unchanged here.
inline double ground(int /*era*/, double /*x*/, double /*z*/, double height) {
    return height;
}
} // namespace QNV56World
