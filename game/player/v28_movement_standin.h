// Stand-in: QNV28Movement — the lobby movement gate; the lobby never locks the player yet, the course ready
// button's HUD update and a pose reset are only counted, and the local course run is whatever a test sets.
#pragma once

#include "engine/core/variant.h"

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
// The local obstacle-course run record ({"status": "waiting"} at the start line), or an empty dictionary.
inline engine::Variant course_run = engine::Variant::object();
inline const engine::Variant& run() {
    return course_run;
}
inline int pose_resets = 0;
inline void reset_pose(QNPlayer& /*player*/) {
    ++pose_resets;
}
} // namespace QNV28Movement
