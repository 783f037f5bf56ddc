// QNPlayer's defence and harm: the guard and its parry window, the dodge and slide, the damage pipeline with
// death and the one-time rebirth, the timed respawn, the safe standing points and the recovery from the void.
#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>

#include "addons/network/v7_network.h"
#include "engine/core/finite.h"
#include "engine/core/scene_tree.h"
#include "engine/image/color.h"
#include "engine/input/input.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/records.h"
#include "game/core/v73_platform.h"
#include "game/creatures/magic.h"
#include "game/creatures/v11_magic.h"
#include "game/creatures/v8_combat.h"
#include "game/items/v15_equipment.h"
#include "game/items/v61_skills.h"
#include "game/player/player.h"
#include "game/raids/v52_flood_standin.h"
#include "game/raids/v55_escape_standin.h"
#include "game/scenery/v11_caves.h"
#include "game/ui/ui.h"
#include "game/vehicles/v46_elevator.h"
#include "game/world/grounding.h"
#include "game/world/terrain.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

// Needed to raise the guard but not spent by raising it; guard charges stamina for each hit it
// stops.
constexpr double GUARD_STAMINA = 10.0;
constexpr float PARRY_WINDOW = 0.25f;
constexpr float PARRY_WINDOW_SKILLED = 0.40f;
// How long after a parry start_attack still turns an attack into a counter strike.
constexpr float COUNTER_WINDOW = 0.9f;
constexpr float HIT_IMMUNITY = 0.42f;
constexpr float RESPAWN_DELAY = 2.0f;
constexpr float RESPAWN_IMMUNITY = 4.0f;
constexpr float REBIRTH_IMMUNITY = 3.0f;
constexpr float RECOVERY_IMMUNITY = 2.0f;
constexpr double RESPAWN_MANA = 35.0;

// Where the timed respawn puts the player of an era without a checkpoint.
glm::vec3 respawn_point(int era) {
    switch (era) {
    case 0:
        return {-21.0f, 1.0f, 15.0f};
    case 3:
        return {-24.0f, 3.0f, 8.0f};
    case 4:
        return {-13.0f, 2.3f, 12.0f};
    default:
        return {-24.0f, 1.0f, 8.0f};
    }
}

// Where a recovery ends when nothing better stands: just above the era's ground near its start.
glm::vec3 recovery_point(int era) {
    return era == 0 ? glm::vec3(-21.0f, 0.12f, 15.0f) : glm::vec3(-24.0f, 0.12f, 8.0f);
}

// The era's entry of an era-keyed map of points, when it is a list of three numbers.
std::optional<glm::vec3> era_point(const Variant& state, std::string_view key, int era) {
    const Variant& entry = engine::field(engine::field(state, key), std::to_string(era));
    // Saved state may hold anything under this key, so the shape is checked before the conversion,
    // and callers fall back to another point.
    if (!entry.is_array() || entry.size() != 3 ||
        !std::all_of(entry.begin(), entry.end(), [](const Variant& v) { return engine::is_number(v); })) {
        return std::nullopt;
    }
    return engine::to_vec3(entry);
}

// Adds one to a saved counter, held between 0 and MAX_COUNTER.
void count_stat(Game& g, std::string_view key) {
    engine::add_clamped(records::object_at(g.state, "v16_stats"), key, 1, 0, records::MAX_COUNTER);
}

} // namespace

// The same press guards with a melee weapon and aims with any other; while a form is active it
// does neither.
void QNPlayer::set_block(bool on) {
    const Game* g = game();
    if (g != nullptr && !engine::text_field(g->state, "v22_form").empty()) {
        aiming = false;
        blocking = false;
        return;
    }
    if (!melee_weapon()) {
        aiming = on;
        blocking = false;
        return;
    }
    aiming = false;
    // Only the change from lowered to raised passes the checks and opens the parry window.
    // Repeated calls while the guard is up do not renew it, so holding the guard does not keep
    // parrying.
    if (on && !blocking) {
        if (dead || dodge_timer > 0.0f || attack_timer > 0.0f || stamina < GUARD_STAMINA) {
            return;
        }
        parry_timer = g != nullptr && QNV61Skills::has_skill(g->state, "parry") ? PARRY_WINDOW_SKILLED : PARRY_WINDOW;
    }
    blocking = on;
}

// Returns the damage left after the guard. With no shield efficiency, a hit of 20 costs 12 stamina
// and lets 8.4 through, or 2 with the shield; a parry costs the same and lets nothing through. It
// uses the game without a null check, which take_damage has already made.
double QNPlayer::guard(double amount, glm::vec3 source) {
    Game* g = game();
    const double cost = amount * 0.6 * (1.0 - QNV15Equipment::shield_efficiency(*g));
    // Too little stamina breaks the guard and the whole hit passes, even inside the parry window.
    if (stamina < cost) {
        blocking = false;
        return amount;
    }
    const engine::Node3D* rig = model.rig.get();
    const glm::vec3 forward =
        rig != nullptr ? rig->global_transform().basis * glm::vec3(0.0f, 0.0f, -1.0f) : heading_forward(yaw);
    const glm::vec3 toward = source - global_position();
    const float distance = glm::length(toward);
    // Frontal means within about 78 degrees of where the figure faces. The distance test comes
    // first because a source at the player's own position has no direction to divide out.
    const bool frontal = distance > 0.0f && glm::dot(glm::normalize(forward), toward / distance) > 0.2f;
    if (!frontal) {
        // A hit from behind passes whole, but costs no stamina and leaves the guard up.
        return amount;
    }
    stamina -= cost;
    const bool parry = parry_timer > 0.0f;
    count_stat(*g, parry ? "parries" : "blocks");
    if (parry) {
        counter_timer = COUNTER_WINDOW;
    }
    if (QNWorld* w = world()) {
        w->floating_text(global_position() + glm::vec3(0.0f, 2.0f, 0.0f), parry ? "PARADĂ!" : "BLOCAT");
    }
    g->sound("Impact", -18.0, 1.5);
    if (parry) {
        return 0.0;
    }
    return amount * (engine::bool_field(g->state, "shield") ? 0.10 : 0.42);
}

// Starts a dodge, or a slide when sprinting forward on the ground. The direction and the kind are
// fixed here once, from the input at the press.
void QNPlayer::dodge() {
    Game* g = game();
    if (g == nullptr) {
        return;
    }
    const bool slider = QNV61Skills::has_skill(g->state, "slider");
    const double cost = slider ? 15.0 : 20.0;
    if (dodge_cooldown > 0.0f || g->paused || dead || mantle_time > 0.0f || stamina < cost) {
        return;
    }
    // The dodge cancels guard, aim and swing. Clearing hit_pending drops a strike that has not
    // landed yet, and clearing the buffer keeps the queued follow-up from starting.
    blocking = false;
    aiming = false;
    attack_timer = 0.0f;
    hit_pending = false;
    attack_buffer = false;
    stamina -= cost;

    // Touch and keyboard only: a gamepad stick held alone dodges straight ahead.
    glm::vec2 input = touch_move;
    if (const auto* platform = get_tree()->find<V73Platform>()) {
        input += platform->move_vector();
    }
    // Input too weak to give a direction, or not finite, becomes straight ahead (y is negative
    // forward). This also keeps the normalize below from dividing by zero.
    if (!std::isfinite(input.x) || !std::isfinite(input.y) || glm::length(input) < 0.15f) {
        input = {0.0f, -1.0f};
    }
    input = glm::normalize(input);
    // Forward input has y = -1, so the minus turns it into motion along the heading.
    dodge_direction = heading_right(yaw) * input.x - heading_forward(yaw) * input.y;
    dodge_side = input.x;
    const auto* actions = get_tree()->find<engine::Input>();
    const bool sprint = sprinting || (actions != nullptr && actions->is_action_pressed("sprint"));
    const bool grounded = is_on_floor();
    // The input has length 1 here, so y below -0.6 allows a slide up to about 53 degrees off
    // straight ahead.
    sliding = sprint && input.y < -0.6f && grounded;
    dodge_timer = sliding ? (slider ? 0.65f : 0.48f) : 0.32f;
    // A sideways dodge from the ground gets a small hop; in the air there is no extra lift.
    if (!sliding && std::abs(input.x) > 0.4f && grounded) {
        velocity.y = 3.0f;
    }
    dodge_cooldown = 1.0f;
    // The immunity outlasts the plain 0.32 dodge but ends before a slide of 0.48 or 0.65 does.
    invulnerable = HIT_IMMUNITY;
    count_stat(*g, "dodges");
    g->sound("Dodge");
}

// Runs a hit through the defences in a fixed order, then takes what is left from the saved hp and
// handles the fall. Each stage works on the result of the one before, so their order decides the
// guard's stamina cost. Online, damage is taken here only in an arena.
void QNPlayer::take_damage(double amount, std::optional<glm::vec3> source, bool boss) {
    Game* g = game();
    if (g == nullptr || map_key() == "nexus" || (online() && !arena_active()) || dead || invulnerable > 0.0f ||
        g->paused || !std::isfinite(amount)) {
        return;
    }
    if (QNV8Combat* abilities = legendary.get()) {
        // This shield swallows the hit whole: no immunity starts and since_hit is not reset.
        if (abilities->shield > 0.0) {
            return;
        }
        abilities->since_hit = 0.0;
    }
    // A negative amount counts as zero, so a hit cannot heal.
    double a = std::max(0.0, amount);
    // Spell shields come before the guard, which then charges for the reduced hit: under the
    // staff's shield alone, 100 becomes 25 and blocking costs at most 15 stamina instead of 60.
    spell_shields(a);
    // Damage without a source has no direction to face, so it cannot be blocked.
    if (blocking && source.has_value()) {
        a = guard(a, *source);
    }
    // Each of these two flags takes a tenth off; together they leave 0.81 of the hit.
    if (engine::bool_field(g->state, "v7_solz_lava")) {
        a *= 0.9;
    }
    if (engine::bool_field(g->state, "v7_tesatura_umbrei")) {
        a *= 0.9;
    }
    a = QNV61Skills::mitigation(g->state, a, boss);
    a *= 1.0 - QNV15Equipment::reduction(*g);

    const double hp = std::max(0.0, engine::float_field(g->state, "hp") - a);
    g->state["hp"] = hp;
    // Set even when a parry left no damage, so one blow cannot strike again in the following
    // steps.
    invulnerable = HIT_IMMUNITY;
    g->changed.emit();
    // A hit reduced to nothing gives no flash, reaction or shake.
    if (a > 0.0) {
        if (auto* ui = dynamic_cast<QNUI*>(g->ui.get())) {
            ui->damage_flash();
        }
        hit_reaction = 0.25f;
        combat_ready = 4.5f;
        camera_shake = 0.10f;
    }
    g->sound("Impact", -16.0, 0.7);
    if (hp > 0.0) {
        return;
    }
    // Rebirth replaces death: the flag is cleared first, so it works once, and the return comes
    // before dead is set, so no respawn is scheduled.
    if (engine::bool_field(g->state, "v7_rebirth")) {
        g->state["v7_rebirth"] = false;
        g->state["hp"] = g->max_hp() * 0.5;
        invulnerable = REBIRTH_IMMUNITY;
        if (QNWorld* w = world()) {
            w->burst(global_position() + glm::vec3(0.0f, 1.0f, 0.0f), engine::Color::hex("ffb47b"), 10);
        }
        g->say("Fenix • ai renăscut!");
        g->changed.emit();
        return;
    }
    dead = true;
    blocking = false;
    aiming = false;
    if (auto* ui = dynamic_cast<QNUI*>(g->ui.get())) {
        ui->reset_touch();
    }
    g->say("Ai fost doborât. Falia te readuce în siguranță...");
    // await_respawn counts this down and calls respawn at the end.
    respawn_timer = RESPAWN_DELAY;
}

// The staff's aegis, the red staff's shield and the staff's shield, multiplied together.
void QNPlayer::spell_shields(double& amount) {
    const QNMagic* staff = magic.get();
    const QNV11Magic* red = red_magic.get();
    // The factors stack: with all three up, 0.60 * 0.30 * 0.25 leaves 0.045, so a hit of 100
    // becomes 4.5.
    if (staff != nullptr && staff->aegis_time > 0.0) {
        amount *= 0.60;
    }
    if (red != nullptr && red->shield_time > 0.0) {
        amount *= 0.30;
    }
    if (staff != nullptr && staff->shield_time > 0.0) {
        amount *= 0.25;
        if (QNWorld* w = world()) {
            w->burst(global_position() + glm::vec3(0.0f, 1.0f, 0.0f), engine::Color::hex("c597ff"), 4);
        }
    }
}

// The dead body's wait: the respawn comes once, RESPAWN_DELAY after the fall, while the body is still dead.
void QNPlayer::await_respawn(double dt) {
    if (respawn_timer <= 0.0f) {
        return;
    }
    respawn_timer = std::max(0.0f, respawn_timer - static_cast<float>(dt));
    // Someone else may have revived the body during the wait, so dead is tested again. The timer
    // stays at zero afterwards, so a respawn that returns early is not tried again from here.
    if (respawn_timer <= 0.0f && dead && is_inside_tree()) {
        respawn();
    }
}

// Hands the respawn to the map's own controller. False means that the map has none, that the
// controller was not found, or that it refused the request.
bool QNPlayer::map_respawn() {
    const std::string key = map_key();
    engine::SceneTree* tree = get_tree();
    if (key == "prison") {
        auto* escape = tree->find<V55Escape>();
        return escape != nullptr && escape->request("v55_respawn");
    }
    if (key == "flood") {
        auto* flood = tree->find<V52Flood>();
        return flood != nullptr && flood->request("v52_respawn");
    }
    return false;
}

// Chooses who brings the player back: the server, the map's controller, or this method with the
// era's checkpoint. The special maps must be sorted out first, because the code at the end moves
// the body to a point of the era.
void QNPlayer::respawn() {
    Game* g = game();
    if (g == nullptr || !is_inside_tree()) {
        return;
    }
    const std::string key = map_key();
    if (online() && key == "colosseum") {
        return;
    }
    auto* network = get_tree()->find<V7Network>();
    if (online() && key == "castle_siege") {
        // Only asks; the body stays dead here and is not moved.
        network->request_respawn();
        return;
    }
    if (key == "prison" || key == "flood") {
        // Solo, the map's own respawn has moved the player back by now: it stands up again here.
        if (map_respawn() && !online()) {
            // Solo only. Online the request has still been sent, because the condition calls
            // map_respawn first, but the body is left as it is.
            revive();
        }
        return;
    }
    if (course_active()) {
        return;
    }
    revive();
    const int era = eras::current(g->state);
    // A missing or malformed checkpoint falls back to the era's fixed point.
    const glm::vec3 point = era_point(g->state, "checkpoints", era).value_or(respawn_point(era));
    set_position(QNV11Caves::restore_position(*this, point));
    // Speed, elevator and fall state belong to the place of death and must not carry over to the
    // new one.
    velocity = glm::vec3(0.0f);
    QNV46Elevator::clear_local(*this);
    QNV46Elevator::reset_fall(*this);
    remove_meta("v33_lifting");
    // revive leaves the immunity alone, so it is set here.
    invulnerable = RESPAWN_IMMUNITY;
    if (online()) {
        network->request_respawn();
    }
    g->changed.emit();
    // Only a solo game is saved from here.
    if (!online()) {
        g->request_save();
    }
}

// Clears what the dead body was doing and refills hp and stamina. Position, velocity and immunity
// are left to the caller, which must also have checked that the game exists.
void QNPlayer::revive() {
    Game* g = game();
    dead = false;
    respawn_timer = 0.0f;
    mantle_time = 0.0f;
    // Without these resets a swing begun before the fall could still land after the revival.
    attack_timer = 0.0f;
    attack_buffer = false;
    hit_pending = false;
    if (QNMagic* staff = magic.get()) {
        staff->clear_effects();
    }
    if (QNV11Magic* red = red_magic.get()) {
        red->clear_effects();
    }
    // Lifts mana to at least 35 and never lowers it: 10 becomes 35, 60 stays 60.
    g->state["mana"] = std::max(RESPAWN_MANA, engine::float_field(g->state, "mana"));
    if (engine::Node3D* rig = model.rig.get()) {
        glm::vec3 rotation = rig->rotation();
        // Only the roll is undone; the figure keeps its facing.
        rotation.z = 0.0f;
        rig->set_rotation(rotation);
    }
    aiming = false;
    blocking = false;
    touch_move = glm::vec2(0.0f);
    jump_buffer = 0.0f;
    dodge_timer = 0.0f;
    // Makes place_camera jump to the new place instead of gliding there from the old one.
    camera_ready = false;
    g->state["hp"] = g->max_hp();
    stamina = g->max_stamina();
    poison_timer = 0.0f;
}

// The finite and boundary tests run first, so the grounding queries see only points inside the
// terrain limits.
bool QNPlayer::safe_to_stand(glm::vec3 p) {
    QNWorld* w = world();
    return w != nullptr && engine::finite(p) && std::abs(p.x) <= QNTerrain::LIMIT_X &&
           std::abs(p.z) <= QNTerrain::LIMIT_Z && QNGrounding::supported(*w, p) && QNGrounding::capsule_clear(*w, p);
}

// Remembers the current spot as a place to recover to, both in the member and in the saved state
// under the current era. Arenas, courses, water and the air are left out, so recover_from_void
// does not return the player to a spot taken there.
void QNPlayer::sample_safe_point() {
    Game* g = game();
    if (g == nullptr || arena_active() || course_active() || !is_on_floor() || swimming) {
        return;
    }
    const glm::vec3 p = position();
    if (!safe_to_stand(p)) {
        return;
    }
    safe_position = p;
    records::object_at(g->state, "safe_positions")[std::to_string(eras::current(g->state))] = engine::from_vec3(p);
}

// Brings a fallen player back. Prison and flood use their own respawn and courses are left alone;
// an arena uses its spawn 0, and elsewhere the first candidate that can still be stood on wins.
// Unlike respawn, it restores no hp and does not revive.
void QNPlayer::recover_from_void() {
    Game* g = game();
    if (g == nullptr) {
        return;
    }
    const std::string key = map_key();
    if (key == "prison" || key == "flood") {
        map_respawn();
        return;
    }
    if (course_active()) {
        return;
    }
    const int era = eras::current(g->state);
    if (arena_active()) {
        if (const auto* arena = get_tree()->find<V10Arena>()) {
            set_position(arena->map_spawn(0));
        }
    } else {
        // Ordered from the most recent to the most general: the last sampled point, the saved one,
        // the checkpoint, then the era's fixed point.
        const std::array<std::optional<glm::vec3>, 4> candidates{
            safe_position, era_point(g->state, "safe_positions", era), era_point(g->state, "checkpoints", era),
            recovery_point(era)};
        bool placed = false;
        for (const auto& candidate : candidates) {
            // Each point is tested again now, since the world may have changed since it was
            // recorded.
            if (candidate.has_value() && safe_to_stand(*candidate)) {
                // Slightly above the point, so the body does not start inside the floor.
                set_position(*candidate + glm::vec3(0.0f, 0.05f, 0.0f));
                placed = true;
                break;
            }
        }
        const glm::vec3 p = position();
        // When no candidate passes, the player is moved only if the present position is unusable:
        // not finite, or below the void depth. The fixed point is then used although it failed the
        // test, because staying would be worse.
        if (!placed && (!engine::finite(p) || p.y < VOID_DEPTH)) {
            set_position(QNV11Caves::restore_position(*this, recovery_point(era)));
        }
        if (online()) {
            // Sent after the placement, so the server is asked about the final position.
            get_tree()->find<V7Network>()->request_safe_recovery(glm::dvec3(position()));
        }
    }
    force_update_transform();
    // The fall's speed must go, or the body would carry it into the new place.
    velocity = glm::vec3(0.0f);
    mantle_time = 0.0f;
    dodge_timer = 0.0f;
    jump_buffer = 0.0f;
    swimming = false;
    camera_ready = false;
    safe_clock = 0.0f;
    // Keeps a longer immunity that is still running: 3 seconds left are not cut to 2.
    invulnerable = std::max(invulnerable, RECOVERY_IMMUNITY);
    ++void_recoveries;
    g->say("Ai fost readus la ultimul punct sigur.");
}
