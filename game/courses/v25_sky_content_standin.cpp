// Stand-in: QNV25SkyContent — an empty sky course.
#include "game/courses/v25_sky_content_standin.h"

#include "engine/scene3d/node3d.h"
#include "game/world/world.h"

namespace QNV25SkyContent {
void build(QNWorld& w) {
    w.zone->add_new<engine::Node3D>("SkyCourse");
}
} // namespace QNV25SkyContent
