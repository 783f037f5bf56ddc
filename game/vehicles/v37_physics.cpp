// QNV37Physics — fall damage and vehicle impact damage.
#include "game/vehicles/v37_physics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "addons/network/v7_network.h"
#include "engine/core/finite.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "engine/physics/collision_object_3d.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/v26_maps.h"
#include "game/courses/v31_arenas_standin.h"
#include "game/creatures/creature.h"
#include "game/online/v33_social_standin.h"
#include "game/online/v37_social_standin.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/vehicles/v46_elevator.h"
#include "game/world/terrain_state.h"
#include "game/world/v42_surface.h"

using engine::Variant;

namespace QNV37Physics {

namespace {

constexpr double HALF_FROM = 6.5;
constexpr double RISE_OVER = 27.0;
constexpr double LEAST_SHARE = 0.5;
constexpr double MOST_SHARE = 0.99;
constexpr double IMPACT_PER_MS = 6.0;
constexpr double IMPACT_FLOOR = 2.0;
constexpr double IMPACT_CAP = 110.0;
constexpr double FATAL_BLOW = 10000.0;
constexpr double FULL_HP = 100.0;
// The pose gap the descent rate is judged over, in seconds.
constexpr double GAP_MIN = 0.05;
constexpr double GAP_MAX = 0.5;
// A pose this close to the ground under it stands on it.
constexpr double ON_GROUND = 0.45;
const std::string KNOCK = "v37_knock_until";

std::string hp_text(const char* format, double damage) {
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<int>(damage));
    return text;
}

int era_of(const Variant& a) {
    const int64_t era = engine::int_field(a, "era", 0);
    return era >= 0 && era <= eras::LAST ? static_cast<int>(era) : 0;
}

bool seated(const Variant& a) {
    return !engine::text_field(a, "v26_mount_id").empty() || !engine::text_field(a, "v33_vehicle_id").empty();
}

// The solo player lands: the fall is dealt, a fatal one through the ordinary damage routine.
void land_local(QNPlayer& player, Game& game, double height) {
    const double damage = fall_damage(height, game.max_hp());
    if (damage <= 0.0) {
        return;
    }
    const double hp = engine::float_field(game.state, "hp", game.max_hp());
    if (damage >= hp) {
        player.invulnerable = 0.0f;
        if (height >= FATAL_FALL) {
            // A fall this deep is beyond the phoenix's rebirth.
            game.state["v7_rebirth"] = false;
        }
        player.take_damage(FATAL_BLOW);
        return;
    }
    game.state["hp"] = std::max(0.0, hp - damage);
    game.changed.emit();
    game.say(hp_text("Cădere • −%d HP", damage));
    game.save_game(false);
}

// The server's ground contact of a pose: the fall is dealt from the account. False when it was fatal and the
// player was moved to its safe spawn.
bool land_server(engine::SceneTree& tree, int peer, Variant& a, double damage, double height) {
    const Variant backup = a;
    const double hp = std::max(0.0, engine::float_field(a, "hp", FULL_HP) - damage);
    a["hp"] = hp;
    const bool fatal = height >= FATAL_FALL || hp <= 0.0;
    if (fatal) {
        a["hp"] = FULL_HP;
        a["position"] = engine::from_vec3(QNV31Arenas::safe_spawn(a));
    }
    auto* world = tree.find<V9World>();
    if (world == nullptr || !world->persist()) {
        a = backup;
        return true;
    }
    if (auto* notices = tree.find<V37Social>()) {
        notices->notify(peer, fatal ? std::string("Fatal fall • respawn") : hp_text("Fall • −%d HP", damage));
    }
    world->_send_profile(peer);
    if (!fatal) {
        return true;
    }
    if (auto* network = tree.find<V7Network>()) {
        network->_broadcast("_warp_player", Variant::array({peer, engine::field(a, "position")}));
    }
    tree.service<QNV37FallTables>().forget(peer);
    return false;
}

// The peer's live row in the network add-on, or null.
const Variant* live_row(engine::SceneTree& tree, int peer) {
    const auto* network = tree.find<V7Network>();
    if (network == nullptr) {
        return nullptr;
    }
    const auto found = network->players.find(peer);
    return found != network->players.end() ? &found->second : nullptr;
}

// Whether the drop from the live row's last pose to p was faster than a walk down a slope.
bool fast_descent(engine::SceneTree& tree, int peer, const glm::dvec3& p) {
    const Variant* row = live_row(tree, peer);
    if (row == nullptr || !engine::has_field(*row, "last_pose_ms")) {
        return false;
    }
    // The height is read at full precision: a float's rounding would turn a 0.5 m step into a fall.
    const Variant& position = engine::field(*row, "position");
    const double before_y = position.is_array() && position.size() == 3 ? engine::to_float(position[1], p.y) : p.y;
    const double elapsed =
        std::clamp(static_cast<double>(tree.clock().ticks_msec() - engine::int_field(*row, "last_pose_ms")) / 1000.0,
                   GAP_MIN, GAP_MAX);
    return before_y - p.y > std::max(AIRBORNE_DROP, elapsed * WALK_DESCENT);
}

} // namespace

double fall_damage(double height, double max_hp) {
    if (!(height >= SAFE_FALL)) {
        return 0.0;
    }
    if (height >= FATAL_FALL) {
        return max_hp;
    }
    return max_hp * std::clamp(LEAST_SHARE + (height - HALF_FROM) / RISE_OVER, LEAST_SHARE, MOST_SHARE);
}

double damage_for_speed(double speed) {
    if (!(speed >= IMPACT_SPEED)) {
        return 0.0;
    }
    return std::clamp((speed - IMPACT_FLOOR) * IMPACT_PER_MS, 0.0, IMPACT_CAP);
}

void fall_local(QNPlayer& player) {
    engine::SceneTree* tree = player.get_tree();
    Game* game = engine::find<Game>(tree);
    const double y = player.position().y;
    if (game == nullptr || QNV26Maps::session(*tree).active || QNV42Surface::current_map(*tree) != "world" ||
        player.dead || !std::isfinite(y)) {
        return;
    }
    if (player.swimming) {
        // Water ends a fall.
        player.set_meta("v37_fall_peak", y);
        return;
    }
    if (QNV46Elevator::local_safe(player)) {
        return;
    }
    const Variant& mark = player.get_meta("v37_fall_peak");
    const double stored = mark.is_number() && std::isfinite(engine::to_float(mark)) ? engine::to_float(mark) : y;
    const double peak = std::max(stored, y);
    if (player.is_on_floor()) {
        player.set_meta("v37_fall_peak", y);
        land_local(player, *game, peak - y);
        return;
    }
    player.set_meta("v37_fall_peak", peak);
}

bool server_pose(engine::SceneTree& tree, int peer, const glm::dvec3& p) {
    auto* social = tree.find<V33Social>();
    Variant* a = social != nullptr ? social->account(peer) : nullptr;
    if (a == nullptr || !engine::finite(p)) {
        return true;
    }
    if (QNV46Elevator::server_safe(tree, peer, p)) {
        return true;
    }
    QNV37FallTables& tables = tree.service<QNV37FallTables>();
    if (QNV26Maps::peer_key(QNV26Maps::session(tree), peer) != "world" || seated(*a)) {
        tables.forget(peer);
        return true;
    }
    if (fast_descent(tree, peer, p)) {
        tables.airborne[peer] = true;
    }
    const auto stored = tables.peaks.find(peer);
    const double peak = std::max(stored != tables.peaks.end() ? stored->second : p.y, p.y);
    const int era = era_of(*a);
    if (QNV42Surface::kind(tree.service<QNTerrainState>(), "world", era, p) != QNV42Surface::GROUND) {
        tables.forget(peer);
        return true;
    }
    // The ground reads player-built floors of the era too, so a fall onto an upper floor ends on it.
    const double ground = QNV42Surface::ground_for(tree, "world", era, p);
    if (std::abs(p.y - ground) >= ON_GROUND) {
        tables.peaks[peer] = peak;
        return true;
    }
    const bool airborne = tables.airborne[peer];
    tables.peaks[peer] = p.y;
    tables.airborne.erase(peer);
    const double damage = airborne ? fall_damage(peak - p.y) : 0.0;
    return damage <= 0.0 || land_server(tree, peer, *a, damage, peak - p.y);
}

void impact_offline(engine::CollisionObject3D& other, double speed) {
    auto* creature = dynamic_cast<QNCreature*>(&other);
    engine::SceneTree* tree = other.get_tree();
    if (creature == nullptr || tree == nullptr || !(speed >= IMPACT_SPEED) || !creature->alive()) {
        return;
    }
    const double now = tree->clock().unix_time();
    if (creature->has_meta(KNOCK) && now < engine::to_float(creature->get_meta(KNOCK))) {
        return;
    }
    creature->set_meta(KNOCK, now + KNOCK_SECONDS);
    creature->set_collision_layer(0);
    creature->hit(damage_for_speed(speed));
    creature->velocity = glm::vec3(0.0f);
}

} // namespace QNV37Physics
