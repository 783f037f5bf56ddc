// Stand-in: QNV32QuestObjects — the Nexus quest objects, as far as the interact action asks: the menus asked for are
// only recorded.
#pragma once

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
} // namespace QNV32QuestObjects
