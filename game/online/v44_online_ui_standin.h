// Stand-in: QNV44OnlineUI — the online menus: counts how often the menu was opened.
#pragma once

class QNUI;

namespace QNV44OnlineUI {
void menu(QNUI& u);
int opened(const QNUI& u);
} // namespace QNV44OnlineUI
