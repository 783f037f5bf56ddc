// Stand-in: QNV32QuestObjects — the Nexus quest objects, as far as the interact action asks: the menus asked for are
// only recorded.
#pragma once

#include "game/online/handoffs_standin.h"
#include <string>
#include <vector>

class QNWorld;

namespace QNV32QuestObjects {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void nexus_menu() {
    calls.emplace_back("nexus_menu");
}
// The waypoint's pass for a tracked city quest, after the world's own visibility rule; it leaves the marker as
// it is here.
inline void marker(QNWorld& /*world*/) {
    calls.emplace_back("marker");
}

// Server: the merchant, quest and storage actions handed over.
inline StandinHandoffs handoffs;
inline std::string trade_apply(engine::Variant& /*account*/, const std::string& item, bool buy) {
    return handoffs.take({{"op", "trade"}, {"item", item}, {"buy", buy}});
}
inline std::string nexus_apply(engine::Variant& /*account*/, int64_t step, const glm::dvec3& position) {
    return handoffs.take({{"op", "nexus"}, {"step", step}, {"position", StandinHandoffs::at(position)}});
}
inline std::string storage_apply(engine::Variant& /*account*/, const std::string& item, bool deposit, int64_t count) {
    return handoffs.take({{"op", "storage"}, {"item", item}, {"deposit", deposit}, {"count", count}});
}
} // namespace QNV32QuestObjects
