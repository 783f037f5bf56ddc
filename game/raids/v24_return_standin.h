// Stand-in: QNV24Return — the way back from the raid map, as far as the interact action asks: the exits asked for are
// only recorded.
#pragma once

#include <string>
#include <vector>

namespace QNV24Return {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void request_exit() {
    calls.emplace_back("exit");
}
} // namespace QNV24Return
