// QNWorld — the local NPCs' slow wander around their homes and the heal of the player's campfires and gardens,
// one tick of the quality profile's NPC rate at a time.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/player/avatar.h"
#include "game/player/player.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/waters.h"
#include "game/world/world.h"

namespace {

// The wander's half extents along x and z and its angular rates.
constexpr double WANDER_X = 3.0;
constexpr double WANDER_Z = 2.0;
constexpr double WANDER_RATE_X = 0.12;
constexpr double WANDER_RATE_Z = 0.1;
// A figure that moved less than this neither turns nor walks.
constexpr float MOVED = 0.001f;
// Share of the remaining angle closed per second: a 0.05 s tick closes a fifth of it, and 0.25 s
// or more closes it all.
constexpr double TURN_RATE = 4.0;
// The gait clock runs this many times as fast as the world clock; a walking figure swings this much.
constexpr double GAIT_RATE = 5.0;
constexpr float WALK_MOTION = 0.25f;

// The two axes swing at different rates, so the path is a drifting loop rather than a fixed
// ellipse, and the phase shifts each figure along it. With t and phase 0 the target is home plus
// (0, 0, 2). Its y is just the home's; the caller takes the height from the terrain.
glm::vec3 wander_target(const LocalNpcRecord& local, double t) {
    return local.home + glm::vec3(static_cast<float>(WANDER_X * std::sin(WANDER_RATE_X * t + local.phase)), 0.0f,
                                  static_cast<float>(WANDER_Z * std::cos(WANDER_RATE_Z * t + local.phase)));
}

bool heals(const StructureEntry& structure) {
    const std::string id = engine::text_field(structure.data, "id");
    return id == "campfire" || id == "garden";
}

} // namespace

// Without a player or a tree this returns before the heal call at the end, so the heal clock
// stands still too.
void QNWorld::update_locals(double elapsed) {
    const QNPlayer* body = player.get();
    engine::SceneTree* tree = get_tree();
    if (body == nullptr || tree == nullptr) {
        return;
    }
    const glm::vec3 at = body->global_position();
    QNTerrainState& terrain = tree->service<QNTerrainState>();
    for (LocalNpcRecord& local : locals) {
        engine::Node3D* node = local.node.get();
        if (node == nullptr || (local.v56_lazy && local.model.rig == nullptr)) {
            continue;
        }
        const glm::vec3 position = node->global_position();
        const double distance = glm::distance(position, at);
        // Set before the checks below, so seated and distant figures are still shown and hidden.
        node->set_visible(distance <= LOCAL_SHOW_RANGE);
        if (local.seated || distance > LOCAL_MOVE_RANGE) {
            continue;
        }
        glm::vec3 moved_to = position;
        // A figure this close to the player holds its place but still reaches the animation below,
        // with no swing.
        if (distance > LOCAL_PLAYER_GAP) {
            const glm::vec3 target = wander_target(local, clock);
            const glm::vec3 offset{target.x - position.x, 0.0f, target.z - position.z};
            const float length = glm::length(offset);
            // Guards the division below when the figure is exactly on its target.
            if (length > 0.0f) {
                // Capped at the remaining distance so that a long tick can't overshoot the target.
                const float step = std::min(length, static_cast<float>(LOCAL_SPEED * elapsed));
                glm::vec3 next = position + offset / length * step;
                const int cx = static_cast<int>(std::lround(next.x));
                const int cz = static_cast<int>(std::lround(next.z));
                next.y =
                    static_cast<float>(QNTerrain::surface_height(terrain, next.x, next.z) + QNTerrain::GROUND_LIFT);
                // The bounds test comes first, so the solid lookup is made only for cells within
                // the grid.
                const bool open = nav.is_in_bounds(cx, cz) && !nav.is_point_solid(cx, cz) &&
                                  !QNWaters::is_wet(*tree, glm::dvec3(next));
                // A refused step leaves the figure in place; the target moves on with the clock,
                // so a later tick may find a free way.
                if (open && std::abs(next.y - position.y) < LOCAL_MAX_RISE) {
                    node->set_global_position(next);
                    moved_to = next;
                }
            }
        }
        const glm::vec3 motion = moved_to - position;
        const bool walked = glm::length(motion) > MOVED;
        engine::Node3D* rig = local.model.rig.get();
        if (rig == nullptr) {
            continue;
        }
        if (walked) {
            // Zero heading faces -z: a motion of (0, 0, -1) gives atan2(0, 1) = 0.
            const float heading = std::atan2(-motion.x, -motion.z);
            glm::vec3 rotation = rig->rotation();
            const float blend = std::min(1.0f, static_cast<float>(elapsed * TURN_RATE));
            // The remainder takes the short way round: from -3.0 to 3.0 the gap of 6.0 becomes
            // about -0.28.
            rotation.y += std::remainder(heading - rotation.y, glm::two_pi<float>()) * blend;
            rig->set_rotation(rotation);
        }
        QNAvatar::animate(local.model, static_cast<float>(GAIT_RATE * clock + local.phase),
                          walked ? WALK_MOTION : 0.0f);
    }
    heal_at_campfires(elapsed);
}

void QNWorld::heal_at_campfires(double elapsed) {
    heal_clock += elapsed;
    if (heal_clock <= HEAL_PERIOD) {
        return;
    }
    // Reset before the checks below, so a period that ends without a player is spent and not made
    // up later.
    heal_clock = 0.0;
    Game* game = game_context::game_of(*this);
    const QNPlayer* body = player.get();
    if (game == nullptr || body == nullptr) {
        return;
    }
    const glm::vec3 at = body->global_position();
    for (const StructureEntry& structure : structures) {
        const engine::Node3D* node = structure.node.get();
        if (node == nullptr || !heals(structure) || glm::distance(node->global_position(), at) > HEAL_REACH) {
            continue;
        }
        // Read anew for each structure, since several in reach each add their heal until the
        // maximum is met.
        const double top = game->max_hp();
        const double hp = engine::float_field(game->state, "hp");
        if (hp >= top) {
            continue;
        }
        game->state["hp"] = std::min(top, hp + HEAL_AMOUNT);
        game->changed.emit();
    }
}
