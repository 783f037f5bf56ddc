// QNV57World — the Future era's reuse of the Medieval road and plateau up to the outpost's shelter.
#pragma once

namespace QNV57World {

// The road corridor is kept free of placement in era 2.
inline constexpr double CORRIDOR = 8.0;

// The Future stage of the terrain height: the Medieval road and plateau in era 2, h in any other era.
double ground(int era, double x, double z, double h);
// Whether placement keeps off the point: the road corridor in era 2.
bool reserved(int era, double x, double z);

} // namespace QNV57World
