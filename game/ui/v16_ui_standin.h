// Stand-in: QNV16UI — the explorer profile screen, only recorded (the kit and the title are game/ui/v16_ui.h).
#pragma once

#include <string>

#include "game/ui/v16_ui.h"

class QNUI;

namespace QNV16UI {
// Records "v16_profile:<tab>" in the shell's `opened`.
void profile(QNUI& ui, const std::string& tab);
} // namespace QNV16UI
