// Stand-in: QNV44OnlineUI — the opening and refresh counts, kept on the interface's metadata.
#include "game/online/v44_online_ui_standin.h"

#include "game/ui/ui.h"

namespace QNV44OnlineUI {

void menu(QNUI& u) {
    u.set_meta("v44_online_menu_opened", opened(u) + 1);
}

void menu(QNUI& u, int64_t era) {
    menu(u);
    u.set_meta("v44_online_menu_era", era);
}

void refresh(QNUI& u) {
    u.set_meta("v44_online_menu_refreshed", refreshed(u) + 1);
}

int refreshed(const QNUI& u) {
    return static_cast<int>(engine::to_int(u.get_meta("v44_online_menu_refreshed")));
}

int opened(const QNUI& u) {
    return static_cast<int>(engine::to_int(u.get_meta("v44_online_menu_opened")));
}

} // namespace QNV44OnlineUI
