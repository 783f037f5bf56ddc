// Stand-in: QNV29Quests — the Industrial inventors' quests, as far as the interact action asks: the menus asked for are
// only recorded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

namespace QNV29Quests {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void menu(const std::string& id, int64_t step) {
    calls.push_back("menu:" + id + ":" + std::to_string(step));
}
// The tracked quest's current step point; none unless a caller sets one.
inline std::optional<glm::vec3> tracked_target;
inline std::optional<glm::vec3> current_target() {
    return tracked_target;
}
// The tracked quest's title and step text; empty unless a caller sets one.
inline std::string tracked_description;
inline std::string description() {
    return tracked_description;
}
} // namespace QNV29Quests
