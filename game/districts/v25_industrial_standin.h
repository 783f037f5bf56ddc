// Stand-in: QNV25Industrial — the Industrial era's ground, until the town is built: flat at 0.
// The chapter migration is built, in v25_industrial.h.
#pragma once

namespace QNV25Industrial {
// The whole height rule of era 5; flat here.
inline double terrain_height(double /*x*/, double /*z*/) {
    return 0.0;
}
} // namespace QNV25Industrial
