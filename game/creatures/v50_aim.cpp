// QNV50Aim — the candidates in the crosshair's cone, the best visible one, and the bend toward it.
#include "game/creatures/v50_aim.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include "addons/network/v7_network.h"
#include "engine/core/finite.h"
#include "engine/core/variant.h"
#include "engine/physics/physics_space.h"
#include "engine/scene3d/camera_3d.h"
#include "game/core/eras.h"
#include "game/core/game_context.h"
#include "game/core/v26_maps.h"
#include "game/creatures/creature.h"
#include "game/online/v33_social_standin.h"
#include "game/player/player.h"
#include "game/world/world.h"

namespace QNV50Aim {

namespace {

using engine::Variant;

// Positions are floats: a target on the cone's very edge stays inside it.
constexpr double EDGE_TOLERANCE = 1e-6;
// Mask of the sight ray in point(); only bodies on this layer can hide a target.
constexpr uint32_t WORLD_LAYER = 1;
// Era assumed for a shared enemy's row that gives none of its own.
constexpr int SHARED_ENEMY_ERA = 4;

// Added to each candidate's position so that the aim goes above the point it stands on.
const glm::vec3 UP(0.0f, TARGET_HEIGHT, 0.0f);

// The angle between two vectors in radians; a vector of no length lies outside every cone.
double angle_between(const glm::dvec3& a, const glm::dvec3& b) {
    // Without this a zero vector would give atan2(0, 0), which is 0, and pass as perfectly
    // centred.
    if (glm::length(a) <= 0.0 || glm::length(b) <= 0.0) {
        return glm::pi<double>();
    }
    // atan2 needs no unit vectors and stays accurate at tiny angles, where an arccosine of the dot
    // product loses precision. The result runs from 0 to pi.
    return std::atan2(glm::length(glm::cross(a, b)), glm::dot(a, b));
}

// CONE is in degrees and measured from the axis to the edge, so the full opening is twice as wide.
bool in_cone(double angle) {
    return angle <= glm::radians(CONE) + EDGE_TOLERANCE;
}

// Spherical interpolation of two unit vectors a share t of the way.
glm::dvec3 slerp(const glm::dvec3& a, const glm::dvec3& b, double t) {
    const double theta = angle_between(a, b);
    const double s = std::sin(theta);
    // Nearly parallel vectors would divide by almost zero below; b is then as good as any point
    // between them.
    if (s < 1e-12) {
        return b;
    }
    return a * (std::sin((1.0 - t) * theta) / s) + b * (std::sin(t * theta) / s);
}

// The creature's temper: online the game data's row for its variant decides (the online copy only flees), solo
// its own row; a row without one is hostile.
std::string disposition(const QNCreature& c, const Game& game, bool online) {
    if (online) {
        const Variant& row = engine::field(engine::field(game.data, "creatures"), c.variant);
        if (const Variant& value = engine::field(row, "disposition"); value.is_string()) {
            return value.get<std::string>();
        }
    }
    return engine::text_field(c.defn, "disposition", "hostile");
}

void add_creatures(const QNWorld& world, const Game& game, bool online, std::vector<glm::vec3>& out) {
    for (const auto& ref : world.enemies) {
        const auto* c = dynamic_cast<const QNCreature*>(ref.get());
        if (c == nullptr || !c->is_inside_tree() || c->is_queued_for_deletion() || c->dead) {
            continue;
        }
        // A creature of peaceful temper still counts once it is aggressive.
        if (disposition(*c, game, online) == "hostile" || c->aggro) {
            out.push_back(c->global_position() + UP);
        }
    }
}

// Other players on the same battle map and instance, where the add-on last heard of them.
void add_players(const engine::SceneTree& tree, std::vector<glm::vec3>& out) {
    const auto* network = tree.find<V7Network>();
    if (network == nullptr) {
        return;
    }
    const int own = network->multiplayer.get_unique_id();
    const QNV26Maps::Session session = QNV26Maps::session(tree);
    for (const auto& [peer, row] : network->players) {
        // The player's own row is in the list too and must not become a target.
        if (peer == own || !QNV26Maps::same(session, own, peer)) {
            continue;
        }
        // A row with no usable position falls back to the infinite point, which the finite test
        // drops.
        if (const glm::vec3 at = engine::to_vec3(engine::field(row, "position"), none()); engine::finite(at)) {
            out.push_back(at + UP);
        }
    }
}

// The shared enemies alive in the player's era on this map.
void add_shared_enemies(const engine::SceneTree& tree, const QNWorld& world, const Game& game,
                        std::vector<glm::vec3>& out) {
    const auto* social = tree.find<V33Social>();
    if (social == nullptr || !social->enemy_states.is_object()) {
        return;
    }
    const int64_t era = eras::current(game.state);
    for (const Variant& row : social->enemy_states) {
        // The era is clamped to 32 bits before the comparison, and a row without a map belongs to
        // "world".
        if (engine::float_field(row, "hp") <= 0.0 ||
            engine::clamped_int(engine::field(row, "era"), INT32_MIN, INT32_MAX, SHARED_ENEMY_ERA) != era ||
            engine::text_field(row, "map", "world") != world.map_key) {
            continue;
        }
        if (const glm::vec3 at = engine::to_vec3(engine::field(row, "pos"), none()); engine::finite(at)) {
            out.push_back(at + UP);
        }
    }
}

// In order, so that on an exact tie creatures come before players and players before shared enemies.
std::vector<glm::vec3> candidates(const QNPlayer& p, const QNWorld& world, const Game& game) {
    std::vector<glm::vec3> out;
    const bool online = game_context::connected(game);
    add_creatures(world, game, online, out);
    // Offline only creatures are candidates; other players join them on the battle map alone.
    if (const engine::SceneTree* tree = p.get_tree(); tree != nullptr && online) {
        if (world.map_key == "battle") {
            add_players(*tree, out);
        }
        add_shared_enemies(*tree, world, game, out);
    }
    return out;
}

} // namespace

// The infinite point means "no target" throughout, so callers test it with finite() rather than
// compare it.
glm::vec3 none() {
    const float inf = std::numeric_limits<float>::infinity();
    return {inf, inf, inf};
}

// Reads the mark left by the latest point() call; a node never marked gives none().
glm::vec3 locked(const engine::Node& p) {
    return p.has_meta(TARGET_MARK) ? engine::to_vec3(p.get_meta(TARGET_MARK), none()) : none();
}

// Turns the aim from raw toward target by a share of the angle between them, never by more than
// CORRECTION degrees. If strength were 0.5 and CORRECTION 2, a target 3 degrees off would bend the
// aim 1.5 degrees, and one 10 degrees off only 2, a share of 0.2.
glm::vec3 corrected(const glm::vec3& origin, const glm::vec3& raw, const glm::vec3& target, double strength) {
    const glm::dvec3 from = glm::dvec3(raw) - glm::dvec3(origin);
    const glm::dvec3 to = glm::dvec3(target) - glm::dvec3(origin);
    // Too short a vector has no dependable direction, and normalising a zero one would give NaN.
    if (glm::length(from) < NEAREST || glm::length(to) < NEAREST) {
        return raw;
    }
    const double angle = angle_between(from, to);
    if (!in_cone(angle)) {
        return raw;
    }
    // The floor of 0.0001 avoids a division by zero when the aim is already on the target.
    const double factor = std::min(strength, glm::radians(CORRECTION) / std::max(angle, 0.0001));
    // The bent direction is scaled to the target's distance, so the returned point lies at the
    // target's depth and not at raw's.
    const glm::dvec3 bent = slerp(glm::normalize(from), glm::normalize(to), factor) * glm::length(to);
    return glm::vec3(glm::dvec3(origin) + bent);
}

glm::vec3 point(QNPlayer& p, const glm::vec3& raw, double distance) {
    // Cleared before any early return, so locked() can't report a target from an earlier call.
    p.set_meta(TARGET_MARK, engine::from_vec3(none()));
    const Game* game = game_context::game_of(p);
    const QNWorld* world = game != nullptr ? QNWorld::of(*game) : nullptr;
    const engine::Camera3D* view = p.camera.get();
    if (!p.aiming || game == nullptr || world == nullptr || view == nullptr || p.melee_weapon()) {
        return raw;
    }
    const glm::dvec3 origin = view->global_position();
    const glm::dvec3 forward = glm::dvec3(raw) - origin;
    const glm::dvec3 feet = p.global_position();
    engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(p);
    double best = std::numeric_limits<double>::infinity();
    std::optional<glm::vec3> kept;
    for (const glm::vec3& c : candidates(p, *world, *game)) {
        // Reach is measured from the player's position, while the cone and the sight ray start at
        // the camera.
        if (glm::length(glm::dvec3(c) - feet) > distance + REACH_SLACK) {
            continue;
        }
        const glm::dvec3 to = glm::dvec3(c) - origin;
        const double angle = angle_between(forward, to);
        if (!in_cone(angle)) {
            continue;
        }
        // A hit means world geometry stands in between. With no physics space the sight test is
        // skipped and the candidate stays.
        if (space != nullptr && space->intersect_ray(glm::vec3(origin), c, WORLD_LAYER, {&p})) {
            continue;
        }
        // The lowest sum of angle in radians and weighted distance wins. Were the weight 0.001, a
        // target 0.05 off at 20 m would score 0.07 and beat one 0.03 off at 60 m, at 0.09. The
        // strict comparison keeps the earlier candidate on a tie.
        if (const double score = angle + DISTANCE_WEIGHT * glm::length(to); score < best) {
            best = score;
            kept = c;
        }
    }
    if (!kept) {
        return raw;
    }
    // The mark holds the target itself, while the caller gets the partly bent point.
    p.set_meta(TARGET_MARK, engine::from_vec3(*kept));
    return corrected(glm::vec3(origin), raw, *kept, STRENGTH);
}

} // namespace QNV50Aim
