// Stand-in: QNV21Building — storeys, stairs and full roofs, as far as the placement rules, the piece builder and
// the construction preview ask: one cell for every storey piece, plain blocks for stairs, roofs and upper
// floors, no stair wells or holes, no storey preview, every stair and roof valid.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"
#include "engine/scene3d/node3d.h"
#include "engine/scene3d/transform.h"
#include "game/core/records.h"
#include "game/geometry/visual.h"
#include "game/world/v16_building.h"
#include "game/world/v18_catalog.h"
#include "game/world/world.h"

namespace QNV21Building {
inline constexpr std::string_view STAIRS = "stairs_upper";
inline constexpr std::string_view ROOF = "roof_full";
inline constexpr std::array<std::string_view, 4> FLOORS = {"foundation", "floor_upper", "glass_floor", "v25_balcony"};
// The storey height.
inline constexpr double RISE = 2.65;

// The extent of a storey piece's row; one 3 m cell, a storey high, here.
inline glm::vec3 extent(const engine::Variant& /*row*/) {
    return {3.0f, 2.65f, 3.0f};
}
// The box a row occupies: centred on its position, from its position upward by its catalogue extent, here.
inline engine::AABB box_for(const engine::Variant& row) {
    const glm::vec3 p = QNV18Catalog::vector(engine::field(row, "pos"));
    const glm::vec3 size = QNV18Catalog::extent(engine::text_field(row, "id"), engine::int_field(row, "rotation"));
    return {{p.x - size.x / 2.0f, p.y, p.z - size.z / 2.0f}, size};
}
// Whether the row's box cuts into a stair of its era; no stair wells here.
inline bool blocked_by_stair(const engine::Variant& /*row*/, const engine::Variant& /*rows*/) {
    return false;
}
// Whether a stair or full roof row may stand among the rows; always here.
inline bool validate(const engine::Variant& /*row*/, const engine::Variant& /*rows*/) {
    return true;
}
// The walking surface of a floor row: its row y plus the piece's top.
inline double floor_y(const engine::Variant& row) {
    return QNV18Catalog::vector(engine::field(row, "pos")).y + QNV16Building::top(engine::text_field(row, "id"));
}
// The structure rows of the world's zone keyed by uid (rows without one by their running count).
inline engine::Variant rows(const QNWorld& world) {
    engine::Variant out = engine::Variant::object();
    size_t count = 0;
    for (const StructureEntry& entry : world.structures) {
        const std::string uid = engine::text_field(entry.data, "uid");
        out[uid.empty() ? std::to_string(count) : uid] = entry.data;
        ++count;
    }
    return out;
}
// The row a storey preview would place at the aim point; none here.
inline engine::Variant preview(QNWorld& /*world*/, const engine::Variant& /*recipe*/, const glm::vec3& /*aim*/) {
    return nullptr;
}
// Opens the upper floors' holes over the stairs below; nothing to open here.
inline void refresh_floors(QNWorld& /*world*/) {}
// Plain blocks with colliders when asked: a stair the storey high, a roof slab of the row's cells, a floor slab.
inline void make_stairs(engine::Node3D* node, bool collision) {
    QNVisual::box(node, {0.0f, 1.3f, 0.0f}, {2.2f, 2.6f, 6.1f}, engine::Color::hex("b29370"));
    if (collision) {
        QNVisual::collider(node, {0.0f, 1.3f, 0.0f}, {2.2f, 2.6f, 6.1f});
    }
}
inline void make_roof(engine::Node3D* node, const engine::Variant& row, bool collision) {
    const float w = 3.0f * static_cast<float>(engine::clamped_int(engine::field(row, "width"), 1, 12, 1)) + 0.24f;
    const float l = 3.0f * static_cast<float>(engine::clamped_int(engine::field(row, "length"), 1, 12, 1)) + 0.24f;
    QNVisual::box(node, {0.0f, 0.3f, 0.0f}, {w, 0.6f, l}, engine::Color::hex("a18b59"));
    if (collision) {
        QNVisual::collider(node, {0.0f, 0.3f, 0.0f}, {w, 0.6f, l});
    }
}
inline void make_floor(engine::Node3D* node, const engine::Variant& /*row*/, const engine::Variant& /*rows*/,
                       bool collision = true) {
    QNVisual::box(node, {0.0f, 2.575f, 0.0f}, {3.0f, 0.15f, 3.0f}, engine::Color::hex("9d794f"));
    if (collision) {
        QNVisual::collider(node, {0.0f, 2.575f, 0.0f}, {3.0f, 0.15f, 3.0f});
    }
}
} // namespace QNV21Building
