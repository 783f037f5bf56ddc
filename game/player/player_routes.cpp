// QNPlayer's strike routes: where a strike goes instead of the solo resolution (online the server of the map decides,
// the solo prison and flood maps resolve it against their own saved state, a local arena match takes it), the battle
// map's arena special weapons, and the reset when the arena weapon changes.
#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include <glm/geometric.hpp>

#include "addons/network/v7_network.h"
#include "engine/core/finite.h"
#include "engine/core/scene_tree.h"
#include "engine/scene3d/camera_3d.h"
#include "game/arena/v10_arena_standin.h"
#include "game/arena/v68_arena_standin.h"
#include "game/battle/v65_combat_standin.h"
#include "game/colosseum/v83_colosseum_standin.h"
#include "game/colosseum/v83_siege_standin.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/v26_maps.h"
#include "game/creatures/creature.h"
#include "game/creatures/magic.h"
#include "game/creatures/projectile.h"
#include "game/creatures/v11_magic.h"
#include "game/creatures/v50_aim.h"
#include "game/player/player.h"
#include "game/quests/v43_mission.h"
#include "game/raids/v18_raid_standin.h"
#include "game/raids/v52_flood_standin.h"
#include "game/raids/v55_escape_standin.h"
#include "game/world/world.h"

namespace {

// Where a strike aims on a body, and where the slash shows: 1 m above the feet.
constexpr float BODY = 1.0f;
// The lava blaster's fireball, shown only: the server resolves the shot.
const std::string LAVA_BLASTER = "lava_blaster";
constexpr float FIREBALL_HEIGHT = 1.25f;
constexpr double FIREBALL_SPEED = 35.0;
constexpr double FIREBALL_REACH = 30.0;
// A battle-map swing turns to the nearest opponent this far past the reach, in a wide front arc.
constexpr double OPPONENT_SLACK = 0.8;
constexpr float OPPONENT_ARC = 0.25f;
// An arena weapon's press holds the controls a share of its cooldown, within these bounds (s).
constexpr double ARENA_LOCK_SHARE = 0.12;
constexpr double ARENA_LOCK_LEAST = 0.16;
constexpr double ARENA_LOCK_MOST = 0.32;

glm::vec3 raised(float height) {
    return {0.0f, height, 0.0f};
}

// A route's service, made on first use like the other users of these services make it.
} // namespace

glm::vec3 QNPlayer::front_point(double range) const {
    return global_position() + model_forward() * static_cast<float>(range) + raised(BODY);
}

glm::vec3 QNPlayer::strike_aim(double range) {
    return melee_weapon() ? front_point(range) : aim_point(static_cast<float>(range));
}

bool QNPlayer::route_strike() {
    engine::SceneTree* tree = get_tree();
    if (tree == nullptr) {
        return false;
    }
    const std::string map = map_key();
    const bool net = online();
    if (net && map == "colosseum") {
        tree->service<V83Colosseum>().client_strike(*this, weapon_row());
        return true;
    }
    if (net && map == "castle_siege") {
        tree->service<V83Siege>().client_strike(*this, weapon_row());
        return true;
    }
    if (net && map == "battle" && arena_weapon()) {
        V68Arena::request_attack(weapon(), strike_aim(weapon_range()));
        return true;
    }
    if (tree->service<V55Escape>().local_attack(*this) || tree->service<V52Flood>().local_attack(*this)) {
        return true;
    }
    if (auto* arena = engine::find<V10Arena>(*this); arena != nullptr && arena->local_active) {
        local_arena_strike(*arena);
        return true;
    }
    if (net) {
        online_strike();
        return true;
    }
    return false;
}

void QNPlayer::local_arena_strike(V10Arena& arena) {
    arena.request_attack(weapon(), strike_aim(weapon_range()), heavy_attack);
    if (QNWorld* w = world()) {
        w->slash(global_position() + model_forward() + raised(BODY));
    }
}

void QNPlayer::online_strike() {
    const std::string id = weapon();
    const bool melee = melee_weapon();
    const glm::vec3 aim = online_aim(weapon_range(), melee);
    QNWorld* w = world();
    if (id == LAVA_BLASTER && w != nullptr) {
        const glm::vec3 from = global_position() + raised(FIREBALL_HEIGHT);
        if (QNProjectile* fireball = w->shoot(from, aim - from, id, 0.0, FIREBALL_SPEED, FIREBALL_REACH, false, this)) {
            fireball->visual_only = true;
        }
    }
    if (auto* network = engine::find<V7Network>(*this)) {
        const auto listed = std::find(network->WEAPONS.begin(), network->WEAPONS.end(), id);
        network->choose_weapon(
            listed != network->WEAPONS.end() ? static_cast<int>(std::distance(network->WEAPONS.begin(), listed)) : -1);
    }
    get_tree()->service<V18Raid>().request_attack(id, aim);
    if (w == nullptr) {
        return;
    }
    if (melee) {
        w->slash(global_position() + model_forward() + raised(BODY));
    } else {
        QNV65Combat::shot(*w, muzzle_position(), aim);
    }
}

glm::vec3 QNPlayer::online_aim(double range, bool melee) {
    glm::vec3 aim;
    if (const QNCreature* struck = QNCreature::live(target.get()); struck != nullptr && online_target(*struck)) {
        aim = struck->global_position() + raised(BODY);
    } else {
        aim = aim_point(static_cast<float>(range));
    }
    const std::string map = map_key();
    if (map == "battle" && melee) {
        if (const std::optional<glm::vec3> opponent = battle_opponent(range)) {
            aim = *opponent + raised(BODY);
        }
    }
    if (map == "flood" || map == "prison" || map == "mission") {
        const glm::vec3 found = map_target(map, range);
        if (!engine::finite(found)) {
            return aim;
        }
        if (melee) {
            return found;
        }
        // A ranged shot only bends toward the map's target while aiming, as the aim assist bends it.
        if (aiming) {
            const engine::Camera3D* view = camera.get();
            const glm::vec3 origin = view != nullptr ? view->global_position() : global_position() + raised(BODY);
            aim = QNV50Aim::corrected(origin, aim, found);
        }
    }
    return aim;
}

// The nearest other player on this map and instance, ahead of the figure, within the reach and a little more.
std::optional<glm::vec3> QNPlayer::battle_opponent(double range) const {
    const engine::SceneTree* tree = get_tree();
    const auto* network = engine::find<V7Network>(*this);
    if (tree == nullptr || network == nullptr) {
        return std::nullopt;
    }
    const int own = network->multiplayer.get_unique_id();
    const QNV26Maps::Session session = QNV26Maps::session(*tree);
    const glm::vec3 from = global_position();
    const glm::vec3 forward = model_forward();
    const double reach = range + OPPONENT_SLACK;
    double nearest = std::numeric_limits<double>::infinity();
    std::optional<glm::vec3> chosen;
    for (const auto& [peer, row] : network->players) {
        if (peer == own || !QNV26Maps::same(session, own, peer)) {
            continue;
        }
        const std::optional<glm::dvec3> at = engine::finite_vec3(engine::field(row, "position"));
        if (!at) {
            continue;
        }
        const glm::vec3 offset = glm::vec3(*at) - from;
        const double distance = glm::length(offset);
        if (distance <= 0.0 || distance > reach || distance >= nearest) {
            continue;
        }
        if (glm::dot(offset / static_cast<float>(distance), forward) <= OPPONENT_ARC) {
            continue;
        }
        nearest = distance;
        chosen = glm::vec3(*at);
    }
    return chosen;
}

glm::vec3 QNPlayer::map_target(const std::string& map, double range) {
    engine::SceneTree* tree = get_tree();
    if (tree == nullptr) {
        return QNV50Aim::none();
    }
    if (map == "flood") {
        return tree->service<V52Flood>().aim(*this, range);
    }
    if (map == "prison") {
        return tree->service<V55Escape>().aim(*this, range);
    }
    return QNV43Mission::aim(*this, range);
}

bool QNPlayer::arena_special_attack() {
    Game* g = game();
    const std::string id = weapon();
    if (g == nullptr || !arena_weapon() || !V68Arena::local_can_fire(id)) {
        return false;
    }
    if (g->paused || dead || blocking || dodge_timer > 0.0f || mantle_time > 0.0f) {
        return false;
    }
    const glm::vec3 aim = strike_aim(weapon_range());
    if (!engine::finite(aim) || !V68Arena::request_attack(id, aim)) {
        return false;
    }
    // The server's lease owns the ammunition and the cooldown: the controls are held only briefly, so a late
    // acknowledgement never holds them.
    attack_duration =
        static_cast<float>(std::clamp(weapon_cooldown() * ARENA_LOCK_SHARE, ARENA_LOCK_LEAST, ARENA_LOCK_MOST));
    attack_timer = attack_duration;
    attack_elapsed = 0.0f;
    hit_pending = false;
    attack_buffer = false;
    heavy_attack = false;
    combat_ready = COMBAT_READY;
    recoil = std::min(RECOIL_MOST, recoil + RECOIL_KICK);
    if (engine::Node3D* rig = model.rig.get()) {
        rig->set_rotation({rig->rotation().x, yaw, rig->rotation().z});
    }
    update_weapon_pose();
    g->sound("Swing", -16.0);
    g->changed.emit();
    return true;
}

void QNPlayer::reset_arena_weapon_controller() {
    attack_timer = 0.0f;
    attack_elapsed = 0.0f;
    attack_duration = 0.0f;
    hit_pending = false;
    attack_buffer = false;
    heavy_attack = false;
    counter_strike = false;
    aerial_strike = false;
    aiming = false;
    blocking = false;
    combo = 0;
    combo_window = 0.0f;
    blade_previous.reset();
    trail_clock = 0.0f;
    target.reset();
    recoil = 0.0f;
    if (QNMagic* staff = magic.get()) {
        staff->request_until = 0;
    }
    if (QNV11Magic* red = red_magic.get()) {
        red->pending = 0.0;
        red->beam_time = 0.0;
        red->beam_clock = 0.0;
    }
    if (engine::Node3D* rig = model.rig.get()) {
        rig->set_rotation({rig->rotation().x, yaw, rig->rotation().z});
    }
}
