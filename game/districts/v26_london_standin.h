// Stand-in: QNV26London — the London deliveries, as far as the interact action asks: the menus and the stops collected
// are only recorded.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "game/core/handoffs_standin.h"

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
} // namespace QNV26London
