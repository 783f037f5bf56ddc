// Stand-in: QNV16UI — the title screen and the explorer profile screen: a plain title panel with the hand-off
// buttons, and a profile that is only recorded.
#pragma once

#include <string>

class QNUI;

namespace QNV16UI {
// Hides the HUD and puts a plain title surface with its panel on the shell's root.
void title_screen(QNUI& ui);
// Records "v16_profile:<tab>" in the shell's `opened`.
void profile(QNUI& ui, const std::string& tab);
} // namespace QNV16UI
