// Stand-in: QNV29Tesla — the inventor's laboratory, as far as the interact action asks: the uses are only recorded.
#pragma once

#include <string>
#include <vector>

#include "game/core/handoffs_standin.h"

namespace QNV29Tesla {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void interact() {
    standin_record(calls, "interact");
}
} // namespace QNV29Tesla
