// Stand-in: QNV28Industrial — the Industrial bosses, as far as the interact action asks: the bosses talked to are only
// recorded.
#pragma once

#include <string>
#include <vector>

namespace QNV28Industrial {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void interact(const std::string& id) {
    calls.push_back("boss:" + id);
}
} // namespace QNV28Industrial
