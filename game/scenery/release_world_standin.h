// Stand-in: QNReleaseWorld — the frontier landmarks and river bridges, as far as the terrain and the water ask:
// none is flattened and no bridge is built.
#pragma once

class QNWorld;

namespace QNReleaseWorld {
// The height with the frontier landmark sites flattened; unchanged here.
inline double landmark_height(double /*x*/, double /*z*/, double height) {
    return height;
}
// Builds the river bridge crossing at z into the world's zone; nothing here.
inline void bridge(QNWorld& /*w*/, double /*z*/) {}
} // namespace QNReleaseWorld
