// QNScenery — era 2, the Meridian city: the glowing floor grid, the ring of towers and the research hall.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "game/geometry/visual.h"
#include "game/scenery/scenery.h"
#include "game/scenery/scenery_content.h"
#include "game/world/world.h"

namespace QNScenery {

namespace {

const engine::Color TILE = engine::Color::hex("59646e");
const engine::Color TILE_DARK = engine::Color::hex("3a424b");
const engine::Color NEON = engine::Color::hex("58e6ff");
const engine::Color TOWER = engine::Color::hex("46515c");
const engine::Color WINDOWS = engine::Color::hex("9be8ff");
const engine::Color HALL = engine::Color::hex("c9d3da");
const engine::Color RACK = engine::Color::hex("2f3840");
const engine::Color SIGN = engine::Color::hex("bff6ff");
const glm::quat UPRIGHT(1.0f, 0.0f, 0.0f, 0.0f);

// The floor grid: tiles every 6 m over x = -36 … 36 and z = -30 … 30.
constexpr int GRID_STEP = 6;
// Both half extents are multiples of GRID_STEP, so the loops land exactly on the far edges: 13
// columns by 11 rows, 143 tiles.
constexpr int GRID_X = 36;
constexpr int GRID_Z = 30;
// A 5.84 m tile on a 6 m step leaves a 0.16 m joint.
constexpr glm::vec3 TILE_SIZE{5.84f, 0.02f, 5.84f};
constexpr std::array<float, 5> STRIPS_X = {-18.0f, -6.0f, 6.0f, 18.0f, 30.0f};

// The tower ring: an ellipse of these half axes, heights drawn in tower order, a window band every 3 m.
constexpr int TOWERS = 16;
constexpr float RING_X = 43.0f;
constexpr float RING_Z = 40.0f;
constexpr float TOWER_WIDTH = 6.0f;
constexpr double TOWER_LOW = 12.0;
constexpr double TOWER_HIGH = 28.0;

// The research hall, from its centre q.
constexpr glm::vec3 HALL_AT{10.0f, 0.0f, -9.0f};

constexpr std::array<ResourceRow, 2> CITY_RESOURCES = {{
    {"f_metal", "metal", {-10.0f, 0.0f, 15.0f}, 6, 8},
    {"f_food", "food", {-9.0f, 0.0f, 12.0f}, 3, 4},
}};

void floor_grid(engine::Node3D& zone) {
    // Two lists, because a batch has a single colour.
    std::vector<engine::Transform3D> light, dark;
    for (int x = -GRID_X; x <= GRID_X; x += GRID_STEP) {
        for (int z = -GRID_Z; z <= GRID_Z; z += GRID_STEP) {
            // Half the tile height puts the underside at y = 0. The colours alternate like a
            // chessboard because x and z are multiples of 6: (0, 0) and (-6, -6) are dark, (6, 0)
            // is light. That makes 72 light and 71 dark tiles.
            const auto at = glm::vec3(static_cast<float>(x), TILE_SIZE.y / 2.0f, static_cast<float>(z));
            ((x + z) % 12 == 0 ? dark : light).push_back(engine::Transform3D::from(at, UPRIGHT, TILE_SIZE));
        }
    }
    if (auto* tiles = batch(&zone, "box", light, TILE)) {
        tiles->name = "FutureFloorTiles";
    }
    if (auto* tiles = batch(&zone, "box", dark, TILE_DARK)) {
        tiles->name = "FutureFloorTilesDark";
    }
    for (const float x : STRIPS_X) {
        // The strips run along the middle of tile columns and span y = 0.02 to 0.04, so they rest
        // on the tile tops instead of sharing their plane.
        QNVisual::box(&zone, {x, 0.03f, 0.0f}, {0.25f, 0.02f, 60.0f}, NEON, 1.2f);
    }
}

void tower_ring(engine::Node3D& zone, engine::Rng& rng) {
    for (int i = 0; i < TOWERS; ++i) {
        // Steps of 22.5°: tower 0 stands at x = 43, z = 0 and tower 4 at x = 0, z = 40.
        const float a = static_cast<float>(i) * glm::two_pi<float>() / static_cast<float>(TOWERS);
        const auto h = static_cast<float>(rng.range_float(TOWER_LOW, TOWER_HIGH));
        auto* tower = zone.add_new<engine::Node3D>("FutureTower_" + std::to_string(i));
        tower->set_position({RING_X * std::cos(a), 0.0f, RING_Z * std::sin(a)});
        QNVisual::box(tower, {0.0f, h / 2.0f, 0.0f}, {TOWER_WIDTH, h, TOWER_WIDTH}, TOWER);
        // The test is on the band's centre: a 12 m tower gets bands at 2, 5, 8 and 11 m, on its +z
        // face alone.
        for (float y = 2.0f; y < h; y += 3.0f) {
            QNVisual::box(tower, {0.0f, y, TOWER_WIDTH / 2.0f + 0.02f}, {TOWER_WIDTH - 0.8f, 0.45f, 0.05f}, WINDOWS,
                          0.9f);
        }
    }
}

void research_hall(QNWorld& w, engine::Node3D& zone) {
    const glm::vec3 q = HALL_AT;
    // The slab's top is at 0.5 m, the height the entrance ramp in future has to meet.
    w.solid(q + glm::vec3(0.0f, 0.25f, 0.0f), {22.0f, 0.5f, 15.0f}, HALL, false);
    for (const float side : {-1.0f, 1.0f}) {
        // The outer faces lie 11 m from the centre, flush with the edge of the 22 m floor.
        w.solid(q + glm::vec3(side * 10.7f, 3.0f, 0.0f), {0.6f, 6.0f, 15.0f}, HALL);
    }
    w.solid(q + glm::vec3(0.0f, 3.0f, -7.2f), {22.0f, 6.0f, 0.6f}, HALL);
    // The front pieces leave a 9.4 m entrance.
    for (const float side : {-1.0f, 1.0f}) {
        // Each piece spans 4.7 to 10.9 m from the centre line and so runs into the side wall,
        // which begins at 10.4.
        w.solid(q + glm::vec3(side * 7.8f, 3.0f, 7.2f), {6.2f, 6.0f, 0.6f}, HALL);
    }
    for (const float z : {-4.5f, 0.0f, 4.5f}) {
        // The beams' undersides are at 6.0 m, resting on the 6 m walls.
        QNVisual::box(&zone, q + glm::vec3(0.0f, 6.2f, z), {22.0f, 0.4f, 0.5f}, TOWER);
    }
    QNVisual::box(&zone, q + glm::vec3(0.0f, 5.7f, 7.55f), {9.4f, 0.18f, 0.1f}, NEON, 1.3f);
    QNVisual::label(&zone, "MERIDIAN / TEMPORAL RESEARCH", q + glm::vec3(0.0f, 4.6f, 7.7f), SIGN, 32);
}

// Four equipment racks with three glowing bars on the +z face of each.
void racks(QNWorld& w, engine::Node3D& zone) {
    // These are zone positions, not offsets from HALL_AT, so moving the hall means moving the
    // racks here as well.
    for (const float x : {2.0f, 19.0f}) {
        for (const float z : {-12.0f, -7.0f}) {
            w.solid({x, 1.4f, z}, {1.5f, 2.4f, 1.4f}, RACK);
            for (int bar = 0; bar < 3; ++bar) {
                // Bars at 0.8, 1.4 and 2.0 m. The rack's face is 0.7 from its centre and a bar
                // spans 0.70 to 0.74, so it sits on the face.
                QNVisual::box(&zone, {x, 0.8f + 0.6f * static_cast<float>(bar), z + 0.72f}, {1.2f, 0.08f, 0.04f}, NEON,
                              1.1f);
            }
        }
    }
}

} // namespace

void future(QNWorld& w, engine::Rng& rng) {
    engine::Node3D* zone = w.zone.get();
    // Leaves before the first tower draw, so the generator is untouched without a zone.
    if (zone == nullptr) {
        return;
    }
    floor_grid(*zone);
    tower_ring(*zone, rng);
    research_hall(w, *zone);
    // The ramp's upper surface starts near ground level at about z = 2.95 and climbs towards -z,
    // reaching roughly 0.5 m at z = -1.5, where the hall floor begins. Its height, thickness and
    // angle work together, so changing one leaves a step at the edge.
    ramp(w, {10.0f, 0.21f, 0.0f}, {8.8f, 0.25f, 6.0f}, 6.5f, HALL);
    racks(w, *zone);
}

void future_era(QNWorld& w, engine::Rng& rng) {
    future(w, rng);
    w.add_rift({-30.0f, 0.0f, 8.0f}, 4, "ÎNAPOI ÎN PREZENT", RIFT_TURN);
    // Both stations stand within the hall, whose floor covers x = -1 to 21 and z = -16.5 to -1.5;
    // they do not follow HALL_AT.
    w.station("terminal", "Terminal Meridian", {9.0f, 0.0f, -9.0f});
    w.station("academy", "Academia Tech", {15.0f, 0.0f, -9.0f});
    w.spawn_creature("robot", "f_robot", {3.0f, 0.0f, -5.0f});
    w.spawn_creature("robot", "f_guard", {23.0f, 0.0f, 19.0f});
    place(w, CITY_RESOURCES);
}

} // namespace QNScenery
