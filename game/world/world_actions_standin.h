// Stand-in: QNWorld's building mode keys (enter or leave, turn, remove), as far as the player's keys reach them.
#pragma once

#include "game/world/world.h"

namespace QNWorldActions {
inline void toggle_building(QNWorld& world) {
    world.building = !world.building;
}
inline void rotate_building(QNWorld& world) {
    world.build_rotation = (world.build_rotation + 1) % 4;
}
inline void remove_building(QNWorld& /*world*/) {}
} // namespace QNWorldActions
