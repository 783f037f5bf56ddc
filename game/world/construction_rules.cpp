// The local placement rules of the construction controller, and the piece kinds and save rows they read.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include <glm/geometric.hpp>

#include "engine/physics/physics_space.h"
#include "engine/physics/shapes.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/districts/v33_roads_standin.h"
#include "game/geometry/v11_buildings_standin.h"
#include "game/quests/v18_content_standin.h"
#include "game/world/construction.h"
#include "game/world/furnishing_standin.h"
#include "game/world/terrain_state.h"
#include "game/world/v16_building.h"
#include "game/world/v21_building_standin.h"
#include "game/world/v25_building.h"
#include "game/world/v31_building.h"
#include "game/world/world.h"

namespace construction {

using engine::Variant;
using records::listed;

namespace {
constexpr std::array<std::string_view, 6> LOW_PIECES = {"bed", "chest", "campfire", "garden", "lamp", "bench"};
} // namespace

bool small(std::string_view id) {
    return listed(QNFurnishing::SMALL, id) || listed(LOW_PIECES, id);
}
bool home(std::string_view id) {
    return listed(QNFurnishing::HOMES, id);
}
bool module(std::string_view id) {
    return listed(QNV11Buildings::IDS, id);
}
bool storey(std::string_view id) {
    return id == QNV21Building::STAIRS || id == QNV21Building::ROOF || id == QNV31Building::STAIRS;
}

const Variant& recipes(const Game& game) {
    static const Variant none = Variant::array();
    const Variant& list = engine::field(game.data, "recipes");
    return list.is_array() ? list : none;
}

const Variant& recipe_of(const Game& game, std::string_view id) {
    for (const Variant& recipe : recipes(game)) {
        if (engine::text_field(recipe, "id") == id) {
            return recipe;
        }
    }
    return engine::field(Variant(), "");
}

int64_t era(const Game& game) {
    return engine::int_field(game.state, "era");
}

Variant& saved_rows(Game& game) {
    if (!game.state.is_object()) {
        game.state = Variant::object();
    }
    return records::list_at(game.state, "structures");
}

size_t saved_count(const Game& game) {
    const Variant& rows = engine::field(game.state, "structures");
    return rows.is_array() ? rows.size() : 0;
}

int64_t rotation_of(const Variant& row) {
    const int64_t r = engine::int_field(row, "rotation") % 4;
    return r < 0 ? r + 4 : r;
}

} // namespace construction

namespace {

using construction::home;
using construction::small;
using engine::Variant;

// The recipe's era list, when it has one, names the era.
bool era_allowed(const Game& game, const std::string& id, int64_t era) {
    const Variant& eras = engine::field(construction::recipe_of(game, id), "eras");
    return !eras.is_array() || records::holds_number(eras, era);
}

bool near_rift(const QNWorld& world, const glm::vec3& position, float width) {
    const float reach = std::max(4.0f, 0.7f * width);
    for (const NodeEntry& entry : world.interactables) {
        const engine::Node3D* node = entry.node.get();
        if (node != nullptr && engine::text_field(entry.data, "type") == "rift" &&
            glm::distance(node->global_position(), position) < reach) {
            return true;
        }
    }
    return false;
}

// Whether the piece's box, a little inside its footprint and lifted off the ground, touches the static world.
bool box_clear(QNWorld& world, const glm::vec3& position, const glm::vec3& size) {
    engine::PhysicsSpace* space = engine::PhysicsSpace::of(world);
    if (space == nullptr) {
        return true;
    }
    engine::ShapeQuery query;
    query.shape = std::make_shared<engine::BoxShape3D>(
        glm::vec3(std::max(0.08f, size.x - 0.08f), std::max(0.03f, size.y - 0.12f), std::max(0.08f, size.z - 0.08f)));
    query.transform.origin = position + glm::vec3(0.0f, size.y / 2.0f + 0.10f, 0.0f);
    query.collision_mask = WORLD_LAYER;
    return space->intersect_shape(query, 1).empty();
}

bool on_obstacle(const QNWorld& world, const glm::vec3& position, const glm::vec3& size) {
    return std::any_of(world.obstacles.begin(), world.obstacles.end(), [&](const ObstacleRecord& o) {
        return std::abs(position.x - o.pos.x) < o.size.x / 2.0f + 0.45f * size.x &&
               std::abs(position.z - o.pos.z) < o.size.z / 2.0f + 0.45f * size.z;
    });
}

// Flat pieces that only their own kind cannot share a cell with.
bool blocks_own_kind_only(std::string_view id) {
    return id == "foundation" || id == "roof" || id == "floor_upper";
}

bool on_structure(const QNWorld& world, const std::string& id, const glm::vec3& position, const glm::vec3& size) {
    for (const StructureEntry& entry : world.structures) {
        const engine::Node3D* node = entry.node.get();
        const std::string other = engine::text_field(entry.data, "id");
        if (node == nullptr || home(other) || (blocks_own_kind_only(other) && other != id)) {
            continue;
        }
        const glm::vec3 other_size = QNWorld::bounds(other, construction::rotation_of(entry.data));
        const glm::vec3 d = position - node->position();
        if (std::abs(d.x) < (size.x + other_size.x) / 2.0f - 0.12f &&
            std::abs(d.z) < (size.z + other_size.z) / 2.0f - 0.12f) {
            return true;
        }
    }
    return false;
}

} // namespace

using engine::Variant;

bool QNWorld::valid_placement(const std::string& id, const glm::vec3& position, int64_t rotation) {
    Game* game = game_context::game_of(*this);
    if (game == nullptr || get_tree() == nullptr || !std::isfinite(position.x) || !std::isfinite(position.y) ||
        !std::isfinite(position.z)) {
        return false;
    }
    rotation = construction::rotation_of(Variant{{"rotation", rotation}});
    const int64_t era = construction::era(*game);
    const size_t count = construction::saved_count(*game);
    const glm::vec3 size = bounds(id, rotation);
    const Variant row{{"id", id}, {"era", era}, {"pos", engine::from_vec3(position)}, {"rotation", rotation}};
    const Variant rows = QNV21Building::rows(*this);

    if ((era == 4 && QNV33Roads::reserved(position, size)) || QNV21Building::blocked_by_stair(row, rows) ||
        QNV18Content::reserved(position, era)) {
        return false;
    }
    if (id == "v25_balcony" && !QNV25Building::supported_balcony(QNTerrainState::of(*get_tree()), row, rows)) {
        return false;
    }
    if (QNV16Building::modular(id)) {
        return QNV16Building::valid(*this, id, position, rotation);
    }
    if (construction::module(id)) {
        return count < construction::MAX_ROWS && QNV11Buildings::placement(*this, id, position, rotation);
    }
    if (std::abs(position.x) > construction::MAX_X || std::abs(position.z) > construction::MAX_Z ||
        count >= construction::MAX_ROWS || !era_allowed(*game, id, era)) {
        return false;
    }
    if (const QNPlayer* body = player.get()) {
        const glm::vec3 at = body->global_position();
        const double reach = home(id) ? 6.1 : 1.15;
        if (std::hypot(position.x - at.x, position.z - at.z) < reach) {
            return false;
        }
    }
    if (near_rift(*this, position, size.x)) {
        return false;
    }
    if (small(id) || home(id) || id == "stairs" || id == "gate") {
        return box_clear(*this, position, size);
    }
    return !on_obstacle(*this, position, size) && !on_structure(*this, id, position, size);
}
