// QNV26Mounts — the stable on the client: mounting, the ride and the dismount, solo and by the profile online.
#include "game/vehicles/v26_mounts.h"

#include <array>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "engine/image/color.h"
#include "engine/input/input.h"
#include "engine/physics/physics_space.h"
#include "engine/physics/shapes.h"
#include "engine/scene3d/label_3d.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/ledger.h"
#include "game/core/v73_platform.h"
#include "game/geometry/avatar_model.h"
#include "game/geometry/visual.h"
#include "game/online/v9_world.h"
#include "game/player/avatar.h"
#include "game/player/player.h"
#include "game/player/v28_movement.h"
#include "game/vehicles/v28_riding.h"
#include "game/vehicles/v37_camel.h"
#include "game/world/world.h"

namespace {

using engine::Variant;

// Runs the local player's ride, from the spawns listed here to the dismount. The setup builds the
// mounts of one era; mounting and dismounting then change current at once in solo play, but online
// they only send a request, and sync_profile later copies the profile's mount into current. While
// current names a living body, ride_tick drives it and carries the player on its seat. The frame
// process polls the online state and renews the prompts.
constexpr std::array<QNV26Mounts::Spawn, 6> SPAWNS = {{
    {"ancient_camel", 3, {216.0, 6.08, 256.0}},
    {"industrial_bay", 5, {-17.0, 1.5, 7.0}},
    {"industrial_grey", 5, {-23.0, 1.5, 7.0}},
    {"industrial_port", 5, {52.0, 1.5, 231.0}},
    {"medieval_bay", 1, {-17.0, 0.25, 26.0}},
    {"medieval_grey", 1, {-21.0, 0.25, 26.0}},
}};

// Compared with the length of the whole stick vector, not with each axis, so a diagonal push of
// 0.15 on both axes (length 0.21) counts.
constexpr float GAMEPAD_DEADZONE = 0.18f;
constexpr const char* RIDING_HINT = "Călărie • joystick / WASD • sprint • E pentru coborâre";
constexpr const char* NO_ROOM = "Mută calul într-un spațiu liber pentru coborâre.";
constexpr const char* DISMOUNTED = "Ai coborât de pe cal.";

Game* game_of(const engine::Node& node) {
    return game_context::game_of(node);
}

void say(const engine::Node& node, const std::string& text) {
    if (Game* g = game_of(node)) {
        g->say(text);
    }
}

Ledger* ledger_of(const engine::Node& node) {
    return engine::find<V9World>(node);
}

bool sprint_held(const QNPlayer& player) {
    const auto* state = player.get_tree()->find<engine::Input>();
    return player.sprinting || (state != nullptr && state->is_action_pressed("sprint"));
}

// A profile's [x, y, z] of three numbers a float can hold, else nothing.
std::optional<glm::dvec3> stored_point(const Variant& v) {
    // The fallback is NAN in all three components, so testing x alone tells a failed conversion.
    const glm::vec3 p = engine::to_vec3(v, glm::vec3(NAN));
    if (!std::isfinite(p.x)) {
        return std::nullopt;
    }
    return glm::dvec3(p);
}

// A profile's peer id: a whole number in the peer range, else 0 (none).
int stored_peer(const Variant& v) {
    // Comparing with the floor turns 2.5 away, and NaN too, since NaN equals nothing; without this
    // a fraction could pass for another peer's id.
    if (!engine::is_number(v) || engine::to_float(v) != std::floor(engine::to_float(v))) {
        return 0;
    }
    return static_cast<int>(engine::clamped_int(v, 0, INT32_MAX, 0));
}

} // namespace

// Adds the sources up and shortens the sum to length 1 without changing its direction: touch (0.6,
// 0.6) plus keys (1, 0) gives (1.6, 0.6), which becomes about (0.94, 0.35). Shorter vectors keep
// their length, so a half-pushed stick still rides at part speed.
glm::vec2 QNV26Mounts::ride_input(const QNPlayer& player) {
    const auto limit = [](glm::vec2 v) {
        const float length = glm::length(v);
        return length > 1.0f ? v / length : v;
    };
    glm::vec2 input = player.touch_move;
    engine::SceneTree* tree = player.get_tree();
    if (const auto* platform = tree->find<V73Platform>()) {
        input += platform->move_vector();
    }
    input = limit(input);
    if (const auto* state = tree->find<engine::Input>(); state != nullptr && !state->get_connected_joypads().empty()) {
        const int32_t pad = state->get_connected_joypads().front();
        const glm::vec2 left(state->get_joy_axis(pad, engine::JOY_AXIS_LEFT_X),
                             state->get_joy_axis(pad, engine::JOY_AXIS_LEFT_Y));
        if (glm::length(left) > GAMEPAD_DEADZONE) {
            input = limit(input + left);
        }
    }
    // A NaN passes through limit untouched, because its length compares false with 1. It has to
    // stop here, or it would enter the mount's velocity and then its position.
    return std::isfinite(input.x) && std::isfinite(input.y) ? input : glm::vec2(0.0f);
}

std::span<const QNV26Mounts::Spawn> QNV26Mounts::spawns() {
    return SPAWNS;
}

const QNV26Mounts::Spawn* QNV26Mounts::spawn_of(const std::string& id) {
    for (const Spawn& spawn : SPAWNS) {
        if (id == spawn.id) {
            return &spawn;
        }
    }
    return nullptr;
}

double QNV26Mounts::seat_height(const std::string& id) {
    return QNV26Horse::is_camel(id) ? QNV37Camel::SEAT : SEAT;
}

// The world and the processing flag are set before the zone is checked, so without a zone the node
// still runs, with no mounts. Solo and online share the same building steps; only the profile sync
// at the end differs.
void QNV26Mounts::setup(QNWorld& w, int era) {
    name = "V26Stables";
    world = &w;
    set_process(true);
    engine::Node3D* zone = w.zone.get();
    if (zone == nullptr) {
        return;
    }
    for (const Spawn& spawn : SPAWNS) {
        if (spawn.era != era) {
            continue;
        }
        const std::string id = spawn.id;
        const bool camel = QNV26Horse::is_camel(id);
        auto* horse = zone->add_new<QNV26Horse>();
        horse->build(id);
        const auto known = positions.find(id);
        // A position left by an earlier dismount wins over the spawn, so a mount is found where it
        // was left when its era is built again.
        place(*horse, known != positions.end() ? known->second : spawn.position);
        // Must follow place, because the ray is cast around the body's current position.
        settle(*horse);
        if (auto* sign = QNVisual::label(horse, camel ? "CĂMILĂ • URCĂ / COBOARĂ" : "CAL • URCĂ / COBOARĂ",
                                         {0.0f, camel ? 3.65f : 3.1f, 0.0f}, engine::Color::hex("e5d3ad"), 18)) {
            sign->visibility_range_end = 12.0f;
        }
        // name_entries finds this entry again by its type and id and rewrites its text, so the
        // keys have to match there.
        w.interactables.push_back(
            {engine::NodeRef<engine::Node3D>(horse),
             Variant{{"type", "v26_horse"}, {"id", id}, {"text", camel ? "Urcă pe cămilă • E" : "Urcă pe cal • E"}}});
        horses[id] = horse;
    }
    // Runs after the loop because sync_profile looks the profile's mount up in horses; on an empty
    // map it would find none.
    if (online()) {
        sync_profile();
    }
}

// Returns null both on foot and when current names a mount whose body is gone, so callers test the
// pointer rather than current.
QNV26Horse* QNV26Mounts::ridden() const {
    if (current.empty()) {
        return nullptr;
    }
    const auto it = horses.find(current);
    return it != horses.end() ? it->second.get() : nullptr;
}

bool QNV26Mounts::riding() const {
    return ridden() != nullptr;
}

bool QNV26Mounts::on_floor() const {
    const QNV26Horse* horse = ridden();
    return horse != nullptr && horse->is_on_floor();
}

QNPlayer* QNV26Mounts::player() const {
    const QNWorld* w = world.get();
    return w != nullptr ? w->player.get() : nullptr;
}

bool QNV26Mounts::online() const {
    return game_context::online(*this);
}

// Clears the velocity with the move, so that a mount put back after a fall does not go on falling
// at its old speed.
void QNV26Mounts::place(QNV26Horse& horse, const glm::dvec3& at) {
    horse.set_global_position(glm::vec3(at));
    horse.velocity = glm::vec3(0.0f);
}

void QNV26Mounts::settle(QNV26Horse& horse) {
    engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(*this);
    if (space == nullptr) {
        return;
    }
    // Only the height changes. A spawn at y 6.08 is probed from 9.08 down to 3.08, and the mount
    // itself is excluded so the ray cannot land on its own capsule.
    const glm::vec3 at = horse.global_position();
    engine::RayQuery ray;
    ray.from = at + glm::vec3(0.0f, SETTLE_REACH, 0.0f);
    ray.to = at - glm::vec3(0.0f, SETTLE_REACH, 0.0f);
    ray.collision_mask = QNPlayer::WORLD_MASK;
    ray.exclude = {&horse};
    if (const engine::RayHit hit = space->intersect_ray(ray)) {
        horse.set_global_position({at.x, hit.position.y, at.z});
    }
}

// True means mounted in solo play, but only that the request went out online; there current stays
// as it is until the profile names the mount. The refusals come first, so a failed call changes
// nothing.
bool QNV26Mounts::mount(const std::string& id) {
    const auto it = horses.find(id);
    QNV26Horse* horse = it != horses.end() ? it->second.get() : nullptr;
    const QNWorld* w = world.get();
    const Game* g = game_of(*this);
    QNPlayer* p = player();
    if (riding() || horse == nullptr || w == nullptr || w->map_key != "world" || p == nullptr ||
        (g != nullptr && g->paused) ||
        glm::distance(p->global_position(), horse->global_position()) > static_cast<float>(MOUNT_REACH)) {
        return false;
    }
    if (online()) {
        Ledger* ledger = ledger_of(*this);
        return ledger != nullptr && ledger->request("v26_mount", Variant{{"id", id}});
    }
    current = id;
    // With no mask the player's body stops colliding while the mount carries it; leave or
    // sync_profile gives the mask back.
    p->set_collision_mask(0);
    p->velocity = glm::vec3(0.0f);
    say(*this, RIDING_HINT);
    return true;
}

std::optional<glm::vec3> QNV26Mounts::standing_point() const {
    const QNV26Horse* horse = ridden();
    engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(*this);
    if (horse == nullptr || space == nullptr) {
        return std::nullopt;
    }
    // The mount and its rider would otherwise block the points beside them.
    std::vector<const engine::CollisionObject3D*> exclude{horse};
    if (const QNPlayer* p = player()) {
        exclude.push_back(p);
    }
    const auto body = std::make_shared<engine::CapsuleShape3D>(0.37f, 1.85f);
    const glm::vec3 centre = horse->global_position();
    // Tries eight directions 45 degrees apart on the nearest ring before going wider, so the
    // player steps off as close as possible; 24 points are tried at most.
    for (const float radius : {1.6f, 2.4f, 3.0f}) {
        for (int k = 0; k < 8; ++k) {
            const float angle = static_cast<float>(k) * glm::quarter_pi<float>();
            const glm::vec3 base = centre + glm::vec3(std::cos(angle), 0.0f, std::sin(angle)) * radius;
            engine::RayQuery ray;
            // Accepts ground from 2 above to 3.5 below the mount's origin, so a slope or a low
            // step still gives a point.
            ray.from = base + glm::vec3(0.0f, 2.0f, 0.0f);
            ray.to = base - glm::vec3(0.0f, 3.5f, 0.0f);
            ray.collision_mask = QNPlayer::WORLD_MASK;
            ray.exclude = exclude;
            const engine::RayHit hit = space->intersect_ray(ray);
            // A normal with y under 0.66 means a slope steeper than about 49 degrees, too steep to
            // stand on.
            if (!hit || hit.normal.y < CLEAR_NORMAL) {
                continue;
            }
            // The small lift keeps the test capsule from touching the ground it is meant to stand
            // on, which would count as blocked.
            const glm::vec3 stand = hit.position + glm::vec3(0.0f, 0.08f, 0.0f);
            engine::ShapeQuery room;
            room.shape = body;
            room.transform.origin = stand + glm::vec3(0.0f, 0.98f, 0.0f);
            // FOOT_MASK is 13 = 1 + 4 + 8, and 8 is the mounts' own layer, so another horse
            // standing there rules the point out.
            room.collision_mask = FOOT_MASK;
            room.exclude = exclude;
            if (space->intersect_shape(room, 1).empty()) {
                return stand;
            }
        }
    }
    return std::nullopt;
}

bool QNV26Mounts::dismount() {
    QNV26Horse* horse = ridden();
    if (horse == nullptr) {
        return false;
    }
    // The point is sought while current still names the mount, since standing_point works around
    // the ridden body. With no free point the ride goes on.
    const std::optional<glm::vec3> point = standing_point();
    if (!point) {
        say(*this, NO_ROOM);
        return false;
    }
    if (online()) {
        Ledger* ledger = ledger_of(*this);
        const bool sent =
            ledger != nullptr && ledger->request("v26_dismount", Variant{{"pos", engine::from_vec3(*point)}});
        if (sent) {
            // Kept only when the request was sent; sync_profile moves the player there once the
            // profile shows the ride has ended.
            requested_point = *point;
        }
        return sent;
    }
    // Has to come before current is cleared, as current is the key the position is stored under.
    positions[current] = glm::dvec3(horse->global_position());
    current.clear();
    if (QNPlayer* p = player()) {
        leave(*p, *point);
    }
    say(*this, DISMOUNTED);
    return true;
}

void QNV26Mounts::leave(QNPlayer& player, const glm::vec3& at) {
    player.set_collision_mask(QNPlayer::BODY_MASK);
    player.set_global_position(at);
    QNV28Movement::reset_pose(player);
}

// Carries out one step of the ride in a fixed order: the mount moves, the player is set on its
// seat, the player's model turns with it, then combat and the camera use the new place. Moving the
// camera earlier would show it one step behind the mount.
void QNV26Mounts::ride_tick(QNPlayer& player, double dt) {
    QNV26Horse* horse = ridden();
    if (horse == nullptr) {
        return;
    }
    const Game* g = game_of(*this);
    if (player.dead) {
        dismount();
        player.update_camera(dt);
        return;
    }
    // The camera still follows while the game is paused or not started, but the mount gets no
    // step.
    if (g == nullptr || g->paused || !g->started) {
        player.update_camera(dt);
        return;
    }
    const bool jump = player.jump_requested;
    // Takes the press, so that one press gives one jump and is not left over for the next step.
    player.jump_requested = false;
    horse->drive(ride_input(player), player.yaw, sprint_held(player), jump, dt);
    // Checked before the player is seated, so a mount that fell out of the world takes its rider
    // back to the spawn in the same step.
    if (horse->global_position().y < FALL_LIMIT) {
        if (const Spawn* spawn = spawn_of(current)) {
            place(*horse, spawn->position);
        }
    }
    player.set_global_position(horse->global_position() +
                               glm::vec3(0.0f, static_cast<float>(seat_height(current)), 0.0f));
    // The seat sets the player's position, so any speed left over from walking is dropped.
    player.velocity = glm::vec3(0.0f);
    if (engine::Node3D* rig = player.model.rig.get()) {
        glm::vec3 turn = rig->rotation();
        turn.y = horse->heading();
        rig->set_rotation(turn);
    }
    QNV28Riding::combat(player, *horse, dt);
    player.update_camera(dt);
}

// Makes the local ride match the profile and does nothing while the two agree, so it can be
// polled. A change covers mounting, dismounting and a switch of mounts alike.
void QNV26Mounts::sync_profile() {
    const Ledger* ledger = ledger_of(*this);
    if (ledger == nullptr) {
        return;
    }
    const std::string id = engine::text_field(ledger->client_profile(), "v26_mount_id");
    if (id == current) {
        return;
    }
    QNPlayer* p = player();
    if (QNV26Horse* old = ridden()) {
        // The old mount is no longer driven after this, so its speed is cleared while ridden still
        // finds it.
        old->velocity = glm::vec3(0.0f);
    }
    const auto it = horses.find(id);
    // An id with no body in this era counts as on foot, so the player is not left without
    // collision on a mount that is not here.
    current = it != horses.end() && it->second.get() != nullptr ? id : "";
    if (p == nullptr) {
        return;
    }
    if (current.empty()) {
        // The server took the point this client asked for; any other end of the ride leaves the body in place.
        if (requested_point) {
            p->set_global_position(*requested_point);
        }
        QNV28Movement::reset_pose(*p);
    }
    // Dropped on every change of mount, so an old point cannot move the player at the end of a
    // later ride.
    requested_point.reset();
    p->set_collision_mask(riding() ? 0 : QNPlayer::BODY_MASK);
    if (QNV26Horse* horse = ridden()) {
        // The reverse of the seating in ride_tick: a player at y 5.0 puts a horse at 3.7, and
        // adding the seat of 1.30 gives 5.0 again.
        place(*horse, glm::dvec3(p->global_position()) - glm::dvec3(0.0, seat_height(current), 0.0));
    }
}

void QNV26Mounts::frame_online(double delta) {
    // Gathers frame time so that the profile is read about every 0.3 s rather than each frame.
    sync_clock += delta;
    if (sync_clock < SYNC_EVERY) {
        return;
    }
    sync_clock = 0.0;
    sync_profile();
    const Ledger* ledger = ledger_of(*this);
    const auto* network = engine::find<V7Network>(*this);
    if (ledger == nullptr || network == nullptr) {
        return;
    }
    const Variant& profile = ledger->client_profile();
    const Variant& owners = engine::field(profile, "v26_horse_owners");
    const Variant& known = engine::field(profile, "v26_horses");
    const int own = network->multiplayer.get_unique_id();
    for (const auto& [id, ref] : horses) {
        QNV26Horse* horse = ref.get();
        if (horse == nullptr) {
            continue;
        }
        const int owner = stored_peer(engine::field(owners, id));
        // A mount ridden by another peer is hidden; a free one, or the player's own, is shown.
        horse->set_visible(owner == 0 || owner == own);
        // The current mount is left out even when the owners list has it as free, because
        // ride_tick moves it and a stored position would pull it back under the rider.
        if (owner == 0 && id != current) {
            if (const std::optional<glm::dvec3> at = stored_point(engine::field(known, id))) {
                place(*horse, *at);
            }
        }
    }
}

void QNV26Mounts::name_entries() {
    QNWorld* w = world.get();
    if (w == nullptr) {
        return;
    }
    for (auto& entry : w->interactables) {
        if (engine::text_field(entry.data, "type") != "v26_horse") {
            continue;
        }
        const std::string id = engine::text_field(entry.data, "id");
        const bool camel = QNV26Horse::is_camel(id);
        const bool ridden_one = id == current && riding();
        // Depends on current, so it is written anew each frame and the prompt turns from mounting
        // to dismounting without any event.
        entry.data["text"] = camel ? (ridden_one ? "Coboară de pe cămilă" : "Urcă pe cămilă")
                                   : (ridden_one ? "Coboară de pe cal" : "Urcă pe cal");
    }
}

void QNV26Mounts::_process(double delta) {
    if (player() == nullptr) {
        return;
    }
    if (online()) {
        frame_online(delta);
    }
    name_entries();
}

void QNV26Mounts::ride_pose(AvatarModel& m, bool arms) {
    const auto turn = [](const engine::NodeRef<engine::Node3D>& ref, const glm::vec3& rotation) {
        if (engine::Node3D* node = ref.get()) {
            node->set_rotation(rotation);
        }
    };
    const auto pair = [&](const std::vector<engine::NodeRef<engine::Node3D>>& nodes, size_t index,
                          const glm::vec3& rotation) {
        // A figure with fewer limbs than the pose expects is skipped at the missing index instead
        // of read past its end.
        if (index < nodes.size()) {
            turn(nodes[index], rotation);
        }
    };
    if (engine::Node3D* hips = m.hips.get()) {
        glm::vec3 at = hips->position();
        // Only the height is set; x and z stay as they were, as do the torso's other two angles
        // below.
        at.y = 0.95f;
        hips->set_position(at);
    }
    if (engine::Node3D* torso = m.torso.get()) {
        glm::vec3 lean = torso->rotation();
        lean.x = 0.06f;
        torso->set_rotation(lean);
    }
    // The two legs take opposite z angles to spread around the mount's back, while the knees bend
    // alike.
    pair(m.legs, 0, {-0.65f, 0.0f, -0.70f});
    pair(m.legs, 1, {-0.65f, 0.0f, 0.70f});
    pair(m.knees, 0, {0.85f, 0.0f, 0.0f});
    pair(m.knees, 1, {0.85f, 0.0f, 0.0f});
    if (arms) {
        for (size_t side = 0; side < 2; ++side) {
            pair(m.arms, side, {0.62f, 0.0f, 0.0f});
            pair(m.elbows, side, {0.48f, 0.0f, 0.0f});
        }
    }
    // Comes last, once the hips, torso and limbs all have their seated values.
    QNHumanoid::sync(m);
}
