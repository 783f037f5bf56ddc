// Stand-in: V73Compliance — the account and data menu, as far as the settings screen asks: only recorded.
#pragma once

#include <string>
#include <vector>

#include "game/core/handoffs_standin.h"

class QNUI;

namespace V73Compliance {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void open(QNUI& /*ui*/) {
    standin_record(calls, "open");
}
} // namespace V73Compliance
