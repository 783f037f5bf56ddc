// QNV37Physics — fall damage and vehicle impact damage, on both sides: the client counts its own falls in solo
// play, the server counts every pushed pose online, so a client cannot skip a fall.
#pragma once

#include <map>

#include <glm/vec3.hpp>

#include "engine/core/node.h"

namespace engine {
class CollisionObject3D;
class SceneTree;
} // namespace engine
class QNPlayer;

namespace QNV37Physics {

// Falls shorter than this cost nothing; from FATAL_FALL on they kill.
inline constexpr double SAFE_FALL = 4.8;
inline constexpr double FATAL_FALL = 20.0;
// No impact counts below this speed (m/s).
inline constexpr double IMPACT_SPEED = 3.0;
inline constexpr double KNOCK_SECONDS = 2.0;
// A pushed pose dropping faster than this (m/s), or by more than AIRBORNE_DROP, marks the player airborne.
inline constexpr double WALK_DESCENT = 6.0;
inline constexpr double AIRBORNE_DROP = 0.5;

// The HP a fall of `height` metres takes from a player of `max_hp`.
double fall_damage(double height, double max_hp = 100.0);
// The HP a vehicle at `speed` m/s takes from a creature it runs into.
double damage_for_speed(double speed);

// Solo: the local player's fall, after each move of its physics step.
void fall_local(QNPlayer& player);
// Server: one pushed pose of the peer, before it replaces the peer's live row. False when the pose ended in a
// fatal fall that moved the player, so the pose is not to be taken.
bool server_pose(engine::SceneTree& tree, int peer, const glm::dvec3& p);
// Offline: a vehicle's drive step ran into `other` at `speed`; a living creature there is knocked down and hurt.
void impact_offline(engine::CollisionObject3D& other, double speed);

} // namespace QNV37Physics

// QNV37FallTables — the server's fall tracker, per peer and in memory only: the highest height since the last
// ground contact and whether a fast descent was seen since. One per tree, so a host's server keeps its own.
class QNV37FallTables : public engine::Node {
    BEHAVIOUR_CLASS(QNV37FallTables, engine::Node)

    std::map<int, double> peaks;
    std::map<int, bool> airborne;

    void forget(int peer) {
        peaks.erase(peer);
        airborne.erase(peer);
    }
};
