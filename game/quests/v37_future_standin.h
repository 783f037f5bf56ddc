// Stand-in: QNV37Future — the future era's quests, as far as the interact action asks: the menus and beacons asked for
// are only recorded.
#pragma once

#include <string>
#include <vector>

namespace QNV37Future {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void menu() {
    calls.emplace_back("menu");
}
inline void activate(const std::string& id) {
    calls.push_back("beacon:" + id);
}
} // namespace QNV37Future
