// Stand-in: QNV44OnlineUI — the online menus: counts how often the menu was opened and refreshed, and keeps the
// era of the last house menu.
#pragma once

#include <cstdint>

class QNUI;

namespace QNV44OnlineUI {
void menu(QNUI& u);
int opened(const QNUI& u);
// The house menu of an era; counted with the other openings, the era kept in v44_online_menu_era.
void menu(QNUI& u, int64_t era);
// The open menu's status lines again; counted in v44_online_menu_refreshed.
void refresh(QNUI& u);
int refreshed(const QNUI& u);
} // namespace QNV44OnlineUI
