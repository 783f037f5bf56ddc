// Stand-in: QNReleaseWorld — the frontier landmarks, as far as the terrain asks: none is flattened.
#pragma once

namespace QNReleaseWorld {
// The height with the frontier landmark sites flattened; unchanged here.
inline double landmark_height(double /*x*/, double /*z*/, double height) {
    return height;
}
} // namespace QNReleaseWorld
