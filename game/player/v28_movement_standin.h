// Stand-in: QNV28Movement — the lobby movement gate; the lobby never locks the player yet.
#pragma once

class QNPlayer;

namespace QNV28Movement {
inline bool locked(const QNPlayer& /*player*/) {
    return false;
}
inline void lobby_guard(QNPlayer& /*player*/) {}
} // namespace QNV28Movement
