// QNV31Building — the half wall, archway, pillar and brace, and the build level: the storey the player builds
// at, chosen or automatic. The compact stair is in v31_building_stairs_standin.h until the storey kit is built.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "game/world/v31_building_stairs_standin.h"

class QNUI;
class QNWorld;
namespace engine {
class Node;
class Node3D;
} // namespace engine

namespace QNV31Building {

inline constexpr std::array<std::string_view, 4> PARTS = {"v31_halfwall", "v31_archway", "v31_pillar", "v31_brace"};
// The world root's meta holding the build level: -1 automatic, 0..5 a chosen storey. Never saved.
inline constexpr std::string_view LEVEL_META = "v31_build_level";

// Builds one of the four parts into the node (v31_building.cpp).
void part(engine::Node3D* node, const std::string& id, bool collision);

// The build level (v31_build_level.cpp).
// The height at which the player wants to build at the point.
double level_reference(QNWorld& world, const glm::vec3& point);
// Moves the build level by delta (-1 or +1) within 0..5, refreshes the preview and says the new level.
void shift(QNWorld& world, int delta);
// Back to the automatic level.
void automatic(QNWorld& world);
// The row of three build-level buttons, added to the parent.
void controls(QNUI& ui, engine::Node* parent);

} // namespace QNV31Building
