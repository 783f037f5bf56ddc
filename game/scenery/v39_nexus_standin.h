// Stand-in until the Nexus hub and its era divisions are built: their spawn points and the division table.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"

namespace QNV32Nexus {
// A point on the ring of plaza spawns around the hub's centre.
glm::vec3 spawn(int64_t slot);
} // namespace QNV32Nexus

namespace QNV39Nexus {
// The division row of an era {"era", "name", "sector", "center", "color"}, or an empty object.
engine::Variant spec(int64_t era);
// A point 15 m inside the era's division, on a line of ten slots; the plaza spawn for an era without one.
glm::vec3 spawn(int64_t era, int64_t slot);
// The spawn of the account's hub checkpoint division when it may enter that era, else the plaza spawn.
glm::vec3 restore_spawn(const engine::Variant& account, int64_t slot = 0);
} // namespace QNV39Nexus
