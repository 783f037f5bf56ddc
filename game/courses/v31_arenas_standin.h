// Stand-in: QNV31Arenas — the boss arenas, as far as the liquid rules ask: one fixed safe respawn point.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/variant.h"

namespace QNV31Arenas {
// Where an account respawns safely: here always the open-world start beside the village, (-21, 0.3, 15).
inline glm::vec3 safe_spawn(const engine::Variant& /*account*/) {
    return {-21.0f, 0.3f, 15.0f};
}
} // namespace QNV31Arenas
