// Stand-in: QNV16UI — the title screen and the explorer profile screen: a plain title panel with the hand-off
// buttons and a profile that is only recorded (the card and text kit is game/ui/v16_ui.h).
#pragma once

#include <string>

#include "game/ui/v16_ui.h"

class QNUI;

namespace QNV16UI {
// Hides the HUD and puts a plain title surface with its panel on the shell's root.
void title_screen(QNUI& ui);
// Records "v16_profile:<tab>" in the shell's `opened`.
void profile(QNUI& ui, const std::string& tab);
} // namespace QNV16UI
