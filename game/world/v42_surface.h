// QNV42Surface — liquid volumes and safe ground: water, lava or ground at a point of a map and era, swimming, the
// ground under a player, each account's last safe position and the server's lava damage.
//
// Runs on both sides. Every height comes from the terrain function of the era asked for, so the server needs no
// geometry; the rectangles, levels and wet threshold are the ones QNWaters draws, so drawn and felt water agree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"

namespace engine {
class SceneTree;
}
class QNPlayer;
class QNTerrainState;

namespace QNV42Surface {

inline constexpr std::string_view GROUND = "GROUND";
inline constexpr std::string_view WATER = "WATER";
inline constexpr std::string_view LAVA = "LAVA";

// The level where there is no liquid.
inline constexpr double DRY = -1000.0;
// A liquid stands only where the terrain lies more than this below its level; the drawn surfaces are clipped
// on the same line.
inline constexpr double WET_MARGIN = 0.04;

// An area of the x-z plane from (x, z), width along x and depth along z. It holds its lower edges and not its
// upper ones.
struct Rect {
    double x;
    double z;
    double width;
    double depth;

    bool has(double px, double pz) const { return px >= x && px < x + width && pz >= z && pz < z + depth; }
    double x_max() const { return x + width; }
    double z_max() const { return z + depth; }
};

inline constexpr double OCEAN_LEVEL = -2.0;
inline constexpr Rect RIVER_RECT{96, -304, 39, 608};
inline constexpr double RIVER_LEVEL = 0.38;
inline constexpr Rect LOWER_POOL_RECT{-124, 11, 20, 20};
inline constexpr double LOWER_POOL_LEVEL = 0.45;
inline constexpr Rect UPPER_POOL_RECT{-120, -3, 12, 13};
inline constexpr double UPPER_POOL_LEVEL = 13.1;
// Eras 0 and 1 only.
inline constexpr Rect STREAM_RECT{-40, -24, 76, 12};
inline constexpr double STREAM_LEVEL = -0.12;
// Era 5 only: the industrial canal.
inline constexpr Rect CANAL_RECT{163.5, -240, 15, 146};
inline constexpr double CANAL_LEVEL = 0.45;
// Era 2's district pools stand at this level whatever the ground.
inline constexpr double FUTURE_POOL_LEVEL = 7.55;
inline constexpr Rect CRATER_RECT{140, 89, 10, 10};
inline constexpr double CRATER_LEVEL = 19.0;
// The lava of the obstacle-course map "lava".
inline constexpr Rect OBBY_RECT{-147, -196.5, 294, 49};
inline constexpr double OBBY_LEVEL = 42.15;

// The water area of lake i of the terrain: its centre plus and minus 1.2 times its radii.
Rect lake_rect(size_t i);

// The terrain surface height of the era under p, the walkable ground of the supply catalogue. The state is the
// tree's; another era than its own is evaluated without touching it.
double terrain(QNTerrainState& state, int era, const glm::dvec3& p);
// The water level at p on the map in the era, or DRY. Only the map "world" has water volumes.
double water_level(QNTerrainState& state, std::string_view map, int era, const glm::dvec3& p);
// The lava level at p, or DRY: the crater of the world map in eras 0 to 3, the course of the map "lava".
double lava_level(QNTerrainState& state, std::string_view map, int era, const glm::dvec3& p);
// GROUND, WATER or LAVA for a body at p.
std::string_view kind(QNTerrainState& state, std::string_view map, int era, const glm::dvec3& p);
// Whether a body at p swims: in water more than 1.05 m deep over the higher of the terrain (world map only) and
// the floor found under it.
bool swimming(QNTerrainState& state, std::string_view map, int era, const glm::dvec3& p,
              double floor_height = -std::numeric_limits<double>::infinity());

// The map key of what the tree's world root shows; "world" without a world root.
std::string current_map(const engine::SceneTree& tree);

// What the local player's controller reads every physics step.
struct Sample {
    std::string_view kind = GROUND;
    double level = DRY;
    bool swimming = false;
};
// The liquid at the local player: the world root's map, the save state's era and the player's position; a
// floor under the player in the water (a pier, a deck) found by a ray on physics layer 1 counts as the bottom.
Sample local_sample(const QNPlayer& player);

// The height of the ground a player at p stands on: flat 0.17 on the Nexus, mission and battle maps, else the
// terrain raised to any player-built floor of that era of the server's world under p.
double ground_for(engine::SceneTree& tree, std::string_view map, int era, const glm::dvec3& p);
// Records p as the account's safe position ("v42_safe") when it stands still on ground of the world or the
// Nexus, neither mounted nor in a vehicle.
void remember(engine::SceneTree& tree, engine::Variant& a, const glm::dvec3& p);
// Where the account appears when it joins; slot is its join slot among the Nexus spawn points.
glm::dvec3 restore(engine::SceneTree& tree, const engine::Variant& a, int64_t slot);
// Server: lava damage to the peer's player at p, at most once a second. False exactly when the hit was fatal and
// the player was moved to its safe spawn (the warp is broadcast).
bool server_damage(engine::SceneTree& tree, int peer, const glm::dvec3& p);

} // namespace QNV42Surface

// QNV42DamageTimes — each peer's last lava damage, in milliseconds of the tree's clock; one per tree, so a server
// tree and a client tree in one process keep their own.
class QNV42DamageTimes : public engine::Node {
    BEHAVIOUR_CLASS(QNV42DamageTimes, engine::Node)

    std::map<int, int64_t> last_ms;
};
