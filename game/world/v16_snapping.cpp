// QNV16Building — snapping of modular pieces to the floors near the aim point, and their placement rule.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/finite.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/physics_space.h"
#include "engine/physics/shapes.h"
#include "game/core/eras.h"
#include "game/core/game_context.h"
#include "game/player/player.h"
#include "game/world/construction.h"
#include "game/world/terrain.h"
#include "game/world/v16_building.h"
#include "game/world/v31_building.h"
#include "game/world/world.h"

namespace QNV16Building {

namespace {

// Houses stand on a 3 m grid; a wall stands on a cell's edge, half a cell from its centre.
constexpr double CELL = 3.0;
constexpr float EDGE = 1.5f;
// The terrain fallback stands a little above the surface, as every other preview does.
constexpr double SURFACE_LIFT = 0.06;
// A candidate must score below this to beat the terrain grid.
constexpr double FIRST_SCORE = 6.0;
// Floors whose walking surface is further than this from the wanted height offer no slot.
constexpr double LEVEL_WINDOW = 1.9;
// A balcony's row lies its slab below the walking surface it continues.
constexpr float BALCONY_SLAB = 0.24f;

constexpr double PLAYER_ROOM = 1.15;
constexpr double RIFT_ROOM = 4.0;
// Two pieces of one class closer than this, horizontally and in height, take the same slot.
constexpr double SLOT_REACH = 0.28;
constexpr double SLOT_RISE = 0.4;
// Walls are tested from 1.35 m above their base, clear of the floor they stand on.
constexpr float WALL_TEST_LIFT = 1.35f;

constexpr std::array<std::string_view, 3> CARRIERS = {"foundation", "glass_floor", "floor_upper"};
constexpr std::array<std::string_view, 3> STACKED = {"roof", "glass_roof", "floor_upper"};

int quarter(int64_t rotation) {
    return static_cast<int>(((rotation % 4) + 4) % 4);
}

// The horizontal offset one cell out in the direction a piece of that turn faces (turn 0 faces -z).
glm::vec3 facing(int64_t rotation) {
    static constexpr std::array<glm::vec3, 4> OUT = {glm::vec3{0.0f, 0.0f, -3.0f}, glm::vec3{-3.0f, 0.0f, 0.0f},
                                                     glm::vec3{0.0f, 0.0f, 3.0f}, glm::vec3{3.0f, 0.0f, 0.0f}};
    return OUT[static_cast<size_t>(quarter(rotation))];
}

double flat(const glm::vec3& a, const glm::vec3& b) {
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.z) - b.z);
}

double grid(double v) {
    return std::round(v / CELL) * CELL;
}

double surface(QNWorld& world, double x, double z) {
    engine::SceneTree* tree = world.get_tree();
    return tree != nullptr ? QNTerrain::surface_height(tree->service<QNTerrainState>(), x, z) : 0.0;
}

// The slots one carrying floor offers the piece.
void slots_of(std::string_view id, int64_t rotation, const glm::vec3& base, std::string_view carrier,
              std::vector<glm::vec3>& out) {
    const float top = static_cast<float>(QNV16Building::top(carrier));
    const glm::vec3 walk = base + glm::vec3(0.0f, top, 0.0f);
    if (is_wall(id)) {
        const glm::vec3 across = quarter(rotation) % 2 == 0 ? glm::vec3(0.0f, 0.0f, EDGE) : glm::vec3(EDGE, 0.0f, 0.0f);
        out.push_back(walk + across);
        out.push_back(walk - across);
    } else if (records::listed(STACKED, id)) {
        out.push_back(walk);
    } else if (id == "v25_balcony") {
        out.push_back(walk + facing(rotation) - glm::vec3(0.0f, BALCONY_SLAB, 0.0f));
    } else {
        for (const glm::vec3 step : {glm::vec3(3.0f, 0.0f, 0.0f), glm::vec3(-3.0f, 0.0f, 0.0f),
                                     glm::vec3(0.0f, 0.0f, 3.0f), glm::vec3(0.0f, 0.0f, -3.0f)}) {
            out.push_back(base + step);
        }
    }
}

int64_t current_era(const Game* game) {
    return game != nullptr ? eras::current(game->state) : -1;
}

bool near_a_rift(const QNWorld& world, const glm::vec3& position) {
    return std::any_of(world.interactables.begin(), world.interactables.end(), [&](const NodeEntry& entry) {
        const engine::Node3D* node = entry.node.get();
        return node != nullptr && engine::text_field(entry.data, "type") == "rift" &&
               glm::length(node->global_position() - position) < RIFT_ROOM;
    });
}

// Another piece of the same class already stands in this slot.
bool slot_taken(const QNWorld& world, const std::string& id, const glm::vec3& position) {
    const bool wall = is_wall(id);
    return std::any_of(world.structures.begin(), world.structures.end(), [&](const StructureEntry& entry) {
        const engine::Node3D* node = entry.node.get();
        const std::string other = engine::text_field(entry.data, "id");
        if (node == nullptr || !modular(other) || is_wall(other) != wall) {
            return false;
        }
        const glm::vec3 delta = position - node->global_position();
        const double rise = wall ? delta.y : delta.y + offset(id) - offset(other);
        return std::abs(rise) < SLOT_RISE && std::hypot(delta.x, delta.z) < SLOT_REACH;
    });
}

// The box the piece would fill, as an axis-aligned shape at its centre.
engine::ShapeQuery test_box(const std::string& id, const glm::vec3& position, int64_t rotation) {
    glm::vec3 size =
        is_wall(id) ? glm::vec3(2.44f, 2.28f, id == "bunker" ? 0.30f : 0.12f) : glm::vec3(2.82f, 0.12f, 2.82f);
    if (quarter(rotation) % 2 != 0) {
        std::swap(size.x, size.z);
    }
    const float lift = is_wall(id) ? WALL_TEST_LIFT : static_cast<float>(offset(id));
    engine::ShapeQuery query;
    query.shape = std::make_shared<engine::BoxShape3D>(size);
    query.transform.origin = position + glm::vec3(0.0f, lift, 0.0f);
    query.collision_mask = WORLD_LAYER;
    return query;
}

bool box_clear(QNWorld& world, const std::string& id, const glm::vec3& position, int64_t rotation) {
    engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(world);
    return space == nullptr || space->intersect_shape(test_box(id, position, rotation), 1).empty();
}

} // namespace

glm::vec3 snap(QNWorld& world, const std::string& id, const glm::vec3& aim, int64_t rotation) {
    if (!engine::finite(aim)) {
        return aim;
    }
    glm::vec3 best{static_cast<float>(grid(aim.x)), static_cast<float>(surface(world, aim.x, aim.z) + SURFACE_LIFT),
                   static_cast<float>(grid(aim.z))};
    double best_score = FIRST_SCORE;
    const double reference = QNV31Building::level_reference(world, aim);
    const float lift = id == "v25_balcony" ? BALCONY_SLAB : 0.0f;
    std::vector<glm::vec3> slots;
    for (const StructureEntry& entry : world.structures) {
        const engine::Node3D* node = entry.node.get();
        const std::string carrier = engine::text_field(entry.data, "id");
        if (node == nullptr || !records::listed(CARRIERS, carrier)) {
            continue;
        }
        const glm::vec3 base = node->global_position();
        if (std::abs(base.y + top(carrier) - reference) > LEVEL_WINDOW) {
            continue;
        }
        slots.clear();
        slots_of(id, rotation, base, carrier, slots);
        for (const glm::vec3& q : slots) {
            const double score = flat(aim, q) + 2.0 * std::abs(q.y + lift - reference);
            if (score < best_score) {
                best_score = score;
                best = q;
            }
        }
    }
    return best;
}

bool valid(QNWorld& world, const std::string& id, const glm::vec3& position, int64_t rotation) {
    const Game* game = game_context::game_of(world);
    if (!engine::finite(position) || std::abs(position.x) > construction::MAX_X ||
        std::abs(position.z) > construction::MAX_Z ||
        (game != nullptr && construction::saved_count(*game) >= construction::MAX_ROWS)) {
        return false;
    }
    const int64_t era = current_era(game);
    if (is_glass(id) && era != 2 && era != 4) {
        return false;
    }
    if (const QNPlayer* body = world.player.get();
        body != nullptr && flat(body->global_position(), position) < PLAYER_ROOM) {
        return false;
    }
    if (near_a_rift(world, position) || slot_taken(world, id, position)) {
        return false;
    }
    return box_clear(world, id, position, rotation);
}

} // namespace QNV16Building
