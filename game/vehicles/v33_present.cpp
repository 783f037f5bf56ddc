// QNV33Present — the present eras' vehicle manager: boarding, the seats, the exit, the ride step and the shared
// vehicle state online.
#include "game/vehicles/v33_present.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/physics/physics_space.h"
#include "engine/physics/shapes.h"
#include "engine/scene3d/label_3d.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/ledger.h"
#include "game/core/records.h"
#include "game/geometry/visual.h"
#include "game/online/v33_social_standin.h"
#include "game/online/v33_vehicle_state.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/player/v28_movement.h"
#include "game/player/v48_visual.h"
#include "game/vehicles/v26_mounts.h"
#include "game/vehicles/v28_bike_combat_standin.h"
#include "game/vehicles/v34_driving.h"
#include "game/vehicles/v35_vehicle.h"
#include "game/vehicles/v37_vehicles.h"
#include "game/vehicles/v41_facing.h"
#include "game/vehicles/v46_elevator.h"
#include "game/world/world.h"

namespace {

using engine::Variant;

// Riding hints. BIKE_HINT differs only by the Aim/Fire part, because seat_player lets a bike
// driver fight while it clears aiming for car and yacht drivers. NO_EXIT is shown when exit_point
// finds no free ground.
constexpr const char* RIDE_HINT = "Joystick/WASD • S/reverse • B/brake • Action/ieșire";
constexpr const char* BIKE_HINT = "Joystick/WASD • S/reverse • B/brake • Action/ieșire • Aim/Fire";
constexpr const char* NO_EXIT = "Apropie-te de un loc liber pentru ieșire.";
// The firearms a rider on a bike takes up in place of a melee weapon, the first owned one.
constexpr std::array<const char*, 3> BIKE_ARMS = {"v25_revolver", "v25_compact_auto", "rifle"};

// The exit search tries these distances in order, nearest first, with EXIT_DIRECTIONS probes on
// each ring, so at most 6 × 8 = 48 probes are made per call.
constexpr std::array<float, 6> EXIT_RINGS = {2.0f, 3.8f, 5.8f, 7.6f, 9.0f, 10.5f};
constexpr int EXIT_DIRECTIONS = 8;
// Each ray runs from 4 above the vehicle's origin height to 9 below it, so ground on a slope or
// under a raised vehicle can still be found.
constexpr float PROBE_ABOVE = 4.0f;
constexpr float PROBE_BELOW = 9.0f;
// Lowest upward part of a ground normal that counts as standable: 0.72 is a slope of about 44
// degrees, and anything steeper is rejected.
constexpr float STANDING_NORMAL = 0.72f;
constexpr float STAND_LIFT = 0.10f;
constexpr float BODY_RADIUS = 0.35f;
constexpr float BODY_HEIGHT = 1.85f;
// Height of the test capsule's centre above the standing point. It is slightly more than half of
// BODY_HEIGHT (0.96 against 0.925), and the standing point is itself STAND_LIFT above the ground,
// so the two offsets add up.
constexpr float BODY_CENTRE = 0.96f;
constexpr uint32_t WORLD = 1;
// The room test checks two more layer bits than the ground ray does: a spot needs world ground
// under it, but objects on the other layers can also block it.
constexpr uint32_t ROOM_MASK = 1 | 4 | 8;
constexpr float LABEL_HEIGHT = 3.3f;
constexpr float LABEL_RANGE = 15.0f;

// Entry offsets are in the vehicle's own space, with the driver at +X and the passenger at -X, so
// the two markers stay on opposite sides however the vehicle is turned.
const glm::vec3 CAR_ENTRY{2.0f, 0.0f, 0.0f};
const glm::vec3 BIKE_ENTRY{0.9f, 0.0f, 0.0f};
const glm::vec3 PASSENGER_ENTRY{-2.0f, 0.0f, 0.8f};

// The seated poses' joints (hips, legs, knees, arms, elbows) of a car or yacht driver.
constexpr float SEATED_HIPS = 0.59f;
// Joint angles are in radians: 0.98 is about 56 degrees at the legs, and -1.3 is about 74 degrees
// the other way at the knees.
constexpr float SEATED_LEGS = 0.98f;
constexpr float SEATED_KNEES = -1.3f;
constexpr float SEATED_ARMS = 0.65f;
constexpr float SEATED_ELBOWS = 0.45f;

Game* game_of(const engine::Node& node) {
    return game_context::game_of(node);
}

Ledger* ledger_of(const engine::Node& node) {
    return engine::find<V9World>(node);
}

bool hover_row(const std::string& id) {
    const auto row = QNV33VehicleTables::SPAWNS.find(id);
    return row != QNV33VehicleTables::SPAWNS.end() && row->second.hover;
}

// True for rows that are not marked empty. show_vehicles uses this to pick the cars whose driver
// figure it has to switch; an unknown id gives false.
bool seated_driver_row(const std::string& id) {
    const auto row = QNV33VehicleTables::SPAWNS.find(id);
    return row != QNV33VehicleTables::SPAWNS.end() && !row->second.empty;
}

std::string entry_text(const QNV33Vehicle& v) {
    if (v.kind == "yacht") {
        return "BOARD YACHT";
    }
    return v.kind == "bike" ? "ENTER VEHICLE • MOTORCYCLE" : "ENTER VEHICLE • CAR";
}

// Adds the marker as a child of the vehicle, so an interactable that refers to it moves along when
// the vehicle is driven or placed from shared state.
engine::Node3D* marker(QNV33Vehicle& v, const std::string& name, const glm::vec3& at) {
    auto* node = v.add_new<engine::Node3D>(name);
    node->set_position(at);
    return node;
}

void turn(const engine::NodeRef<engine::Node3D>& ref, const glm::vec3& rotation) {
    if (engine::Node3D* node = ref.get()) {
        node->set_rotation(rotation);
    }
}

void turn_all(const std::vector<engine::NodeRef<engine::Node3D>>& refs, const glm::vec3& rotation) {
    for (const auto& ref : refs) {
        turn(ref, rotation);
    }
}

// The car or yacht driver's legs and arms before the seated pose places the figure.
void seated_limbs(AvatarModel& m) {
    // Only the height of the hips changes; their x and z are kept. Each joint is optional, so a
    // model that lacks one is posed as far as it goes.
    if (engine::Node3D* hips = m.hips.get()) {
        hips->set_position({hips->position().x, SEATED_HIPS, hips->position().z});
    }
    turn_all(m.legs, {SEATED_LEGS, 0.0f, 0.0f});
    turn_all(m.knees, {SEATED_KNEES, 0.0f, 0.0f});
    turn_all(m.arms, {SEATED_ARMS, 0.0f, 0.0f});
    turn_all(m.elbows, {SEATED_ELBOWS, 0.0f, 0.0f});
}

// Accepts null and writes the flag only on a change, so callers can run it each frame without
// setting visibility again for nothing.
void show(engine::Node3D* node, bool on) {
    if (node != nullptr && node->is_visible() != on) {
        node->set_visible(on);
    }
}

} // namespace

// Returns null without creating anything unless the era is 2 or 4 and the world has a zone.
// Otherwise the manager becomes a child of the zone and is stored in the world before setup runs,
// so it is reachable while the vehicles are being built.
QNV33Present* QNV33Present::create(QNWorld& world, int era) {
    engine::Node3D* zone = world.zone.get();
    if ((era != 2 && era != 4) || zone == nullptr) {
        return nullptr;
    }
    auto* manager = zone->add_new<QNV33Present>();
    manager->name = "V33Present";
    manager->set_process_priority(PROCESS_PRIORITY);
    world.v33_present = manager;
    manager->setup(world, era);
    return manager;
}

void QNV33Present::setup(QNWorld& world, int era) {
    w = &world;
    set_process(true);
    engine::Node3D* zone = world.zone.get();
    if (zone == nullptr) {
        return;
    }
    // Only the rows of the requested era are built, so `vehicles` holds no id of another era, and
    // vehicle() returns null for such an id.
    for (const auto& [id, row] : QNV33VehicleTables::SPAWNS) {
        if (row.era != era) {
            continue;
        }
        auto* v = zone->add_new<QNV33Vehicle>();
        v->build(id, row.kind, !row.empty);
        v->set_position(row.p);
        // Yachts start turned by half a circle; the other kinds start with zero yaw.
        v->set_rotation({0.0f, row.kind == "yacht" ? glm::pi<float>() : 0.0f, 0.0f});
        vehicles[id] = v;
        const glm::vec3 entry =
            row.kind == "yacht" ? QNV37Vehicles::BOARD : (row.kind == "bike" ? BIKE_ENTRY : CAR_ENTRY);
        // The entry carries the vehicle id as data and refers to the marker, not the vehicle, so
        // the prompt belongs to the door side or the boarding point.
        world.interactables.push_back({engine::NodeRef<engine::Node3D>(marker(*v, "DriverEntry", entry)),
                                       Variant{{"type", "v33_vehicle"}, {"id", id}, {"text", entry_text(*v)}}});
        if (passenger_seats(*v)) {
            world.interactables.push_back(
                {engine::NodeRef<engine::Node3D>(marker(*v, "PassengerEntry", PASSENGER_ENTRY)),
                 Variant{{"type", "v48_passenger"}, {"id", id}, {"text", "ENTER AS PASSENGER"}}});
        }
        if (engine::Label3D* label = QNVisual::label(v, row.kind == "yacht" ? "AURORA • BOARD YACHT" : "ENTER VEHICLE",
                                                     {0.0f, LABEL_HEIGHT, 0.0f}, engine::Color::hex("f2f5f7"), 18)) {
            label->visibility_range_end = LABEL_RANGE;
        }
    }
}

QNV33Vehicle* QNV33Present::vehicle(const std::string& id) const {
    const auto found = vehicles.find(id);
    return found != vehicles.end() ? found->second.get() : nullptr;
}

// Resolves the ridden vehicle from its id on each call. An empty id, an unknown id and a vehicle
// node that is gone all read as not riding.
QNV33Vehicle* QNV33Present::ridden() const {
    return current.empty() ? nullptr : vehicle(current);
}

bool QNV33Present::riding() const {
    return ridden() != nullptr;
}

// The point that mount measures REACH from. A yacht uses its boarding point turned into world
// space; the other kinds use their origin, not the offset entry markers.
glm::vec3 QNV33Present::access_point(const QNV33Vehicle& v) {
    return v.kind == "yacht" ? v.global_transform().xform(QNV37Vehicles::BOARD) : v.global_position();
}

// Only cars that are not hover rows take passengers. Setup and mount both ask this, so a vehicle
// without a passenger marker also refuses a direct passenger call.
bool QNV33Present::passenger_seats(const QNV33Vehicle& v) {
    return v.kind == "car" && !hover_row(v.id);
}

QNPlayer* QNV33Present::player() const {
    const QNWorld* world = w.get();
    return world != nullptr ? world->player.get() : nullptr;
}

bool QNV33Present::online() const {
    return game_context::online(*this);
}

bool QNV33Present::lifting() const {
    const QNPlayer* p = player();
    return p != nullptr && engine::to_bool(p->get_meta("v33_lifting"));
}

bool QNV33Present::driving(const std::string& id) const {
    return current == id && current_seat == 0;
}

// Refuses while already riding, during a lift trip, for an unknown vehicle or beyond REACH.
// Offline the seat is taken at once, seat 0 for the driver and 1 for a passenger. Online it only
// sends a request and returns whether that was accepted for sending; the seat changes later, when
// sync_seat reads it from the profile.
bool QNV33Present::mount(const std::string& id, bool as_passenger) {
    QNV33Vehicle* v = vehicle(id);
    const QNPlayer* p = player();
    if (riding() || v == nullptr || p == nullptr || lifting() ||
        glm::distance(p->global_position(), access_point(*v)) > REACH) {
        return false;
    }
    if (as_passenger && !passenger_seats(*v)) {
        return false;
    }
    if (online()) {
        Ledger* ledger = ledger_of(*this);
        return ledger != nullptr && ledger->request(as_passenger ? "v48_passenger" : "v33_mount", Variant{{"id", id}});
    }
    apply_mount(id, as_passenger ? 1 : 0);
    return true;
}

// Takes the seat without any reach or seat check, as both mount and sync_seat decide that
// beforehand. It also runs for a change of seat within the same vehicle.
void QNV33Present::apply_mount(const std::string& id, int seat_index) {
    current = id;
    current_seat = seat_index;
    QNV33Vehicle* v = vehicle(id);
    QNPlayer* p = player();
    if (v == nullptr || p == nullptr) {
        return;
    }
    // The rider must not collide while seated, or the body placed inside the vehicle would push
    // against it. finish_exit puts both values back, so any way out of a seat has to go through
    // it.
    p->set_collision_layer(0);
    p->set_collision_mask(0);
    p->velocity = glm::vec3(0.0f);
    p->swimming = false;
    if (v->kind == "bike") {
        arm_for_bike(*p);
    }
    p->yaw = v->yaw();
    p->aiming = false;
    if (Game* g = game_of(*this)) {
        g->say(v->kind == "bike" ? BIKE_HINT : RIDE_HINT);
    }
}

// Does nothing if the held weapon is not a melee one. Otherwise the order of BIKE_ARMS decides: a
// player who owns v25_compact_auto and rifle gets v25_compact_auto. With none owned the melee
// weapon stays equipped, and seat_player hides it.
void QNV33Present::arm_for_bike(QNPlayer& p) {
    Game* g = game_of(*this);
    if (g == nullptr || !p.melee_weapon()) {
        return;
    }
    const Variant& owned = engine::field(g->state, "weapons");
    for (const char* weapon : BIKE_ARMS) {
        if (records::holds(owned, weapon)) {
            g->equip_weapon(weapon);
            return;
        }
    }
}

// Searches outward from the vehicle and returns the first spot with standable ground and room for
// a body. If none is found, a yacht falls back to its boarding point and other kinds return
// infinity, which callers must test with isfinite before using the result.
glm::vec3 QNV33Present::exit_point() const {
    const QNV33Vehicle* v = ridden();
    engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(*this);
    constexpr float NONE = std::numeric_limits<float>::infinity();
    if (v == nullptr || space == nullptr) {
        return glm::vec3(NONE);
    }
    // The vehicle and the player are left out of both queries; otherwise the ray could take the
    // vehicle's own roof as ground and the seated player could block the spot.
    std::vector<const engine::CollisionObject3D*> exclude{v};
    if (const QNPlayer* p = player()) {
        exclude.push_back(p);
    }
    const auto body = std::make_shared<engine::CapsuleShape3D>(BODY_RADIUS, BODY_HEIGHT);
    const glm::vec3 centre = v->global_position();
    for (const float radius : EXIT_RINGS) {
        for (int k = 0; k < EXIT_DIRECTIONS; ++k) {
            // Directions are 45 degrees apart in world axes, not relative to the vehicle: k = 0
            // probes along +X, and k = 2 on the first ring probes 2.0 along +Z.
            const float angle = static_cast<float>(k) * glm::two_pi<float>() / EXIT_DIRECTIONS;
            const glm::vec3 probe = centre + glm::vec3(std::cos(angle), 0.0f, std::sin(angle)) * radius;
            engine::RayQuery ray;
            ray.from = probe + glm::vec3(0.0f, PROBE_ABOVE, 0.0f);
            ray.to = probe - glm::vec3(0.0f, PROBE_BELOW, 0.0f);
            ray.collision_mask = WORLD;
            ray.exclude = exclude;
            const engine::RayHit hit = space->intersect_ray(ray);
            const engine::CollisionObject3D* ground = hit.collider.get();
            // Steep ground is skipped, and so is the top of a character body, which can move away
            // from under the player.
            if (!hit || hit.normal.y < STANDING_NORMAL || ground == nullptr || ground->is<engine::CharacterBody3D>()) {
                continue;
            }
            const glm::vec3 stand = hit.position + glm::vec3(0.0f, STAND_LIFT, 0.0f);
            engine::ShapeQuery room;
            room.shape = body;
            room.transform.origin = stand + glm::vec3(0.0f, BODY_CENTRE, 0.0f);
            room.collision_mask = ROOM_MASK;
            room.exclude = exclude;
            // One overlap is enough to reject the spot, so the query stops at a single result.
            if (space->intersect_shape(room, 1).empty()) {
                return stand;
            }
        }
    }
    return v->kind == "yacht" ? access_point(*v) : glm::vec3(NONE);
}

bool QNV33Present::dismount() {
    if (!riding()) {
        return false;
    }
    const glm::vec3 at = exit_point();
    // Infinity in x is exit_point's sign for no free spot; the player then stays seated and is
    // told to move closer to one.
    if (!std::isfinite(at.x)) {
        if (Game* g = game_of(*this)) {
            g->say(NO_EXIT);
        }
        return false;
    }
    // Online the chosen spot goes with the request and the player stays seated for now. The exit
    // itself happens when the profile comes back without a vehicle id and sync_seat calls
    // finish_exit.
    if (online()) {
        Ledger* ledger = ledger_of(*this);
        return ledger != nullptr && ledger->request("v33_dismount", Variant{{"pos", engine::from_vec3(at)}});
    }
    finish_exit(at);
    return true;
}

// Ends the ride locally and undoes what apply_mount and the seated poses changed. Both the offline
// dismount and sync_seat end here.
void QNV33Present::finish_exit(const glm::vec3& at) {
    // This must run before `current` is cleared, since ridden() depends on it. Only a driver stops
    // the vehicle; a passenger who gets out leaves its motion alone.
    if (QNV33Vehicle* v = ridden(); v != nullptr && current_seat == 0) {
        v->speed = 0.0f;
        v->velocity = glm::vec3(0.0f);
    }
    current.clear();
    current_seat = 0;
    QNPlayer* p = player();
    if (p == nullptr) {
        return;
    }
    QNV35Vehicle::restore(p->model);
    p->velocity = glm::vec3(0.0f);
    // Keeps the heading but drops the pitch and roll that a seated pose may have left, so the
    // figure stands upright.
    if (engine::Node3D* rig = p->model.rig.get()) {
        rig->set_rotation({0.0f, rig->rotation().y, 0.0f});
    }
    p->set_collision_mask(QNPlayer::BODY_MASK);
    p->set_collision_layer(QNPlayer::BODY_LAYER);
    p->set_global_position(at);
    // The pose reset measures the fall from here, drops any cabin state and snaps the camera anew; it also stands
    // a fallen body up, which getting out of a seat must not do.
    const bool dead = p->dead;
    QNV28Movement::reset_pose(*p);
    p->dead = dead;
    p->refresh_cosmetics();
    p->swimming = false;
}

// One step of the ride for the local player. Each path through it updates the camera, including
// the paused, dead and not riding cases, where nothing else moves.
void QNV33Present::ride_tick(QNPlayer& p, double dt) {
    QNV33Vehicle* v = ridden();
    const Game* g = game_of(*this);
    if (v == nullptr || g == nullptr || g->paused || p.dead) {
        p.update_camera(dt);
        return;
    }
    engine::Node3D* frame = v->model_root.get();
    // A passenger only follows the vehicle: no input reaches drive(), and leftover jump, aim, swim
    // and attack state is cleared so that it cannot fire on getting out.
    if (current_seat != 0) {
        if (frame != nullptr) {
            QNV35Vehicle::passenger_pose(p.model, p, *frame, current_seat);
        }
        p.velocity = glm::vec3(0.0f);
        p.jump_requested = p.aiming = p.swimming = false;
        p.attack_timer = 0.0f;
        p.yaw = v->yaw();
        p.update_camera(dt);
        return;
    }
    const auto* input = get_tree()->find<engine::Input>();
    v->drive(QNV26Mounts::ride_input(p), input != nullptr && input->is_action_pressed("build"), static_cast<float>(dt));
    // A vehicle that fell out of the world goes back to its spawn point, with its motion zeroed so
    // it does not keep falling at the old speed. The driver stays in it.
    if (v->global_position().y < FALL_LIMIT) {
        if (const auto row = QNV33VehicleTables::SPAWNS.find(v->id); row != QNV33VehicleTables::SPAWNS.end()) {
            v->set_global_position(row->second.p);
        }
        v->velocity = glm::vec3(0.0f);
        v->speed = 0.0f;
    }
    // Seating comes after driving and the fall reset, so the player is placed at this step's
    // vehicle position, and the camera then follows the placed player.
    seat_player(p, *v, dt);
    p.update_camera(dt);
}

void QNV33Present::seat_player(QNPlayer& p, QNV33Vehicle& v, double dt) {
    engine::Node3D* frame = v.model_root.get();
    if (frame == nullptr) {
        return;
    }
    // The seat is local to the model root, not the vehicle body, so the driver also follows any
    // lean or pitch applied to the model.
    p.set_global_position(frame->global_transform().xform(v.seat()));
    p.velocity = glm::vec3(0.0f);
    p.jump_requested = p.swimming = false;
    if (engine::Node3D* rig = p.model.rig.get()) {
        rig->set_rotation({rig->rotation().x, v.yaw(), rig->rotation().z});
    }
    if (engine::Node3D* shield = p.model.shield.get()) {
        shield->hide();
    }
    QNV41Facing::seated(p.model, *frame);
    // Bikes return early because they keep aiming and attacks. The flag given to bike_pose is true
    // only when the rider neither aims nor has an attack running, and the weapon socket shows only
    // for a weapon that is not melee.
    if (v.kind == "bike") {
        QNV28Riding::combat(p, v, dt);
        QNV34Driving::bike_pose(p.model, p, v, !p.aiming && p.attack_timer <= 0.0f);
        show(p.model.socket.get(), !p.melee_weapon());
        return;
    }
    // Car and yacht drivers cannot fight, but a running attack timer still counts down to zero
    // here, so it does not resume after the exit.
    p.attack_timer = std::max(0.0f, p.attack_timer - static_cast<float>(dt));
    p.aiming = false;
    seated_limbs(p.model);
    show(p.model.socket.get(), false);
    if (v.kind == "yacht") {
        QNV37Vehicles::pose(p.model, p, *frame);
    } else {
        QNV35Vehicle::pose(p.model, p, *frame);
    }
}

// Brings the local seat in line with the server profile, the one place where online mounts and
// exits take effect. Malformed values are ignored and leave the current seat as it is.
void QNV33Present::sync_seat(const Variant& profile) {
    const Variant& id = engine::field(profile, "v33_vehicle_id");
    const Variant& seat = engine::field(profile, "v48_seat");
    if ((!id.is_null() && !id.is_string()) || (!seat.is_null() && !engine::is_number(seat))) {
        return;
    }
    const double seat_number = engine::to_float(seat, 0.0);
    // The seat must be a whole number from 0 to 3; 1.5 and 4 are rejected, and NaN is too, because
    // it never equals its own floor. A missing seat counts as 0.
    if (seat_number != std::floor(seat_number) || seat_number < 0.0 || seat_number > 3.0) {
        return;
    }
    const std::string next = engine::to_text(id);
    const int next_seat = static_cast<int>(seat_number);
    // Nothing changed, so the mount or exit effects are not repeated each frame. With no vehicle
    // on either side the seat number is irrelevant and is not compared.
    if (next == current && (next.empty() || next_seat == current_seat)) {
        return;
    }
    if (next.empty()) {
        // NAN marks a missing position. The player then gets out where they are, or at the origin
        // if there is no player, which finish_exit does not use in that case.
        const glm::vec3 at = engine::to_vec3(engine::field(profile, "position"), glm::vec3(NAN));
        QNPlayer* p = player();
        finish_exit(std::isfinite(at.x) ? at : (p != nullptr ? p->global_position() : glm::vec3(0.0f)));
    } else if (vehicle(next) != nullptr) {
        apply_mount(next, next_seat);
    }
}

void QNV33Present::follow(const Variant& states, double now, double real_now, double delta) {
    for (const auto& [id, ref] : vehicles) {
        if (QNV33Vehicle* v = ref.get()) {
            follow_one(id, *v, engine::field(states, id), now, real_now, delta);
        }
    }
}

void QNV33Present::follow_one(const std::string& id, QNV33Vehicle& v, const Variant& row, double now, double real_now,
                              double delta) {
    // Creates the motion record on first use; it keeps the last stamp, the samples and the visual
    // clock of this vehicle between calls.
    Motion& m = motion[id];
    const bool own = driving(id);
    const auto now_ms = static_cast<int64_t>(now * 1000.0);
    // The same row is read on each frame, so a state is taken in only when its stamp differs from
    // the last one. For the vehicle driven here the stamp is still noted but the state is not
    // added to the track.
    if (const std::optional<QNV33VehicleState::Record> state = QNV33VehicleState::read(row, now_ms);
        state && state->stamp != m.last_stamp) {
        m.last_stamp = state->stamp;
        if (!own) {
            QNV42Sync::receive(m.track, &v, state->p, state->yaw, state->stamp, now);
        }
    }
    // The local driver's vehicle is moved by ride_tick; placing it from shared state as well would
    // pull it back to older positions.
    if (own) {
        return;
    }
    if (const std::optional<QNV42Sync::Shown> shown = QNV42Sync::sample(m.track.samples, now, DELAY, STALE)) {
        const glm::vec3 from = v.global_position();
        const glm::vec3 to(shown->position);
        v.set_global_position(to);
        v.set_rotation({v.rotation().x, static_cast<float>(shown->yaw), v.rotation().z});
        v.speed = static_cast<float>(shown->speed);
        // The wheels turn by distance over radius, so they match the shown movement: moving one
        // wheel radius adds one radian. Distance has no sign, so reversing adds to the angle too.
        v.wheel_angle += glm::distance(from, to) / QNV33Vehicle::WHEEL_RADIUS;
        for (const QNV35Vehicle::Wheel& wheel : v.wheels) {
            if (engine::Node3D* spin = wheel.spin.get()) {
                spin->set_rotation({-v.wheel_angle, 0.0f, 0.0f});
            }
        }
    }
    const std::optional<QNV33VehicleState::Record> state = QNV33VehicleState::read(row, now_ms);
    // The record holds the wheelie's end time on the same clock as real_now, not the monotonic
    // `now`. An end of 1002.5 at 1000.0 leaves 2.5 seconds; a past end or a missing state gives 0.
    v.wheelie_left = static_cast<float>(std::max(0.0, (state ? state->wheelie : 0.0) - real_now));
    m.visual_clock += delta;
    const QNPlayer* p = player();
    const bool near = p != nullptr && glm::distance(p->global_position(), v.global_position()) <= PITCH_NEAR;
    // The visual step runs less often for distant vehicles. It receives all the time gathered
    // since the last run, so skipped frames lose no time.
    if (m.visual_clock >= (near ? PITCH_NEAR_EVERY : PITCH_FAR_EVERY)) {
        QNV34Driving::visual(v, static_cast<float>(m.visual_clock));
        m.visual_clock = 0.0;
    }
}

void QNV33Present::show_vehicles(const Variant& states) {
    const QNPlayer* p = player();
    const bool shared = online();
    for (const auto& [id, ref] : vehicles) {
        QNV33Vehicle* v = ref.get();
        if (v == nullptr) {
            continue;
        }
        const bool near = p != nullptr && glm::distance(p->global_position(), v->global_position()) <= SHOW_RANGE;
        // The ridden vehicle stays visible whatever the distance, so it cannot vanish around its
        // rider.
        show(v, near || current == id);
        if (v->kind == "car" && seated_driver_row(id)) {
            const auto state = QNV33VehicleState::read(engine::field(states, id), 0);
            // The driver figure shows while no player drives: offline, without a readable state,
            // or with owner 0. The local driving check covers the offline ride, where no owner is
            // recorded; an offline passenger still sees the driver.
            const bool nobody = !shared || !state || state->owner == 0;
            QNV48Visual::driver_visible(v->model_root.get(), nobody && !driving(id));
        }
    }
}

// The seat is synced first, so that follow knows which vehicle is driven here, and visibility
// comes last, so that it uses the new positions. Offline, or before the profile is ready, only
// visibility runs, with an empty set of states.
void QNV33Present::_process(double delta) {
    if (player() == nullptr) {
        return;
    }
    static const Variant no_states = Variant::object();
    const Variant* states = &no_states;
    const Ledger* ledger = ledger_of(*this);
    if (online() && ledger != nullptr && ledger->client_profile_ready()) {
        sync_seat(ledger->client_profile());
        if (const auto* social = engine::find<V33Social>(*this)) {
            states = &social->vehicle_states;
        }
        // Two clocks are passed on: monotonic ticks in seconds for motion samples (12500 ms
        // becomes 12.5), and Unix time for the wheelie's end.
        const engine::Clock& clock = get_tree()->clock();
        follow(*states, static_cast<double>(clock.ticks_msec()) / 1000.0, clock.unix_time(), delta);
    }
    show_vehicles(*states);
}
