// Stand-in: QNV35Population — the townsfolk of the online eras, as far as the interact action asks: the roles talked to
// are only recorded.
#pragma once

#include <string>
#include <vector>

namespace QNV35Population {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void interact(const std::string& role) {
    calls.push_back("talk:" + role);
}
} // namespace QNV35Population
