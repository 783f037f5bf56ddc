// QNV56World — the graded road's rules.
#include "game/scenery/v56_world.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "game/scenery/v57_world.h"
#include "game/world/terrain.h"

namespace QNV56World {

namespace {

using QNTerrain::L;
using QNTerrain::S;

// Within ROAD_FLAT of the centre line the ground is the road's; it blends back by ROAD_BLEND.
constexpr double ROAD_FLAT = 4.8;
constexpr double ROAD_BLEND = 9.0;
// The plateau square's half side, and where it has blended out (in half sides).
constexpr double PLATEAU_HALF = 14.0;
constexpr double PLATEAU_BLEND = 1.55;
// The castle's reserved rectangle (half sizes).
constexpr glm::dvec2 CASTLE_HALF{26.0, 29.0};

glm::dvec2 flat(const glm::dvec3& p) {
    return {p.x, p.z};
}

} // namespace

Trail trail(glm::dvec2 at) {
    Trail best{INFINITY, ROUTE[0].y};
    for (size_t i = 0; i + 1 < ROUTE.size(); ++i) {
        const glm::dvec2 a = flat(ROUTE[i]);
        const glm::dvec2 ab = flat(ROUTE[i + 1]) - a;
        const double t = std::clamp(glm::dot(at - a, ab) / glm::dot(ab, ab), 0.0, 1.0);
        const double d = glm::length(at - (a + t * ab));
        if (d < best.distance) {
            best = {d, L(ROUTE[i].y, ROUTE[i + 1].y, t)};
        }
    }
    return best;
}

double route_ground(double x, double z, double h) {
    if (const Trail road = trail({x, z}); road.distance < ROAD_BLEND) {
        h = L(road.height, h, S(ROAD_FLAT, ROAD_BLEND, road.distance));
    }
    const double e = std::max(std::abs(x - MOUNTAIN_CASTLE.x), std::abs(z - MOUNTAIN_CASTLE.z)) / PLATEAU_HALF;
    if (e < PLATEAU_BLEND) {
        h = L(PLATEAU, h, S(1.0, PLATEAU_BLEND, e));
    }
    return h;
}

double ground(int era, double x, double z, double h) {
    return era == 1 ? route_ground(x, z, h) : h;
}

bool reserved(int era, double x, double z) {
    if (era == 2) {
        return QNV57World::reserved(era, x, z);
    }
    if (era != 1) {
        return false;
    }
    const bool castle = std::abs(x - CASTLE.x) < CASTLE_HALF.x && std::abs(z - CASTLE.z) < CASTLE_HALF.y;
    return castle || trail({x, z}).distance < QNV57World::CORRIDOR;
}

} // namespace QNV56World
