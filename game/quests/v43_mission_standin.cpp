// Stand-in: QNV43Mission — an empty mission map.
#include "game/quests/v43_mission_standin.h"

#include "engine/scene3d/node3d.h"
#include "game/world/world.h"

namespace QNV43Mission {
void build(QNWorld& w) {
    w.zone->add_new<engine::Node3D>("PrivateMission");
}
} // namespace QNV43Mission
