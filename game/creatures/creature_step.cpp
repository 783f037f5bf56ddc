// QNCreature — the fixed-rate step: perception, the modes, paths, the wall probe, movement, poses and tilt.
#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/task.h"
#include "engine/physics/physics_space.h"
#include "game/core/game_context.h"
#include "game/creatures/companion.h"
#include "game/creatures/creature.h"
#include "game/creatures/creature_ground.h"
#include "game/creatures/hazards.h"
#include "game/creatures/v59_creature_brain.h"
#include "game/geometry/v151_performance.h"
#include "game/player/player.h"
#include "game/world/terrain.h"
#include "game/world/world.h"

namespace {

using creature_ground::flat;
using creature_ground::flat_direction;
using creature_ground::turned;

// Runs a living creature's fixed step near the player. Sight and hearing feed a mode that is
// chosen afresh each step; the mode picks a target point, which a strike on the player or a fight
// with another creature may replace, and the body then walks there by route and wall probe. The
// shared state is the mode, the countdown clocks and metadata marks such as v8_slow, where a
// missing mark reads as zero. Order matters: later stages overwrite the mode and target of earlier
// ones, and movement, gait and pose use what is left. Strikes begin here but land after a wind-up,
// in a spawned task.
constexpr double SIGHT_PERIOD = 0.18;
constexpr double SIGHT_SPREAD = 0.012;
// Sight rays are cast this much beyond the detection range, so a cached clear line can already be
// there when the player crosses into range.
constexpr double SIGHT_MARGIN = 3.0;
constexpr float EYE_HEIGHT = 1.1f;
constexpr double SHADOW_WEAVE = 0.65;
constexpr double HEARING_SPEED = 5.0;
constexpr double HEARING_RANGE = 8.0;
constexpr double AGGRO_SENSE = 5.0;
constexpr int SCAN_STAGE = 9;
constexpr double RAID_REACH = 5.0;
// Raiders walk to this point beside the structure, not to its origin, and the strike reach is
// measured from here.
constexpr glm::vec3 RAID_OFFSET{0.0f, 0.0f, 5.2f};
constexpr double RAID_STRIKE_REACH = 2.5;
constexpr double RAID_DAMAGE = 18.0;
constexpr double RAID_COOLDOWN = 2.0;
constexpr double KEEP_AWAY_STEP = 3.0;
constexpr double FLEE_STEP = 6.0;
constexpr double RETREAT_COOLDOWN = 0.8;
constexpr double SCAN_TURN = 0.55;
constexpr double WANDER = 4.0;
constexpr double PATROL_REACHED = 1.0;
constexpr double COMPANION_CLOSE = 2.8;
constexpr double RETHINK_MIN = 0.65;
constexpr double RETHINK_SPREAD = 0.2;
constexpr double PATH_MIN = 0.7;
constexpr double STEER_MIN = 0.75;
constexpr double POINT_REACHED = 0.65;
constexpr double PROBE_PERIOD = 0.2;
constexpr float PROBE_LENGTH = 1.35f;
constexpr float PROBE_HEIGHT = 0.65f;
// Radians, tried in this order: about 54 degrees to either side, then nearly square to the path,
// so the smallest detour wins.
constexpr std::array<float, 4> PROBE_TURNS{0.95f, -0.95f, 1.55f, -1.55f};
constexpr double GRAVITY = 20.0;
constexpr double PUSH_DECAY = 15.0;
constexpr double HEAL_REACH = 9.0;
constexpr double HEAL_AMOUNT = 9.0;
constexpr double HEAL_PERIOD = 4.0;
constexpr float TILT_LIMIT = 0.38f;
constexpr double DEFAULT_SUN_POWER = 45.0;
constexpr const char* SUN_COLOR = "f4d174";
constexpr int SUN_PARTICLES = 8;
constexpr double SLOW_FACTOR = 0.4;
constexpr double INFIGHT_SHARE = 0.65;
constexpr double INFIGHT_REACH_MARGIN = 0.55;
constexpr double CHASE_GAIT = 6.5;
constexpr double WALK_GAIT = 3.0;

double mark(const engine::Node& node, const std::string& key) {
    return node.has_meta(key) ? engine::to_float(node.get_meta(key)) : 0.0;
}

// Counts a countdown mark down; its value before.
double count_down(engine::Node& node, const std::string& key, double dt) {
    // Returning the old value lets the step in which a mark runs out still count as marked: with
    // 0.01 left and a step of 0.016 it stores 0 and returns 0.01, and the next call returns 0.
    const double left = mark(node, key);
    if (left > 0.0) {
        node.set_meta(key, std::max(0.0, left - dt));
    }
    return left;
}

// The shortest signed angle from a to b.
float angle_to(float a, float b) {
    // Adding half a turn before the remainder and taking it off after puts the result between -pi
    // and pi. From 3.0 to -3.0 the sum is -2.86, the wrap makes it 3.42, and the answer is 0.28: a
    // small turn forwards instead of 6 radians back.
    float d = std::fmod(b - a + glm::pi<float>(), glm::two_pi<float>());
    if (d < 0.0f) {
        d += glm::two_pi<float>();
    }
    return d - glm::pi<float>();
}

// Whether the point lies on a cell the world's navigation grid marks solid (a wall, a house).
bool on_solid_cell(const QNWorld* w, const glm::vec3& p) {
    // Rounding a coordinate that is not finite gives no usable cell, so such a point counts as
    // open. Cells are centred on whole coordinates: 3.4 falls in cell 3 and 3.6 in cell 4.
    if (w == nullptr || !std::isfinite(p.x) || !std::isfinite(p.z)) {
        return false;
    }
    return w->nav.is_point_solid(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.z)));
}

// A reference that is empty, holds another type of node or holds a dead creature gives null, so
// callers need just one test.
QNCreature* creature_of(const engine::NodeRef<engine::Node>& ref) {
    auto* c = dynamic_cast<QNCreature*>(ref.get());
    return c != nullptr && c->alive() ? c : nullptr;
}

// The creature may be freed during the wait, so the task holds a reference by value and looks it
// up again afterwards. A plain pointer could dangle by then.
engine::Task<void> strike_after(engine::SceneTree& tree, engine::NodeRef<QNCreature> creature, double seconds) {
    co_await engine::seconds(tree, seconds);
    if (QNCreature* c = creature.get()) {
        c->resolve_attack();
    }
}

// Damage and reach are copied when the wind-up starts, so changes to the creature's data during
// the wait do not alter this blow.
engine::Task<void> infight_after(engine::SceneTree& tree, engine::NodeRef<QNCreature> creature,
                                 engine::NodeRef<engine::Node> victim, double seconds, double damage, double reach) {
    co_await engine::seconds(tree, seconds);
    QNV59CreatureBrain::resolve_hit(creature, victim, damage, reach);
}

} // namespace

// Tests the world layer alone, so the player and other creatures do not block the line. Without a
// physics space every line counts as clear.
bool QNCreature::ray_clear(const glm::vec3& from, const glm::vec3& to) const {
    engine::PhysicsSpace* space = get_space();
    if (space == nullptr) {
        return true;
    }
    return !space->intersect_ray(from, to, WORLD_LAYER, {this}).hit;
}

// Turns the rig by a share of the remaining angle, so the turn eases out as it nears the goal; a
// factor of 1 or more snaps round at once. A point straight above, below or on the creature gives
// no direction and leaves the yaw alone.
void QNCreature::face(const glm::vec3& point, double factor) {
    engine::Node3D* r = rig();
    const glm::vec3 d = flat_direction(global_position(), point);
    if (r == nullptr || d == glm::vec3(0.0f)) {
        return;
    }
    glm::vec3 rot = r->rotation();
    // Both signs are flipped because the rig looks along -z at yaw 0: a direction of (0, 0, -1)
    // gives 0.
    const float want = std::atan2(-d.x, -d.z);
    rot.y += angle_to(rot.y, want) * static_cast<float>(std::min(1.0, factor));
    r->set_rotation(rot);
}

// Returns true while the creature lies on its side, which makes step stop at once. Its collision
// layer is cleared for that time, and the first call after the mark expires removes the mark and
// restores layer and roll.
bool QNCreature::knocked_down() {
    static const std::string KNOCK = "v37_knock_until";
    if (!has_meta(KNOCK)) {
        return false;
    }
    engine::SceneTree* tree = get_tree();
    const double now = tree != nullptr ? tree->clock().unix_time() : 0.0;
    engine::Node3D* r = rig();
    if (alive() && now < engine::to_float(get_meta(KNOCK))) {
        if (r != nullptr) {
            glm::vec3 rot = r->rotation();
            rot.z = glm::half_pi<float>();
            r->set_rotation(rot);
        }
        set_collision_layer(0);
        return true;
    }
    remove_meta(KNOCK);
    // A creature that died while down keeps its cleared layer, and its roll is left to the death
    // animation.
    if (alive()) {
        if (r != nullptr) {
            glm::vec3 rot = r->rotation();
            rot.z = 0.0f;
            r->set_rotation(rot);
        }
        set_collision_layer(BODY_LAYER);
    }
    return false;
}

// Sets vision and hearing for this step and refreshes the memory that keeps a chase going once
// both are lost. The caller must have checked that a player exists.
void QNCreature::perceive(double dist, bool& vision, bool& hearing) {
    QNPlayer* p = player();
    const Game* g = game();
    if (sight_clock <= 0.0) {
        // The ray is costly, so its result is kept until the clock runs out. The part taken from
        // the id gives creatures different periods, which keeps their rays from falling in the
        // same step.
        sight_clock = SIGHT_PERIOD + static_cast<double>(spread(id, 5)) * SIGHT_SPREAD;
        const glm::vec3 eye(0.0f, EYE_HEIGHT, 0.0f);
        // The distance is tested first, so a far player costs no ray.
        clear_sight =
            dist < row("detect") + SIGHT_MARGIN && ray_clear(global_position() + eye, p->global_position() + eye);
        ++sight_rays;
    }
    const bool weave = g != nullptr && engine::bool_field(engine::field(g->state, "flags"), "v7_tesatura_umbrei");
    const double detection = row("detect") * (weave ? SHADOW_WEAVE : 1.0);
    // Distance is tested every step, while the line of sight may be one sight period old. With a
    // detect value of 10 the player is seen below 10, or below 6.5 under the flag.
    vision = clear_sight && dist < detection;
    // Hearing needs no clear line: a player moving faster than 5 over the ground is noticed
    // through walls within 8.
    hearing = glm::length(flat(p->velocity)) > HEARING_SPEED && dist < HEARING_RANGE;
    if (vision || hearing || (aggro && dist < AGGRO_SENSE)) {
        memory = MEMORY;
        last_seen = p->global_position();
    }
}

// Starts from Patrol each step and lets later tests win, so no mode carries over by itself.
// Attack, Raid, Flee and Retreat are set later in the step by other methods.
void QNCreature::choose_mode(bool vision, bool hearing, bool player_alive) {
    const Game* g = game();
    mode = "Patrol";
    const std::string disposition = engine::text_field(defn, "disposition", "hostile");
    if (kind == "robot" && g != nullptr && engine::int_field(g->state, "stage") < SCAN_STAGE && !aggro) {
        mode = "Scan";
    } else if ((vision || hearing || memory > 0.0) &&
               ((kind != "triceratops" && kind != "deer" && disposition == "hostile") || aggro) && player_alive) {
        mode = "Chase";
    }
    // Comes last so that it overrides a chase: beyond the leash the creature goes home even with
    // the player in view. Creatures of an event, with an id of 0 or more, have no leash, but a
    // dead player sends them home too.
    if ((QNTerrain::flat_distance(global_position(), home) > LEASH && event_id < 0) || !player_alive) {
        mode = "Return";
    }
}

// With the player in view this is the place the brain assigns, otherwise the spot where the player
// was last noticed.
glm::vec3 QNCreature::chase_target(const QNPlayer& p, bool vision, double dist) const {
    const glm::vec3 at = p.global_position();
    glm::vec3 target = vision ? at : last_seen;
    if (vision && !stationary()) {
        target = QNV59CreatureBrain::approach(*this, p);
        // Steering stops this near its target, which at its slot could hold it short of its reach for good, and no
        // route leads into a wall: there it closes in on the player.
        if (QNTerrain::flat_distance(global_position(), target) <= STEER_MIN || on_solid_cell(world(), target)) {
            target = at;
        }
    }
    // Replaces the approach chosen above: a kind that keeps its distance backs straight away from
    // a player who is too close.
    if (keeps_distance(kind) && dist < KEEP_AWAY) {
        target = global_position() + flat_direction(at, global_position()) * static_cast<float>(KEEP_AWAY_STEP);
    }
    return target;
}

// Begins the wind-up and no more: the ring warns of the reach, and resolve_attack tests reach and
// sight again when the blow falls.
void QNCreature::start_strike() {
    // In the second phase a cooldown of 2.0 becomes 1.5.
    cooldown = row("cooldown") * (boss_phase == 2 ? 0.75 : 1.0);
    swing_timer = SWING;
    if (QNWorld* w = world()) {
        w->warning_ring(global_position(), row("range"));
    }
    if (engine::SceneTree* tree = get_tree()) {
        engine::spawn(*tree, this, strike_after(*tree, engine::NodeRef<QNCreature>(this), WIND_UP));
    }
}

// Turns the mode into Attack and the target into the creature's own place, so it stands while it
// strikes. It runs after mode_target because it overwrites both results.
void QNCreature::attack_player(const QNPlayer& p, double dist, bool vision, bool foe, double dt, glm::vec3& target) {
    const QNWorld* w = world();
    const auto* pet = w != nullptr ? dynamic_cast<const QNCompanionBody*>(w->companion.get()) : nullptr;
    // A threatening companion close by is enough on its own, whatever the mode and even with a
    // foe. A strike at the player needs a chase, sight, reach and no foe.
    const bool pet_close = pet_threat > 0.0 && pet != nullptr && pet->recovering <= 0.0 &&
                           glm::distance(pet->global_position(), global_position()) < COMPANION_CLOSE;
    const bool in_reach =
        mode == "Chase" && !foe && dist < row("range") && vision && !(keeps_distance(kind) && dist < KEEP_AWAY);
    if (!pet_close && !in_reach) {
        return;
    }
    mode = "Attack";
    target = global_position();
    face(p.global_position(), dt * 6.0);
    if (cooldown <= 0.0) {
        start_strike();
    }
}

// Asks for a new route when the timer has run out and the target is not already close; until then
// the old path stays in use. The random part spreads the route searches of many creatures over
// time.
void QNCreature::plan_path(const glm::vec3& target, double dt) {
    rethink -= dt;
    if (rethink > 0.0 || QNTerrain::flat_distance(global_position(), target) <= PATH_MIN) {
        return;
    }
    rethink = RETHINK_MIN + rng_.next_float() * RETHINK_SPREAD;
    QNWorld* w = world();
    path = w != nullptr ? w->route(global_position(), target) : std::vector<glm::vec3>{};
}

// Gives the unit direction to walk in, or zero to stand, and turns the rig that way.
glm::vec3 QNCreature::steer(const glm::vec3& target, double dt) {
    if (mode == "Attack" || mode == "Scan" || QNTerrain::flat_distance(global_position(), target) <= STEER_MIN) {
        return glm::vec3(0.0f);
    }
    // The last point is kept even when reached, because an emptied path would mean walking
    // straight at the target.
    while (path.size() > 1 && QNTerrain::flat_distance(global_position(), path.front()) < POINT_REACHED) {
        path.erase(path.begin());
    }
    const glm::vec3 next = path.empty() ? target : path.front();
    const glm::vec3 direction = flat_direction(global_position(), next);
    if (glm::length(direction) > 0.1f) {
        face(global_position() + direction, dt * 5.0);
    }
    return direction;
}

// Swaps the walking direction for a clear one when a wall is near. A detour found by one probe
// stays in force until the next, 0.2 seconds later.
void QNCreature::probe_walls(glm::vec3& direction, double dt) {
    // Counted even while standing, so a creature that sets off after a rest probes at once.
    avoid_clock -= dt;
    if (glm::length(direction) <= 0.1f) {
        return;
    }
    if (avoid_clock <= 0.0) {
        avoid_clock = PROBE_PERIOD;
        avoidance = glm::vec3(0.0f);
        ++wall_probes;
        const auto size = static_cast<float>(row("scale", 1.0));
        const bool croc = kind == "crocodile";
        // Larger v16 models look further ahead: scale 1 gives 1.9, and a crocodile of that scale
        // 4.56.
        float length = model.v16 ? std::max(PROBE_LENGTH, size * 1.9f) : PROBE_LENGTH;
        if (model.v16 && croc) {
            length *= 2.4f;
        }
        const glm::vec3 origin = global_position() + glm::vec3(0.0f, croc ? 0.3f * size : PROBE_HEIGHT, 0.0f);
        if (!ray_clear(origin, origin + direction * length)) {
            // If all four sides are blocked the avoidance stays zero, and the creature keeps its
            // direction and slides along the wall.
            for (const float turn : PROBE_TURNS) {
                const glm::vec3 side = turned(direction, turn);
                if (ray_clear(origin, origin + side * (length + 0.1f))) {
                    avoidance = side;
                    break;
                }
            }
        }
    }
    if (avoidance != glm::vec3(0.0f)) {
        direction = avoidance;
    }
}

// The factors multiply: a speed of 5 on patrol is 2.0, and 0.3 while staggered. A stationary kind
// is set to zero after the slowdowns and stays there, since the boss factor only multiplies.
double QNCreature::move_speed() const {
    double speed = row("speed") * (mode == "Chase" || mode == "Flee" ? 1.0 : 0.4);
    if (frozen_time > 0.0) {
        speed *= 0.38;
    }
    if (mark(*this, "v8_slow") > 0.0) {
        speed *= 0.4;
    }
    if (stagger > 0.0) {
        speed *= 0.15;
    }
    if (stationary()) {
        speed = 0.0;
    }
    if (boss_phase == 2) {
        speed *= 1.16;
    }
    return speed;
}

// The healing shares its cooldown with the strikes, so either delays the other. The 4 seconds are
// spent even when nobody is in reach.
void QNCreature::heal_allies() {
    QNWorld* w = world();
    if (kind != "medicbot" || cooldown > 0.0 || w == nullptr) {
        return;
    }
    for (const auto& ref : w->enemies) {
        QNCreature* other = creature_of(ref);
        if (other != nullptr && other != this &&
            glm::distance(other->global_position(), global_position()) <= HEAL_REACH) {
            other->hp = std::min(other->max_hp(), other->hp + HEAL_AMOUNT);
        }
    }
    cooldown = HEAL_PERIOD;
}

// Picks one way of animating by the kind of model; a branch that returns leaves the rest of the
// body to its own animator.
void QNCreature::pose(double /*dt*/) {
    // The floor of 0.1 avoids a division by zero for kinds that do not move.
    const double full_speed = std::max(0.1, row("speed"));
    const auto motion = static_cast<float>(std::clamp(glm::length(flat(velocity)) / full_speed, 0.0, 1.0));
    // Runs from 0 to 1 over the swing; -1 means that no swing is under way.
    const auto attack = static_cast<float>(swing_timer > 0.0 ? 1.0 - swing_timer / SWING : -1.0);
    const auto t = static_cast<float>(clock);
    if ((kind == "carnivore" || kind == "snake") && (model.segments.has_value() || model.mouth.get() != nullptr)) {
        QNHazards::animate(model, kind, t, attack);
        return;
    }
    if (model.v16) {
        QNV16Wildlife::animate(model, t, motion, attack);
        return;
    }
    if (humanoid) {
        QNAvatar::animate(figure, t, motion * 0.65f, attack, 0, false, false, engine::text_field(defn, "weapon"));
        return;
    }
    for (size_t i = 0; i < model.legs.size(); ++i) {
        if (engine::Node3D* leg = model.legs[i].get()) {
            glm::vec3 rot = leg->rotation();
            // Half a turn of phase per leg makes neighbouring legs swing in opposition, and the
            // motion factor stills them when the creature stands.
            rot.x = std::sin(t + static_cast<float>(i) * glm::pi<float>()) * 0.45f * motion;
            leg->set_rotation(rot);
        }
    }
    for (size_t i = 0; i < model.wings.size(); ++i) {
        if (engine::Node3D* wing = model.wings[i].get()) {
            glm::vec3 rot = wing->rotation();
            rot.z = std::sin(t * 0.5f) * 0.22f * (i == 0 ? 1.0f : -1.0f);
            wing->set_rotation(rot);
        }
    }
    if (engine::Node3D* jaw = model.jaw.get()) {
        glm::vec3 rot = jaw->rotation();
        rot.x = std::sin(t * 0.6f) * 0.045f;
        if (swing_timer > 0.0) {
            // Half a sine wave over the swing: the jaw is widest at the middle and back at its
            // idle angle at the end.
            rot.x += static_cast<float>(std::sin((SWING - swing_timer) / SWING * glm::pi<double>()) * 0.25);
        }
        jaw->set_rotation(rot);
    }
    if (engine::Node3D* tail = model.tail.get()) {
        glm::vec3 rot = tail->rotation();
        rot.y = std::sin(t * 0.55f) * 0.17f;
        tail->set_rotation(rot);
    }
    if (engine::Node3D* r = rig()) {
        glm::vec3 p = r->position();
        p.y = kind == "drone" ? std::sin(t * 0.5f) * 0.07f : std::abs(std::sin(t)) * 0.024f * motion;
        r->set_position(p);
    }
}

// Leans v16 models with the ground and rocks a staggered creature.
void QNCreature::tilt(double dt) {
    engine::Node3D* r = rig();
    if (r == nullptr) {
        return;
    }
    glm::vec3 rot = r->rotation();
    float roll = 0.0f;
    if (model.v16 && is_on_floor()) {
        // Turning by the negative yaw brings the floor normal into the creature's own frame. The
        // helper drops the height, so it is added back for the angles.
        const glm::vec3 n = turned(get_floor_normal(), -rot.y) + glm::vec3(0.0f, get_floor_normal().y, 0.0f);
        const float pitch = std::clamp(std::atan2(n.z, n.y), -TILT_LIMIT, TILT_LIMIT);
        roll = std::clamp(-std::atan2(n.x, n.y), -TILT_LIMIT, TILT_LIMIT);
        rot.x += (pitch - rot.x) * static_cast<float>(std::min(1.0, dt * 8.0));
    }
    if (stagger > 0.0) {
        // A stagger of 0.30 starts at about -0.09, crosses zero at 0.24, peaks at 0.13 when 0.12
        // is left and ends upright.
        roll += static_cast<float>(std::sin(stagger / 0.24 * glm::pi<double>()) * 0.13);
    }
    rot.z = roll;
    r->set_rotation(rot);
}

// Counts the mark down and strikes once, in the step it reaches zero. Returns false when that
// strike kills, so the step ends there.
bool QNCreature::sun_strike(double dt) {
    const double sun = mark(*this, "ra_time");
    if (sun <= 0.0) {
        return true;
    }
    const double left = std::max(0.0, sun - dt);
    // Stored before the hit, which raises damage while this mark is positive; the strike itself
    // thus gets no bonus.
    set_meta("ra_time", left);
    if (left > 0.0) {
        return true;
    }
    hit(has_meta("ra_power") ? engine::to_float(get_meta("ra_power"), DEFAULT_SUN_POWER) : DEFAULT_SUN_POWER);
    if (QNWorld* w = world()) {
        w->burst(global_position() + glm::vec3(0.0f, 1.0f, 0.0f), engine::Color::hex(SUN_COLOR), SUN_PARTICLES);
    }
    return !dead;
}

// The strike cooldown, the swing and the path and probe clocks are counted elsewhere, at the point
// in the step where their order matters.
void QNCreature::count_timers(double dt) {
    frozen_time = std::max(0.0, frozen_time - dt);
    stagger = std::max(0.0, stagger - dt);
    pet_threat = std::max(0.0, pet_threat - dt);
    memory = std::max(0.0, memory - dt);
    sight_clock -= dt;
}

// Sends a raider to its structure while the player is more than 5 away, overriding the chosen
// mode. With the player nearer, or the structure not found, mode and fallback stay as they were.
glm::vec3 QNCreature::raid(double dist, const glm::vec3& fallback) {
    QNWorld* w = world();
    if (raid_target.empty() || dist <= RAID_REACH || w == nullptr) {
        return fallback;
    }
    for (const StructureEntry& s : w->structures) {
        if (s.node.get() == nullptr || engine::text_field(s.data, "uid") != raid_target) {
            continue;
        }
        const glm::vec3 target = s.node->global_position() + RAID_OFFSET;
        mode = "Raid";
        if (QNTerrain::flat_distance(global_position(), target) <= RAID_STRIKE_REACH && cooldown <= 0.0) {
            w->damage_structure(raid_target, RAID_DAMAGE);
            cooldown = RAID_COOLDOWN;
        }
        return target;
    }
    return fallback;
}

// Turns the mode into a point to walk to; each test may replace the target, and some the mode, set
// by those before it.
glm::vec3 QNCreature::mode_target(const QNPlayer& p, double dist, bool vision, double dt) {
    const glm::vec3 at = global_position();
    glm::vec3 target = raid(dist, patrol);
    if (mode == "Chase") {
        target = chase_target(p, vision, dist);
    }
    if (mode == "Return") {
        target = home;
    }
    const glm::vec3 from_player = flat_direction(p.global_position(), at);
    // Overrides every earlier mode, raids and the way home included.
    if (engine::text_field(defn, "disposition", "hostile") == "flee" && dist < FLEE_RANGE) {
        mode = "Flee";
        target = at + from_player * static_cast<float>(FLEE_STEP);
    }
    // Holds only for the first part of a cooldown: after a strike with 2.0 seconds the creature
    // backs off for about 1.2, then chases again.
    if (mode == "Chase" && hp < max_hp() * RETREAT_HEALTH && dist < RETREAT_RANGE && cooldown > RETREAT_COOLDOWN) {
        mode = "Retreat";
        target = at + from_player * static_cast<float>(RETREAT_RANGE);
    }
    if (mode == "Scan") {
        if (engine::Node3D* r = rig()) {
            glm::vec3 rot = r->rotation();
            rot.y += static_cast<float>(SCAN_TURN * dt);
            r->set_rotation(rot);
        }
        target = at;
    }
    // The new point is drawn in a square around home, not around the creature, so patrols do not
    // drift away. It is used from the next step on.
    if (mode == "Patrol" && QNTerrain::flat_distance(at, patrol) < PATROL_REACHED) {
        patrol = home + glm::vec3(static_cast<float>(rng_.range_float(-WANDER, WANDER)), 0.0f,
                                  static_cast<float>(rng_.range_float(-WANDER, WANDER)));
    }
    return target;
}

// Lets a foe chosen by the brain take over the target from the player. A null foe fails the cast
// and changes nothing.
void QNCreature::infight(engine::Node* foe, glm::vec3& target) {
    auto* rival = dynamic_cast<engine::Node3D*>(foe);
    if (rival == nullptr || mode == "Return" || mode == "Flee" || mode == "Scan" || mode == "Raid") {
        return;
    }
    mode = "Chase";
    target = rival->global_position();
    if (glm::distance(global_position(), target) >= row("range")) {
        return;
    }
    mode = "Attack";
    target = global_position();
    face(rival->global_position(), 1.0);
    // A strike started by attack_player in this step has already set the cooldown, which normally
    // keeps a second one from starting here.
    if (cooldown <= 0.0 && get_tree() != nullptr) {
        cooldown = row("cooldown");
        swing_timer = SWING;
        // With range 2 and damage 20 the blow carries a reach of 2.55 and 13 damage.
        engine::spawn(*get_tree(), this,
                      infight_after(*get_tree(), engine::NodeRef<QNCreature>(this), engine::NodeRef<engine::Node>(foe),
                                    WIND_UP, row("damage") * INFIGHT_SHARE, row("range") + INFIGHT_REACH_MARGIN));
    }
}

// The order is fixed: steer follows the path just planned, and the probe corrects the direction
// steer gives.
void QNCreature::move_toward(const glm::vec3& target, double dt) {
    plan_path(target, dt);
    glm::vec3 direction = steer(target, dt);
    probe_walls(direction, dt);
    // The push is added after the speed, so a stationary or slowed creature is still thrown back
    // by a hit.
    glm::vec3 v = direction * static_cast<float>(move_speed()) + hit_push;
    const float push = glm::length(hit_push);
    // The push shrinks by 15 per second, so one of 3.6 is gone after 0.24 seconds. The test avoids
    // dividing by zero.
    hit_push =
        push > 0.0f ? hit_push * static_cast<float>(std::max(0.0, push - PUSH_DECAY * dt) / push) : glm::vec3(0.0f);
    // The fall speed carries over from the last step; overwriting it would stop falls from
    // gathering pace.
    v.y = velocity.y - static_cast<float>(GRAVITY * dt);
    velocity = v;
    move_and_slide();
}

void QNCreature::update_looks(double dist, double dt) {
    animation_clock += dt;
    const engine::SceneTree* tree = get_tree();
    const double hz = tree != nullptr ? QNV151Performance::budget(*tree).npc_hz : 20.0;
    // Beyond label range poses are refreshed at the budget's rate: 20 per second means once in
    // 0.05 seconds. Nearer creatures are posed every step.
    if (dist > LABEL_RANGE && animation_clock < 1.0 / std::max(1.0, hz)) {
        return;
    }
    animation_clock = 0.0;
    pose(dt);
    tilt(dt);
    show_label(dist < LABEL_RANGE);
}

void QNCreature::step(double dt) {
    if (knocked_down()) {
        return;
    }
    // Repeated each step, so aggression set in between does not last while online.
    if (online()) {
        defn["disposition"] = "flee";
        defn["damage"] = 0.0;
        aggro = false;
        memory = 0.0;
        raid_target.clear();
    }
    Game* g = game();
    if (dead || g == nullptr || !g->started || g->paused) {
        return;
    }
    // The mark is counted with the full step, then the step is shortened: the slowdown ends on
    // time while the creature's own clocks, turns and fall run at 0.4.
    if (count_down(*this, "v8_slow", dt) > 0.0) {
        dt *= SLOW_FACTOR;
    }
    QNPlayer* p = player();
    if (p == nullptr) {
        return;
    }
    const double dist = glm::distance(global_position(), p->global_position());
    if (engine::Node3D* r = rig()) {
        r->set_visible(dist < SHOW_RANGE);
    }
    if (title.get() != nullptr) {
        title->set_visible(dist < LABEL_RANGE);
    }
    // Visibility is settled first, because a sleeping creature gets no further. Its freeze, sun
    // mark and timers stand still until the player is near again.
    if (dist > SLEEP_RANGE) {
        return;
    }
    if (count_down(*this, "v22_frozen", dt) > 0.0) {
        velocity = glm::vec3(0.0f);
        return;
    }
    if (!sun_strike(dt)) {
        return;
    }
    count_timers(dt);
    bool vision = false;
    bool hearing = false;
    perceive(dist, vision, hearing);
    const bool big = kind == "trex" || kind == "dragon" || kind == "robot" || kind == "elite";
    // Worked out anew each step, so healing to half health or more ends the second phase.
    boss_phase = big && hp < max_hp() * 0.5 ? 2 : 1;
    choose_mode(vision, hearing, !p->dead);
    // Must precede mode_target and the strikes, which test it. It may fall below zero, so they
    // compare with zero and not for equality.
    cooldown -= dt;
    glm::vec3 target = mode_target(*p, dist, vision, dt);
    // The brain is asked once; its answer serves both the player's strike and the fight with another creature.
    engine::Node* foe = QNV59CreatureBrain::target(*this, *p, get_tree()->clock().unix_time());
    attack_player(*p, dist, vision, foe != nullptr, dt, target);
    infight(foe, target);
    move_toward(target, dt);
    swing_timer = std::max(0.0, swing_timer - dt);
    clock += dt * (mode == "Chase" ? CHASE_GAIT : WALK_GAIT);
    heal_allies();
    update_looks(dist, dt);
}
