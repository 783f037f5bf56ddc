// Stand-in: QNV22Arena — the storm sanctuary raid arena, as far as the map build and the raid lines ask: an empty
// map node, and no pillar blocks a line.
#pragma once

#include <glm/vec3.hpp>

class QNWorld;

namespace QNV22Arena {
// Adds the empty node "StormSanctuary" to the zone.
void build(QNWorld& w);
// Whether the arena's pillars block the line between two points; none here.
inline bool line_blocked(const glm::vec3& /*a*/, const glm::vec3& /*b*/) {
    return false;
}
} // namespace QNV22Arena
