// Stand-in: QNV28Industrial — the Industrial bosses, as far as the interact action asks: the bosses talked to are only
// recorded.
#pragma once

#include <string>
#include <vector>

#include "game/core/handoffs_standin.h"

namespace QNV28Industrial {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void interact(const std::string& id) {
    standin_record(calls, "boss:" + id);
}
} // namespace QNV28Industrial
