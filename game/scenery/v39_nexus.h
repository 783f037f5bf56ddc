// QNV39Nexus — the six fenced era divisions around the Nexus plaza: their table and the geometry built from it
// (direction, gate, approach and spawn points, fence sections), the gate crossing and era access tests that the
// client and the server both apply, the hub checkpoint and the participant scaling of division events.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"

class Game;
namespace engine {
class SceneTree;
}

namespace QNV39Nexus {

// The half-size of the walkable Nexus square.
inline constexpr double MAP_LIMIT = 219.0;
// The half-size the shared map shows.
inline constexpr double MAP_VIEW_LIMIT = 179.0;
// The era value that stands for the central services.
inline constexpr int64_t CENTRAL = -1;
// A division's circle, and the circle inside which its era must be open.
inline constexpr double RADIUS = 36.0;
inline constexpr double ACCESS_RADIUS = 36.0;
// How far from the gate's axis a crossing may pass.
inline constexpr double GATE_HALF_WIDTH = 3.2;
// The fence is cut into this many equal sections, counted from the gate.
inline constexpr int FENCE_SECTIONS = 72;

struct Division {
    int64_t era;
    const char* name;
    const char* sector;
    glm::vec3 center;
    const char* color;
};
// In the era progression order, 60 degrees apart, starting north and turning through west.
inline constexpr std::array<Division, 6> HUBS{{
    {0, "NEXUS JURASIC", "NORD", {0.0f, 0.17f, -110.0f}, "72d99e"},
    {3, "NEXUS ANTIC", "NORD-VEST", {-95.2628f, 0.17f, -55.0f}, "e6bb70"},
    {1, "NEXUS MEDIEVAL", "SUD-VEST", {-95.2628f, 0.17f, 55.0f}, "b69be8"},
    {5, "NEXUS INDUSTRIAL", "SUD", {0.0f, 0.17f, 110.0f}, "e4aa78"},
    {4, "NEXUS PREZENT", "SUD-EST", {95.2628f, 0.17f, 55.0f}, "7ccedb"},
    {2, "NEXUS VIITOR", "NORD-EST", {95.2628f, 0.17f, -55.0f}, "99aaff"},
}};

// The era's row, or null for an era without a division.
const Division* division(int64_t era);
// {"era", "name", "sector", "center", "color"} of the era's division, or an empty object.
engine::Variant division_record(int64_t era);

// The horizontal unit vector from the Nexus centre towards the division; zero for an era without one.
glm::vec3 direction(int64_t era);
// The direction turned a quarter turn about the vertical axis: (d.z, 0, -d.x).
glm::vec3 side(int64_t era);
// The gate point on the circle, on the side facing the Nexus centre.
glm::vec3 rift(int64_t era);
// One of three points 8 m before the gate on the Nexus side, 1.4 m apart (slot mod 3).
glm::vec3 approach(int64_t era, int64_t slot = 0);
// One of ten points on a line across the division 15 m from its centre towards the gate (slot mod 10); the
// plaza ring spawn raised 0.15 m for an era without a division.
glm::vec3 spawn(int64_t era, int64_t slot = 0);
// The era of the first division whose centre lies within radius of the point horizontally, else CENTRAL.
int64_t hub_at(const glm::dvec3& point, double radius = RADIUS);

// Whether the point is closer than 7 m to any division's quartermaster, centre + (13, 0, 6).
bool merchant(const glm::dvec3& point);

// One fence section: its centre point on the circle, its angle from the gate direction (radians, turning
// towards side), and whether it is left out to open the gate.
struct FenceSection {
    glm::vec3 center;
    double angle;
    bool left_out;
};
FenceSection fence_section(int64_t era, int index);

// Whether a move may go from one point to the other: every place where it meets a division's circle must lie in
// that division's gate, below its ring. A non-finite point refuses the move.
bool crossing_valid(const glm::dvec3& from, const glm::dvec3& to);
// Whether the account may stand at the point: outside every division, or in one whose era is open for it.
bool access(const engine::Variant& account, const glm::dvec3& point);
// A pose on the Nexus: inside the map square, allowed by access, and reached from the last known position
// (the point itself when there is none) by a valid crossing.
bool pose_valid(const engine::Variant& account, const std::optional<glm::dvec3>& last, const glm::dvec3& point);
// Server: a peer off the Nexus map always passes; one on it must give a valid pose from its player row.
bool position_valid(engine::SceneTree& tree, int peer, const glm::dvec3& point);
// Server: the connected players on the Nexus map standing in the era's division.
int64_t count(engine::SceneTree& tree, int64_t era);

// The multipliers of a division event for its participant count (clamped to 1..10).
struct Scaling {
    double hp;
    double damage;
    int64_t extra_enemies;
};
Scaling scaling(int64_t count);

// The account's hub checkpoint when that era has a division and is open for it, else CENTRAL.
int64_t checkpoint(const engine::Variant& account);
// The checkpoint division's spawn, else the plaza ring spawn for the slot.
glm::vec3 restore_spawn(const engine::Variant& account, int64_t slot = 0);

// Server: the peers of the entry batch the current v39_activity accepted and not yet committed, and whether that
// batch enters the arena. Only valid between that request's apply and its commit.
inline std::vector<int> staged;
inline bool staged_arena = false;

// Server: each peer's pending position corrections in the hub, dropped when the peer leaves.
inline std::map<int, engine::Variant> corrections;

// Server: the peer is signed in, alive, free on foot, trading nothing, in no co-op event and holding no return
// ticket of a separate arena map.
bool ready_peer(engine::SceneTree& tree, int peer);
// Opens a contract for the era unless one is open; a claimed one is replaced.
std::string quest_accept(engine::Variant& account, int64_t era);
// Server, from the co-op event for each player an enemy's death counts for: one more kill (at most 6), and the
// boss when the enemy row says `boss`, for an open contract of the era of the division that started the event.
void quest_progress(engine::SceneTree& tree, engine::Variant& account, const engine::Variant& enemy);
// Server: one v39_ request of the peer on its account; "" or the refusal. Checks everything before changing.
std::string apply(engine::SceneTree& tree, int peer, engine::Variant& account, const std::string& kind,
                  const engine::Variant& data);
// The dispatcher's hooks around a v39_ request: the co-op tables a group entry changes, put back (clearing the
// batch) when the request is refused afterwards or not saved, and the batch sent on its way once saved.
engine::Variant backup(engine::SceneTree& tree);
void rollback(engine::SceneTree& tree, const engine::Variant& record);
void commit(engine::SceneTree& tree);

// Client: walks the player to a division's approach point, through the server while online.
void local_travel(Game& game, int64_t era);

} // namespace QNV39Nexus
