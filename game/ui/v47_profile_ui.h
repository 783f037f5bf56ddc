// QNV47ProfileUI — the level, XP and arena panel at the top of the explorer profile's score tab.
#pragma once

class QNUI;

namespace QNV47ProfileUI {
// Adds the panel to the open modal's body for the solo state (online: the copy of the server's profile).
void show(QNUI& ui);
} // namespace QNV47ProfileUI
