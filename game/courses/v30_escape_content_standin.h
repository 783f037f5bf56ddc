// Stand-in: QNV30EscapeContent — the carnival escape course, as far as the map build asks: an empty course node.
// The costumes asked for its bosses' figures are only recorded.
#pragma once

#include <cstddef>
#include <vector>

#include <glm/vec3.hpp>

#include "game/geometry/avatar_model.h"

class QNWorld;

namespace QNV30EscapeContent {
// The course layout's points, set by hand until the course is built; point 0 is the start pad.
inline std::vector<glm::vec3> points;
inline glm::vec3 point(size_t index) {
    return index < points.size() ? points[index] : glm::vec3(0.0f);
}
// Adds the empty node "CarnivalEscape" to the zone.
void build(QNWorld& w);
// How many figures were given the boss costume.
inline int costumes = 0;
inline void costume(AvatarModel& /*model*/) {
    ++costumes;
}
} // namespace QNV30EscapeContent
