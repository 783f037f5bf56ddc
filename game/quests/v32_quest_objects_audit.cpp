// QNV32QuestObjects — the audit of a loaded era's quest objects and the waypoint over the tracked step quest.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>

#include <glm/geometric.hpp>

#include "engine/physics/physics_space.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/player/avatar.h"
#include "game/player/player.h"
#include "game/quests/v29_quests.h"
#include "game/quests/v30_quests.h"
#include "game/quests/v32_quest_objects.h"
#include "game/world/world.h"

namespace {

// The support rays start this far above the object's neighbour points and end this far below.
constexpr float RAY_ABOVE_M = 0.5f;
// Together with RAY_ABOVE_M each ray spans 2.5 m, from half a metre over the object's origin to
// two metres under it.
constexpr float RAY_BELOW_M = 2.0f;
// A metre out, the rays pass clear of the object's own collider: the widest solid is 1.05 m, so it
// reaches only 0.525 m from its centre along an axis.
constexpr std::array<glm::vec3, 4> NEIGHBOURS{
    {{1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f}}};

// A mesh node without a mesh does not count, so a node that would draw nothing is still reported.
bool has_geometry(engine::Node* node) {
    std::vector<engine::MeshInstance3D*> meshes;
    QNHumanoid::find_meshes(node, meshes);
    return std::any_of(meshes.begin(), meshes.end(),
                       [](const engine::MeshInstance3D* m) { return m->mesh != nullptr; });
}

// The limits are inclusive: x = 336 passes and 336.5 does not. Height has no limit, only the
// demand that it be finite.
bool in_world_map(const glm::vec3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) &&
           std::abs(p.x) <= QNV32QuestObjects::SPAWN_LIMIT_X && std::abs(p.z) <= QNV32QuestObjects::SPAWN_LIMIT_Z;
}

// Ground under at least one of the four points a metre around the object.
bool supported(const engine::Node3D& node, const glm::vec3& p) {
    engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(node);
    if (space == nullptr) {
        // With no physics space there is nothing to hit, so the object is reported as unreachable.
        return false;
    }
    // One hit is enough, so an object at a ledge or against a drop still passes.
    for (const glm::vec3& offset : NEIGHBOURS) {
        const glm::vec3 foot = p + offset;
        if (space
                ->intersect_ray(foot + glm::vec3(0.0f, RAY_ABOVE_M, 0.0f), foot - glm::vec3(0.0f, RAY_BELOW_M, 0.0f),
                                WORLD_LAYER)
                .hit) {
            return true;
        }
    }
    return false;
}

// The checks are independent, so one object can add several errors under the same key;
// check_world, by contrast, stops at its first.
void audit_object(const NodeEntry& entry, engine::Node3D& node, QNV32QuestObjects::Audit& audit) {
    const std::string object_key = engine::to_text(node.get_meta("quest_object_id"));
    const glm::vec3 p = node.global_position();
    const auto fail = [&](const char* code) { audit.errors.push_back({code, object_key}); };
    if (!has_geometry(&node)) {
        fail("MISSING MESH");
    }
    if (!in_world_map(p)) {
        fail("INVALID SPAWN");
    }
    // Both halves are needed: the meta on the node and the type in the world's list entry.
    if (engine::to_text(node.get_meta("interaction")).empty() || engine::text_field(entry.data, "type").empty()) {
        fail("MISSING INTERACTION");
    }
    if (!supported(node, p)) {
        fail("UNREACHABLE OBJECT");
    }
}

// The step quests of the era whose objects were not placed: the guide as "MISSING NPC", the others as
// "MISSING OBJECT".
void audit_unplaced(int64_t version, const std::vector<QNV29Quests::Quest>& table, int64_t era,
                    const std::set<std::string>& seen, QNV32QuestObjects::Audit& audit) {
    for (const QNV29Quests::Quest& quest : table) {
        if (quest.era != era) {
            continue;
        }
        // The index is the step in the key, so a quest with seven steps must have the keys ending
        // in 0 to 6 among those seen.
        for (size_t i = 0; i < quest.steps.size(); ++i) {
            const std::string object_key = QNV32QuestObjects::key(version, quest.id, static_cast<int64_t>(i));
            if (!seen.contains(object_key)) {
                audit.errors.push_back({i == 0 ? "MISSING NPC" : "MISSING OBJECT", object_key});
            }
        }
    }
}

float snap(float v, float grid) {
    // With a grid of 120, 130 goes to 120 and 200 to 240. Halves round away from zero, so 60 gives
    // 120 and -60 gives -120.
    return std::round(v / grid) * grid;
}

} // namespace

// Checks the placed objects first and gathers their keys, then compares the quest tables with that
// set. It relies on upgrade() having run, since a marker without a key counts as not placed.
QNV32QuestObjects::Audit QNV32QuestObjects::validator(const QNWorld& w) {
    Audit audit;
    std::set<std::string> seen;
    for (const NodeEntry& entry : w.interactables) {
        engine::Node3D* node = entry.node.get();
        if (node == nullptr) {
            // The node is gone and its meta with it, so the entry's id is reported instead. The
            // key does not join the seen set, so a step object of this era is reported by
            // audit_unplaced too.
            audit.errors.push_back({"MISSING OBJECT", engine::text_field(entry.data, "id")});
            continue;
        }
        // Entries without a key are not quest objects and are no part of the audit.
        if (!node->has_meta("quest_object_id")) {
            continue;
        }
        const std::string object_key = engine::to_text(node->get_meta("quest_object_id"));
        audit.checked.push_back(object_key);
        seen.insert(object_key);
        audit_object(entry, *node, audit);
    }
    // The step quests stand on the world map only; on another map their absence is no error.
    if (w.map_key == "world") {
        const Game* game = game_context::game_of(w);
        const int64_t era = game != nullptr ? eras::current(game->state) : 0;
        audit_unplaced(29, QNV29Quests::quests(), era, seen, audit);
        audit_unplaced(30, QNV30Quests::quests(), era, seen, audit);
    }
    // Set last, once both passes have added their errors.
    audit.valid = audit.errors.empty();
    return audit;
}

// For a goal at (200, 0, 100), a player 600 m away gets (240, 10, 120), one 100 m away gets (192,
// 10, 96) and one 20 m away gets (200, 3, 100). The bounds belong to the nearer band: exactly 500
// m uses the fine grid and exactly 50 m the goal itself. The distance includes height.
glm::vec3 QNV32QuestObjects::marker_point(const glm::vec3& goal, const glm::vec3& player) {
    const float d = glm::distance(goal, player);
    if (d > FAR_M) {
        return {snap(goal.x, FAR_GRID_M), goal.y + HIGH_M, snap(goal.z, FAR_GRID_M)};
    }
    if (d > NEAR_M) {
        return {snap(goal.x, NEAR_GRID_M), goal.y + HIGH_M, snap(goal.z, NEAR_GRID_M)};
    }
    return goal + glm::vec3(0.0f, LOW_M, 0.0f);
}

void QNV32QuestObjects::marker(QNWorld& w) {
    engine::Node3D* waypoint = w.marker.get();
    if (w.map_key != "world" || waypoint == nullptr) {
        return;
    }
    // The city quest comes first; the castle family's target is asked for only when there is none.
    std::optional<glm::vec3> goal = QNV30Quests::current_target();
    if (!goal) {
        goal = QNV29Quests::current_target();
    }
    if (!goal) {
        return;
    }
    const engine::Node3D* player = w.player.get();
    // Without a player the goal stands in as the viewer, the distance is 0 and the waypoint goes
    // right above the goal.
    waypoint->set_global_position(marker_point(*goal, player != nullptr ? player->global_position() : *goal));
    const Game* game = game_context::game_of(w);
    // Placed even before the game has started, but shown only from then on.
    waypoint->set_visible(game != nullptr && game->started);
}
