// Stand-in: QNV29Quests — the Industrial inventors' quests, as far as the interact action asks: the menus asked for are
// only recorded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QNV29Quests {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void menu(const std::string& id, int64_t step) {
    calls.push_back("menu:" + id + ":" + std::to_string(step));
}
} // namespace QNV29Quests
