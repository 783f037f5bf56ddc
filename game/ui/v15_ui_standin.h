// Stand-in: QNV15UI — the character dossier, as far as the pause screen asks: it goes to the explorer profile's
// equipment tab.
#pragma once

#include "game/ui/v16_ui_standin.h"

class QNUI;

namespace QNV15UI {
inline void character(QNUI& ui) {
    QNV16UI::profile(ui, "equipment");
}
} // namespace QNV15UI
