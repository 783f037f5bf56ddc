// Stand-in: QNV22Arena — the storm sanctuary raid arena, as far as the map build and the raid lines ask: an empty
// map node, and no pillar blocks a line.
// The costumes asked for its bosses' figures are only recorded.
#pragma once

#include <glm/vec3.hpp>

#include "game/geometry/avatar_model.h"

class QNWorld;

namespace QNV22Arena {
// Adds the empty node "StormSanctuary" to the zone.
void build(QNWorld& w);
// Whether the arena's pillars block the line between two points; none here.
inline bool line_blocked(const glm::vec3& /*a*/, const glm::vec3& /*b*/) {
    return false;
}
// How many figures were given the boss costume.
inline int costumes = 0;
inline void costume(AvatarModel& /*model*/) {
    ++costumes;
}
} // namespace QNV22Arena
