// Stand-in: QNV38HUD — the rift merchant and activity finder panels, as far as the interact action asks: the panels
// asked for are only recorded.
#pragma once

#include <string>
#include <vector>

#include "game/core/handoffs_standin.h"

namespace QNV38HUD {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void merchant() {
    standin_record(calls, "merchant");
}
inline void finder() {
    standin_record(calls, "finder");
}
inline void market_menu() {
    standin_record(calls, "market_menu");
}
} // namespace QNV38HUD
