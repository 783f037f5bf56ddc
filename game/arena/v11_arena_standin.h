// Stand-in: QNV11Arena — the red arena, as far as the interact action asks: the staff attunements are only recorded.
#pragma once

#include <string>
#include <vector>

#include "game/core/handoffs_standin.h"

namespace QNV11Arena {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void attune_staff() {
    standin_record(calls, "attune");
}
} // namespace QNV11Arena
