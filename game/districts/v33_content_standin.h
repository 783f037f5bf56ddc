// Stand-in: QNV33Content — the present eras' pickups, as far as the interact action asks: the pickups collected are
// only recorded.
#pragma once

#include <string>
#include <vector>

namespace QNV33Content {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void collect(const std::string& id) {
    calls.push_back("collect:" + id);
}
} // namespace QNV33Content
