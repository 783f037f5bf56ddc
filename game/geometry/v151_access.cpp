// QNV151Access — the water exits: each flight stands on two posts down to the sea bed and carries a label
// the swimmer can see from the water.
#include "game/geometry/v151_access.h"

#include <algorithm>
#include <string>

#include <glm/common.hpp>

#include "engine/core/scene_tree.h"
#include "engine/image/color.h"
#include "game/districts/v151_egypt_standin.h"
#include "game/geometry/v11_buildings.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/visual.h"
#include "game/player/v16_ladders.h"
#include "game/scenery/release_harbor.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"

namespace QNV151Access {

namespace {

using engine::Color;

constexpr float WIDTH = 3.0f;
constexpr const char* KIND = "white_stone";
// The posts stand at these fractions of the way up, their tops this far under the slope, at least this tall,
// sunk this far into the bed.
constexpr float POST_LOW = 0.2f;
constexpr float POST_HIGH = 0.65f;
constexpr float POST_GAP = 0.28f;
constexpr float POST_LEAST = 0.2f;
constexpr float POST_SINK = 0.08f;
constexpr float POST_SIDE = 0.4f;
constexpr float TITLE_LIFT = 2.0f;
constexpr int TITLE_SIZE = 20;

// Eras 0 and 1: a flight on each side of the quay, its foot 27 m from the harbour centre, its top at 16.2 m
// and its landing on the quay at 14 m.
constexpr float QUAY_Z = 281.9f;
constexpr float QUAY_TOP = 2.24f;
constexpr float QUAY_FOOT = 27.0f;
constexpr float QUAY_EDGE = 16.2f;
constexpr float QUAY_LANDING = 14.0f;
// Era 3: three flights up the shore, landings behind their tops.
constexpr float ANCIENT_XS[] = {-274.0f, -216.0f, -155.0f};
constexpr float ANCIENT_FOOT_Z = 273.0f;
constexpr float ANCIENT_TOP_Z = 259.2f;
constexpr float ANCIENT_LANDING_Z = 257.0f;
constexpr float ANCIENT_TOP = 3.22f;
// Era 4: two flights onto the promenade and two ladders up the quay wall between them.
constexpr float PRESENT_FLIGHT_XS[] = {150.0f, 306.0f};
constexpr float PRESENT_LADDER_XS[] = {202.0f, 263.0f};
constexpr float PRESENT_FOOT_Z = 277.0f;
constexpr float PRESENT_TOP_Z = 262.0f;
constexpr float PRESENT_TOP = 2.17f;
constexpr float LADDER_BOTTOM = -2.8f;
constexpr float LADDER_Z = 264.3f;
constexpr float LADDER_LANDING_Z = 262.7f;

float ground(engine::SceneTree* tree, float x, float z) {
    return tree != nullptr ? static_cast<float>(QNTerrain::surface_height(tree->service<QNTerrainState>(), x, z))
                           : 0.0f;
}

void support(engine::Node3D* flight, const glm::vec3& q) {
    const float g = ground(flight->get_tree(), q.x, q.z);
    const float h = std::max(POST_LEAST, q.y - g - POST_GAP);
    QNV14Materials::box(flight, {q.x, g + h / 2.0f - POST_SINK, q.z}, {POST_SIDE, h, POST_SIDE}, KIND, Color::white(),
                        true);
}

void quay(QNWorld& world, int era) {
    const auto x0 = static_cast<float>(QNReleaseHarbor::center_x(era));
    for (const float sigma : {-1.0f, 1.0f}) {
        water_stairs(world, {x0 + QUAY_FOOT * sigma, FOOT_Y, QUAY_Z}, {x0 + QUAY_EDGE * sigma, QUAY_TOP, QUAY_Z},
                     glm::vec3(x0 + QUAY_LANDING * sigma, QUAY_TOP, QUAY_Z));
    }
}

void ancient(QNWorld& world) {
    for (const float x : ANCIENT_XS) {
        water_stairs(world, {x, FOOT_Y, ANCIENT_FOOT_Z}, {x, ANCIENT_TOP, ANCIENT_TOP_Z},
                     glm::vec3(x, ANCIENT_TOP, ANCIENT_LANDING_Z));
    }
}

void present(QNWorld& world) {
    for (const float x : PRESENT_FLIGHT_XS) {
        water_stairs(world, {x, FOOT_Y, PRESENT_FOOT_Z}, {x, PRESENT_TOP, PRESENT_TOP_Z});
    }
    for (const float x : PRESENT_LADDER_XS) {
        QNV16Ladders::make(world, {x, LADDER_BOTTOM, LADDER_Z}, {x, PRESENT_TOP, LADDER_Z},
                           {x, PRESENT_TOP, LADDER_LANDING_Z});
    }
}

} // namespace

void water_stairs(QNWorld& world, const glm::vec3& a, const glm::vec3& b, const std::optional<glm::vec3>& landing) {
    engine::Node3D* flight = QNV151Egypt::stairs(world.zone.get(), a, b, WIDTH, KIND, std::string(FLIGHT));
    if (flight == nullptr) {
        return;
    }
    if (landing) {
        QNV11Buildings::ramp(flight, b, *landing, WIDTH, Color::hex("cfc5a6"), true);
    }
    for (const float f : {POST_LOW, POST_HIGH}) {
        support(flight, glm::mix(a, b, f));
    }
    QNVisual::label(flight, std::string(TITLE), b + glm::vec3(0.0f, TITLE_LIFT, 0.0f), Color::hex("abe9d9"),
                    TITLE_SIZE);
}

void build(QNWorld& world, int era) {
    switch (era) {
    case 0:
    case 1:
        quay(world, era);
        break;
    case 3:
        ancient(world);
        break;
    case 4:
        present(world);
        break;
    default:
        break;
    }
}

} // namespace QNV151Access
