// QNPlayer — the figure dressed from the save, and the posing of each physics step over the shared animation: look
// turn, aim arms, dodge and landing accents, eased joints, the weapon family's hold, the swim pose, the blade
// trail and the flinch after a hit.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/creatures/v102_combat.h"
#include "game/creatures/v11_magic.h"
#include "game/geometry/visual.h"
#include "game/items/economy_visuals.h"
#include "game/items/v15_equipment_look.h"
#include "game/items/v38_items.h"
#include "game/player/player.h"
#include "game/player/v16_combat.h"
#include "game/player/v46_cosmetics_standin.h"
#include "game/world/world.h"

namespace {

using engine::Node3D;
using glm::vec3;

constexpr double STAFF_EQUIP_SECONDS = 0.28;
constexpr float TURN_IN_PLACE = 1.05f;
constexpr float TRAIL_INTERVAL = 0.04f;
constexpr float BLADE_TIP = 1.02f;
constexpr float HIT_REACTION = 0.25f;
constexpr float LANDING = 0.22f;

// Gives null for a missing limb; the helpers below accept null, so callers need no checks of their
// own.
Node3D* at(const std::vector<engine::NodeRef<Node3D>>& pair, size_t i) {
    return i < pair.size() ? pair[i].get() : nullptr;
}

// Axis 0 is x, 1 is y and 2 is z. The other two angles are kept.
void set_axis(Node3D* n, int axis, float value) {
    if (n != nullptr) {
        vec3 r = n->rotation();
        r[axis] = value;
        n->set_rotation(r);
    }
}

// Adds to whatever angle the node has now, so the result depends on what was written earlier in
// the step.
void add_axis(Node3D* n, int axis, float value) {
    if (n != nullptr) {
        vec3 r = n->rotation();
        r[axis] += value;
        n->set_rotation(r);
    }
}

void turn_node(Node3D* n, const vec3& euler) {
    if (n != nullptr) {
        n->set_rotation(euler);
    }
}

void show_node(Node3D* n, bool on) {
    if (n != nullptr) {
        n->set_visible(on);
    }
}

float wrap(float angle) {
    // Brings an angle into -pi to pi, so a turn takes the short way round: 6.0 becomes about
    // -0.28.
    return std::remainder(angle, glm::two_pi<float>());
}

// The rig's own axes in the world.
vec3 rig_right(const Node3D& rig) {
    // Normalized because the basis may carry scale.
    return glm::normalize(rig.global_transform().basis * vec3(1, 0, 0));
}

vec3 rig_forward(const Node3D& rig) {
    return glm::normalize(rig.global_transform().basis * vec3(0, 0, -1));
}

// Turns a node so that its -z looks at the world point, its parent's frame kept.
void face(Node3D* n, const vec3& point) {
    if (n == nullptr) {
        return;
    }
    const vec3 from = n->global_position();
    // Looking at a point needs a distance and a direction that is not parallel to up. Points
    // closer than 0.0001 m or within about 2.6 degrees of vertical leave the node as it was.
    if (glm::length(point - from) > 1e-4f && std::abs(glm::dot(glm::normalize(point - from), vec3(0, 1, 0))) < 0.999f) {
        n->look_at(point);
    }
}

// Gives a node the rig's world orientation, keeping its position.
void orient_as(Node3D* n, const Node3D& rig) {
    if (n == nullptr) {
        return;
    }
    engine::Transform3D t = n->global_transform();
    t.basis = rig.global_transform().basis;
    n->set_global_transform(t);
}

} // namespace

std::string QNPlayer::weapon_type() const {
    return engine::text_field(weapon_row(), "type", "melee");
}

// Dresses the figure from the saved state and resets what depends on it. The order matters: armour
// and weapon come first, then the single cosmetics and looks that change parts of them.
void QNPlayer::refresh_cosmetics() {
    // Counted before the early return, so it counts calls and not completed refreshes.
    ++cosmetics_refreshes;
    const Game* g = game();
    if (!model.rig || g == nullptr) {
        return;
    }
    const engine::Variant& state = g->state;
    const bool female = engine::text_field(state, "gender") == "female";
    // The body shape is fixed when the figure is created, so a changed gender needs a new one. All
    // node references taken from the old figure are replaced further down.
    if (model.female != female) {
        // The old figure goes at once, so the new one is the only rig under the body.
        Node3D* old = model.rig.get();
        if (engine::Node* parent = old->get_parent()) {
            parent->remove_child(old);
        }
        model = QNAvatar::create(this, false, female);
    }
    const std::string armor = engine::text_field(state, "armor", "explorer");
    const bool shield = engine::bool_field(state, "shield");
    QNAvatar::outfit(model, armor, shield);
    QNAvatar::weapon(model, weapon());
    if (QNEconomy::visual_weapon(weapon()) == "red_staff") {
        // Starts the short raise of the staff that update_weapon_pose plays; every refresh with
        // this staff in hand starts it again.
        staff_equip_until = now_seconds() + STAFF_EQUIP_SECONDS;
    }
    const engine::Variant& cosmetics = engine::field(state, "cosmetics");
    if (engine::bool_field(cosmetics, "helmet")) {
        show_node(model.helmet.get(), true);
    }
    if (engine::MeshInstance3D* shirt = model.shirt.get();
        shirt != nullptr && engine::bool_field(cosmetics, "shirt") && armor == "explorer") {
        shirt->material_override = QNVisual::mat(engine::Color::hex("507f79"));
    }
    QNV15Equipment::look(model, *g);
    QNV38Items::visuals(model, state);
    QNV46Cosmetics::apply(model, state);
    // Comes after the look passes so that the saved choice has the last word on the pack.
    if (!engine::bool_field(cosmetics, "backpack")) {
        show_node(model.pack.get(), false);
    }
    // A swing, block or aim begun with the old gear is dropped, so it cannot carry on with the new
    // weapon.
    attack_timer = 0.0f;
    hit_pending = false;
    attack_buffer = false;
    aiming = false;
    blocking = false;
    show_node(model.shield.get(), shield && melee_weapon());
    // The joints that ease_joints softens: hips and torso, then left and right of four limb pairs,
    // ten slots in all. Missing joints keep an empty slot. Head and hands are absent, so their
    // rotations are taken as written.
    pose_nodes = {model.hips, model.torso};
    for (const auto* pair : {&model.legs, &model.knees, &model.arms, &model.elbows}) {
        for (size_t i = 0; i < 2; ++i) {
            pose_nodes.emplace_back(at(*pair, i));
        }
    }
    // Placeholders only; pose_model reads the real rotations before it eases anything.
    pose_rotations.assign(pose_nodes.size(), glm::quat(1, 0, 0, 0));
}

// Builds the pose in layers, each writing over or adding to the one before: shared animation, look
// and aim, dodge and landing, easing, weapon hold, swimming. Moving a layer changes which one
// wins.
void QNPlayer::pose_model(double dt) {
    Node3D* rig = model.rig.get();
    if (rig == nullptr) {
        return;
    }
    pose_rotations.resize(pose_nodes.size());
    // Must run before animate overwrites the joints, since these rotations are where ease_joints
    // starts from.
    for (size_t i = 0; i < pose_nodes.size(); ++i) {
        if (const Node3D* n = pose_nodes[i].get()) {
            pose_rotations[i] = n->quaternion();
        }
    }
    const bool attacking = attack_timer > 0.0f;
    // The timer counts down, so the phase runs from 0 to 1: 0.3 s left of 0.4 s gives 0.25.
    // Outside an attack it is -1.
    const float phase = attacking && attack_duration > 0.0f ? 1.0f - attack_timer / attack_duration : -1.0f;
    QNAvatar::animate(model, anim, motion_blend, phase, combo, blocking, dodge_timer > 0.0f, weapon(), !is_on_floor(),
                      heavy_attack, combat_ready > 0.0f);
    look_turn(dt);
    // Closes part of the gap to 1 or 0 each step, so arms glide between carrying and aiming.
    aim_blend += ((aiming || attacking ? 1.0f : 0.0f) - aim_blend) * smoothing(15.0, dt);
    if (!melee_weapon()) {
        aim_arms();
    }
    dodge_and_landing();
    set_axis(model.hips.get(), 0, 0.0f);
    show_node(model.socket.get(), !swimming);
    const Game* g = game();
    // Set from the save first; update_weapon_pose then hides the shield again for weapons that
    // need both hands, so it has to run later.
    show_node(model.shield.get(), g != nullptr && engine::bool_field(g->state, "shield") && !swimming);
    ease_joints(dt);
    // Runs after the easing, so hands meet the weapon exactly and do not lag behind it.
    update_weapon_pose();
    if (swimming) {
        QNV16Combat::swim_pose(model, world_time(), motion_blend);
    }
    QNHumanoid::sync(model);
}

// Expects a rig; pose_model has already checked for one.
void QNPlayer::look_turn(double dt) {
    Node3D* rig = model.rig.get();
    const float turn = wrap(yaw - rig->rotation().y);
    // The head takes 72 percent of the turn, at most about 0.61 rad, and 35 percent of the pitch.
    // The torso below adds up to 0.16 rad more.
    turn_node(model.head.get(), {pitch * 0.35f, std::clamp(turn, -0.85f, 0.85f) * 0.72f, 0.0f});
    add_axis(model.torso.get(), 1, std::clamp(turn, -0.65f, 0.65f) * 0.24f);
    // While standing, the feet stay put until the view is more than about 60 degrees off. The rig
    // then follows at 2.4 times the angle per second, so a turn of 1.5 rad moves it 0.06 rad in a
    // 1/60 s step, and stops once back inside the limit.
    if (attack_timer <= 0.0f && motion_blend < 0.08f && std::abs(turn) > TURN_IN_PLACE) {
        add_axis(rig, 1, turn * static_cast<float>(dt) * 2.4f);
    }
}

void QNPlayer::aim_arms() {
    // At aim_blend 0 the arms take the carrying angle a, at 1 the aiming angle b. With level pitch
    // and a blend of 0.5 the right upper arm is at 0.865 rad before recoil.
    const auto lerp = [this](float a, float b) { return a + (b - a) * aim_blend; };
    turn_node(at(model.arms, 1), {lerp(0.55f, 1.18f - pitch * 0.72f) + recoil * 2.0f, 0.0f, -0.07f});
    turn_node(at(model.elbows, 1), {lerp(0.65f, 0.40f), 0.0f, 0.0f});
    turn_node(at(model.arms, 0), {lerp(0.48f, 1.08f - pitch * 0.64f), -0.25f, 0.15f});
    turn_node(at(model.elbows, 0), {0.58f, 0.0f, 0.0f});
}

void QNPlayer::dodge_and_landing() {
    Node3D* hips = model.hips.get();
    if (dodge_timer > 0.0f) {
        if (sliding) {
            if (hips != nullptr) {
                // The slide sets a fixed hip height, while the landing drop below is subtracted
                // from whatever height the hips have by then.
                hips->set_position({hips->position().x, 0.53f, hips->position().z});
            }
            set_axis(model.torso.get(), 0, -0.35f);
            set_axis(at(model.legs, 1), 0, 0.95f);
            set_axis(at(model.knees, 1), 0, -0.3f);
        } else {
            set_axis(model.torso.get(), 2, dodge_side * 0.35f);
            set_axis(at(model.arms, 0), 2, 0.42f);
            set_axis(at(model.arms, 1), 2, -0.42f);
        }
    }
    if (landing > 0.0f) {
        if (hips != nullptr) {
            // Half a sine wave over LANDING: no drop at 0 or 0.22 and the full 0.13 m at 0.11. The
            // 0.18 set at the end of a mantle starts at about 0.07 m.
            const float drop = std::sin(landing / LANDING * glm::pi<float>()) * 0.13f;
            hips->set_position(hips->position() - vec3(0, drop, 0));
        }
        add_axis(at(model.knees, 0), 0, -0.28f);
        add_axis(at(model.knees, 1), 0, -0.28f);
    }
}

// Attack swings land exactly where the swing puts them; walking and dodging are softened.
void QNPlayer::ease_joints(double dt) {
    // A factor of 1 takes the new rotation whole, which is what keeps swings exact.
    float factor = 1.0f;
    if (attack_timer <= 0.0f) {
        // A dodge is quick, so it gets the higher rate and its pose is reached sooner.
        factor = smoothing(dodge_timer > 0.0f ? 24.0 : 18.0, dt);
    }
    const size_t count = std::min(pose_nodes.size(), pose_rotations.size());
    for (size_t i = 0; i < count; ++i) {
        if (Node3D* n = pose_nodes[i].get()) {
            n->set_quaternion(glm::slerp(pose_rotations[i], n->quaternion(), factor));
        }
    }
}

// Places the right hand at offsets in metres from the body's position, measured along the rig's
// own right and forward. The left arm is left to the caller.
void QNPlayer::hold_two_handed(Node3D& rig, float up, float right, float forward) {
    const vec3 base = global_position();
    const vec3 r = rig_right(rig);
    const vec3 f = rig_forward(rig);
    const vec3 world_up(0, 1, 0);
    QNHumanoid::solve_arm(model, 1, base + world_up * up + r * right + f * forward, r - world_up);
    // Turned after the arm is solved; orient_as keeps the position and replaces only the
    // orientation, so the weapon stays level with the rig whatever the arm does.
    orient_as(at(model.hands, 1), rig);
    orient_as(model.socket.get(), rig);
}

// Picks one hold per weapon; the first matching case wins and returns. Thrown weapons are tested
// by their own id, the others by the alias that visual_weapon gives.
void QNPlayer::update_weapon_pose() {
    Node3D* rig = model.rig.get();
    Node3D* socket = model.socket.get();
    if (rig == nullptr || socket == nullptr) {
        return;
    }
    const std::string id = weapon();
    const std::string alias = QNEconomy::visual_weapon(id);
    const bool attacking = attack_timer > 0.0f;
    const vec3 base = global_position();
    const vec3 right = rig_right(*rig);
    const vec3 forward = rig_forward(*rig);
    const vec3 up(0, 1, 0);
    Node3D* shield = model.shield.get();
    if (QNV16Combat::thrown(id)) {
        const float t = std::clamp(attack_elapsed / std::max(0.1f, attack_duration), 0.0f, 1.0f);
        // The arm lifts from 1.1 to 2.2 rad at the middle of the throw and comes back down.
        set_axis(at(model.arms, 1), 0, 1.1f + std::sin(t * glm::pi<float>()) * 1.1f);
        set_axis(at(model.elbows, 1), 0, 0.45f);
        return;
    }
    if (alias == "red_staff") {
        const float phase = attacking ? attack_elapsed / std::max(0.01f, attack_duration) : -1.0f;
        QNV11Magic::pose(model, phase, anim);
        // The share of the equip time still left, 1 down to 0. With 0.14 s left it is 0.5, so the
        // arm is offset by -0.3 rad; afterwards the clamp holds it at zero.
        const double left = (staff_equip_until - now_seconds()) / STAFF_EQUIP_SECONDS;
        add_axis(at(model.arms, 1), 0, -0.6f * static_cast<float>(std::clamp(left, 0.0, 1.0)));
        show_node(shield, false);
        return;
    }
    if (alias == "tnt") {
        show_node(shield, false);
        hold_two_handed(*rig, 1.14f, 0.30f, 0.27f);
        return;
    }
    if (alias == "staff") {
        show_node(shield, false);
        hold_two_handed(*rig, 1.12f, 0.32f, 0.30f);
        // The left hand joins in only for the attack.
        if (attacking) {
            QNHumanoid::solve_arm(model, 0, base + up * 1.38f - right * 0.25f + forward * 0.46f, -right - up);
        }
        return;
    }
    if (alias == "chainsaw") {
        show_node(shield, false);
        hold_two_handed(*rig, 1.04f, 0.24f, 0.27f);
        // The tilt comes before the grip point is worked out, so the left hand lands on the tilted
        // saw.
        set_axis(socket, 0, socket->rotation().x - 0.16f);
        const vec3 grip = socket->global_transform().xform(vec3(-0.15f, 0.08f, -0.30f));
        QNHumanoid::solve_arm(model, 0, grip, -right - up);
        return;
    }
    // Tested after the named weapons above, so one of those with a melee type still gets its own
    // hold.
    if (melee_weapon()) {
        socket->set_rotation(QNV102Combat::GRIP);
        return;
    }
    if (alias == "bow") {
        float draw = 0.04f;
        if (attacking && hit_pending) {
            // The draw grows from 0 to 1 as the attack nears its impact phase. Once hit_pending
            // clears, it falls back to the aiming or resting value.
            draw = std::clamp(attack_elapsed / (attack_duration * QNV102Combat::impact_phase(false, true)), 0.0f, 1.0f);
        } else if (aiming) {
            draw = 0.24f;
        }
        // The left arm and the socket are placed first, because the nock point is read from the
        // socket's transform and would otherwise be out of date.
        QNHumanoid::solve_arm(model, 0, base + up * 1.38f - right * 0.20f + forward * 0.58f, -right - up);
        face(at(model.hands, 0), aim_point(45.0f));
        socket->set_rotation(vec3(0));
        // The string hand moves back along the socket's z axis with the draw, from about 0.075 at
        // rest to 0.44 at full draw.
        const vec3 nock = socket->global_transform().xform(vec3(0.025f, 0.0f, 0.06f + draw * 0.38f));
        QNHumanoid::solve_arm(model, 1, nock, right - up);
        QNV102Combat::bow_draw(model, draw);
        show_node(shield, false);
        return;
    }
    hold_firearm(*rig, alias);
}

// The hold for every weapon no earlier case took. It uses the socket unchecked, which holds
// because update_weapon_pose returns early without one.
void QNPlayer::hold_firearm(Node3D& rig, const std::string& alias) {
    Node3D* socket = model.socket.get();
    show_node(model.shield.get(), false);
    const bool aimed = aiming || attack_timer > 0.0f;
    const vec3 right = rig_right(rig);
    const vec3 down(0, -1, 0);
    vec3 forward = heading_forward(yaw, pitch);
    if (!aimed) {
        // When not aiming, the weapon follows the rig and not the view, dipped by about 21
        // degrees.
        forward = glm::normalize(rig_forward(rig) + down * 0.38f);
    }
    const double range = engine::float_field(weapon_row(), "range", 30.0);
    const vec3 target = aimed ? aim_point(static_cast<float>(std::clamp(range, 0.0, 1000.0)))
                              : socket->global_position() + forward * 15.0f;
    const Node3D* shoulder = at(model.arms, 1);
    if (shoulder == nullptr) {
        return;
    }
    const float reach = aimed ? (alias == "crossbow" ? 0.36f : 0.28f) : 0.20f;
    const vec3 hand_target =
        shoulder->global_position() + forward * reach - right * 0.07f + down * (aimed ? 0.11f : 0.25f);
    QNHumanoid::solve_arm(model, 1, hand_target, right * 0.6f + down);
    face(at(model.hands, 1), target);
    set_axis(socket, 0, socket->rotation().x + recoil * 2.2f);
    // Where the left hand supports the weapon, in the socket's own frame, with -z towards the
    // muzzle: the pistol is held at the grip, the rifle 0.39 along the barrel.
    vec3 support{-0.045f, 0.005f, -0.20f};
    if (alias == "pistol") {
        support = {-0.045f, -0.10f, 0.045f};
    } else if (alias == "rifle") {
        support = {-0.035f, 0.025f, -0.39f};
    }
    // Solved last, after the right hand and recoil have moved the socket, so the left hand follows
    // the kick.
    QNHumanoid::solve_arm(model, 0, socket->global_transform().xform(support), -right * 0.5f + down);
    face(at(model.hands, 0), target);
}

// Samples the blade tip during the cutting part of a melee swing and draws a piece between each
// two samples.
void QNPlayer::update_blade_trail(double dt) {
    trail_clock += static_cast<float>(dt);
    const float phase = attack_elapsed / std::max(0.01f, attack_duration);
    if (attack_timer <= 0.0f || !melee_weapon() || phase < QNV102Combat::WIND_UP_END || phase > QNV102Combat::RETURN) {
        // Forgetting the last tip keeps the next swing from being joined to this one by a stray
        // streak.
        blade_previous.reset();
        return;
    }
    const Node3D* socket = model.socket.get();
    // At 60 steps a second this lets through every third step.
    if (trail_clock < TRAIL_INTERVAL || socket == nullptr) {
        return;
    }
    trail_clock = 0.0f;
    const vec3 tip = socket->global_transform().xform(vec3(0, BLADE_TIP, 0));
    // The first sample of a swing has no partner, so it is only stored.
    if (blade_previous) {
        QNV102Combat::trail(world(), *blade_previous, tip);
    }
    blade_previous = tip;
}

void QNPlayer::flinch() {
    if (hit_reaction <= 0.0f) {
        return;
    }
    // Half a sine wave over HIT_REACTION: the torso is pushed 0.22 rad at 0.125 s left and not at
    // all at either end. A hit_reaction above 0.25 would turn the sign round.
    add_axis(model.torso.get(), 0, std::sin(hit_reaction / HIT_REACTION * glm::pi<float>()) * 0.22f);
    // The torso has changed since pose_model synced the figure, so it has to be synced again.
    QNHumanoid::sync(model);
}
