// Stand-in: QNV32Nexus — the Temporal Nexus hub, as far as its ring of plaza spawns goes, an empty hub root
// whose build only answers whether the loading ticket lives, and a record of the menus asked for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/task.h"

class QNWorld;

namespace QNV32Nexus {
// A point on the ring of plaza spawns around the hub's centre.
glm::vec3 spawn(int64_t slot);
// Adds the empty hub root "TemporalNexus" to the zone; false when the ticket is dead.
engine::Task<bool> build(QNWorld& w, int64_t ticket);
// The menus asked for: "portal:<era>" and "service:<index>".
inline std::vector<std::string> menus;
inline void portal_menu(int64_t era) {
    menus.push_back("portal:" + std::to_string(era));
}
inline void service(int64_t index) {
    menus.push_back("service:" + std::to_string(index));
}
} // namespace QNV32Nexus
