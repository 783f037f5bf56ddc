// Stand-in: QNV37HUD — the guild panel, as far as the interact action asks: the menus asked for are only recorded.
#pragma once

#include <string>
#include <vector>

namespace QNV37HUD {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void menu() {
    calls.emplace_back("menu");
}
inline void guild() {
    calls.emplace_back("guild");
}
} // namespace QNV37HUD
