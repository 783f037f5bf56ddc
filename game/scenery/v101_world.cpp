// QNV101World — the watch tower on the terrain, the Medieval port and the arena roof route.
#include "game/scenery/v101_world.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include "engine/core/scene_tree.h"
#include "engine/image/color.h"
#include "game/geometry/v11_buildings.h"
#include "game/geometry/v14_architecture.h"
#include "game/scenery/release_harbor.h"
#include "game/scenery/v11_caves.h"
#include "game/world/furnishing.h"
#include "game/world/terrain.h"
#include "game/world/world.h"

namespace QNV101World {

namespace {

using engine::Color;

const Color TOWER_COLOUR = Color::hex("8c938c");
const Color ROUTE_COLOUR = Color::hex("b8ab98");
constexpr int ROUTE_TILE = 8;
// No arena building is taller; the bound keeps a wild count cheap.
constexpr int64_t MAX_ROUTE_STOREYS = 64;

// Neighbouring entries differ in just one coordinate, so every flight between consecutive points
// runs along one side of a 21.4 m square; reordering them would send slopes diagonally through the
// building.
constexpr std::array<glm::vec2, 4> CORNERS = {{{ROUTE_CORNER, -ROUTE_CORNER},
                                               {ROUTE_CORNER, ROUTE_CORNER},
                                               {-ROUTE_CORNER, ROUTE_CORNER},
                                               {-ROUTE_CORNER, -ROUTE_CORNER}}};

float ground(QNWorld& w, float x, float z) {
    engine::SceneTree* tree = w.get_tree();
    return tree != nullptr ? static_cast<float>(QNTerrain::surface_height(tree->service<QNTerrainState>(), x, z))
                           : 0.0f;
}

// A solid slab from one route point to the next: its length along the line, tilted with it.
void slope(engine::Node3D* house, const glm::vec3& from, const glm::vec3& to) {
    // The two points must differ in x or z: a purely vertical step would leave r with zero length
    // to normalise. For f = (0, 0, 1), r is (1, 0, 0) and cross(f, r) is (0, 1, 0), so the box's
    // local z follows the slope while its width stays level.
    const glm::vec3 d = to - from;
    const glm::vec3 f = glm::normalize(d);
    const glm::vec3 r = glm::normalize(glm::vec3(f.z, 0.0f, -f.x));
    auto* node = house->add_new<engine::Node3D>("RoofRouteSlope");
    node->set_position((from + to) * 0.5f);
    node->set_basis(glm::mat3(r, glm::cross(f, r), f));
    QNFurnishing::box(node, glm::vec3(0.0f), {2.25f, 0.22f, glm::length(d)}, ROUTE_TILE, ROUTE_COLOUR, true);
}

} // namespace

glm::vec3 route_point(int64_t k) {
    // The double modulo keeps the index in 0..3 for negative k too: k = -1 gives 3 and k = 5 gives
    // 1. The height uses the unwrapped k, so point 5 lies at 0.31 + 5 * 3.2 = 16.31.
    const glm::vec2 c = CORNERS[static_cast<size_t>(((k % 4) + 4) % 4)];
    return {c.x, ROUTE_BASE + ROUTE_STOREY * static_cast<float>(k), c.y};
}

engine::Node3D* watch_tower(QNWorld& w, const glm::vec3& p) {
    engine::Node3D* zone = w.zone.get();
    if (zone == nullptr) {
        return nullptr;
    }
    auto* tower = zone->add_new<engine::Node3D>("V101WatchTower");
    tower->set_position({p.x, ground(w, p.x, p.z) + TOWER_LIFT, p.z});
    QNV11Buildings::levels(tower, TOWER_STOREYS, TOWER_HALF, TOWER_COLOUR, true);
    QNV11Buildings::mark_ground_walls(w, tower);
    // The doorstep climbs from the terrain in front to the floor's edge inside the +z doorway.
    const float front = p.z + RAMP_REACH;
    // The start is measured on the terrain in the zone's coordinates, while the end is already in
    // the tower's frame. Subtracting the tower's position below therefore needs set_position to
    // have run first.
    const glm::vec3 start{p.x, ground(w, p.x, front) + static_cast<float>(QNTerrain::GROUND_LIFT), front};
    const glm::vec3 end{0.0f, 0.13f, TOWER_HALF - 0.2f};
    auto* doorstep = tower->add_new<engine::Node3D>("V101TowerRamp");
    QNV11Buildings::ramp(doorstep, start - tower->position(), end, RAMP_WIDTH, TOWER_COLOUR.lightened(0.1f), true);
    QNV14Architecture::sign_at(tower, TOWER_SIGN, {0.0f, 11.6f, 0.0f});
    return tower;
}

void harbor(QNWorld& w) {
    QNReleaseHarbor::build(w, 1);
}

void roof_route(engine::Node3D* house, int64_t floors) {
    if (house == nullptr) {
        return;
    }
    // A negative count becomes 0, which skips the loop and leaves just the final pad at corner 0.
    floors = std::clamp<int64_t>(floors, 0, MAX_ROUTE_STOREYS);
    for (int64_t k = 0; k < floors; ++k) {
        const glm::vec3 to = route_point(k + 1);
        slope(house, route_point(k), to);
        QNFurnishing::box(house, to, {2.55f, 0.20f, 2.55f}, ROUTE_TILE, ROUTE_COLOUR, true);
    }
    const glm::vec3 last = route_point(floors);
    // The last pad is pulled a tenth of the way inward to bridge from the corner landing towards
    // the roof. With 3 floors it lies at (-9.63, 9.91, -9.63), while the landing it overlaps is
    // centred at -10.7 on both axes.
    QNFurnishing::box(house, {0.9f * last.x, last.y, 0.9f * last.z}, {3.0f, 0.20f, 3.0f}, ROUTE_TILE, ROUTE_COLOUR,
                      true);
}

void claim_cave(QNWorld& w, const engine::Variant& entry) {
    QNV11Caves::claim(w, entry);
}

} // namespace QNV101World
