// Stand-in: QNV32Nexus — the Temporal Nexus hub, as far as its ring of plaza spawns goes.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

namespace QNV32Nexus {
// A point on the ring of plaza spawns around the hub's centre.
glm::vec3 spawn(int64_t slot);
} // namespace QNV32Nexus
