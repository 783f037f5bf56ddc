// Stand-in: QNV38HUD — the rift merchant and activity finder panels, as far as the interact action asks: the panels
// asked for are only recorded.
#pragma once

#include <string>
#include <vector>

namespace QNV38HUD {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void merchant() {
    calls.emplace_back("merchant");
}
inline void finder() {
    calls.emplace_back("finder");
}
inline void market_menu() {
    calls.emplace_back("market_menu");
}
} // namespace QNV38HUD
