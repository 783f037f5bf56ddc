// Stand-in: QNV49BattleWorld — an empty battle arena.
#include "game/battle/v49_battle_world_standin.h"

#include "engine/scene3d/node3d.h"
#include "game/world/world.h"

namespace QNV49BattleWorld {
void build(QNWorld& w) {
    w.zone->add_new<engine::Node3D>("V49BattleArena");
}
} // namespace QNV49BattleWorld
