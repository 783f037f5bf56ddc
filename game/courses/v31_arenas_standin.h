// Stand-in: QNV31Arenas — the boss arenas, as far as the liquid rules and the map build ask: one fixed safe
// respawn point and an empty arena.
#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"

class QNWorld;

namespace QNV31Arenas {
// Where an account respawns safely: here always the open-world start beside the village, (-21, 0.3, 15).
inline glm::vec3 safe_spawn(const engine::Variant& /*account*/) {
    return {-21.0f, 0.3f, 15.0f};
}
// Adds the empty node "BossArena" to the zone, tagged `arena` with the map key it was built for.
void build(QNWorld& w, const std::string& key);
} // namespace QNV31Arenas
