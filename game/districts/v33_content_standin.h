// Stand-in: QNV33Content — the present eras' pickups, as far as the interact action asks: the pickups collected are
// only recorded, and the present-era material list.
#pragma once

#include <string>
#include <vector>

#include "game/core/handoffs_standin.h"

namespace QNV33Content {
// The present-era materials every online inventory holds (none listed yet).
inline std::vector<std::string> ITEMS;
// What was asked, in order.
inline std::vector<std::string> calls;
inline void collect(const std::string& id) {
    standin_record(calls, "collect:" + id);
}
} // namespace QNV33Content
