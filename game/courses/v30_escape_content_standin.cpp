// Stand-in: QNV30EscapeContent — an empty course.
#include "game/courses/v30_escape_content_standin.h"

#include "engine/scene3d/node3d.h"
#include "game/world/world.h"

namespace QNV30EscapeContent {
void build(QNWorld& w) {
    w.zone->add_new<engine::Node3D>("CarnivalEscape");
}
} // namespace QNV30EscapeContent
