// Stand-in: QNV29Jump — the jump router, as far as a jump press asks the step for a jump.
#pragma once

#include "game/player/player.h"

namespace QNV29Jump {
inline void request(QNPlayer& player) {
    player.jump_requested = true;
}
} // namespace QNV29Jump
