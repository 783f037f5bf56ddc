// Stand-in: QNV22Arena — an empty storm sanctuary.
#include "game/raids/v22_arena_standin.h"

#include "engine/scene3d/node3d.h"
#include "game/world/world.h"

namespace QNV22Arena {
void build(QNWorld& w) {
    w.zone->add_new<engine::Node3D>("StormSanctuary");
}
} // namespace QNV22Arena
