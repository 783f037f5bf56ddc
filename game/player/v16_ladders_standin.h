// Stand-in: QNV16Ladders — the ladder climb; a player on a ladder is held where it is.
#pragma once

#include "game/player/player.h"

namespace QNV16Ladders {
inline void advance(QNPlayer& player, double /*dt*/) {
    player.velocity = glm::vec3(0.0f);
}
} // namespace QNV16Ladders
