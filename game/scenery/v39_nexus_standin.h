// Stand-in: QNV39Nexus — the Nexus hub's era divisions: their table and spawn points.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"

namespace QNV39Nexus {
// The division row of an era {"era", "name", "sector", "center", "color"}, or an empty object.
engine::Variant spec(int64_t era);
// A point 15 m inside the era's division, on a line of ten slots; the plaza spawn for an era without one.
glm::vec3 spawn(int64_t era, int64_t slot);
// The spawn of the account's hub checkpoint division when it may enter that era, else the plaza spawn.
glm::vec3 restore_spawn(const engine::Variant& account, int64_t slot = 0);
} // namespace QNV39Nexus
