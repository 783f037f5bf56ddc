// Stand-in: QNV34HUD — the trade and contracts layer, as far as the pause screen asks: the menu is only recorded.
#pragma once

#include <string>
#include <vector>

#include "game/core/handoffs_standin.h"

namespace QNV34HUD {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void menu() {
    standin_record(calls, "menu");
}
} // namespace QNV34HUD
