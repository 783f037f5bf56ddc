// The player's attacks: the checks that let a press start a swing or a shot (or hand it to its owner), the stamina
// and ammunition paid, the three-step combo and the one buffered follow-up, the melee target, and the strike that
// lands at the swing's impact phase: on the target in reach, or as a shot from the muzzle toward the aim point.
#include <algorithm>
#include <cmath>
#include <optional>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.h"
#include "engine/physics/physics_space.h"
#include "engine/scene3d/camera_3d.h"
#include "game/arena/v68_arena_weapons_standin.h"
#include "game/core/game.h"
#include "game/core/records.h"
#include "game/courses/v51_activities_standin.h"
#include "game/creatures/creature.h"
#include "game/creatures/magic.h"
#include "game/creatures/v11_magic.h"
#include "game/creatures/v22_forms.h"
#include "game/creatures/v50_aim.h"
#include "game/creatures/v8_combat.h"
#include "game/districts/v33_enemy_standin.h"
#include "game/items/economy_visuals.h"
#include "game/items/v61_skills.h"
#include "game/online/v49_player_data.h"
#include "game/player/player.h"
#include "game/raids/v18_boss_standin.h"
#include "game/vehicles/v26_mounts.h"
#include "game/vehicles/v33_present.h"
#include "game/world/world.h"

namespace {

// A heavy attack costs more and swings longer.
constexpr double HEAVY_COST = 1.9;
constexpr float HEAVY_LENGTH = 1.25f;
// A press this close to the end of a melee swing queues the next one.
constexpr float BUFFER_WINDOW = 0.16f;
// The next attack continues the combo within this time of the last one's start.
constexpr float COMBO_WINDOW = 1.3f;
constexpr int COMBO_STEPS = 3;
// Targets: all around within TARGET_NEAR, beyond it only within the front cone.
constexpr double TARGET_NEAR = 3.3;
constexpr float TARGET_CONE = 0.6f;
// A strike reaches its target a little past the weapon's range.
constexpr double STRIKE_SLACK = 0.4;
// Heights above the feet: the player's eyes for target sight and the muzzle check, and where a strike lands.
constexpr float EYE = 1.3f;
constexpr float BODY = 1.0f;
// The aim ray runs a little past the reach so the assist sees targets just beyond it.
constexpr float AIM_SLACK = 7.0f;
// The player's shots and aim rays test the world and creatures.
constexpr uint32_t SHOT_MASK = 1 | 4;
const engine::Color IMPACT_COLOR = engine::Color::hex("f5d59a");
constexpr int IMPACT_PARTICLES = 6;
const engine::Color SPARK_COLOR = engine::Color::hex("ffe2a8");
constexpr int SPARK_PARTICLES = 4;

glm::vec3 raised(float height) {
    return {0.0f, height, 0.0f};
}

} // namespace

const engine::Variant& QNPlayer::weapon_row() const {
    static const engine::Variant none;
    const Game* g = game();
    return g != nullptr ? engine::field(engine::field(g->data, "weapons"), weapon()) : none;
}

bool QNPlayer::arena_weapon() const {
    const std::string id = weapon();
    return std::find(QNV68ArenaWeapons::IDS.begin(), QNV68ArenaWeapons::IDS.end(), id) != QNV68ArenaWeapons::IDS.end();
}

double QNPlayer::weapon_range() const {
    return std::clamp(engine::float_field(weapon_row(), "range", 2.0), 0.0, 1000.0);
}

double QNPlayer::weapon_cooldown() const {
    return std::clamp(engine::float_field(weapon_row(), "cooldown", 0.53), 0.05, 10.0);
}

glm::vec3 QNPlayer::model_forward() const {
    const engine::Node3D* rig = model.rig.get();
    return rig != nullptr ? glm::normalize(rig->global_transform().basis * glm::vec3(0, 0, -1)) : heading_forward(yaw);
}

// Online the server owns the world's creatures: only the raid bosses and the present era's shared enemies are
// struck through the player's aim.
bool QNPlayer::online_target(const QNCreature& creature) {
    return dynamic_cast<const QNV18Boss*>(&creature) != nullptr ||
           dynamic_cast<const QNV33Enemy*>(&creature) != nullptr;
}

bool QNPlayer::mounted() const {
    const QNWorld* w = world();
    const auto* mounts = w != nullptr ? dynamic_cast<const QNV26Mounts*>(w->v26_mounts.get()) : nullptr;
    return mounts != nullptr && mounts->riding();
}

bool QNPlayer::attack(bool heavy) {
    if (const std::optional<bool> owner = press_owner()) {
        return *owner;
    }
    if (!pay_for_attack(heavy)) {
        return false;
    }
    start_attack(heavy);
    return true;
}

// The checks before a swing of the player's own: a state that refuses the press, or the owner that takes it.
std::optional<bool> QNPlayer::press_owner() {
    const Game* g = game();
    if (g == nullptr || arena_dead()) {
        return false;
    }
    if (QNV51Activities::attack(*this)) {
        return true;
    }
    if (coop_downed() || lifting()) {
        return false;
    }
    if (const QNWorld* w = world()) {
        // From a bike's saddle only a ranged weapon fires.
        const auto* vehicles = dynamic_cast<const QNV33Present*>(w->v33_present.get());
        if (const QNV33Vehicle* ridden = vehicles != nullptr ? vehicles->ridden() : nullptr;
            ridden != nullptr && (ridden->kind != "bike" || vehicles->current_seat != 0 || melee_weapon())) {
            return false;
        }
    }
    if (!engine::text_field(g->state, "v22_form").empty()) {
        return QNV22Forms::attack(*this);
    }
    if (climbing() || swimming) {
        return false;
    }
    if (online() && map_key() == "battle" && arena_weapon()) {
        return arena_special_attack();
    }
    const std::string family = QNEconomy::visual_weapon(g->data, weapon());
    if (family == "tnt") {
        return throw_tnt();
    }
    if (family == "staff") {
        return magic && magic->cast();
    }
    if (family == "red_staff") {
        return red_magic && red_magic->cast();
    }
    return std::nullopt;
}

// The last checks and the price: nothing is paid unless everything can be.
bool QNPlayer::pay_for_attack(bool heavy) {
    Game* g = game();
    if (attack_timer > 0.0f) {
        if (attack_timer < BUFFER_WINDOW && melee_weapon()) {
            attack_buffer = true;
        }
        return false;
    }
    if (g->paused || dead || blocking || dodge_timer > 0.0f || mantle_time > 0.0f) {
        return false;
    }
    const engine::Variant& row = weapon_row();
    const double cost = std::clamp(engine::float_field(row, "stamina"), 0.0, 1000.0) * (heavy ? HEAVY_COST : 1.0);
    if (stamina < cost) {
        g->say("Recuperează rezistența înainte de următorul atac.");
        return false;
    }
    const std::string ammo = engine::text_field(row, "ammo");
    if (!ammo.empty()) {
        if (records::held(g->state, ammo) <= 0) {
            g->say("Fără muniție. Creează în ARSENAL sau caută rucsacuri.");
            return false;
        }
        // Online the server counts the ammunition.
        if (!online()) {
            g->add_item(ammo, -1);
        }
    }
    stamina -= cost;
    return true;
}

void QNPlayer::start_attack(bool heavy) {
    Game* g = game();
    const bool melee = melee_weapon();
    const bool bow = QNEconomy::visual_weapon(g->data, weapon()) == "bow";
    combo = combo_window > 0.0f ? (combo + 1) % COMBO_STEPS : 0;
    combo_window = COMBO_WINDOW;
    heavy_attack = heavy;
    counter_strike = counter_timer > 0.0f;
    counter_timer = 0.0f;
    aerial_strike = !is_on_floor() && !swimming && !mounted();
    const auto cooldown = static_cast<float>(weapon_cooldown());
    attack_duration = cooldown * (heavy ? HEAVY_LENGTH : 1.0f);
    attack_timer = attack_duration;
    attack_elapsed = 0.0f;
    hit_pending = melee || bow;
    combat_ready = COMBAT_READY;
    blade_previous.reset();
    trail_clock = 0.0f;

    QNCreature* chosen = melee ? acquire_target(weapon_range()) : nullptr;
    target = chosen;
    if (engine::Node3D* rig = model.rig.get()) {
        float facing = yaw;
        if (chosen != nullptr) {
            const glm::vec3 offset = chosen->global_position() - global_position();
            facing = std::atan2(-offset.x, -offset.z);
        }
        rig->set_rotation({rig->rotation().x, facing, rig->rotation().z});
    }
    // Firearms shoot at once; swings and the bow land at their impact phase.
    if (!melee && !bow) {
        update_weapon_pose();
        resolve_strike();
        recoil = std::min(RECOIL_MOST, recoil + RECOIL_KICK);
    }
    g->sound("Swing", -14.0, heavy ? 0.8 : 1.0 + combo * 0.12);
    g->changed.emit();
}

QNCreature* QNPlayer::acquire_target(double range) {
    const QNWorld* w = world();
    engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(*this);
    if (w == nullptr || space == nullptr) {
        return nullptr;
    }
    const bool net = online();
    const glm::vec3 from = global_position();
    const glm::vec3 forward(-std::sin(yaw), 0.0f, -std::cos(yaw));
    double best = range;
    QNCreature* choice = nullptr;
    for (const auto& ref : w->enemies) {
        QNCreature* creature = QNCreature::live(ref.get());
        if (creature == nullptr || (net && !online_target(*creature))) {
            continue;
        }
        const glm::vec3 offset = creature->global_position() - from;
        const double distance = glm::length(offset);
        if (distance > best) {
            continue;
        }
        if (distance > TARGET_NEAR && glm::dot(forward, offset / static_cast<float>(distance)) < TARGET_CONE) {
            continue;
        }
        if (space->intersect_ray(from + raised(EYE), creature->global_position() + raised(BODY), WORLD_MASK, {this})) {
            continue;
        }
        choice = creature;
        best = distance;
    }
    return choice;
}

double QNPlayer::strike_damage() const {
    const Game* g = game();
    if (g == nullptr) {
        return 0.0;
    }
    const engine::Variant& row = weapon_row();
    const double base = std::clamp(engine::float_field(row, "damage"), 0.0, 100000.0);
    const int64_t level = engine::clamped_int(engine::field(engine::field(g->state, "gear_levels"), weapon()), 0,
                                              V49PlayerData::MAX_GEAR_LEVEL, 0);
    // A heavy blow never takes the third step's bonus.
    const double step = heavy_attack ? 1.65 : (combo == 2 ? 1.35 : 1.0);
    double amount = (base * (1.0 + 0.12 * static_cast<double>(level)) + (g->damage() - 27.0)) * step;
    const auto* struck = dynamic_cast<const QNCreature*>(target.get());
    amount = QNV61Skills::damage(g->state, amount, weapon_type(), struck != nullptr && Game::boss_kind(struck->kind));
    const auto skill = [g](const char* id) { return QNV61Skills::has_skill(g->state, id); };
    if (const QNV8Combat* abilities = legendary.get(); abilities != nullptr && abilities->fury > 0.0) {
        amount *= 1.6;
    }
    if (counter_strike) {
        amount *= skill("parry") ? 1.5 : 1.25;
    }
    if (aerial_strike) {
        amount *= skill("aerial") ? 1.35 : 1.15;
    }
    if (!melee_weapon() && skill("marksman")) {
        amount *= 1.2;
    }
    return amount;
}

void QNPlayer::resolve_strike() {
    ++strike_count;
    if (route_strike()) {
        return;
    }
    Game* g = game();
    QNWorld* w = world();
    engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(*this);
    if (g == nullptr || w == nullptr || space == nullptr) {
        return;
    }
    const double amount = strike_damage();
    const engine::Variant& row = weapon_row();
    const double range = weapon_range();
    const glm::vec3 from = global_position();
    if (melee_weapon()) {
        if (QNCreature* struck = QNCreature::live(target.get())) {
            const glm::vec3 at = struck->global_position();
            if (glm::length(at - from) < range + STRIKE_SLACK &&
                !space->intersect_ray(from + raised(BODY), at + raised(BODY), WORLD_MASK, {this})) {
                struck->hit(amount);
                confirm_hit();
                w->burst(at + raised(BODY), IMPACT_COLOR, IMPACT_PARTICLES);
                g->sound("Impact", -19.0, 0.9 + combo * 0.1);
            }
        }
        w->slash(from + model_forward() + raised(BODY));
        return;
    }
    update_weapon_pose();
    const glm::vec3 muzzle = muzzle_position();
    // A muzzle inside cover sparks on the cover and fires nothing.
    if (const engine::RayHit cover = space->intersect_ray(from + raised(EYE), muzzle, WORLD_MASK, {this})) {
        w->burst(cover.position, SPARK_COLOR, SPARK_PARTICLES);
        return;
    }
    const glm::vec3 aim = aim_point(static_cast<float>(range));
    w->shoot(muzzle, aim - muzzle, weapon(), amount, std::clamp(engine::float_field(row, "speed"), 0.0, 1000.0), range,
             false, this);
}

glm::vec3 QNPlayer::aim_point(float distance) {
    const engine::Camera3D* view = camera.get();
    glm::vec3 origin = global_position() + raised(EYE);
    glm::vec3 forward = heading_forward(yaw, pitch);
    if (view != nullptr) {
        origin = view->global_position();
        forward = glm::normalize(view->global_transform().basis * glm::vec3(0, 0, -1));
    }
    const glm::vec3 end = origin + forward * (distance + AIM_SLACK);
    glm::vec3 raw = end;
    if (engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(*this)) {
        if (const engine::RayHit hit = space->intersect_ray(origin, end, SHOT_MASK, {this})) {
            raw = hit.position;
        }
    }
    return QNV50Aim::point(*this, raw, distance);
}

glm::vec3 QNPlayer::muzzle_position() const {
    const std::string id = weapon();
    const Game* g = game();
    const std::string family = g != nullptr ? QNEconomy::visual_weapon(g->data, id) : QNEconomy::visual_weapon(id);
    glm::vec3 local{0.0f, 0.0f, -0.66f};
    if (family == "rifle") {
        local = {0.0f, 0.1f, -0.84f};
    } else if (family == "staff") {
        local = {0.0f, 0.96f, 0.0f};
    } else if (id == "pistol" || id == "laser") {
        local = {0.0f, 0.10f, -0.44f};
    }
    const engine::Node3D* socket = model.socket.get();
    return socket != nullptr ? socket->global_transform().xform(local) : global_transform().xform(local);
}

void QNPlayer::confirm_hit() {
    hit_marker = 0.18f;
    camera_shake = 0.12f;
    combat_ready = COMBAT_READY;
    if (Game* g = game()) {
        g->sound("Impact", -22.0, 1.2);
    }
}
