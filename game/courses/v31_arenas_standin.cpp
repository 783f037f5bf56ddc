// Stand-in: QNV31Arenas — an empty boss arena.
#include "game/courses/v31_arenas_standin.h"

#include "engine/scene3d/node3d.h"
#include "game/world/world.h"

namespace QNV31Arenas {
void build(QNWorld& w, const std::string& key) {
    w.zone->add_new<engine::Node3D>("BossArena")->set_meta("arena", key);
}
} // namespace QNV31Arenas
