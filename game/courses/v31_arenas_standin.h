// Stand-in: QNV31Arenas — the boss arenas, as far as the liquid rules and the map build ask: one fixed safe
// respawn point and an empty arena.
// The costumes asked for its bosses' figures are only recorded.
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"
#include "game/core/handoffs_standin.h"
#include "game/geometry/avatar_model.h"

class QNWorld;

namespace QNV31Arenas {
// Where an account respawns safely: here always the open-world start beside the village, (-21, 0.3, 15).
inline glm::vec3 safe_spawn(const engine::Variant& /*account*/) {
    return {-21.0f, 0.3f, 15.0f};
}
// Adds the empty node "BossArena" to the zone, tagged `arena` with the map key it was built for.
void build(QNWorld& w, const std::string& key);
// The costumes asked for, by boss id.
inline std::vector<std::string> costumes;
inline void costume(AvatarModel& /*model*/, const std::string& id) {
    standin_record(costumes, id);
}
} // namespace QNV31Arenas
