// Stand-in: QNV37Future — the future era's quests, as far as the interact action asks: the menus and beacons asked for
// are only recorded.
#pragma once

#include "game/core/handoffs_standin.h"
#include <string>
#include <vector>

namespace QNV37Future {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void menu() {
    standin_record(calls, "menu");
}
inline void activate(const std::string& id) {
    standin_record(calls, "beacon:" + id);
}

// Server: the future quests handed over.
inline StandinHandoffs handoffs;
inline std::string apply(engine::Variant& /*account*/, const std::string& id, const glm::dvec3& position) {
    return handoffs.take({{"op", "apply"}, {"id", id}, {"position", StandinHandoffs::at(position)}});
}
} // namespace QNV37Future
