// The player's fixed-rate step: the gates that hand the tick to one owner, then timers, input, speed,
// acceleration, gravity, jumps, swimming, the kerb step-up, knock-back, the move, map bounds, landing and
// footsteps, in that order.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/finite.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/physics/physics_space.h"
#include "game/battle/v65_combat_standin.h"
#include "game/core/game.h"
#include "game/core/v73_platform.h"
#include "game/courses/v25_sky_standin.h"
#include "game/creatures/v102_combat.h"
#include "game/creatures/v8_combat.h"
#include "game/items/economy.h"
#include "game/items/economy_visuals.h"
#include "game/items/v19_progress.h"
#include "game/items/v61_skills.h"
#include "game/player/player.h"
#include "game/player/v16_ladders.h"
#include "game/player/v28_movement.h"
#include "game/player/v31_motion.h"
#include "game/ui/ui.h"
#include "game/vehicles/v26_mounts.h"
#include "game/vehicles/v33_present.h"
#include "game/vehicles/v33_vehicle_tables.h"
#include "game/vehicles/v37_physics.h"
#include "game/vehicles/v46_elevator.h"
#include "game/world/terrain.h"
#include "game/world/v16_atmosphere.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

namespace {

// Runs one physics step of the player's body. Gates come first and may consume the step; after
// them, timers and surface sampling feed the input, which becomes a direction and then a velocity.
// The vertical rules and any push adjust that velocity before a single move, and bounds, landing,
// pose, strike and camera work from the resulting position. The helpers share the body's fields,
// so their call order matters: target_speed may replace the direction used after it, and try_jump
// relies on the timers refreshed just before it.
constexpr float COYOTE = 0.12f;
constexpr float JUMP_BUFFER = 0.18f;
// With GRAVITY_RISING a standing jump peaks at about 7.8² / (2 × 22) = 1.38 m after 0.35 s; the
// stronger falling gravity brings it down in about 0.31 s.
constexpr float JUMP_SPEED = 7.8f;
constexpr float GRAVITY_RISING = 22.0f;
constexpr float GRAVITY_FALLING = 29.0f;
constexpr float SWIM_DEPTH = 0.92f;
constexpr float GAMEPAD_DEADZONE = 0.18f;
constexpr float GAMEPAD_LOOK = 340.0f;
constexpr float SHORE_MARGIN = 4.0f;
constexpr float SHORE_PULL = 5.0f;

float count_down(float value, double dt) {
    // Stops at exactly zero, so a spent timer passes the "<= 0" tests and never builds up a debt.
    return std::max(0.0f, value - static_cast<float>(dt));
}

glm::vec3 flat(glm::vec3 v) {
    return {v.x, 0.0f, v.z};
}

// A numeric tag, or the fallback when the tag is missing or no number.
double tag_number(const engine::Node& node, const std::string& key, double fallback = 0.0) {
    return node.has_meta(key) ? engine::to_float(node.get_meta(key), fallback) : fallback;
}

} // namespace

void QNPlayer::_physics_process(double delta) {
    // True means a gate has dealt with the whole step. The timers below then stand still, so a
    // pause does not use up cooldowns or poison.
    if (run_gates(delta)) {
        return;
    }
    combat_ready = count_down(combat_ready, delta);
    camera_shake = count_down(camera_shake, delta);
    mantle_cooldown = count_down(mantle_cooldown, delta);
    // A climb in progress owns the step, but only after the three counters above have run; attack
    // timers, stamina and surface effects wait until it ends.
    if (mantle_time > 0.0f) {
        advance_mantle(delta);
        update_camera(delta);
        return;
    }
    // Must run before sample_surface, which tests the environmental_tick lowered here.
    count_down_timers(delta);
    sample_surface(delta);

    const glm::vec2 input = input_vector(delta);
    const float input_length = glm::length(input);
    // Input y is negative for forward, hence the minus: input (0, -1) gives exactly
    // heading_forward(yaw).
    glm::vec3 direction = heading_right(yaw) * input.x - heading_forward(yaw) * input.y;
    // Whether this step is a dodge, judged before the speed counts the dodge down.
    const bool dodging = dodge_timer > 0.0f;
    // Takes direction by reference and swaps in the dodge direction during a dodge, so the facing
    // and wanted velocity below must come after it.
    const float speed = target_speed(direction, delta);
    face_model(direction, delta);

    const bool grounded = is_on_floor();
    // A jump still counts for 0.12 s after leaving the floor, about seven steps at 60 Hz.
    coyote_time = grounded ? COYOTE : count_down(coyote_time, delta);
    // A press stays alive for 0.18 s, so one made just before touchdown still jumps on landing.
    jump_buffer = jump_requested ? JUMP_BUFFER : count_down(jump_buffer, delta);
    jump_requested = false;

    float accel = acceleration(grounded, input_length);
    if (dodging) {
        accel = 70.0f;
    }
    const auto* sky = get_tree()->find<V25Sky>();
    // Ice is applied last and so overrides the dodge's 70 as well: stopping and starting both
    // become slow, 11 and 12 instead of the usual 34 and 32.
    if (grounded && sky != nullptr && sky->icy_here()) {
        accel = input_length < 0.08f ? 11.0f : 12.0f;
    }
    const glm::vec2 horizontal(velocity.x, velocity.z);
    const glm::vec2 wanted = glm::vec2(direction.x, direction.z) * speed;
    const glm::vec2 change = wanted - horizontal;
    const float most = accel * static_cast<float>(delta);
    const float change_length = glm::length(change);
    // Moves the velocity toward the wanted one by at most accel × delta. At 32 and 1/60 s that is
    // 0.53 per step, so reaching 4.8 from rest takes about nine steps. With no change needed the
    // wanted value is taken directly, which also avoids dividing by a zero length.
    const glm::vec2 next = change_length > most ? horizontal + change / change_length * most : wanted;
    velocity.x = next.x;
    velocity.z = next.y;

    if (!grounded) {
        velocity.y -= (velocity.y > 0.0f ? GRAVITY_RISING : GRAVITY_FALLING) * static_cast<float>(delta);
    }
    // Buoyancy replaces the gravity just applied: the body is drawn to 0.92 m below the surface at
    // five times its distance from there. A body 2 m too deep would rise at 10 but is held to 4.
    if (swimming) {
        const double bob = std::sin(2.0 * world_time()) * 0.035 * QNV16Atmosphere::wind();
        const double rise = (water_level_ - SWIM_DEPTH + bob - position().y) * 5.0;
        velocity.y = static_cast<float>(std::clamp(rise, -3.0, 4.0));
        blocking = false;
        aiming = false;
    }
    // Comes after gravity and buoyancy, so the full jump speed survives this step; step_up below
    // then sees the upward velocity and leaves a jumping body alone.
    try_jump(grounded, dodging);
    QNV31Motion::airborne(*this, delta, direction);
    step_up(direction);

    // try_mantle stands last so it is only called once every cheaper condition holds; the 0.55
    // minimum also keeps normalize away from a zero vector.
    if (!course_active() && grounded && glm::length(direction) > 0.55f && !swimming && attack_timer <= 0.0f &&
        !dodging && mantle_cooldown <= 0.0f && velocity.y <= 0.0f && jump_buffer <= 0.0f &&
        try_mantle(glm::normalize(direction))) {
        update_camera(delta);
        return;
    }

    const glm::vec3 before = position();
    // Whether the body is over the sea is judged where it was, so a step past the sea's end stops at it.
    const bool over_sea = on_era_sea();
    // The push joins after the acceleration limit, so this step does not damp it. The finite check
    // follows because the push comes from a tag and could carry bad numbers into the move.
    apply_knock(delta);
    if (!engine::finite(velocity)) {
        velocity = glm::vec3(0.0f);
    }
    move_and_slide();
    QNV37Physics::fall_local(*this);
    clamp_to_map(over_sea);
    // A non-finite position is recovered in every case, while depth alone does not count as a fall
    // during an active sky course.
    if (!engine::finite(position()) || (position().y < VOID_DEPTH && (sky == nullptr || !sky->active))) {
        recover_from_void();
        return;
    }
    safe_clock += static_cast<float>(delta);
    if (safe_clock >= 1.0f) {
        safe_clock = 0.0f;
        sample_safe_point();
    }
    // Runs after the move, so its pull on the velocity takes effect in the next step.
    shore_current(delta);

    const bool floor = is_on_floor();
    // Only the change from air to floor counts as a landing; standing on the floor does not repeat
    // the sound.
    if (floor && !previous_floor) {
        landing = 0.22f;
        if (Game* g = game()) {
            g->sound("Footstep", -18.0, 0.8);
        }
    }
    previous_floor = floor;

    // Measured from the distance really covered, so walking into a wall slows the animation even
    // with full input. The lower bound on delta prevents a division by zero.
    const float ground_speed = glm::length(flat(position() - before)) / std::max(static_cast<float>(delta), 0.001f);
    // 5.6 is full blend: a 4.8 walk settles near 0.86, while a 7.2 sprint would give 1.29 and is
    // held at 1.25.
    motion_blend += (std::clamp(ground_speed / 5.6f, 0.0f, 1.25f) - motion_blend) * smoothing(14.0, delta);
    anim += static_cast<float>(delta) * (floor && ground_speed > 0.08f ? ground_speed * 2.35f : 1.1f);

    pose_model(delta);
    const bool bow = QNEconomy::visual_weapon(weapon()) == "bow";
    // The blow lands partway through the swing, at a share of its duration that depends on heavy
    // attacks and bows. Clearing hit_pending first lets each swing resolve once.
    if (hit_pending && attack_elapsed >= attack_duration * QNV102Combat::impact_phase(heavy_attack, bow)) {
        hit_pending = false;
        resolve_strike();
    }
    update_blade_trail(delta);
    flinch();
    footsteps(speed, delta);
    update_camera(delta);
}

// Returns true when the step is used up. Order is priority: a rift transition outranks death,
// death in the arena outranks riding, and so on. Past the last gate, game() is known to be
// non-null, which the later helpers depend on.
bool QNPlayer::run_gates(double dt) {
    engine::SceneTree* tree = get_tree();
    const auto* rifts = tree->find<V47Rifts>();
    if (rifts != nullptr && rifts->transition_in_progress) {
        velocity = glm::vec3(0.0f);
        touch_move = glm::vec2(0.0f);
        jump_requested = false;
        return true;
    }
    // Updated before lifting() is asked below, and also on steps that a later gate consumes.
    QNV46Elevator::local_update(*this);
    if (arena_dead()) {
        velocity = glm::vec3(0.0f);
        QNV65Combat::death(*this, true);
        update_camera(dt);
        return true;
    }
    // A death time still tagged on a living body is passed to death with false, and the step
    // carries on.
    if (tag_number(*this, "v65_death_time") > 0.0 && !dead) {
        QNV65Combat::death(*this, false);
    }
    if (coop_downed()) {
        velocity = glm::vec3(0.0f);
        touch_move = glm::vec2(0.0f);
        jump_requested = false;
        attack_timer = 0.0f;
        update_camera(dt);
        return true;
    }
    if (lifting()) {
        // A jump press does not end the step here: it goes on through the remaining gates, while
        // without one the lift holds the body still.
        if (jump_requested) {
            QNV46Elevator::jump(*this);
        } else {
            velocity = glm::vec3(0.0f);
            QNV46Elevator::reset_fall(*this);
            update_camera(dt);
            return true;
        }
    }
    if (QNWorld* w = world()) {
        // The cast gives null for an empty slot or another type, so both cases simply mean not
        // riding. Vehicles are asked before mounts.
        if (auto* vehicles = dynamic_cast<QNV33Present*>(w->v33_present.get());
            vehicles != nullptr && vehicles->riding()) {
            vehicles->ride_tick(*this, dt);
            return true;
        }
        if (auto* mounts = dynamic_cast<QNV26Mounts*>(w->v26_mounts.get()); mounts != nullptr && mounts->riding()) {
            mounts->ride_tick(*this, dt);
            return true;
        }
    }
    if (QNV28Movement::locked()) {
        velocity = glm::vec3(0.0f);
        // A press during the countdown is forgotten, not fired when the run starts.
        jump_requested = false;
        jump_buffer = 0.0f;
        update_camera(dt);
        return true;
    }
    QNV28Movement::lobby_guard(*this);
    // Catches a bad position set between steps, before any movement is computed from it.
    if (!engine::finite(position())) {
        recover_from_void();
        return true;
    }
    if (dead) {
        QNV65Combat::death(*this, true);
        await_respawn(dt);
        update_camera(dt);
        return true;
    }
    const Game* g = game();
    // Velocity is left as it is, so a body paused in mid-air continues its motion afterwards.
    if (g == nullptr || g->paused || !g->started) {
        update_camera(dt);
        return true;
    }
    if (climbing()) {
        QNV16Ladders::advance(*this, dt);
        update_camera(dt);
        return true;
    }
    return false;
}

void QNPlayer::count_down_timers(double dt) {
    recoil = count_down(recoil, 0.12 * dt);
    hit_marker = count_down(hit_marker, dt);
    attack_timer = count_down(attack_timer, dt);
    attack_elapsed += static_cast<float>(dt);
    // A buffered press fires on the very step the current attack runs out. The flag is cleared
    // before the call, so the press cannot fire twice.
    if (attack_timer <= 0.0f && attack_buffer) {
        attack_buffer = false;
        attack(false);
    }
    combo_window = count_down(combo_window, dt);
    invulnerable = count_down(invulnerable, dt);
    dodge_cooldown = count_down(dodge_cooldown, dt);
    parry_timer = count_down(parry_timer, dt);

    const Game* g = game();
    // Stamina per second: blocking gives 7 whatever the skills, otherwise 22, or 29 with
    // "athlete". The "steady_breath" bonus adds 3 to each, so the highest rate is 32.
    double rate = blocking ? 7.0 : (QNV61Skills::has_skill(g->state, "athlete") ? 29.0 : 22.0);
    if (QNV19Progress::active(*g, "steady_breath")) {
        rate += 3.0;
    }
    stamina = std::min(g->max_stamina(), stamina + dt * rate);

    counter_timer = count_down(counter_timer, dt);
    landing = count_down(landing, dt);
    // Unlike the timers above it may run below zero; its users only test for "<= 0" and then set
    // it anew.
    environmental_tick -= static_cast<float>(dt);
}

// Uses the surface_sample hook when one is set and the local sampling otherwise. The results drive
// swimming, buoyancy and the hazards.
void QNPlayer::sample_surface(double dt) {
    const QNV42Surface::Sample sample = surface_sample ? surface_sample(*this) : QNV42Surface::local_sample(*this);
    swimming = sample.swimming && !arena_active();
    water_level_ = sample.level;
    // Burns at once when the tick is spent, then once a second; online, this step deals no lava
    // damage.
    if (!online() && sample.kind == QNV42Surface::LAVA && environmental_tick <= 0.0f) {
        take_damage(10.0);
        environmental_tick = 1.0f;
        game()->say("Lavă fierbinte! Ieși din crater.");
    }
    poison_timer = count_down(poison_timer, dt);
    poison_tick -= static_cast<float>(dt);
    // Poison costs 3 every 1.5 s, or 2 per second on average.
    if (poison_timer > 0.0f && poison_tick <= 0.0f) {
        poison_tick = 1.5f;
        take_damage(3.0);
    }
    hit_reaction = count_down(hit_reaction, dt);
}

glm::vec2 QNPlayer::input_vector(double dt) {
    engine::SceneTree* tree = get_tree();
    // Touch, platform and gamepad movement add up, and only the sum is limited below.
    glm::vec2 input = touch_move;
    if (const auto* platform = tree->find<V73Platform>()) {
        input += platform->move_vector();
    }
    if (const auto* state = tree->find<engine::Input>(); state != nullptr && !state->get_connected_joypads().empty()) {
        const int32_t pad = state->get_connected_joypads().front();
        const glm::vec2 left(state->get_joy_axis(pad, engine::JOY_AXIS_LEFT_X),
                             state->get_joy_axis(pad, engine::JOY_AXIS_LEFT_Y));
        // The dead zone is tested on the stick's length, not per axis, and the value is not
        // rescaled: movement begins at about 0.18 rather than zero.
        if (glm::length(left) > GAMEPAD_DEADZONE) {
            input += left;
        }
        const glm::vec2 stick(state->get_joy_axis(pad, engine::JOY_AXIS_RIGHT_X),
                              state->get_joy_axis(pad, engine::JOY_AXIS_RIGHT_Y));
        if (glm::length(stick) > GAMEPAD_DEADZONE) {
            // Scaled by the step time, so turning speed does not depend on the tick rate.
            look(stick * static_cast<float>(dt) * GAMEPAD_LOOK);
        }
    }
    const Game* g = game();
    const auto* ui = g != nullptr ? dynamic_cast<const QNUI*>(g->ui.get()) : nullptr;
    if ((ui != nullptr && ui->current_menu == "player_name") || !std::isfinite(input.x) || !std::isfinite(input.y)) {
        return glm::vec2(0.0f);
    }
    const float length = glm::length(input);
    // Shorter input keeps its length for slow walking; longer input is cut to 1, so (1, 1) becomes
    // (0.71, 0.71) and diagonals are no faster.
    return length > 1.0f ? input / length : input;
}

// Factors multiply in order, but the plain assignments further down discard what came before them.
// A sprint with both bonuses reaches 7.2 × 1.12 × 1.35 = 10.9, and a blocking walk 4.8 × 0.55 =
// 2.64.
float QNPlayer::target_speed(glm::vec3& direction, double dt) {
    const Game* g = game();
    const auto* state = get_tree()->find<engine::Input>();
    const bool sprint = sprinting || (state != nullptr && state->is_action_pressed("sprint"));
    float speed = sprint ? 7.2f : 4.8f;
    const bool melee = melee_weapon();
    if (blocking || aiming) {
        speed *= 0.55f;
    } else if (attack_timer > 0.0f && melee) {
        speed *= 0.62f;
    }
    // This tag is compared with now_ms(), while the web tag below uses world_time(); the two
    // clocks must not be mixed when setting them.
    if (static_cast<double>(now_ms()) < tag_number(*this, "v68_slow_until")) {
        speed *= 0.45f;
    }
    if (engine::bool_field(g->state, "v7_pana_grifon")) {
        speed *= 1.12f;
    }
    if (sprint && QNEconomy::owns(*g, "super_sprint")) {
        speed *= 1.35f;
    }
    if (swimming) {
        // Replaces the speed outright, so sprinting and earlier slows do not matter in water; only
        // the web, building and dodge rules can still change it.
        speed = engine::bool_field(g->state, "v7_amuleta_cascadei") ? 3.5f : 2.7f;
    }
    if (tag_number(*this, "v16_web_until", -1.0) > world_time()) {
        speed *= 0.45f;
    }
    if (const QNWorld* w = world(); w != nullptr && w->building) {
        speed = 3.5f;
    }
    if (dodge_timer > 0.0f) {
        // The dodge is counted here rather than with the other timers, and it overrides every
        // speed rule above, slows included.
        dodge_timer = count_down(dodge_timer, dt);
        direction = dodge_direction;
        speed = sliding ? 12.0f : 9.0f;
    }
    return speed;
}

void QNPlayer::face_model(glm::vec3 direction, double dt) {
    engine::Node3D* rig = model.rig.get();
    if (rig == nullptr) {
        return;
    }
    float target = 0.0f;
    if (blocking || aiming) {
        target = yaw;
    } else if (glm::length(direction) > 0.08f && attack_timer <= 0.0f) {
        // Angle zero faces -Z: direction (0, 0, -1) gives atan2(0, 1) = 0.
        target = std::atan2(-direction.x, -direction.z);
    } else {
        // Standing still or mid-attack without blocking or aiming, the figure keeps its present
        // facing.
        return;
    }
    glm::vec3 rotation = rig->rotation();
    // The remainder picks the shorter way round: from 3.0 to -3.0 the difference of -6 becomes a
    // turn of +0.28.
    rotation.y += std::remainder(target - rotation.y, glm::two_pi<float>()) * smoothing(11.0, dt);
    rig->set_rotation(rotation);
}

float QNPlayer::acceleration(bool grounded, float input_length) const {
    if (input_length < 0.08f) {
        // Without input the floor brakes hard, while in the air the body keeps nearly all its
        // momentum.
        return grounded ? 34.0f : 2.0f;
    }
    if (grounded) {
        return 32.0f;
    }
    return map_key() == "world" ? 10.0f : 14.0f;
}

void QNPlayer::try_jump(bool grounded, bool dodging) {
    // A press during a dodge is not consumed; it can still jump if the dodge ends before its
    // buffer does.
    if (jump_buffer <= 0.0f || dodging) {
        return;
    }
    QNV8Combat* abilities = legendary.get();
    const bool air = abilities != nullptr && !course_active() && abilities->ready_air_jump();
    if (coyote_time <= 0.0f && !swimming && !air) {
        return;
    }
    if (!grounded && coyote_time <= 0.0f && !swimming) {
        // Only an air jump can reach this line, since neither the floor, the grace time nor water
        // allowed it; abilities is therefore non-null.
        abilities->air_used = true;
    }
    velocity.y = JUMP_SPEED;
    // Spending both timers stops the same press, or the remaining grace time, from giving a second
    // jump.
    jump_buffer = 0.0f;
    coyote_time = 0.0f;
    game()->sound("Dodge", -26.0, 1.25);
}

// A low threshold ahead (blocked at the feet, clear 0.32 m higher) lifts the body onto its top; a full wall
// is blocked at both heights and never does.
void QNPlayer::step_up(glm::vec3 direction) {
    if (!is_on_floor() || swimming || velocity.y > 0.0f || glm::length(direction) <= 0.1f) {
        return;
    }
    const glm::vec3 ahead = glm::normalize(direction) * 0.48f;
    const engine::Transform3D& at = global_transform();
    // Blocked at foot height but free 0.32 m higher is what marks a kerb; a clear path needs no
    // lift.
    if (!test_move(at, ahead) || test_move(engine::Transform3D::translated({0.0f, 0.32f, 0.0f}) * at, ahead)) {
        return;
    }
    engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(*this);
    const glm::vec3 p = global_position();
    // Looks down onto the obstacle's top, from 0.36 m above the origin to 0.08 m below it,
    // ignoring the body itself.
    const engine::RayHit hit = space->intersect_ray(p + ahead + glm::vec3(0.0f, 0.36f, 0.0f),
                                                    p + ahead - glm::vec3(0.0f, 0.08f, 0.0f), WORLD_MASK, {this});
    // The capsule's foot rests a little above the origin; the kerb must stand clear of it.
    const float foot = p.y + CENTRE - HEIGHT / 2.0f;
    // The normal limit accepts tops up to about 48° steep, and the 0.06 m margin ignores bumps too
    // small to need a lift.
    if (hit && hit.normal.y > 0.67f && hit.position.y > foot + 0.06f) {
        // Only the height changes, with a 0.015 m gap; the step's normal move then carries the
        // body forward.
        set_global_position({p.x, hit.position.y + 0.015f, p.z});
        force_update_transform();
    }
}

// The sky course's push: its velocity joins once, the tag goes when its time is out.
void QNPlayer::apply_knock(double dt) {
    if (!has_meta("v25_knock")) {
        return;
    }
    engine::Variant knock = get_meta("v25_knock");
    // Anything but a record is no push.
    if (!knock.is_object()) {
        remove_meta("v25_knock");
        return;
    }
    const double time = engine::float_field(knock, "time") - dt;
    if (!engine::bool_field(knock, "applied")) {
        const glm::vec3 push = engine::to_vec3(engine::field(knock, "velocity"));
        velocity.x += push.x;
        velocity.z += push.z;
        // A push without a velocity leaves a jump alone.
        if (engine::has_field(knock, "velocity")) {
            // Can lower the vertical speed but never raise it: a rise of 7.8 meeting a push of 2
            // becomes 2, and a fall of -5 stays.
            velocity.y = std::min(velocity.y, push.y);
        }
        knock["applied"] = true;
    }
    // Checked after the push is applied, so even a record whose time is already out pushes once
    // before it is removed.
    if (time <= 0.0) {
        remove_meta("v25_knock");
        return;
    }
    knock["time"] = time;
    set_meta("v25_knock", std::move(knock));
}

bool QNPlayer::map_bounds_apply() const {
    return map_key() == "world" && !arena_active();
}

void QNPlayer::clamp_to_map(bool over_sea) {
    if (!map_bounds_apply()) {
        return;
    }
    glm::vec3 p = position();
    const auto limit_x = static_cast<float>(QNTerrain::LIMIT_X);
    const auto limit_z = static_cast<float>(QNTerrain::LIMIT_Z);
    float x = std::clamp(p.x, -limit_x, limit_x);
    float z = std::clamp(p.z, -limit_z, limit_z);
    // Past the land's southern edge only the sea strip is open: a body leaving it sideways stays at its side
    // rather than being thrown back to the shore.
    if (over_sea && p.z > limit_z) {
        x = std::clamp(p.x, static_cast<float>(QNV37Vehicles::SEA_WEST), static_cast<float>(QNV37Vehicles::SEA_EAST));
        z = std::min(p.z, static_cast<float>(QNV37Vehicles::SEA_MAX));
    }
    // The position is written only when a limit really moved it.
    if (x != p.x || z != p.z) {
        p.x = x;
        p.z = z;
        set_position(p);
    }
}

// Near the map's edge a current pushes the player back toward the shore.
void QNPlayer::shore_current(double dt) {
    if (!map_bounds_apply()) {
        return;
    }
    const glm::vec3 p = position();
    const float edge_x = static_cast<float>(QNTerrain::LIMIT_X) - SHORE_MARGIN;
    const float edge_z = static_cast<float>(QNTerrain::LIMIT_Z) - SHORE_MARGIN;
    // The current acts on both x sides but only at the positive z edge, and never over the era
    // sea, where a body may go past the land.
    if (!(std::abs(p.x) > edge_x || p.z > edge_z) || on_era_sea()) {
        return;
    }
    const float pull = SHORE_PULL * static_cast<float>(dt);
    if (std::abs(p.x) > edge_x) {
        velocity.x -= std::copysign(pull, p.x);
    }
    if (p.z > edge_z) {
        velocity.z -= pull;
    }
    // The warning repeats at most every 4 s while the player stays near the edge.
    if (environmental_tick <= 0.0f) {
        game()->say("Curent puternic: rămâi aproape de țărm.");
        environmental_tick = 4.0f;
    }
}

void QNPlayer::footsteps(float speed, double dt) {
    steps -= static_cast<float>(dt);
    // The counter keeps falling while standing, so the first footstep sounds as soon as
    // motion_blend passes 0.3.
    if (motion_blend > 0.3f && is_on_floor() && steps <= 0.0f) {
        // The threshold of 5 lies between the base walk of 4.8 and sprint of 7.2, so sprinting
        // steps follow each other faster.
        steps = speed > 5.0f ? 0.29f : 0.42f;
        game()->sound("Footstep", -23.0, rng_.range_float(0.9, 1.1));
    }
}
