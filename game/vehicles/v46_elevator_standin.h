// Stand-in: QNV46Elevator — the lifts, as far as a transfer resets the player's fall (measured from the current
// height again) and a jump leaves a lifting cabin; no cabin moves.
#pragma once

#include "game/player/player.h"

namespace QNV46Elevator {
inline void reset_fall(QNPlayer& player) {
    player.set_meta("v37_fall_peak", static_cast<double>(player.position().y));
}
// The cabins' own step for the player; there are no cabins yet.
inline void local_update(QNPlayer& /*player*/) {}
// Leaves the lifting state; the player's step handles the jump itself. False when the player was not lifting.
inline bool jump(QNPlayer& player) {
    if (!player.has_meta("v33_lifting")) {
        return false;
    }
    player.remove_meta("v33_lifting");
    return true;
}
} // namespace QNV46Elevator
