// Stand-in: QNPresent — the present-day era, as far as the terrain, the supply nodes and the civic landmarks ask:
// its ground is flat at 0, nothing is reserved, NPCs are plain locals, a road is a flat strip and the city
// builds only its townspeople.
#pragma once

#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/task.h"
#include "engine/scene3d/node3d.h"

class QNWorld;
struct NodeEntry;

namespace QNPresent {
// How far above the terrain surface the present era's buildings stand.
inline constexpr double GROUND_LIFT = 0.13;

// The whole height rule of era 4; flat here.
inline double terrain_height(double /*x*/, double /*z*/) {
    return 0.0;
}
// Whether the point lies in an area the present-day city keeps free: nowhere, or everywhere while a test sets
// the flag.
inline bool reserved_everywhere = false;
inline bool reserved(const glm::vec3& /*position*/) {
    return reserved_everywhere;
}
// Builds the present-era city into the world's zone: here only the townspeople; false once the ticket is dead.
engine::Task<bool> build(QNWorld& world, int64_t ticket);
// The point at the world's terrain surface + GROUND_LIFT.
glm::vec3 ground(QNWorld& world, const glm::vec3& point);
// A local NPC on the ground under the point with the city's greeting; a role other than "local" becomes its
// interactable's type, with the id. Returns the interactable entry.
NodeEntry& npc(QNWorld& world, const std::string& title, const glm::vec3& point, const std::string& role = "local",
               const std::string& id = "", bool female = false);
// A flat visual strip of the width from a to b (and half the width beyond each end), just above their level.
engine::Node3D* road(engine::Node* parent, const glm::vec3& a, const glm::vec3& b, double width = 9.0,
                     bool sidewalk = true);
} // namespace QNPresent
