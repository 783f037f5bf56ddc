// QNV31Building — the half wall, archway, pillar and brace, and the build level: the storey the player builds
// at, chosen or automatic, and the compact stair that turns once inside one 3 m cell.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"
#include "game/world/v21_building.h"

class QNUI;
class QNWorld;
namespace engine {
class Node;
class Node3D;
} // namespace engine

namespace QNV31Building {

inline constexpr std::string_view STAIRS = "v31_stairs_turn";
inline constexpr std::array<std::string_view, 4> PARTS = {"v31_halfwall", "v31_archway", "v31_pillar", "v31_brace"};
// The world root's meta holding the build level: -1 automatic, 0..5 a chosen storey. Never saved.
inline constexpr std::string_view LEVEL_META = "v31_build_level";

// Builds one of the four parts into the node (v31_building.cpp).
void part(engine::Node3D* node, const std::string& id, bool collision);

// The compact stair (v31_stairs.cpp).
// Its box: one cell and a little over a storey.
glm::vec3 extent(const engine::Variant& row);
// Whether it stands on a floor cell with an upper floor over the same cell, clear of walls and other stairs.
bool valid_stair(const engine::Variant& row, const engine::Variant& rows);
// Its two flights and landings, solid when asked.
void stairs(engine::Node3D* node, bool collision);
// The opening it cuts into the floor row's cell, as an offset from the floor's centre; none when it misses.
std::optional<QNV21Building::Rect> cut(const engine::Variant& floor, const engine::Variant& stair);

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
