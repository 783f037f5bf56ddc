// Stand-in: QNV11Arena — the red arena, as far as the interact action asks: the staff attunements are only recorded.
#pragma once

#include <string>
#include <vector>

namespace QNV11Arena {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void attune_staff() {
    calls.emplace_back("attune");
}
} // namespace QNV11Arena
