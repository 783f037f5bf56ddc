// QNV28Riding — mounted combat.
#include "game/vehicles/v28_riding.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/creatures/v102_combat.h"
#include "game/items/economy_visuals.h"
#include "game/player/avatar.h"
#include "game/player/player.h"
#include "game/vehicles/v26_horse.h"
#include "game/vehicles/v26_mounts.h"

namespace QNV28Riding {

namespace {

// Runs the part of a player's step that goes on in the saddle: timers, poison, stamina, attacks
// and the rider's pose. combat is the entry and fixes the order: timers fall first, so that
// poison, a waiting attack and the pose see this step's values, and the strike is resolved after
// the pose is set. The state lives in the player; the mount is read for its velocity, heading and
// gait phase.
float down(float value, double dt) {
    return std::max(0.0f, value - static_cast<float>(dt));
}

void count_down(QNPlayer& p, double dt) {
    for (float* timer : {&p.attack_timer, &p.combo_window, &p.combat_ready, &p.invulnerable, &p.hit_reaction,
                         &p.counter_timer, &p.parry_timer, &p.camera_shake, &p.hit_marker, &p.poison_timer}) {
        *timer = down(*timer, dt);
    }
    // These two are not held at zero: one counts up from the start of the attack, the other may
    // run below zero until poison sets it again.
    p.attack_elapsed += static_cast<float>(dt);
    p.poison_tick -= static_cast<float>(dt);
}

void poison(QNPlayer& p) {
    if (p.poison_timer > 0.0f && p.poison_tick <= 0.0f) {
        // Set afresh and not added to, so a late step is not made up for. While the poison lasts
        // this takes 3 health each 1.5 seconds.
        p.poison_tick = static_cast<float>(POISON_EVERY);
        p.take_damage(POISON_DAMAGE);
    }
}

void recover(QNPlayer& p, double dt) {
    p.recoil = std::max(0.0f, p.recoil - 0.12f * static_cast<float>(dt));
    const Game* g = game_context::game_of(p);
    // Without a game the limit is the present stamina, so nothing is gained.
    const double most = g != nullptr ? g->max_stamina() : p.stamina;
    const double rate = p.blocking ? STAMINA_BLOCKING : STAMINA_FREE;
    p.stamina = std::min(most, p.stamina + rate * dt);
}

void turn(engine::Node3D* node, float pitch, float yaw) {
    if (node != nullptr) {
        glm::vec3 r = node->rotation();
        r.x = pitch;
        r.y = yaw;
        node->set_rotation(r);
    }
}

// The upper body toward the camera, the lower body in the saddle.
void pose(QNPlayer& p, const QNV26Horse& mount, float speed, const std::string& weapon) {
    AvatarModel& m = p.model;
    const bool attacking = p.attack_timer > 0.0f;
    // Runs from 0 at the start of an attack to 1 at its end, and is -1 when there is none: 0.3
    // left of 0.4 gives 0.25. The duration test prevents a division by zero.
    const float phase = attacking && p.attack_duration > 0.0f ? 1.0f - p.attack_timer / p.attack_duration : -1.0f;
    QNAvatar::animate(m, p.anim, 0.0f, phase, p.combo, p.blocking, false, weapon, false, p.heavy_attack,
                      p.combat_ready > 0.0f);
    QNV26Mounts::ride_pose(m, true);
    if (engine::Node3D* hips = m.hips.get()) {
        glm::vec3 at = hips->position();
        // Uses the mount's own phase, so the rider rises in time with the gait, by at most 0.055.
        at.y += std::abs(std::sin(static_cast<float>(mount.body.phase))) * std::min(1.0f, speed / QNV26Horse::SPRINT) *
                0.055f;
        hips->set_position(at);
    }
    // Wraps the difference to the shorter way round: yaw 3.0 against heading -3.0 gives about
    // -0.28, not 6.0.
    const float facing = std::remainder(p.yaw - mount.heading(), glm::two_pi<float>());
    // A relaxed torso turns at most 0.6 * 0.35 = 0.21 radians; aiming or attacking allows 1.1.
    const float torso = p.aiming || attacking ? std::clamp(facing, -TORSO_ATTACKING, TORSO_ATTACKING)
                                              : std::clamp(facing, -TORSO_RELAXED, TORSO_RELAXED) * TORSO_RELAXED_SHARE;
    if (engine::Node3D* body = m.torso.get()) {
        turn(body, body->rotation().x, torso);
    }
    turn(m.head.get(), p.pitch * 0.3f, std::clamp(facing, -HEAD_LIMIT, HEAD_LIMIT) * HEAD_SHARE);
    // Attack, aim and block keep the arm pose set above.
    if (!attacking && !p.aiming && !p.blocking) {
        for (size_t side = 0; side < 2; ++side) {
            if (side < m.arms.size()) {
                if (engine::Node3D* arm = m.arms[side].get()) {
                    arm->set_rotation({0.58f, 0.0f, 0.0f});
                }
            }
            if (side < m.elbows.size()) {
                if (engine::Node3D* elbow = m.elbows[side].get()) {
                    elbow->set_rotation({0.47f, 0.0f, 0.0f});
                }
            }
        }
    }
    p.update_weapon_pose();
    QNHumanoid::sync(m);
}

} // namespace

void combat(QNPlayer& p, const QNV26Horse& mount, double dt) {
    count_down(p, dt);
    poison(p);
    recover(p, dt);
    if (p.attack_buffer && p.attack_timer <= 0.0f) {
        // Cleared before the call, so a buffer that attack sets itself is kept.
        p.attack_buffer = false;
        p.attack(false);
    }
    const float speed = std::hypot(mount.velocity.x, mount.velocity.z);
    p.anim += static_cast<float>(dt) * (speed * 1.6f + 1.0f);
    const std::string weapon = p.weapon();
    pose(p, mount, speed, weapon);
    const Game* g = game_context::game_of(p);
    const bool bow = g != nullptr && QNEconomy::visual_weapon(g->data, weapon) == "bow";
    if (p.hit_pending && p.attack_elapsed >= p.attack_duration * QNV102Combat::impact_phase(p.heavy_attack, bow)) {
        // Cleared first, so one pending hit is resolved once.
        p.hit_pending = false;
        p.resolve_strike();
    }
    p.update_blade_trail(dt);
}

} // namespace QNV28Riding
