// Stand-in: QNV50World — the future district, as far as the terrain and the water ask: the ground stays as it is;
// the two pools, the city's rectangle and the roots' names are where the district puts them; a drone's fittings
// only counted.
#pragma once

#include <array>

namespace engine {
class Node3D;
}

namespace QNV50World {
inline int drones = 0;
inline void drone(engine::Node3D* /*rig*/) {
    ++drones;
}
// A pool area of the district: from (x, z), width along x and depth along z.
struct Pool {
    double x;
    double z;
    double width;
    double depth;
};
inline constexpr std::array<Pool, 2> POOLS = {{{-193, -239, 20, 11}, {-193, -219, 20, 11}}};

// The future city's rectangle on the ground plane and the names of the district's roots in the zone.
struct Rect {
    double min_x;
    double max_x;
    double min_z;
    double max_z;
};
inline constexpr Rect CITY{-292.0, -136.0, -284.0, -136.0};
inline constexpr const char* CITY_ROOT = "V50FutureCity";
inline constexpr const char* HARBOR_ROOT = "V50FutureHarbor";
inline constexpr const char* TOWER_PREFIX = "V50FutureTower_";

// Whether the point lies in era 2's city and port area; none is kept free here.
inline bool reserved(int /*era*/, double /*x*/, double /*z*/) {
    return false;
}
// The height with era 2's city, harbour slope and pools shaped in; unchanged here.
inline double terrain(int /*era*/, double /*x*/, double /*z*/, double height) {
    return height;
}
} // namespace QNV50World
