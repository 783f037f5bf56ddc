// Stand-in: QNV33HUD — the party and chat layer, as far as the pause screen asks: the menu is only recorded.
#pragma once

#include <string>
#include <vector>

#include "game/core/handoffs_standin.h"

namespace QNV33HUD {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void menu() {
    standin_record(calls, "menu");
}
} // namespace QNV33HUD
