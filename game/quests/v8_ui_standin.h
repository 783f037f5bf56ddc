// Stand-in: QNV8UI — the market and journal screens, as far as the interact action asks: the screens asked for are only
// recorded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/core/handoffs_standin.h"

class QNUI;

namespace QNV8UI {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void market(QNUI& /*ui*/, int64_t shop) {
    standin_record(calls, "market:" + std::to_string(shop));
}
inline void journal(QNUI& /*ui*/) {
    standin_record(calls, "journal");
}
} // namespace QNV8UI
