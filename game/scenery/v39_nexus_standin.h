// Stand-in: QNV39Nexus — what the world's waypoint and the server's lifecycle still ask in their own words: the
// centre of the division the player stands in, and each peer's position corrections.
#pragma once

#include <map>
#include <optional>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"
#include "game/scenery/v39_nexus.h"

namespace QNV39Nexus {
// Server: each peer's position corrections in the hub, dropped when the peer leaves.
inline std::map<int, engine::Variant> corrections;
// The centre of the hub the position stands in; none unless a caller sets one.
inline std::optional<glm::vec3> hub_centre;
inline std::optional<glm::vec3> hub_at(const glm::vec3& /*position*/) {
    return hub_centre;
}
} // namespace QNV39Nexus
