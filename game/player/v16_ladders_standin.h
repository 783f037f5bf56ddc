// Stand-in: QNV16Ladders — the ladder climb; a player on a ladder is held where it is, and the climbs asked for
// are only recorded.
#pragma once

#include <string>
#include <vector>

#include "engine/core/variant.h"
#include "game/player/player.h"

namespace QNV16Ladders {
// The ladder ids the player was asked to climb, in order.
inline std::vector<std::string> started;
inline void start(QNPlayer& /*player*/, const engine::Variant& ladder) {
    started.push_back(engine::text_field(ladder, "id"));
}
inline void advance(QNPlayer& player, double /*dt*/) {
    player.velocity = glm::vec3(0.0f);
}
} // namespace QNV16Ladders
