// Stand-in: QNV29Quests — the Industrial inventors' quests, as far as the interact action asks: the menus asked for are
// only recorded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/online/handoffs_standin.h"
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

// Server: the inventors' quests handed over.
inline StandinHandoffs handoffs;
inline std::string apply(engine::Variant& /*account*/, const std::string& id, int64_t step,
                         const glm::dvec3& position) {
    return handoffs.take({{"op", "apply"}, {"id", id}, {"step", step}, {"position", StandinHandoffs::at(position)}});
}
} // namespace QNV29Quests
