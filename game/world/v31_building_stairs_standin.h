// Stand-in: QNV31Building's compact stair, as far as the piece builder and the footprints ask: its id, its
// extent and a plain block a storey high in its one cell.
#pragma once

#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"
#include "engine/scene3d/node3d.h"
#include "game/geometry/visual.h"

namespace QNV31Building {
inline constexpr std::string_view STAIRS = "v31_stairs_turn";

inline glm::vec3 extent(const engine::Variant& /*row*/) {
    return {2.9f, 3.7f, 2.9f};
}
// The compact stair: one block of its extent, solid when asked.
inline void stairs(engine::Node3D* node, bool collision) {
    node->set_meta("v31_compact_stair", true);
    QNVisual::box(node, {0.0f, 1.85f, 0.0f}, {2.9f, 3.7f, 2.9f}, engine::Color::hex("b29370"));
    if (collision) {
        QNVisual::collider(node, {0.0f, 1.85f, 0.0f}, {2.9f, 3.7f, 2.9f});
    }
}
} // namespace QNV31Building
