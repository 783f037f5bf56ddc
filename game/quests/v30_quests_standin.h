// Stand-in: QNV30Quests — the city quests, as far as the interact action asks: the menus asked for are only recorded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QNV30Quests {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void surprise_menu(const std::string& id) {
    calls.push_back("surprise:" + id);
}
inline void menu(const std::string& id, int64_t step) {
    calls.push_back("menu:" + id + ":" + std::to_string(step));
}
} // namespace QNV30Quests
