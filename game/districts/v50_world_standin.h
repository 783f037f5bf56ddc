// Stand-in: QNV50World — the future district, as far as the terrain asks: the ground stays as it is.
#pragma once

namespace QNV50World {
// The height with era 2's city, harbour slope and pools shaped in; unchanged here.
inline double terrain(int /*era*/, double /*x*/, double /*z*/, double height) {
    return height;
}
} // namespace QNV50World
