// Stand-in: QNV46ReleaseUI — the release information screen, as far as the settings screen asks, and the wardrobe
// of looks, as far as the equipment overview opens it: only recorded; the wardrobe's two button labels.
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
inline constexpr const char* WARDROBE_LABEL = "GARDEROBĂ";
inline constexpr const char* SKINS_LABEL = "SKIN-URI";
inline void wardrobe(QNUI& /*ui*/, bool skins_only) {
    standin_record(calls, skins_only ? "wardrobe:skins" : "wardrobe");
}
} // namespace QNV46ReleaseUI
