// Stand-in: QNV46Elevator — the lifts, as far as a transfer resets the player's fall: the fall is measured from
// the current height again.
#pragma once

#include "game/player/player_standin.h"

namespace QNV46Elevator {
inline void reset_fall(QNPlayer& player) {
    player.set_meta("v37_fall_peak", static_cast<double>(player.position().y));
}
} // namespace QNV46Elevator
