// Stand-in: QNV26London — the London deliveries, as far as the interact action asks: the menus and the stops collected
// are only recorded. A terrace is the town's two-storey house turned to face the main street; the district's
// build is only recorded.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/scene3d/node3d.h"

#include "game/core/handoffs_standin.h"

class QNWorld;

namespace QNV26London {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void menu() {
    standin_record(calls, "menu");
}
inline void collect(const std::string& id) {
    standin_record(calls, "stop:" + id);
}
// The current delivery point; none unless a caller sets one.
inline std::optional<glm::vec3> delivery_point;
inline std::optional<glm::vec3> target() {
    return delivery_point;
}
// The chain's current step text; empty unless a caller sets one.
inline std::string step_text;
inline std::string description() {
    return step_text;
}
// The house on side -1 (west) or +1 (east) of the street turns its front (+z) towards x = 0.
inline engine::Node3D* terrace(engine::Node3D* house, int side) {
    if (house != nullptr) {
        house->set_rotation({0.0f, side < 0 ? 1.5707964f : -1.5707964f, 0.0f});
    }
    return house;
}
inline void build(QNWorld& /*w*/) {
    standin_record(calls, "build");
}
} // namespace QNV26London
