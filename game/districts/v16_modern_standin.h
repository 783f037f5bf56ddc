// Stand-in: QNV16Modern — the modern town, as far as the interact action asks: the secretary and the workshop
// inspections are only recorded.
#pragma once

#include <string>
#include <vector>

class QNWorld;

namespace QNV16Modern {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void secretary(QNWorld& /*world*/) {
    calls.emplace_back("secretary");
}
inline void inspect_workshop() {
    calls.emplace_back("inspection");
}
} // namespace QNV16Modern
