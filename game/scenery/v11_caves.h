// QNV11Caves — the two deep caves under the mountains of eras 0 to 2 and the old rift chamber: the shape rules
// the terrain, its mesh, placement, grounding, lighting and recovery all ask (so client and server agree where
// the caves are), the tile lists and builder of the interiors (v11_caves_build.cpp) and the one-time claim of a
// cave's reward chest.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"

class QNWorld;
class QNTerrainState;

namespace QNV11Caves {

// Cave 0 (the mountain cave) and cave 1 (the gallery cave): centre, the x and z semi-axes of the mountain's
// ellipse (each cave runs along z), the floor level and the summit's height above it.
inline constexpr std::array<glm::dvec2, 2> SITES{glm::dvec2{-147.0, -70.0}, glm::dvec2{-267.0, 85.0}};
inline constexpr std::array<glm::dvec2, 2> RADII{glm::dvec2{35.0, 59.0}, glm::dvec2{31.0, 46.0}};
inline constexpr std::array<double, 2> BASE{7.0, 5.0};
inline constexpr std::array<double, 2> PEAK{35.0, 36.0};
// Tile size and end row of each cave's grid.
inline constexpr std::array<double, 2> CELL{3.5, 4.0};
inline constexpr std::array<int, 2> END_ROW{16, 10};
// The answer of cut_floor where there is no doorway.
inline constexpr double NO_CUT = -1000.0;

// The shown texts of the reward chest.
inline constexpr const char* CHEST_TEXT = "Cufăr de cristal • învinge paznicul";
inline constexpr const char* ALREADY_CLAIMED = "Cufărul a fost deja colectat.";
inline constexpr const char* GUARD_ALIVE = "Învinge paznicul peșterii.";
inline constexpr const char* REWARD_PREFIX = "Recompensă Legendary: ";
inline constexpr const char* REWARD_COLOR = "ffcd78";
// What a first claim pays, and what an owned nominal weapon turns into.
inline constexpr int64_t REWARD_CRYSTAL = 20;
inline constexpr double REWARD_XP = 240.0;
inline constexpr int64_t OWNED_WEAPON_COINS = 180;

// A tile (i, j) of a cave's grid, centred at (i * cell, 0, j * cell) in the cave's frame.
struct Tile {
    int i;
    int j;
    bool operator==(const Tile&) const = default;
};

// The terrain height at (x, z) of the terrain era with the rift mound (eras 0 and 1) and the cave mountains,
// their buried roofs and flat mouth paths raised on the height `old` of the rules before.
double mountain_height(int era, double x, double z, double old);
// The floor of a doorway cut at the ground point, or NO_CUT.
double cut_floor(int era, glm::dvec2 at);
// Whether random and player placement is barred at the point.
bool reserve_position(int era, const glm::vec3& p);
// How deep inside a cave the point lies, from 0 (outside) to 1.
double inside(int era, const glm::vec3& p);
// Where an actor put back to safety at p stands, with `surface` the walkable terrain height at (p.x, p.z).
glm::vec3 restore_at(int era, const glm::vec3& p, double surface);
// restore_at for the terrain state's era and surface.
glm::vec3 restore_position(QNTerrainState& terrain, const glm::vec3& p);
// restore_position for the terrain of the node's tree; outside a tree, for era 0's bare terrain.
glm::vec3 restore_position(const engine::Node& node, const glm::vec3& p);
// The tile list of cave 0 or 1, in build order (an empty list for any other index).
std::vector<Tile> tiles(int index);

// The save's ids of a cave's things in an era.
std::string guard_id(int index, int era);
std::string reward_id(int index, int era);
std::string side_chest_id(int index, int era);
// The weapon a reward chest's id names: the staff for the gallery cave, the sword otherwise.
std::string nominal_weapon(std::string_view reward);
// The reward chest's interactable row for cave `index` in the era.
engine::Variant reward_entry(int index, int era);

// Builds cave 0 or 1 into the world's zone for era 0, 1 or 2: tiles, walls on the navigation grid, mouth pads
// and stairs, crystal lights, the guard, the reward, side and gallery chests and the ore and crystal nodes.
void build(QNWorld& w, int index, int era);

// Claims the reward of a `v11_cave_reward` entry for the solo save of the world's game.
void claim(QNWorld& w, const engine::Variant& entry);

} // namespace QNV11Caves
