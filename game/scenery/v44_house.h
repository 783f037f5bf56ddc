// QNV44House — the Online House of each Nexus division: a walk-in hall beside the division's plaza whose console
// opens the online rooms of the era, and the points where the rooms put their players.
#pragma once

#include <cstdint>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/scene3d/node3d.h"

class QNWorld;

namespace QNV44House {

// The era names the house and the wayfinding signs show.
std::string_view display_name(int64_t era);
// The house centre: 3 m along the division's direction and 19 m to the other side of its centre.
glm::vec3 position(int64_t era);
// 1 m in front of the door, on the gate side.
glm::vec3 entry(int64_t era);
// The house under parent (the division root), turned so that the door faces the gate; null for an era without a
// division.
engine::Node3D* build(QNWorld& world, engine::Node* parent, int64_t era);

} // namespace QNV44House
