// Stand-in: QNV35Population — the townsfolk of the online eras, as far as the interact action asks: the roles talked to
// are only recorded.
#pragma once

#include <string>
#include <vector>

#include "game/core/handoffs_standin.h"

namespace QNV35Population {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void interact(const std::string& role) {
    standin_record(calls, "talk:" + role);
}
} // namespace QNV35Population
