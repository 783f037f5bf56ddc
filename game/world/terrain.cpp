// QNTerrain — the height function, the lattice surface and the explored-map grid.
#include "game/world/terrain.h"

#include <algorithm>
#include <cmath>

#include "game/vehicles/v33_vehicle_tables.h"
#include "game/world/terrain_terms.h"

namespace QNTerrain {

namespace {

constexpr double PRESERVED_RADIUS = 15.0;
constexpr std::array<glm::dvec2, 4> FRONTIER_HOMES = {{{-212, -126}, {208, -172}, {-211, 153}, {199, 196}}};
constexpr glm::dvec2 EXPANSION_ARENA = {53, 3};

double distance_to(double x, double z, const glm::vec2& p) {
    return flat_distance(x, z, p.x, p.y);
}
double distance_to(double x, double z, const glm::vec3& p) {
    return flat_distance(x, z, p.x, p.z);
}
double distance_to(double x, double z, const glm::dvec2& p) {
    return flat_distance(x, z, p.x, p.y);
}

// Era 4's sea beyond the southern edge of the map.
bool in_southern_sea(double x, double z) {
    return x >= QNV37Vehicles::SEA_WEST && x <= QNV37Vehicles::SEA_EAST && z > LIMIT_Z && z <= QNV37Vehicles::SEA_MAX;
}

// Steps a to c: the rolling ground with its flat centre, the outer hills and the northern cliffs.
double base_ground(double x, double z, double m) {
    double h = (1.2 * (std::sin(0.045 * x) * std::cos(0.037 * z) + 1.0) + 0.7 * std::sin(0.095 * z + 0.035 * x)) *
               S(33, 48, m);
    h = L(h, 5.0 + 4.0 * std::sin(0.038 * x) * std::cos(0.031 * z) + 2.2 * std::sin(0.081 * z + 0.023 * x),
          S(80, 102, m));
    return h + 22.0 * S(153, 171, std::abs(x)) * S(-100, -145, z);
}

// Steps d to g: the river, the waterfall step, its plunge pool and the crater.
double water_and_crater(double x, double z, double h) {
    if (x > 90.0 && x < 133.0 && std::abs(z) < LIMIT_Z - 10.0) {
        h = L(h, -1.1, 1.0 - S(3.2, 8.8, std::abs(x - river_x(z))));
    }
    const double fx = x + 114.0;
    const double fz = z - 10.0;
    if (std::abs(fx) < 18.0 && std::abs(fz) < 24.0) {
        h = L(h, 12.8 * (1.0 - S(9, 12, z)), (1.0 - S(11, 18, std::abs(fx))) * (1.0 - S(17, 24, std::abs(fz))));
    }
    if (const double q = flat_distance(x, z, -114.0, 21.0); q < 9.5) {
        h = L(-1.25, std::max(h, 0.85), S(5.5, 9, q));
    }
    if (const double c = flat_distance(x, z, 145.0, 94.0); c < 28.0) {
        h = std::max(h, 23.0 * (1.0 - S(6, 28, c)));
        if (c < 6.0) {
            h = L(17.5, h, S(3.5, 6, c));
        }
    }
    return h;
}

// Steps h to k: the flat camps, the outposts, the outer rise and the frontier homes.
double sites(double x, double z, double m, double h) {
    for (const auto& camp : CAMPS) {
        h *= S(11, 19, distance_to(x, z, camp));
    }
    h *= S(11, 19, distance_to(x, z, EXPANSION_ARENA));
    for (const auto& outpost : OUTPOSTS) {
        h = L(4, h, S(13, 22, distance_to(x, z, outpost)));
    }
    if (m > 172.0) {
        h += S(172, 196, m) * (3.0 + 2.0 * std::sin(0.031 * x + 0.017 * z));
    }
    for (const auto& home : FRONTIER_HOMES) {
        h = L(6, h, S(13, 21, distance_to(x, z, home)));
    }
    return h;
}

// Step l: the land sinks into the sea, except in the north, where it rises.
double map_edge(double x, double z, double h) {
    const double e = std::max(std::abs(x) / LIMIT_X, std::abs(z) / LIMIT_Z);
    if (z > -210.0) {
        return L(h, -5, S(0.94, 1.02, e));
    }
    return h + 27.0 * S(0.90, 1.0, e);
}

// Step m: south of the frontier home at (208, -172), solo play in era 0 has a lane down to 1.1 m; everywhere
// else, online sessions included, a ramp climbs to 27 m.
double home_route(double x, double z, int era, bool online, double h) {
    const double dx = std::abs(x - 208.0);
    if (era == PREHISTORIC && !online) {
        const double lane = (1.0 - S(6, 20, dx)) * S(-186, -175, z) * (1.0 - S(-94, -80, z));
        return L(h, L(6, 1.1, S(-167, -94, z)), lane);
    }
    const double trail = (1.0 - S(5, 10, dx)) * S(-191, -174, z) * (1.0 - S(-105, -96, z));
    return L(h, 6.0 + 21.0 * S(-173, -108, z), trail);
}

// Step r: every lake basin in turn, its floor 1.65 m below the water and its rim at least 0.65 m above.
double lakes(double x, double z, double h) {
    for (size_t i = 0; i < LAKES.size(); ++i) {
        const Lake& lake = LAKES[i];
        const double delta = std::hypot((x - lake.x) / lake.radius_x, (z - lake.z) / lake.radius_z) +
                             0.045 * std::sin(0.21 * x + 0.13 * z) + 0.025 * std::cos(0.28 * z);
        if (delta < 1.18) {
            const double level = LAKE_LEVELS[i];
            h = L(level - 1.65, std::max(h, level + 0.65), S(0.38, 1.18, delta));
        }
    }
    return h;
}

// Step s: the stream through the village of eras 0 and 1.
double village_stream(double x, double z, double h) {
    if (x <= -40.0 || x >= 36.0) {
        return h;
    }
    const double w = std::abs(z + 18.0 + 0.55 * std::sin(0.12 * x));
    const double fade = S(-40, -34, x) * (1.0 - S(30, 36, x));
    return L(h, -1.15, (1.0 - S(1.1, 3.7, w)) * fade);
}

// Step v: the banks rise from the river bed to 5 m beside each bridge.
double bridge_banks(double x, double z, double h) {
    for (const double zb : BRIDGE_LINES) {
        const double dx = std::abs(x - river_x(zb));
        const double dz = std::abs(z - zb);
        if (dx < 46.0 && dz < 10.0) {
            h = L(h, L(-1.1, 5, S(5, 10, dx)), (1.0 - S(4, 10, dz)) * (1.0 - S(26, 46, dx)));
        }
    }
    return h;
}

bool preserved_near(const QNTerrainState& state, double x, double z) {
    const auto rows = state.preserved();
    return std::any_of(rows.begin(), rows.end(),
                       [&](const glm::vec3& p) { return distance_to(x, z, p) <= PRESERVED_RADIUS; });
}

// Eras 0 to 3: the map's own terms with the other subsystems' terms between them, in their fixed order.
double landscape_height(const QNTerrainState& state, double x, double z) {
    const int era = state.water_era;
    const double m = std::max(std::abs(x), std::abs(z));
    double h = terrain_terms::expedition_sites(era, x, z, water_and_crater(x, z, base_ground(x, z, m)));
    h = map_edge(x, z, sites(x, z, m, h));
    h = home_route(x, z, era, state.online(), h);
    for (const auto& pad : BUILD_PADS) {
        if (const double p = distance_to(x, z, pad); p < 28.0) {
            h = L(6, h, S(22, 28, p));
        }
    }
    if (era != ANCIENT) {
        h = terrain_terms::cave_mountains(era, x, z, h);
    }
    if (const double p = flat_distance(x, z, 228.0, -28.0); p < 31.0) {
        h = L(6, h, S(23, 31, p));
    }
    const bool preserved = preserved_near(state, x, z);
    if (!preserved) {
        h = lakes(x, z, h);
        if (era == PREHISTORIC || era == MEDIEVAL) {
            h = village_stream(x, z, h);
        }
    }
    h = terrain_terms::harbour(era, x, z, h);
    if (!preserved) {
        h = terrain_terms::landmarks(x, z, h);
    }
    h = bridge_banks(x, z, h);
    if (era == ANCIENT) {
        h = terrain_terms::ancient(x, z, h);
    }
    return terrain_terms::era_overrides(era, x, z, h);
}

int64_t lattice_key(double x, double z) {
    const auto ix = static_cast<int64_t>(std::lround(x));
    const auto iz = static_cast<int64_t>(std::lround(z));
    return (ix << 32) ^ (iz & 0xFFFFFFFF);
}

} // namespace

double S(double a, double b, double v) {
    if (a == b) {
        return v < a ? 0.0 : 1.0;
    }
    const double t = std::clamp((v - a) / (b - a), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

double L(double a, double b, double t) {
    return a + (b - a) * t;
}

double flat_distance(double ax, double az, double bx, double bz) {
    return std::hypot(ax - bx, az - bz);
}

double flat_distance(const glm::vec3& a, const glm::vec3& b) {
    return flat_distance(a.x, a.z, b.x, b.z);
}

double river_x(double z) {
    return 111.0 + 9.0 * std::sin(0.034 * z);
}

double height_at(const QNTerrainState& state, double x, double z) {
    switch (state.water_era) {
    case PRESENT:
        return in_southern_sea(x, z) ? -6.0 : terrain_terms::present(x, z);
    case INDUSTRIAL:
        return terrain_terms::industrial(x, z);
    default:
        return landscape_height(state, x, z);
    }
}

double lattice_height(QNTerrainState& state, double x, double z) {
    // Only lattice points a key can name are cached: a non-finite or far point would share a real point's key.
    constexpr double KEYED_REACH = 1 << 30;
    if (!std::isfinite(x) || !std::isfinite(z) || std::abs(x) > KEYED_REACH || std::abs(z) > KEYED_REACH) {
        return height_at(state, x, z);
    }
    const int64_t key = lattice_key(x, z);
    if (const auto found = state.lattice_cache.find(key); found != state.lattice_cache.end()) {
        return found->second;
    }
    const double h = height_at(state, x, z);
    state.lattice_cache.emplace(key, h);
    return h;
}

double surface_height(QNTerrainState& state, double x, double z) {
    if (state.water_era == PRESENT && in_southern_sea(x, z)) {
        return -6.0;
    }
    const double gx = CELL * std::floor(x / CELL);
    const double gz = CELL * std::floor(z / CELL);
    const double u = (x - gx) / CELL;
    const double v = (z - gz) / CELL;
    const double a = lattice_height(state, gx, gz);
    const double b = lattice_height(state, gx + CELL, gz);
    const double c = lattice_height(state, gx, gz + CELL);
    if (u + v <= 1.0) {
        return a + (b - a) * u + (c - a) * v;
    }
    const double d = lattice_height(state, gx + CELL, gz + CELL);
    return d + (c - d) * (1.0 - u) + (b - d) * (1.0 - v);
}

double era_surface_height(const QNTerrainState& loaded, int era, double x, double z) {
    QNTerrainState other(era, loaded.online());
    return surface_height(other, x, z);
}

std::vector<glm::vec3> clip_above(const std::vector<glm::vec3>& poly, float y) {
    std::vector<glm::vec3> kept;
    for (size_t i = 0; i < poly.size(); ++i) {
        const glm::vec3& a = poly[i];
        const glm::vec3& b = poly[(i + 1) % poly.size()];
        if (a.y >= y) {
            kept.push_back(a);
        }
        if ((a.y >= y) != (b.y >= y)) {
            const float t = (y - a.y) / (b.y - a.y);
            kept.push_back(a + (b - a) * t);
        }
    }
    return kept;
}

int map_cell(double x, double z) {
    const double column = std::floor((x + MAP_X) / MAP_CELL);
    const double row = std::floor((z + MAP_Z) / MAP_CELL);
    if (!(column >= 0.0 && column < MAP_W && row >= 0.0 && row < MAP_H)) {
        return -1;
    }
    return static_cast<int>(row) * MAP_W + static_cast<int>(column);
}

glm::dvec2 map_cell_center(int id) {
    const int column = id % MAP_W;
    const int row = id / MAP_W;
    return {MAP_CELL * column - MAP_X + MAP_CELL / 2.0, MAP_CELL * row - MAP_Z + MAP_CELL / 2.0};
}

} // namespace QNTerrain
