// QNWorld — the zone's solid boxes, the navigation grid's marks and routes, and the safe cell near a point.
#include "game/world/world.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "engine/core/scene_tree.h"
#include "engine/physics/static_body_3d.h"
#include "game/core/game.h"
#include "game/core/records.h"
#include "game/geometry/materials.h"
#include "game/geometry/v11_buildings_standin.h"
#include "game/geometry/visual.h"
#include "game/world/furnishing_standin.h"
#include "game/world/terrain.h"
#include "game/world/v47_rifts.h"

namespace {

// Flat pieces and openings that creatures walk over or through: they leave the grid alone.
constexpr std::array<std::string_view, 9> UNMARKED = {
    "foundation", "roof", "door", "gate", "stairs", "floor_upper", "stairs_upper", "roof_full", "v31_stairs_turn"};

using records::listed;

// A whole-metre value as a cell coordinate within low..high, so that far values never overflow.
int clamped_cell(double value, int low, int high) {
    return static_cast<int>(std::clamp(value, static_cast<double>(low), static_cast<double>(high)));
}

// The cell of a coordinate: the nearest integer, clamped; a non-finite value takes the low end.
int nearest_cell(double value, int low, int high) {
    return std::isfinite(value) ? clamped_cell(std::round(value), low, high) : low;
}

} // namespace

void QNWorld::_enter_tree() {
    if (Game* game = Game::get()) {
        game->world.reset(this);
    }
}

void QNWorld::reset_nav(bool open_world) {
    nav.reset();
    if (open_world) {
        nav.set_region({NAV_MIN_X, NAV_MIN_Z}, {NAV_MAX_X - NAV_MIN_X + 1, NAV_MAX_Z - NAV_MIN_Z + 1});
    }
}

engine::CollisionObject3D* QNWorld::solid(const glm::vec3& pos, const glm::vec3& size, const engine::Color& color,
                                          bool blocks) {
    engine::Node3D* parent = zone.get();
    if (parent == nullptr) {
        return nullptr;
    }
    QNMaterials::apply(QNVisual::box(parent, pos, size, color), color.r > 0.4f ? 8 : 2, engine::Color::white(), 0.6f);
    engine::StaticBody3D* body = QNVisual::collider(parent, pos, size);
    if (blocks) {
        obstacles.push_back({pos, size, engine::NodeRef<engine::CollisionObject3D>(body)});
        mark_nav(pos, size);
    }
    return body;
}

void QNWorld::mark_nav(const glm::vec3& pos, const glm::vec3& size) {
    const double half_x = static_cast<double>(size.x) / 2.0 + NAV_MARGIN;
    const double half_z = static_cast<double>(size.z) / 2.0 + NAV_MARGIN;
    const double x = pos.x;
    const double z = pos.z;
    if (!std::isfinite(x - half_x) || !std::isfinite(x + half_x) || !std::isfinite(z - half_z) ||
        !std::isfinite(z + half_z)) {
        return;
    }
    // Edges are kept one cell beyond the region, where the grid ignores them, so far boxes do not overflow.
    nav.fill_solid_region({clamped_cell(std::floor(x - half_x), NAV_MIN_X - 1, NAV_MAX_X + 1),
                           clamped_cell(std::floor(z - half_z), NAV_MIN_Z - 1, NAV_MAX_Z + 1)},
                          {clamped_cell(std::ceil(x + half_x), NAV_MIN_X - 1, NAV_MAX_X + 1),
                           clamped_cell(std::ceil(z + half_z), NAV_MIN_Z - 1, NAV_MAX_Z + 1)});
}

void QNWorld::mark_structure(const StructureEntry& structure) {
    engine::Node3D* node = structure.node.get();
    if (node == nullptr || !nav.is_prepared()) {
        return;
    }
    const std::string id = engine::text_field(structure.data, "id");
    if (listed(QNV11Buildings::IDS, id)) {
        QNV11Buildings::mark_ground_walls(*this, node);
        return;
    }
    if (listed(UNMARKED, id) || listed(QNFurnishing::HOMES, id)) {
        return;
    }
    mark_nav(node->position(), bounds(id, engine::int_field(structure.data, "rotation")));
}

void QNWorld::rebuild_nav() {
    if (!nav.is_prepared()) {
        return;
    }
    nav.clear_solid();
    for (const ObstacleRecord& obstacle : obstacles) {
        mark_nav(obstacle.pos, obstacle.size);
    }
    for (const StructureEntry& structure : structures) {
        mark_structure(structure);
    }
}

std::vector<glm::vec3> QNWorld::route(const glm::vec3& a, const glm::vec3& b) {
    if (!std::isfinite(a.x) || !std::isfinite(a.z) || !std::isfinite(b.x) || !std::isfinite(b.z)) {
        return {};
    }
    // Clamped one cell inside the region, so that a path never has to leave it.
    const auto cell = [](const glm::vec3& p) {
        return engine::GridCell{nearest_cell(p.x, NAV_MIN_X + 1, NAV_MAX_X - 1),
                                nearest_cell(p.z, NAV_MIN_Z + 1, NAV_MAX_Z - 1)};
    };
    std::vector<glm::vec3> points;
    for (const engine::GridCell& step : nav.get_id_path(cell(a), cell(b))) {
        points.emplace_back(static_cast<float>(step.x), 0.0f, static_cast<float>(step.z));
    }
    return points;
}

glm::vec3 QNWorld::safe_position(const glm::vec3& p) const {
    engine::SceneTree* tree = get_tree();
    if (tree == nullptr) {
        return DEFAULT_START;
    }
    const QNTerrainState& terrain = QNTerrainState::of(*tree);
    // Far points keep a cell beyond the reach of the largest square, so they find no cell either.
    const int cx = nearest_cell(p.x, NAV_MIN_X - 5, NAV_MAX_X + 5);
    const int cz = nearest_cell(p.z, NAV_MIN_Z - 5, NAV_MAX_Z + 5);
    for (int r = 0; r <= 4; ++r) {
        for (int dx = -r; dx <= r; ++dx) {
            for (int dz = -r; dz <= r; ++dz) {
                const int x = cx + dx;
                const int z = cz + dz;
                // Tested against the region itself: an unprepared grid holds no cells, yet reads as free.
                const bool inside = x >= NAV_MIN_X && x <= NAV_MAX_X && z >= NAV_MIN_Z && z <= NAV_MAX_Z;
                if (inside && !nav.is_point_solid(x, z)) {
                    const double height = QNTerrain::height_at(terrain, x, z) + 0.05;
                    return {static_cast<float>(x), static_cast<float>(height), static_cast<float>(z)};
                }
            }
        }
    }
    return DEFAULT_START;
}

engine::Task<bool> QNWorld::_load_step(int64_t ticket, std::string label) {
    step_labels.push_back(std::move(label));
    engine::SceneTree* tree = get_tree();
    if (tree == nullptr) {
        co_return ticket <= 0;
    }
    if (ticket <= 0) {
        co_await engine::next_frame(*tree);
        co_return true;
    }
    V47Rifts* rifts = tree->autoload<V47Rifts>();
    co_return rifts != nullptr&& co_await rifts->step(ticket, step_labels.back());
}

// Until the staged loader is built no era loads.
engine::Task<bool> QNWorld::load_era(int, int64_t) {
    co_return false;
}

engine::Task<bool> QNWorld::warm_graphics(int64_t ticket) {
    co_return ticket <= 0;
}

void QNWorld::emergency_safe_spawn(const engine::Variant&) {}

glm::vec3 QNWorld::bounds(const std::string&, int64_t rotation) {
    const glm::vec3 size{3.0f, 2.5f, 0.3f};
    return rotation % 2 != 0 ? glm::vec3(size.z, size.y, size.x) : size;
}
