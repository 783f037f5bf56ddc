// Stand-in: QNTemples — the ancient temples, as far as the interact action asks: the temples used and the statues
// claimed are only recorded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QNTemples {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void interact(int64_t index) {
    calls.push_back("temple:" + std::to_string(index));
}
inline void claim(const std::string& id) {
    calls.push_back("statue:" + id);
}
} // namespace QNTemples
