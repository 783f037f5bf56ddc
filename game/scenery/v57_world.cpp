// QNV57World — the Future road's rules: the Medieval road's, in era 2.
#include "game/scenery/v57_world.h"

#include <algorithm>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/image/color.h"
#include "engine/scene3d/node3d.h"
#include "game/districts/v50_world_standin.h"
#include "game/geometry/v14_architecture.h"
#include "game/scenery/v56_world.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"

namespace QNV57World {

namespace {

// One edge of the rectangle: its fixed coordinate, its span, and whether it runs along x.
struct Edge {
    double fixed;
    double lo;
    double hi;
    bool along_x;
};

glm::dvec2 on_edge(const Edge& e, double s) {
    return e.along_x ? glm::dvec2{s, e.fixed} : glm::dvec2{e.fixed, s};
}

void support_piece(engine::Node3D* city, QNTerrainState& terrain, const Edge& e, double s0, double s1) {
    const glm::dvec2 q = on_edge(e, (s0 + s1) / 2.0);
    double lowest = QNTerrain::surface_height(terrain, q.x, q.y);
    lowest = std::min(lowest, QNTerrain::surface_height(terrain, q.x - 1.0, q.y - 1.0));
    lowest = std::min(lowest, QNTerrain::surface_height(terrain, q.x + 1.0, q.y + 1.0));
    const double bottom = lowest - SUPPORT_SINK;
    if (SUPPORT_TOP - bottom < SUPPORT_LEAST) {
        return;
    }
    const float length = static_cast<float>(s1 - s0) + 0.08f;
    const float height = static_cast<float>(SUPPORT_TOP - bottom);
    const glm::vec3 size =
        e.along_x ? glm::vec3{length, height, SUPPORT_THICKNESS} : glm::vec3{SUPPORT_THICKNESS, height, length};
    const glm::vec3 centre{static_cast<float>(q.x), static_cast<float>((SUPPORT_TOP + bottom) / 2.0),
                           static_cast<float>(q.y)};
    QNV14Architecture::block(city, centre, size, "paint", engine::Color::hex("2f3a48"), false);
}

} // namespace

void support_city_edge(engine::Node3D* city, QNTerrainState& terrain) {
    if (city == nullptr) {
        return;
    }
    const QNV50World::Rect r = QNV50World::CITY;
    const Edge edges[] = {{r.min_z, r.min_x, r.max_x, true},
                          {r.max_z, r.min_x, r.max_x, true},
                          {r.min_x, r.min_z, r.max_z, false},
                          {r.max_x, r.min_z, r.max_z, false}};
    for (const Edge& e : edges) {
        for (double s0 = e.lo; s0 < e.hi - 1e-9; s0 += EDGE_PIECE) {
            support_piece(city, terrain, e, s0, std::min(e.hi, s0 + EDGE_PIECE));
        }
    }
    city->set_meta(GROUNDED_EDGES, true);
}

double ground(int era, double x, double z, double h) {
    return era == 2 ? QNV56World::route_ground(x, z, h) : h;
}

bool reserved(int era, double x, double z) {
    return era == 2 && QNV56World::trail({x, z}).distance < CORRIDOR;
}

} // namespace QNV57World
