// QNV56Medieval — the closed masonry tower the storey stack becomes on era 1's world map: 3.2 m floors joined by
// the kit's switchback stairs, stone walls with a gate on each z side of the ground level, and a walkable roof
// behind a parapet with merlons. Stateless; what it builds belongs to the root.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/image/color.h"
#include "engine/scene3d/mesh_instance_3d.h"

namespace QNV56Medieval {

// Storey height and wall thickness of the tower.
inline constexpr float FLOOR = 3.2f;
inline constexpr float WALL_THICK = 0.46f;
// The gate of a ground-level z side.
inline constexpr float GATE_WIDTH = 3.4f;
inline constexpr float GATE_HEIGHT = 2.8f;

// The tower, 2 half square, of count levels under the root (already placed and turned, the entrance on +z).
// Tags the root `v56_medieval`, `v56_collision`, `v11_floors` and `v11_stair_x`. Without collision no part of
// it is solid; without roof the top floor has no parapet or merlons.
void levels(engine::Node* root, int64_t count, float half, const engine::Color& colour, bool collision = true,
            bool roof = true);

// A masonry block of medieval stone tinted with the colour; solid only when asked and when the root's
// `v56_collision` allows it.
engine::MeshInstance3D* stone(engine::Node* root, const glm::vec3& position, const glm::vec3& size,
                              const engine::Color& colour, bool collision = true);

// One level's wall on one side (side -1 or 1), 3.2 m high from the level's floor height: across x it stands at
// z = side * half spanning the width, otherwise at x = side * half spanning the depth. An open gate leaves a
// 3.4 x 2.8 m doorway in its middle under a lintel and two slanting arch stones.
void wall(engine::Node* root, float half, float height, float side, bool across_x, const engine::Color& colour,
          bool open_gate = false);

// Re-dresses every mesh under the root in medieval stone tinted with the colour, except what lies under a node
// named "SafetyRailing" or "Handrail", which turns to brown wood; with wood the whole root turns to wood.
void old_stone(engine::Node* root, const engine::Color& colour, bool wood = false);

} // namespace QNV56Medieval
