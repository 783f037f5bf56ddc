// Stand-in: QNV46ReleaseUI — the release information screen, as far as the settings screen asks: only recorded.
#pragma once

#include <string>
#include <vector>

#include "game/core/handoffs_standin.h"

class QNUI;

namespace QNV46ReleaseUI {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void info(QNUI& /*ui*/) {
    standin_record(calls, "info");
}
} // namespace QNV46ReleaseUI
