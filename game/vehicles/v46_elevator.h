// QNV46Elevator — when a player is safe from fall damage because it rides or stands in a lift cabin. Safety belongs
// to a validated cabin footprint, never to a flag a client could set: the client acquires it only by standing on a
// cabin floor without having fallen, the server only from a lift ticket or an arrival it checks at each pose.
// Also the fall tracker's reset every teleport uses, the jump out of a cabin and the server's lift data snapshot.
#pragma once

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
class QNV33Lift;

namespace QNV46Elevator {

// The player metadata of the client safe state {id, anchor, moving, started}.
inline constexpr std::string_view STATE = "ElevatorSafeState";
// The longest a moving state or a server ticket counts as safe, and the longest ride.
inline constexpr double MAX_TICKET_SECONDS = 12.0;
inline constexpr std::string_view JUMP_MARK = "v46_elevator_jump";

// Whether the point lies in the cabin footprint of the anchor.
bool inside(const glm::dvec3& point, const glm::dvec3& anchor);

// Client, for the local player.
void reset_fall(QNPlayer& player);
void clear_local(QNPlayer& player);
bool local_begin(QNPlayer& player, const QNV33Lift& lift, const glm::dvec3& anchor, bool moving = false);
bool local_finish(QNPlayer& player, const QNV33Lift& lift, const glm::dvec3& anchor);
bool local_safe(QNPlayer& player);
// The first thing of every physics step of the local player.
void local_update(QNPlayer& player);
// A jump during a ride or inside a safe cabin; false when there is none to leave.
bool jump(QNPlayer& player);

// Server.
bool server_safe(engine::SceneTree& tree, int peer, const glm::dvec3& point);
void server_finish(engine::SceneTree& tree, int peer, const std::string& lift_id, const glm::dvec3& anchor);
void cancel_server(engine::SceneTree& tree, int peer, std::string_view lift_id = "");
void clear_server(engine::SceneTree& tree, int peer);
void server_warp(engine::SceneTree& tree, int peer, const glm::dvec3& point);
// The peer's ticket, state, fall peak and airborne flag, null where it has none; restore puts back exactly that.
engine::Variant snapshot(engine::SceneTree& tree, int peer);
void restore(engine::SceneTree& tree, int peer, const engine::Variant& saved);

} // namespace QNV46Elevator

// QNV46ServerLifts — the server's lift tickets and lift safe states, per peer and in memory only; one per tree.
class QNV46ServerLifts : public engine::Node {
    BEHAVIOUR_CLASS(QNV46ServerLifts, engine::Node)

    // A start the server accepted: the cabin it starts in, the other one, and when the ride may finish (Unix s).
    struct Ticket {
        std::string id;
        glm::dvec3 origin{0.0};
        glm::dvec3 target{0.0};
        double until = 0.0;
    };
    // "moving" while a ticket holds, "arrived" after a finished ride.
    struct State {
        std::string id;
        glm::dvec3 anchor{0.0};
        std::string phase;
    };
    std::map<int, Ticket> tickets;
    std::map<int, State> states;
};
