// Stand-in: QNV28Movement — the lobby movement gate; the lobby never locks the player yet, and the course ready
// button's HUD update is only counted.
#pragma once

class QNPlayer;
class QNUI;

namespace QNV28Movement {
inline bool locked(const QNPlayer& /*player*/) {
    return false;
}
inline void lobby_guard(QNPlayer& /*player*/) {}
inline int hud_updates = 0;
inline void hud(QNUI& /*ui*/) {
    ++hud_updates;
}
} // namespace QNV28Movement
