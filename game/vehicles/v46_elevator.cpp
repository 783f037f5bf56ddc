// QNV46Elevator — the lift cabins' fall safety on both sides.
#include "game/vehicles/v46_elevator.h"

#include <cmath>

#include "engine/core/finite.h"
#include "engine/core/scene_tree.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/v26_maps.h"
#include "game/online/v33_social_standin.h"
#include "game/player/player.h"
#include "game/vehicles/v33_lift.h"
#include "game/vehicles/v37_physics.h"
#include "game/world/v42_surface.h"
#include "game/world/world.h"

using engine::Variant;

namespace QNV46Elevator {

namespace {

// Both are half extents around the anchor: the zone is 2.7 m square and reaches 0.72 m above and
// below it.
constexpr double REACH = 1.35;
constexpr double RISE = 0.72;
// A safe position stands at most this far above the cabin floor.
constexpr double ABOVE = 0.22;
constexpr float COYOTE = 0.12f;
constexpr float JUMP_BUFFER = 0.18f;

// Stricter than inside only upwards: heights from 0.72 below to 0.22 above the anchor pass. A
// player 0.3 above it is still inside but no longer standing, so a jump ends the protection.
bool standing_in(const glm::dvec3& p, const glm::dvec3& anchor) {
    return inside(p, anchor) && p.y - anchor.y <= ABOVE;
}

Variant point(const glm::dvec3& p) {
    return Variant::array({p.x, p.y, p.z});
}

// A malformed point becomes NaN, which inside rejects through its finite check, so a damaged
// anchor cannot count as a safe place.
glm::dvec3 point_of(const Variant& v) {
    if (!v.is_array() || v.size() != 3) {
        return glm::dvec3(std::nan(""));
    }
    return {engine::to_float(v[0], NAN), engine::to_float(v[1], NAN), engine::to_float(v[2], NAN)};
}

// The lifts of the loaded zone, in zone order.
std::vector<QNV33Lift*> lifts_of(const QNPlayer& player) {
    std::vector<QNV33Lift*> found;
    const QNWorld* world = QNWorld::of(player);
    engine::Node3D* zone = world != nullptr ? world->zone.get() : nullptr;
    if (zone == nullptr) {
        return found;
    }
    // Only direct children of the zone are searched; a lift nested deeper would not be found.
    for (const auto& child : zone->get_children()) {
        if (auto* lift = dynamic_cast<QNV33Lift*>(child.get())) {
            found.push_back(lift);
        }
    }
    return found;
}

QNV33Lift* lift_named(const QNPlayer& player, const std::string& id) {
    for (QNV33Lift* lift : lifts_of(player)) {
        if (lift->id == id) {
            return lift;
        }
    }
    return nullptr;
}

// A loaded world map of an era with lifts.
bool lift_world(const QNPlayer& player, const Game& game) {
    const QNWorld* world = QNWorld::of(player);
    const int era = eras::current(game.state);
    return world != nullptr && world->v33_present != nullptr && world->map_key == "world" && (era == 2 || era == 4);
}

bool rising(const QNPlayer& player) {
    return player.velocity.y > 0.0f;
}

} // namespace

bool inside(const glm::dvec3& p, const glm::dvec3& anchor) {
    return engine::finite(p) && engine::finite(anchor) && std::abs(p.x - anchor.x) <= REACH &&
           std::abs(p.z - anchor.z) <= REACH && std::abs(p.y - anchor.y) <= RISE;
}

// fall_local measures a landing from v37_fall_peak, so setting it to the present height makes any
// later fall start here. It uses position(), the same value fall_local reads.
void reset_fall(QNPlayer& player) {
    player.set_meta("v37_fall_peak", static_cast<double>(player.position().y));
    player.set_meta("v46_fall_distance", 0.0);
    player.set_meta("v46_fall_velocity", 0.0);
}

void clear_local(QNPlayer& player) {
    player.remove_meta(std::string(STATE));
}

// Marks the player as protected by this cabin and returns false, changing nothing, when the player
// is outside it. The start time matters only for a moving ride, which local_safe lets expire.
bool local_begin(QNPlayer& player, const QNV33Lift& lift, const glm::dvec3& anchor, bool moving) {
    engine::SceneTree* tree = player.get_tree();
    if (tree == nullptr || !inside(glm::dvec3(player.global_position()), anchor)) {
        return false;
    }
    player.set_meta(std::string(STATE), Variant{{"id", lift.id},
                                                {"anchor", point(anchor)},
                                                {"moving", moving},
                                                {"started", tree->clock().ticks_msec()}});
    reset_fall(player);
    return true;
}

bool local_finish(QNPlayer& player, const QNV33Lift& lift, const glm::dvec3& anchor) {
    if (!inside(glm::dvec3(player.global_position()), anchor)) {
        return false;
    }
    // Vertical speed left from the ride is dropped before the player is registered as standing in
    // a resting cabin, a state without a time limit.
    player.velocity.y = 0.0f;
    return local_begin(player, lift, anchor, false);
}

// Called by fall_local, which skips its fall count on true. The state is proved again at each
// call, and one failed condition removes it. Since each safe call resets the peak, a player who
// then leaves the cabin falls from cabin height and not from an older peak.
bool local_safe(QNPlayer& player) {
    const std::string key(STATE);
    if (!player.has_meta(key)) {
        return false;
    }
    engine::SceneTree* tree = player.get_tree();
    const Game* game = engine::find<Game>(tree);
    const QNWorld* world = QNWorld::of(player);
    const Variant state = player.get_meta(key);
    const std::string id = engine::text_field(state, "id");
    const glm::dvec3 anchor = point_of(engine::field(state, "anchor"));
    const double seconds =
        tree != nullptr ? static_cast<double>(tree->clock().ticks_msec() - engine::int_field(state, "started")) / 1000.0
                        : 0.0;
    // The lift must still exist in the loaded zone and belong to the current era, so a state
    // carried over a map or era change ends here.
    const bool valid = game != nullptr && world != nullptr && world->map_key == "world" &&
                       lift_named(player, id) != nullptr && eras::current(game->state) == QNV33Lift::era_for(id) &&
                       standing_in(glm::dvec3(player.global_position()), anchor) &&
                       (!engine::bool_field(state, "moving") || seconds <= MAX_TICKET_SECONDS);
    if (!valid) {
        clear_local(player);
        return false;
    }
    reset_fall(player);
    return true;
}

// Works in three modes: a protected player is rechecked or jumps out, a player who has jumped out
// waits to land clear of the cabins, and any other player standing on a cabin floor becomes
// protected.
void local_update(QNPlayer& player) {
    if (player.has_meta(std::string(STATE))) {
        if (player.jump_requested) {
            jump(player);
        } else {
            local_safe(player);
        }
        return;
    }
    const Game* game = engine::find<Game>(player.get_tree());
    if (game == nullptr || !lift_world(player, *game) || !player.is_on_floor() || rising(player)) {
        return;
    }
    const glm::dvec3 p(player.global_position());
    const std::vector<QNV33Lift*> lifts = lifts_of(player);
    if (player.has_meta(std::string(JUMP_MARK))) {
        // The jump out holds until the player has landed outside every cabin.
        for (const QNV33Lift* lift : lifts) {
            // Both stops of each lift are tested, because the jump may end in the cabin zone at
            // either end.
            if (inside(p, lift->anchors[0]) || inside(p, lift->anchors[1])) {
                return;
            }
        }
        player.remove_meta(std::string(JUMP_MARK));
        return;
    }
    // This runs before the step's move, so a real fall that lands in a cabin is still counted.
    const Variant& mark = player.get_meta("v37_fall_peak");
    const double peak = mark.is_number() ? engine::to_float(mark, p.y) : p.y;
    // A drop of 4.8 m or more is left for fall_local to charge: from a peak of 10, landing at 5
    // gives no protection, landing at 7 does. The negated test also turns away a NaN peak.
    if (!(peak - p.y < QNV37Physics::SAFE_FALL)) {
        return;
    }
    for (const QNV33Lift* lift : lifts) {
        for (const glm::dvec3& anchor : lift->anchors) {
            if (inside(p, anchor)) {
                local_begin(player, *lift, anchor, false);
                return;
            }
        }
    }
}

// Leaves a lift by jumping, either from the protected state or during a ride marked by
// v33_lifting. Returns false and changes nothing when the player is in neither, is dead, or the
// game is not running.
bool jump(QNPlayer& player) {
    const Game* game = engine::find<Game>(player.get_tree());
    const bool safe = player.has_meta(std::string(STATE));
    if (game == nullptr || player.dead || !game->started || game->paused ||
        (!safe && !engine::to_bool(player.get_meta("v33_lifting")))) {
        return false;
    }
    // The id has to be read before clear_local removes the state. Without a state, or when its
    // lift is gone, the first lift with a trip under way is taken.
    QNV33Lift* lift =
        safe ? lift_named(player, engine::text_field(player.get_meta(std::string(STATE)), "id")) : nullptr;
    if (lift == nullptr) {
        for (QNV33Lift* candidate : lifts_of(player)) {
            if (candidate->trip) {
                lift = candidate;
                break;
            }
        }
    }
    clear_local(player);
    // Without this mark, local_update would protect the player again on the next step that still
    // finds them on the cabin floor, undoing the jump.
    player.set_meta(std::string(JUMP_MARK), true);
    player.remove_meta("v33_lifting");
    reset_fall(player);
    if (lift != nullptr && lift->trip) {
        lift->cancel_trip(true);
    }
    // The grace time and the buffer let the jump go through even if the cabin floor no longer
    // counts as ground. The request stays set, but with the state removed local_update does not
    // call jump again for it.
    player.coyote_time = COYOTE;
    player.jump_requested = true;
    player.jump_buffer = JUMP_BUFFER;
    return true;
}

// server_pose asks this before its own fall count and skips that count on true. A live ticket sets
// or renews the state, then the state is checked against the pose; any mismatch drops both.
bool server_safe(engine::SceneTree& tree, int peer, const glm::dvec3& p) {
    auto* social = tree.find<V33Social>();
    const Variant* a = social != nullptr ? social->account(peer) : nullptr;
    // A missing account gives era -1, which is no lift era, so the peer's lift records are
    // cancelled.
    const int64_t era = a != nullptr ? engine::int_field(*a, "era", -1) : -1;
    if ((era != 2 && era != 4) || QNV26Maps::peer_key(QNV26Maps::session(tree), peer) != "world") {
        cancel_server(tree, peer);
        return false;
    }
    auto& lifts = tree.service<QNV46ServerLifts>();
    if (const auto ticket = lifts.tickets.find(peer); ticket != lifts.tickets.end()) {
        const QNV46ServerLifts::Ticket& t = ticket->second;
        // The ticket is accepted for longer than until, by the difference between
        // MAX_TICKET_SECONDS and the ride time, which leaves room for late poses.
        const double latest = t.until + MAX_TICKET_SECONDS - QNV33Lift::TIME;
        if (!QNV33Lift::known(t.id) || era != QNV33Lift::era_for(t.id) || tree.clock().unix_time() > latest ||
            !standing_in(p, t.origin)) {
            cancel_server(tree, peer);
            return false;
        }
        // While a ticket exists, each accepted pose writes the origin and "moving" here, so a
        // rider is protected at the departure stop until server_finish sets the arrival.
        lifts.states[peer] = {t.id, t.origin, "moving"};
    }
    const auto state = lifts.states.find(peer);
    if (state == lifts.states.end()) {
        return false;
    }
    if (era != QNV33Lift::era_for(state->second.id) || !standing_in(p, state->second.anchor)) {
        cancel_server(tree, peer);
        return false;
    }
    auto& falls = tree.service<QNV37FallTables>();
    // The peak follows the rider and the airborne mark goes, so a fall after leaving the cabin is
    // counted from this height.
    falls.peaks[peer] = p.y;
    falls.airborne.erase(peer);
    return true;
}

// Without the new peak, a ride down from 20 to 0 would look like a 20 m fall on the next pose. The
// ticket is not erased here; while one remains, the next server_safe checks against its origin and
// not this anchor.
void server_finish(engine::SceneTree& tree, int peer, const std::string& lift_id, const glm::dvec3& anchor) {
    tree.service<QNV46ServerLifts>().states[peer] = {lift_id, anchor, "arrived"};
    auto& falls = tree.service<QNV37FallTables>();
    falls.peaks[peer] = anchor.y;
    falls.airborne.erase(peer);
}

void cancel_server(engine::SceneTree& tree, int peer, std::string_view lift_id) {
    auto& lifts = tree.service<QNV46ServerLifts>();
    const auto ticket = lifts.tickets.find(peer);
    // A lift id protects a newer ticket for another lift from a late cancel. With an empty id, or
    // when the peer has no ticket, ticket and state are both dropped.
    if (!lift_id.empty() && ticket != lifts.tickets.end() && ticket->second.id != lift_id) {
        return;
    }
    lifts.tickets.erase(peer);
    lifts.states.erase(peer);
}

void clear_server(engine::SceneTree& tree, int peer) {
    cancel_server(tree, peer);
}

void server_warp(engine::SceneTree& tree, int peer, const glm::dvec3& p) {
    auto& lifts = tree.service<QNV46ServerLifts>();
    const auto state = lifts.states.find(peer);
    // The warp that ends a ride lands in the arrived cabin and keeps its state; any other warp
    // cancels it. The wider inside test is used, so a target slightly above the floor still
    // passes.
    if (state == lifts.states.end() || state->second.phase != "arrived" || !inside(p, state->second.anchor)) {
        cancel_server(tree, peer);
    }
}

// Copies the peer's lift and fall records into one Variant for restore. Null stands for no entry,
// which differs from a stored peak of 0 or an airborne value of false.
Variant snapshot(engine::SceneTree& tree, int peer) {
    const auto& lifts = tree.service<QNV46ServerLifts>();
    const auto& falls = tree.service<QNV37FallTables>();
    Variant saved{{"ticket", nullptr}, {"state", nullptr}, {"peak", nullptr}, {"airborne", nullptr}};
    if (const auto t = lifts.tickets.find(peer); t != lifts.tickets.end()) {
        saved["ticket"] = Variant{{"id", t->second.id},
                                  {"origin", point(t->second.origin)},
                                  {"target", point(t->second.target)},
                                  {"until", t->second.until}};
    }
    if (const auto s = lifts.states.find(peer); s != lifts.states.end()) {
        saved["state"] = Variant{{"id", s->second.id}, {"anchor", point(s->second.anchor)}, {"phase", s->second.phase}};
    }
    if (const auto peak = falls.peaks.find(peer); peak != falls.peaks.end()) {
        saved["peak"] = peak->second;
    }
    if (const auto air = falls.airborne.find(peer); air != falls.airborne.end()) {
        saved["airborne"] = air->second;
    }
    return saved;
}

// Puts the four records back as snapshot saw them. A null or wrongly typed part erases the current
// entry, so records created after the snapshot do not survive.
void restore(engine::SceneTree& tree, int peer, const Variant& saved) {
    auto& lifts = tree.service<QNV46ServerLifts>();
    auto& falls = tree.service<QNV37FallTables>();
    const Variant& ticket = engine::field(saved, "ticket");
    if (ticket.is_object()) {
        lifts.tickets[peer] = {engine::text_field(ticket, "id"), point_of(engine::field(ticket, "origin")),
                               point_of(engine::field(ticket, "target")), engine::float_field(ticket, "until")};
    } else {
        lifts.tickets.erase(peer);
    }
    const Variant& state = engine::field(saved, "state");
    if (state.is_object()) {
        lifts.states[peer] = {engine::text_field(state, "id"), point_of(engine::field(state, "anchor")),
                              engine::text_field(state, "phase")};
    } else {
        lifts.states.erase(peer);
    }
    const Variant& peak = engine::field(saved, "peak");
    if (peak.is_number()) {
        falls.peaks[peer] = engine::to_float(peak);
    } else {
        falls.peaks.erase(peer);
    }
    const Variant& airborne = engine::field(saved, "airborne");
    if (airborne.is_boolean()) {
        falls.airborne[peer] = engine::to_bool(airborne);
    } else {
        falls.airborne.erase(peer);
    }
}

} // namespace QNV46Elevator
