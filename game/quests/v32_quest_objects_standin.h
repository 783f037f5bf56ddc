// Stand-in: QNV32QuestObjects — the Nexus quest objects, as far as the interact action asks: the menus asked for are
// only recorded.
#pragma once

#include <string>
#include <vector>

namespace QNV32QuestObjects {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void nexus_menu() {
    calls.emplace_back("nexus_menu");
}
} // namespace QNV32QuestObjects
