// QNCreature — its strikes on the player and the companion, the damage it takes, and its defeat.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/scene3d/tween.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/creatures/companion.h"
#include "game/creatures/creature.h"
#include "game/creatures/creature_ground.h"
#include "game/creatures/v59_creature_brain.h"
#include "game/player/player.h"
#include "game/quests/v34_progress.h"
#include "game/world/world.h"

namespace {

// Settles what a strike does when its wind-up ends, and what happens to a creature that is hurt. A
// strike tests everything again, since the scene may have changed, and goes to a threatening
// companion first, then to the player. Damage comes by two ways: hit for the player's side, with
// alarm, loot and quest records, and hostile_damage for other creatures, without those. Both stop
// at a creature already dead, set the dead flag before any reward, and end in the animation that
// frees the node.
constexpr double STRONG_STUN = 0.3;
// Equal to STRONG_STUN, whose test is strict, so an ordinary hit alone does not cancel a strike
// being wound up.
constexpr double HIT_STAGGER = 0.30;
constexpr double HOSTILE_STAGGER = 0.2;
constexpr double COMPANION_REACH = 3.0;
constexpr double COMPANION_SHARE = 0.65;
// Leeway for a player who steps back during the wind-up: a range of 2 still reaches 2.55.
constexpr double REACH_MARGIN = 0.55;
constexpr double SHOT_SPEED = 21.0;
constexpr double SHOT_REACH = 20.0;
constexpr double BOSS_SHOT_DAMAGE = 8.0;
constexpr double BOSS_SHOT_SPEED = 12.0;
constexpr double BOSS_SHOT_REACH = 16.0;
constexpr double POISON_SECONDS = 9.0;
constexpr const char* VENOM = "Venin! Folosește plante medicinale sau antidot din rucsac.";
constexpr double SUN_MARK_FACTOR = 1.2;
constexpr double GUARD_FACTOR = 0.6;
constexpr double GUARD_CONE = 0.55;
constexpr double PUSH = 3.6;
constexpr double ELITE_PUSH = 2.4;
constexpr double ALARM_RANGE = 8.0;
constexpr double RAIDER_PORT_X = 220.0;
constexpr const char* DEFEAT_COLOR = "84e9d4";
constexpr int DEFEAT_PARTICLES = 18;
constexpr float DEATH_ROLL = 0.48f * glm::pi<float>();

// The fraction is cut off, not rounded: 7.8 shows as -7.
std::string minus(double amount) {
    return "-" + std::to_string(static_cast<int64_t>(amount));
}

double now_seconds(const engine::Node& node) {
    const engine::SceneTree* tree = node.get_tree();
    return tree != nullptr ? tree->clock().unix_time() : 0.0;
}

} // namespace

// Called by the task that start_strike spawns. A strike whose conditions no longer hold ends
// without effect, and its cooldown stays spent.
void QNCreature::resolve_attack() {
    Game* g = game();
    if (online() || !is_inside_tree() || dead || g == nullptr || g->paused || stagger > STRONG_STUN) {
        return;
    }
    QNWorld* w = world();
    QNPlayer* p = player();
    if (w == nullptr || p == nullptr || p->dead) {
        return;
    }
    const glm::vec3 at = global_position();
    const double damage = row("damage");
    auto* pet = dynamic_cast<QNCompanionBody*>(w->companion.get());
    // A companion that is out of reach or behind a wall does not use up the strike; it goes on to
    // the player instead.
    if (pet_threat > 0.0 && pet != nullptr && pet->recovering <= 0.0 &&
        glm::distance(pet->global_position(), at) < COMPANION_REACH &&
        ray_clear(at + glm::vec3(0.0f, 0.7f, 0.0f), pet->global_position() + glm::vec3(0.0f, 0.5f, 0.0f))) {
        pet->take_damage(damage * COMPANION_SHARE);
        return;
    }
    const glm::vec3 target = p->global_position();
    if (glm::distance(target, at) > row("range") + REACH_MARGIN ||
        !ray_clear(at + glm::vec3(0.0f, 1.0f, 0.0f), target + glm::vec3(0.0f, 1.0f, 0.0f))) {
        return;
    }
    if (ranged(kind)) {
        const std::string fallback = kind == "archer" || kind == "scout" ? "bow" : "laser";
        const glm::vec3 muzzle = at + glm::vec3(0.0f, 1.4f, 0.0f);
        // The shot aims from the muzzle at 1.4 to a point 1.0 above the player's origin, so the
        // direction dips slightly on level ground.
        w->shoot(muzzle, target + glm::vec3(0.0f, 1.0f, 0.0f) - muzzle, engine::text_field(defn, "weapon", fallback),
                 damage, SHOT_SPEED, SHOT_REACH, true, this);
    } else {
        p->take_damage(damage, at, Game::boss_kind(kind));
        // Blocking keeps the venom out, whatever the bite itself does.
        if (kind == "snake" && !p->blocking) {
            p->poison_timer = static_cast<float>(POISON_SECONDS);
            g->say(VENOM);
        }
    }
    const bool big = kind == "dragon" || kind == "robot";
    if (big && boss_phase == 2) {
        const glm::vec3 muzzle = at + glm::vec3(0.0f, 1.7f, 0.0f);
        const glm::vec3 aim = creature_ground::flat(target - at);
        // Three level shots, one straight and one about 14 degrees to each side, on top of the
        // main strike. They too need the reach and sight tests above to have passed.
        for (const float turn : {-0.25f, 0.0f, 0.25f}) {
            w->shoot(muzzle, creature_ground::turned(aim, turn), "laser", BOSS_SHOT_DAMAGE, BOSS_SHOT_SPEED,
                     BOSS_SHOT_REACH, true, this);
        }
    }
    if (big) {
        w->beam(at + glm::vec3(0.0f, 1.6f, 0.0f), target + glm::vec3(0.0f, 1.0f, 0.0f));
    }
}

// Sets the fields of its neighbours directly instead of going through hit, so the alarm does not
// spread from ally to ally.
void QNCreature::alarm_allies(const glm::vec3& player_position) {
    QNWorld* w = world();
    if (w == nullptr) {
        return;
    }
    for (const auto& ref : w->enemies) {
        auto* other = dynamic_cast<QNCreature*>(ref.get());
        if (other == nullptr || other == this || other->dead ||
            glm::distance(other->global_position(), global_position()) > ALARM_RANGE ||
            engine::text_field(other->defn, "disposition", "hostile") != "hostile") {
            continue;
        }
        other->aggro = true;
        other->memory = MEMORY;
        other->last_seen = player_position;
    }
}

// Damage is treated as coming from the player's position. Without a player the creature's own
// place stands in, which gives a zero direction and so no push.
void QNCreature::hit(double amount) {
    if (online() || dead) {
        return;
    }
    QNWorld* w = world();
    const QNPlayer* p = player();
    const glm::vec3 at = global_position();
    const glm::vec3 player_at = p != nullptr ? p->global_position() : at;
    // A negative amount becomes zero, so a hit cannot heal.
    double damage = std::max(0.0, amount);
    if (has_meta("ra_time") && engine::to_float(get_meta("ra_time")) > 0.0) {
        damage *= SUN_MARK_FACTOR;
    }
    // The distance test keeps normalize away from a zero vector. A guardian is open while it
    // attacks.
    if (kind == "guardian" && mode != "Attack" && p != nullptr && glm::distance(player_at, at) > 1.0f) {
        const float yaw = rig() != nullptr ? rig()->rotation().y : 0.0f;
        const glm::vec3 facing(-std::sin(yaw), 0.0f, -std::cos(yaw));
        const glm::vec3 to_player = glm::normalize(player_at - at);
        // Covers about 57 degrees to either side of its facing. With the sun mark as well, 10
        // damage becomes 12 and then 7.2.
        if (glm::dot(facing, to_player) > GUARD_CONE) {
            damage *= GUARD_FACTOR;
        }
    }
    set_meta("v59_player_hit", now_seconds(*this));
    set_meta("v59_hostile_until", 0.0);
    hp = std::max(0.0, hp - damage);
    stagger = HIT_STAGGER;
    const double push = engine::bool_field(defn, "elite") ? ELITE_PUSH : PUSH;
    hit_push = creature_ground::flat_direction(player_at, at) * static_cast<float>(push);
    memory = MEMORY;
    alarm_allies(player_at);
    aggro = true;
    if (w != nullptr) {
        w->floating_text(at + glm::vec3(0.0f, 2.0f, 0.0f), minus(damage));
    }
    if (hp > 0.0) {
        return;
    }
    // Set before loot and records, so a further hit returns at the top and nothing is granted
    // twice.
    dead = true;
    Game* g = game();
    if (id.rfind("v33_raider_", 0) == 0 && at.x > RAIDER_PORT_X && g != nullptr) {
        QNV34Progress::progress(g->state, "port", 1);
    }
    // Clears both layer and mask, so the body neither blocks nor is stopped while the death
    // animation plays.
    set_collision_layer(0);
    set_collision_mask(0);
    if (w != nullptr) {
        w->burst(at + glm::vec3(0.0f, 1.0f, 0.0f), engine::Color::hex(DEFEAT_COLOR), DEFEAT_PARTICLES);
    }
    if (g != nullptr) {
        const double world_time = engine::float_field(g->state, "world_time");
        // Stored under the id as a moment in world time, not as a countdown.
        records::object_at(g->state, "regen")[id] = world_time + RESPAWN_SECONDS;
    }
    if (w != nullptr) {
        w->enemy_loot(*this);
    }
    if (g != nullptr) {
        // A variant, where there is one, is reported in place of the kind.
        g->defeated(id, variant.empty() ? kind : variant, event_id);
    }
    death_animation();
}

// Unlike hit it gives no push, alarm, aggro or loot, and death is recorded through the brain
// instead of the player's defeat records.
void QNCreature::hostile_damage(double amount, engine::Node* attacker) {
    if (online() || dead || !QNV59CreatureBrain::eligible(this)) {
        return;
    }
    const double damage = std::max(0.0, amount);
    hp = std::max(0.0, hp - damage);
    stagger = HOSTILE_STAGGER;
    // Remembers who struck, next to the time of the blow set below.
    last_hostile.reset(attacker);
    set_meta("v59_last_hostile_at", now_seconds(*this));
    set_meta("v59_secondary_after", 0.0);
    if (QNWorld* w = world()) {
        w->floating_text(global_position() + glm::vec3(0.0f, 2.0f, 0.0f), minus(damage));
    }
    if (hp > 0.0) {
        return;
    }
    dead = true;
    set_collision_layer(0);
    set_collision_mask(0);
    if (Game* g = game()) {
        QNV59CreatureBrain::mark_defeated(*g, id);
    }
    death_animation();
}

// Rolls the rig onto its side, lets it lie, shrinks it to nothing and then frees the creature.
void QNCreature::death_animation() {
    engine::Node3D* r = rig();
    engine::Tween& tween = engine::Tween::on(*this);
    if (r != nullptr) {
        const glm::vec3 from = r->rotation();
        tween.sequence()
            .rotation(r, from, glm::vec3(from.x, from.y, DEATH_ROLL), DEATH_ROLL_SECONDS)
            .wait(DEATH_STILL_SECONDS)
            .scale(r, r->scale(), glm::vec3(0.0f), DEATH_SHRINK_SECONDS);
    } else {
        // Without a rig the same total time passes before the node is freed.
        tween.sequence().wait(DEATH_ROLL_SECONDS + DEATH_STILL_SECONDS + DEATH_SHRINK_SECONDS);
    }
    tween.free_when_done(this);
}
