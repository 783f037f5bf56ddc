// Stand-in: QNV16Modern — the modern town, as far as the interact action asks: the secretary and the workshop
// inspections are only recorded.
#pragma once

#include <string>
#include <vector>

#include "game/core/handoffs_standin.h"

class QNWorld;

namespace QNV16Modern {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void secretary(QNWorld& /*world*/) {
    standin_record(calls, "secretary");
}
inline void inspect_workshop() {
    standin_record(calls, "inspection");
}
} // namespace QNV16Modern
