// Stand-in: QNV83SiegeUI — the Castle Siege HUD, as far as the map build asks: an empty panel node; the portal
// panel is only counted.
#pragma once

#include "engine/core/node.h"

namespace QNV83SiegeUI {
// Adds the HUD's node "CastleSiegeHUD" under the parent; it shows nothing here.
inline void install_hud(engine::Node& parent) {
    parent.add_new<engine::Node>("CastleSiegeHUD");
}
inline int portals_opened = 0;
inline void open_portal() {
    ++portals_opened;
}
} // namespace QNV83SiegeUI
