// Stand-in: QNV18OnlineUI — the online storage window, as far as the interact action asks: the containers opened
// are only recorded.
#pragma once

#include <string>
#include <vector>

namespace QNV18OnlineUI {
// The storage uids asked for, in order.
inline std::vector<std::string> opened;
inline void storage(const std::string& uid) {
    opened.push_back(uid);
}
} // namespace QNV18OnlineUI
