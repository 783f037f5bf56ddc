// Stand-in: QNV50Companions — the companion keepers, as far as the interact action asks: the menus asked for are only
// recorded.
#pragma once

#include <string>
#include <vector>

#include "game/core/handoffs_standin.h"

namespace QNV50Companions {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void menu(const std::string& kind) {
    standin_record(calls, "menu:" + kind);
}
} // namespace QNV50Companions
