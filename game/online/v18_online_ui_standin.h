// Stand-in: QNV18OnlineUI — the online storage window and the multiplayer arenas menu, as far as the interact
// action and the hub ask: the containers opened and the menus asked for are only recorded.
#pragma once

#include <string>
#include <vector>

#include "game/core/handoffs_standin.h"

namespace QNV18OnlineUI {
// The storage uids asked for, in order.
inline std::vector<std::string> opened;
inline void storage(const std::string& uid) {
    standin_record(opened, uid);
}
// How many times the multiplayer arenas menu was asked for.
inline int arenas_opened = 0;
inline void arenas() {
    ++arenas_opened;
}
} // namespace QNV18OnlineUI
