// Stand-in: QNV32Nexus — the Temporal Nexus hub, as far as its ring of plaza spawns goes and an empty hub root
// whose build only answers whether the loading ticket lives.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/task.h"

class QNWorld;

namespace QNV32Nexus {
// A point on the ring of plaza spawns around the hub's centre.
glm::vec3 spawn(int64_t slot);
// Adds the empty hub root "TemporalNexus" to the zone; false when the ticket is dead.
engine::Task<bool> build(QNWorld& w, int64_t ticket);
} // namespace QNV32Nexus
