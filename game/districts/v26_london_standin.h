// Stand-in: QNV26London — the London deliveries, as far as the interact action asks: the menus and the stops collected
// are only recorded.
#pragma once

#include <string>
#include <vector>

namespace QNV26London {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void menu() {
    calls.emplace_back("menu");
}
inline void collect(const std::string& id) {
    calls.push_back("stop:" + id);
}
} // namespace QNV26London
