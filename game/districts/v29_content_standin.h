// Stand-in: QNV29Content — the district content, as far as the terrain asks: no levelling.
#pragma once

namespace QNV29Content {
// The height with era 5's berth, airfield and canal levelling and era 1's castle terrace; unchanged here.
inline double ground(int /*era*/, double /*x*/, double /*z*/, double height) {
    return height;
}
} // namespace QNV29Content
