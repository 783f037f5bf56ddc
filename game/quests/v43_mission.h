// QNV43Mission — private missions: a short fight in the closed arena of the map "mission" (four guards, then a
// boss), kept in the account record of every participant (`v43_mission`) so it outlives restarts and
// reconnections. The rules every run follows (creation, the once-per-run reward, leaving, placement at login) and
// the client's views of a run (the arena, the return rift, the objective line, the aim assist, the Nexus's
// solo-rift portals).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"

class QNPlayer;
class QNWorld;
namespace engine {
class Node3D;
}

namespace QNV43Mission {

inline constexpr const char* MAP = "mission";
// Where a run starts and a fallen or lost player is put; the return rift; the half width of the valid area.
inline constexpr glm::dvec3 SPAWN{0.0, 0.17, 17.0};
inline constexpr glm::dvec3 EXIT{0.0, 0.17, 22.0};
inline constexpr double LIMIT = 29.0;
inline constexpr double TOP = 12.0;
inline constexpr int GUARDS = 4;
inline constexpr size_t MAX_RECEIPTS = 512;
inline constexpr int64_t REWARD_COINS = 100;
inline constexpr double REWARD_XP = 150.0;
inline constexpr int64_t REWARD_CRYSTAL = 3;

// Era to the solo rift's title and to the boss's name.
inline constexpr std::array<const char*, 6> TITLES{"FALIA JURASICĂ", "FALIA MEDIEVALĂ",   "FALIA VIITORULUI",
                                                   "FALIA ANTICĂ",   "FALIA PREZENTULUI", "FALIA INDUSTRIALĂ"};
inline constexpr std::array<const char*, 6> BOSSES{"Paznicul junglei", "Cavalerul ecourilor", "Santinela temporală",
                                                   "Colosul de bronz", "Paznicul rețelei",    "Mașina ceasornicului"};
inline constexpr const char* GUARD_NAME = "Paznic al Faliei";
inline constexpr const char* RETURN_TEXT = "RETURN TO ONLINE HOUSE";

// The account or state has a run with an instance.
bool active(const engine::Variant& a);
// The run belongs to an Online House room: the room service set its mode and the account is in a room.
bool in_room(const engine::Variant& a);
// The era's solo rift in the Nexus: 3 m along the division's direction and 9 m across it from its centre.
glm::vec3 portal(int64_t era);
// The profile field `v43_context`.
engine::Variant context(const engine::Variant& a);
// The four guards and the boss of a run of the era, ready to fight.
engine::Variant enemies(int64_t era);
// A new run of the era for the account, returning to origin; the player is put at SPAWN.
void enter(engine::Variant& a, int64_t era, const glm::dvec3& origin);
// Pays the run's reward once per instance; false when nothing was paid.
bool claim(engine::Variant& a);
// Ends the run and puts the player back in its Nexus division.
void leave(engine::Variant& a);
// A login inside a run: the player stands in the arena, a lost position at SPAWN.
void reconnect(engine::Variant& a);
// Whether an enemy row may be struck or shown: alive, and the boss only once the four guards are down.
bool targetable(const engine::Variant& run, const engine::Variant& enemy);
// Lowers an enemy's hp by damage (not below 0) and, at 0, counts the kill: the boss is down and the reward
// claimed, or one more guard (at most four) and the phase that follows.
void strike(engine::Variant& a, engine::Variant& enemy, double damage);

// Client views.
void build(QNWorld& w);
void render_portal(QNWorld& w, engine::Node3D& root, int64_t era);
void exit_menu();
std::string objective();
glm::vec3 aim(const QNPlayer& player, double range_limit);
void menu(int64_t era);

} // namespace QNV43Mission
