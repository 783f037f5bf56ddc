// QNV42Surface — the liquid volumes, the ground under a player, safe positions and lava damage.
#include "game/world/v42_surface.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "addons/network/v7_network.h"
#include "engine/core/finite.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/collision_object_3d.h"
#include "engine/physics/physics_space.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/v26_maps.h"
#include "game/courses/v31_arenas_standin.h"
#include "game/districts/v50_world_standin.h"
#include "game/online/v33_social_standin.h"
#include "game/online/v37_social_standin.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/scenery/v39_nexus.h"
#include "game/vehicles/v33_vehicle_tables.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/v18_catalog.h"
#include "game/world/world.h"

using engine::Variant;

namespace QNV42Surface {

namespace {

using eras::FUTURE;
using eras::INDUSTRIAL;
using eras::PRESENT;

// A body counts as in lava from this depth up to the level plus LAVA_REACH.
constexpr double LAVA_FLOOR = -8.0;
constexpr double LAVA_REACH = 0.02;
// Water holds a body from WATER_BELOW under the terrain up to its level plus WATER_REACH.
constexpr double WATER_BELOW = 0.2;
constexpr double WATER_REACH = 0.15;
constexpr double SWIM_DEPTH = 1.05;

// The catalogue's ground point lies this far above the surface.
constexpr double FLAT_GROUND = 0.17;
// Half a 3 m cell plus 0.1, so a player at the seam of two floors is still held by either.
constexpr double FLOOR_REACH = 1.6;
// How far off its ground a pose may be to count as standing, and how far a floor may be from it to hold it.
constexpr double STANDING = 0.45;
// Lies 0.15 above FLAT_GROUND, well within STANDING, so a player restored to the Nexus can be
// remembered there again.
constexpr double NEXUS_HEIGHT = 0.32;
constexpr double RESTORE_LIFT = 0.06;

// The floor ray under the local player: from FLOOR_RAY_UP above to FLOOR_RAY_DOWN below, on the world layer;
// only a hit facing up more than FLOOR_NORMAL_Y is a floor.
constexpr float FLOOR_RAY_UP = 0.25f;
constexpr float FLOOR_RAY_DOWN = 5.0f;
// Lets through slopes up to about 49 degrees; walls and steeper faces do not count as a bottom.
constexpr float FLOOR_NORMAL_Y = 0.65f;

// From full health the tenth hit is fatal, at least nine seconds after the first.
constexpr double LAVA_HIT = 10.0;
constexpr double FULL_HP = 100.0;
constexpr int64_t LAVA_INTERVAL_MS = 1000;
constexpr const char* LAVA_NOTICE = "Lavă fierbinte! Ieși din crater.";

// Works by exclusion: an era added later counts as inland, with rivers, lakes and crater, until it
// is named here.
bool inland_eras(int era) {
    return era != PRESENT && era != INDUSTRIAL;
}

// The account's era, 0 when the record holds none that exists.
int era_of(const Variant& a) {
    const int64_t era = engine::int_field(a, "era", 0);
    return era >= 0 && era <= eras::LAST ? static_cast<int>(era) : 0;
}

// A list of three numbers as a point; a point that is not finite when it is anything else.
glm::dvec3 point_of(const Variant& v) {
    // The NaN default makes a missing or malformed position fail the callers' finite test instead
    // of passing for the map's origin.
    const glm::vec3 p = engine::to_vec3(v, glm::vec3(std::numeric_limits<float>::quiet_NaN()));
    return {p.x, p.y, p.z};
}

// Eras 0 to 3: the inland water at (x, z) before the ground test, the ocean where nothing else is.
double inland_level(int era, double x, double z) {
    // Each later match overwrites the level before it, so the order of the tests is the order of
    // precedence. A lake beats them all, and the first lake in the table wins where two overlap.
    double level = OCEAN_LEVEL;
    if (RIVER_RECT.has(x, z)) {
        level = RIVER_LEVEL;
    }
    if (LOWER_POOL_RECT.has(x, z)) {
        level = LOWER_POOL_LEVEL;
    }
    if (UPPER_POOL_RECT.has(x, z)) {
        level = UPPER_POOL_LEVEL;
    }
    if (era <= 1 && STREAM_RECT.has(x, z)) {
        level = STREAM_LEVEL;
    }
    for (size_t i = 0; i < QNTerrain::LAKES.size(); ++i) {
        if (lake_rect(i).has(x, z)) {
            return QNTerrain::LAKE_LEVELS[i];
        }
    }
    return level;
}

bool in_future_pool(double x, double z) {
    return std::any_of(QNV50World::POOLS.begin(), QNV50World::POOLS.end(), [&](const QNV50World::Pool& pool) {
        return Rect{pool.x, pool.z, pool.width, pool.depth}.has(x, z);
    });
}

bool mounted(const Variant& a) {
    return !engine::text_field(a, "v26_mount_id").empty() || !engine::text_field(a, "v33_vehicle_id").empty();
}

// Standing on ground of the world map: within the era's bounds, on no liquid, and (when asked) close enough to
// the ground under it.
bool safe_on_world(engine::SceneTree& tree, int era, const glm::dvec3& p, bool near_ground) {
    // The finite test comes first because point_of hands over NaN for an absent position. The map
    // is fixed to "world", so callers must have settled the map themselves.
    if (!engine::finite(p) || !QNV37Vehicles::bounds(p, era) ||
        kind(tree.service<QNTerrainState>(), "world", era, p) != GROUND) {
        return false;
    }
    return !near_ground || std::abs(p.y - ground_for(tree, "world", era, p)) < STANDING;
}

// A recorded spot is used only if it lies at least 2 m inside the map limit and the account has
// access to it. Its height is replaced by NEXUS_HEIGHT; anything else falls back to the spawn of
// the join slot.
glm::dvec3 restore_nexus(const Variant& a, const Variant& safe, int64_t slot) {
    const glm::dvec3 p = point_of(engine::field(safe, "position"));
    const double limit = QNV39Nexus::MAP_LIMIT - 2.0;
    if (engine::text_field(safe, "map") == "nexus" && engine::finite(p) && std::abs(p.x) < limit &&
        std::abs(p.z) < limit && QNV39Nexus::access(a, glm::vec3(p))) {
        return {p.x, NEXUS_HEIGHT, p.z};
    }
    const glm::vec3 spawn = QNV39Nexus::restore_spawn(a, slot);
    return {spawn.x, spawn.y, spawn.z};
}

// Tries the recorded safe position, then the account's own position, then the arena module's
// spawn. The recorded one must belong to the current era. Its height over the ground is not tested
// again, as remember did that on recording; the own position may be in mid-air, so it is tested.
glm::dvec3 restore_world(engine::SceneTree& tree, const Variant& a, const Variant& safe) {
    const int era = era_of(a);
    const glm::dvec3 lift(0.0, RESTORE_LIFT, 0.0);
    const glm::dvec3 saved = point_of(engine::field(safe, "position"));
    if (engine::text_field(safe, "map") == "world" && engine::int_field(safe, "era", -1) == era &&
        safe_on_world(tree, era, saved, false)) {
        return saved + lift;
    }
    if (const glm::dvec3 own = point_of(engine::field(a, "position")); safe_on_world(tree, era, own, true)) {
        return own + lift;
    }
    const glm::vec3 spawn = QNV31Arenas::safe_spawn(a);
    return {spawn.x, spawn.y, spawn.z};
}

} // namespace

// A radius_x of 10 gives a width of 24, from 12 below the centre to 12 above. An index past the
// table throws.
Rect lake_rect(size_t i) {
    const QNTerrain::Lake& lake = QNTerrain::LAKES.at(i);
    return {lake.x - 1.2 * lake.radius_x, lake.z - 1.2 * lake.radius_z, 2.4 * lake.radius_x, 2.4 * lake.radius_z};
}

// The catalogue's point is lifted for standing on; the lift is taken off because liquid levels are
// compared with the bare surface.
double terrain(QNTerrainState& state, int era, const glm::dvec3& p) {
    return QNV18Catalog::ground(state, era, p.x, p.z).y - QNTerrain::GROUND_LIFT;
}

// Answers for the whole column at (x, z): the height of p plays no part, and kind tests it
// afterwards.
double water_level(QNTerrainState& state, std::string_view map, int era, const glm::dvec3& p) {
    if (map != "world" || !engine::finite(p)) {
        return DRY;
    }
    // Returns ahead of the ground test below, so these pools stay wet even where the terrain is
    // higher. Elsewhere the era uses the inland levels.
    if (era == FUTURE && in_future_pool(p.x, p.z)) {
        return FUTURE_POOL_LEVEL;
    }
    double level = OCEAN_LEVEL;
    if (era == INDUSTRIAL && CANAL_RECT.has(p.x, p.z)) {
        level = CANAL_LEVEL;
    } else if (inland_eras(era)) {
        level = inland_level(era, p.x, p.z);
    }
    // In the river, level 0.38, ground at 0.33 is wet and ground at 0.35 is dry, the limit being
    // 0.34.
    return terrain(state, era, p) < level - WET_MARGIN ? level : DRY;
}

// The course is lava all over its rectangle with no ground test, while the crater holds lava only
// where the terrain lies below 18.96.
double lava_level(QNTerrainState& state, std::string_view map, int era, const glm::dvec3& p) {
    if (!engine::finite(p)) {
        return DRY;
    }
    if (map == "lava") {
        return OBBY_RECT.has(p.x, p.z) ? OBBY_LEVEL : DRY;
    }
    if (map == "world" && inland_eras(era) && CRATER_RECT.has(p.x, p.z) &&
        terrain(state, era, p) < CRATER_LEVEL - WET_MARGIN) {
        return CRATER_LEVEL;
    }
    return DRY;
}

std::string_view kind(QNTerrainState& state, std::string_view map, int era, const glm::dvec3& p) {
    if (const double lava = lava_level(state, map, era, p);
        lava != DRY && p.y >= LAVA_FLOOR && p.y <= lava + LAVA_REACH) {
        return LAVA;
    }
    if (const double water = water_level(state, map, era, p);
        water != DRY && p.y >= terrain(state, era, p) - WATER_BELOW && p.y <= water + WATER_REACH) {
        return WATER;
    }
    return GROUND;
}

bool swimming(QNTerrainState& state, std::string_view map, int era, const glm::dvec3& p, double floor_height) {
    if (kind(state, map, era, p) != WATER) {
        return false;
    }
    const double level = water_level(state, map, era, p);
    // The higher bottom wins: at river level 0.38 a bed at -2 means swimming, but a pier at -0.5
    // leaves 0.88 of water, which is waded. The default floor of minus infinity leaves the terrain
    // in charge.
    const double bottom = map == "world" ? std::max(terrain(state, era, p), floor_height) : floor_height;
    return level - bottom > SWIM_DEPTH && p.y < level + WATER_REACH;
}

std::string current_map(const engine::SceneTree& tree) {
    const Game* game = tree.find<Game>();
    const auto* root = game != nullptr ? QNWorld::of(*game) : nullptr;
    return root != nullptr ? root->map_key : "world";
}

// Without a Game in the tree the default sample is returned: ground, dry, not swimming.
Sample local_sample(const QNPlayer& player) {
    engine::SceneTree* tree = player.get_tree();
    const Game* game = engine::find<Game>(tree);
    if (game == nullptr) {
        return {};
    }
    const std::string map = current_map(*tree);
    const int era = era_of(game->state);
    const glm::dvec3 p(player.position());
    QNTerrainState& state = tree->service<QNTerrainState>();
    const double level = water_level(state, map, era, p);
    double floor_height = -std::numeric_limits<double>::infinity();
    // The ray is cast only over a wet column, since a floor matters to the swimming test alone.
    if (level != DRY) {
        std::vector<const engine::CollisionObject3D*> own;
        if (const auto* body = dynamic_cast<const engine::CollisionObject3D*>(&player)) {
            own.push_back(body);
        }
        // Starts a little above the player's position so that a floor at exactly that height is
        // still crossed, and leaves out the player's own body, which would otherwise be the first
        // hit.
        const engine::RayHit hit = tree->service<engine::PhysicsSpace>().intersect_ray(
            player.position() + glm::vec3(0.0f, FLOOR_RAY_UP, 0.0f),
            player.position() - glm::vec3(0.0f, FLOOR_RAY_DOWN, 0.0f), WORLD_LAYER, own);
        if (hit && hit.normal.y > FLOOR_NORMAL_Y) {
            floor_height = hit.position.y;
        }
    }
    return {kind(state, map, era, p), level, swimming(state, map, era, p, floor_height)};
}

// The flat maps return before any terrain or structure is read. Without a V9World, or with
// structures that are not an object, the bare terrain is the answer.
double ground_for(engine::SceneTree& tree, std::string_view map, int era, const glm::dvec3& p) {
    if (map == "nexus" || map == "mission" || map == "battle") {
        return FLAT_GROUND;
    }
    double ground = terrain(tree.service<QNTerrainState>(), era, p);
    const auto* world = tree.find<V9World>();
    if (world == nullptr || !world->structures.is_object()) {
        return ground;
    }
    for (const auto& [uid, row] : world->structures.items()) {
        // Any id containing "floor" counts, so the id of a new piece decides whether it can hold a
        // player.
        if (engine::int_field(row, "era", -1) != era ||
            engine::text_field(row, "id").find("floor") == std::string::npos) {
            continue;
        }
        const glm::dvec3 floor = point_of(engine::field(row, "pos"));
        // The height test keeps other storeys out: for a player at 3.1 a floor at 3.0 counts and
        // one at 6.0 does not. It also means p must already be near the floor.
        if (engine::finite(floor) && std::abs(p.x - floor.x) < FLOOR_REACH && std::abs(p.z - floor.z) < FLOOR_REACH &&
            std::abs(p.y - floor.y) < STANDING) {
            ground = std::max(ground, floor.y);
        }
    }
    return ground;
}

// A failed test returns without touching "v42_safe", so the last good spot outlives a fall, a swim
// or a ride. Only the account record is changed; nothing is saved to disk here.
void remember(engine::SceneTree& tree, Variant& a, const glm::dvec3& p) {
    const std::string map = QNV26Maps::for_account(a);
    if ((map != "world" && map != "nexus") || mounted(a) || !engine::finite(p)) {
        return;
    }
    const int era = era_of(a);
    if (kind(tree.service<QNTerrainState>(), map, era, p) != GROUND ||
        std::abs(p.y - ground_for(tree, map, era, p)) > STANDING) {
        return;
    }
    // restore reads these same three keys, so both sides must change together.
    a["v42_safe"] = Variant{{"map", map}, {"era", era}, {"position", Variant::array({p.x, p.y, p.z})}};
}

// On maps other than the Nexus and the world the stored position is returned as it is, with no
// test of ground or liquid.
glm::dvec3 restore(engine::SceneTree& tree, const Variant& a, int64_t slot) {
    const std::string map = QNV26Maps::for_account(a);
    const Variant& safe = engine::field(a, "v42_safe");
    if (map == "nexus") {
        return restore_nexus(a, safe, slot);
    }
    if (map == "world") {
        return restore_world(tree, a, safe);
    }
    const glm::vec3 own = engine::to_vec3(engine::field(a, "position"));
    return {own.x, own.y, own.z};
}

// True covers every case in which the player stays put: no lava, too soon, not saved, or hurt but
// alive. The hit is persisted before anyone is told of it.
bool server_damage(engine::SceneTree& tree, int peer, const glm::dvec3& p) {
    auto* social = tree.find<V33Social>();
    Variant* a = social != nullptr ? social->account(peer) : nullptr;
    const auto* arena = tree.find<V10Arena>();
    // Peers in an arena or on another map are passed over, and the "world" key means that only the
    // crater can hurt here, not the lava of the obstacle course.
    if (a == nullptr || (arena != nullptr && arena->arena_peer(peer)) ||
        QNV26Maps::peer_key(QNV26Maps::session(tree), peer) != "world" ||
        kind(tree.service<QNTerrainState>(), "world", era_of(*a), p) != LAVA) {
        return true;
    }
    auto& times = tree.service<QNV42DamageTimes>().last_ms;
    const int64_t now = tree.clock().ticks_msec();
    const auto last = times.find(peer);
    // A peer with no entry counts as last hit at -1000, so the first hit lands at once even when
    // the clock reads 0.
    if (now - (last != times.end() ? last->second : -LAVA_INTERVAL_MS) < LAVA_INTERVAL_MS) {
        return true;
    }
    // Stamped before saving, so a hit that fails to persist also waits out the interval before the
    // next try.
    times[peer] = now;

    // Put back when there is no world or persist fails; the player then gets no notice and no
    // warp.
    const Variant backup = *a;
    // A record without hp counts as full, so its first hit leaves 90. Health of 5 stops at 0,
    // which is fatal.
    const double hp = std::max(0.0, engine::float_field(*a, "hp", FULL_HP) - LAVA_HIT);
    (*a)["hp"] = hp;
    const bool fatal = hp <= 0.0;
    // Full health and the new position go into the record together, ahead of the save, so a
    // restart cannot find the player dead or still in the lava.
    if (fatal) {
        (*a)["hp"] = FULL_HP;
        (*a)["position"] = engine::from_vec3(QNV31Arenas::safe_spawn(*a));
    }
    auto* world = tree.find<V9World>();
    if (world == nullptr || !world->persist()) {
        *a = backup;
        return true;
    }
    if (auto* notices = tree.find<V37Social>()) {
        notices->notify(peer, LAVA_NOTICE);
    }
    // The profile goes out after every saved hit; the warp below follows only a fatal one and
    // sends the position just stored.
    world->_send_profile(peer);
    if (!fatal) {
        return true;
    }
    if (auto* network = tree.find<V7Network>()) {
        network->_broadcast("_warp_player", Variant::array({peer, engine::field(*a, "position")}));
    }
    return false;
}

} // namespace QNV42Surface
