// Stand-in: QNV46ReleaseUI — the release information screen, as far as the settings screen asks: only recorded.
#pragma once

#include <string>
#include <vector>

class QNUI;

namespace QNV46ReleaseUI {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void info(QNUI& /*ui*/) {
    calls.emplace_back("info");
}
} // namespace QNV46ReleaseUI
