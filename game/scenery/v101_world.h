// QNV101World — modular locations the Prehistoric and Medieval eras share: the three-storey watch tower with
// its ramp, the Medieval sea port, the exterior ramp that climbs an arena building to its roof, and the cave
// reward row of older saves' chests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/variant.h"
#include "engine/scene3d/node3d.h"

class QNWorld;

namespace QNV101World {

// The watch tower's sign.
inline constexpr const char* TOWER_SIGN = "TURN • TREI NIVELURI ACCESIBILE";
// The watch tower: three storeys on a 13 m square, standing this far above the terrain at its centre.
inline constexpr int64_t TOWER_STOREYS = 3;
inline constexpr float TOWER_HALF = 6.5f;
inline constexpr float TOWER_LIFT = 0.16f;
// Its ramp starts this far in front (+z) of the tower's centre.
inline constexpr float RAMP_REACH = 10.0f;
inline constexpr float RAMP_WIDTH = 3.5f;

// The roof route's corners around the building's centre, in the order it climbs them, and its rise.
inline constexpr float ROUTE_CORNER = 10.7f;
inline constexpr float ROUTE_STOREY = 3.2f;
inline constexpr float ROUTE_BASE = 0.31f;

// The point the roof route passes at corner (k mod 4), at its height for the k-th corner reached.
glm::vec3 route_point(int64_t k);

// Builds the watch tower into the world's zone at the ground point p (its height comes from the terrain) and
// returns its node, or null without a zone.
engine::Node3D* watch_tower(QNWorld& w, const glm::vec3& p);
// Builds the Medieval era's sea port.
void harbor(QNWorld& w);
// Adds the ramp that winds around a building of the storeys to its roof, in the house node's frame (origin at
// the building's centre on the ground).
void roof_route(engine::Node3D* house, int64_t floors);
// Claims a `v101_reward` chest: the same cave chest as a `v11_cave_reward` row.
void claim_cave(QNWorld& w, const engine::Variant& entry);

} // namespace QNV101World
