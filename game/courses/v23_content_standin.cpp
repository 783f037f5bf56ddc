// Stand-in: QNV23Content — an empty course.
#include "game/courses/v23_content_standin.h"

#include "engine/scene3d/node3d.h"
#include "game/world/world.h"

namespace QNV23Content {
void build(QNWorld& w) {
    w.zone->add_new<engine::Node3D>("LavaCourse");
}
} // namespace QNV23Content
