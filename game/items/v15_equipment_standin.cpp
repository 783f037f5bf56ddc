// Stand-in: QNV15Equipment::look — only the backpack shows.
#include "game/items/v15_equipment_standin.h"

#include "engine/scene3d/node3d.h"

namespace QNV15Equipment {

void look(AvatarModel& m, const engine::Variant& /*state*/) {
    if (engine::Node3D* pack = m.pack.get()) {
        pack->set_visible(true);
    }
}

} // namespace QNV15Equipment
