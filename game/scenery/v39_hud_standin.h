// Stand-in: QNV39HUD — the Nexus divisions' panels, as far as the interact action asks: the panels asked for are only
// recorded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/core/handoffs_standin.h"

namespace QNV39HUD {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void menu(int64_t era) {
    standin_record(calls, "menu:" + std::to_string(era));
}
inline void quest(int64_t era) {
    standin_record(calls, "quest:" + std::to_string(era));
}
inline void shop(int64_t era) {
    standin_record(calls, "shop:" + std::to_string(era));
}
// The hub's objective text; empty unless a caller sets one.
inline std::string hub_objective;
inline std::string objective() {
    return hub_objective;
}
} // namespace QNV39HUD
