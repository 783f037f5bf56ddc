// Stand-in: QNV31SchoolContent — an empty course.
#include "game/courses/v31_school_content_standin.h"

#include "engine/scene3d/node3d.h"
#include "game/world/world.h"

namespace QNV31SchoolContent {
void build(QNWorld& w) {
    w.zone->add_new<engine::Node3D>("SchoolEscape");
}
} // namespace QNV31SchoolContent
