// Stand-in: QNV37HUD — the guild panel, as far as the interact action asks: the menus asked for are only recorded.
#pragma once

#include <string>
#include <vector>

#include "game/core/handoffs_standin.h"

namespace QNV37HUD {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void menu() {
    standin_record(calls, "menu");
}
inline void guild() {
    standin_record(calls, "guild");
}
} // namespace QNV37HUD
