// Stand-in: QNV21Building — storeys, stairs and full roofs, as far as the placement rules ask: one cell for
// every storey piece, no stair wells, every stair and roof valid.
#pragma once

#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"
#include "engine/scene3d/transform.h"
#include "game/world/v18_catalog.h"

namespace QNV21Building {
inline constexpr std::string_view STAIRS = "stairs_upper";
inline constexpr std::string_view ROOF = "roof_full";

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
} // namespace QNV21Building
