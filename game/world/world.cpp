// QNWorld — the start, the zone's solid boxes, the navigation grid's marks and routes, and the safe cell near a
// point. The staged load lives in world_load.cpp.
#include "game/world/world.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string_view>

#include <glm/trigonometric.hpp>

#include "engine/core/scene_tree.h"
#include "engine/physics/static_body_3d.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/geometry/materials.h"
#include "game/geometry/v11_buildings.h"
#include "game/geometry/visual.h"
#include "game/player/player.h"
#include "game/world/furnishing.h"
#include "game/world/terrain.h"
#include "game/world/v47_rifts.h"

namespace {

// Flat pieces and openings that creatures walk over or through: they leave the grid alone.
constexpr std::array<std::string_view, 9> UNMARKED = {
    "foundation", "roof", "door", "gate", "stairs", "floor_upper", "stairs_upper", "roof_full", "v31_stairs_turn"};

using records::listed;

// A whole-metre value as a cell coordinate within low..high, so that far values never overflow.
int clamped_cell(double value, int low, int high) {
    // A NaN would pass through the clamp into the integer cast, which is undefined, so callers
    // must rule out non-finite values first, as nearest_cell and mark_nav do.
    return static_cast<int>(std::clamp(value, static_cast<double>(low), static_cast<double>(high)));
}

// The cell of a coordinate: the nearest integer, clamped; a non-finite value takes the low end.
int nearest_cell(double value, int low, int high) {
    // Halves round away from zero: 2.5 goes to cell 3 and -2.5 to cell -3.
    return std::isfinite(value) ? clamped_cell(std::round(value), low, high) : low;
}

} // namespace

QNWorld* QNWorld::of(const engine::Node& node) {
    const auto* game = dynamic_cast<const Game*>(&node);
    if (game == nullptr) {
        game = game_context::game_of(node);
    }
    // The cast also yields null when the game's world node is of another type.
    return game != nullptr ? dynamic_cast<QNWorld*>(game->world.get()) : nullptr;
}

// The world registers with the game before it builds anything, so code run during the build can
// already find it through of(). Then either the rift service loads the saved era or the title zone
// is built, never both.
void QNWorld::_enter_tree() {
    Game* game = engine::find<Game>();
    if (game != nullptr) {
        game->world.reset(this);
    }
    set_process(true);
    if (environment) {
        return; // the root lives for the whole run; a second entry changes nothing
    }
    create_environment();
    create_sun();
    auto* rifts = get_tree()->find<V47Rifts>();
    if (game != nullptr && game->started && rifts != nullptr) {
        rifts->from_state(eras::current(game->state));
        return;
    }
    build_title_zone();
}

void QNWorld::_exit_tree() {
    if (auto* rifts = get_tree()->find<V47Rifts>()) {
        rifts->world_leaving(*this);
    }
}

// These are start values. QNWeather later moves the ambient energy, the background colour and the
// fog colour on this same object. The ambient energy of 0.30 equals its clear noon target, so a
// game starting at noon shows no jump.
void QNWorld::create_environment() {
    auto env = std::make_shared<engine::Environment>();
    env->background_mode = engine::BackgroundMode::Sky;
    env->sky_top_color = engine::Color::hex("5b96b1");
    env->sky_horizon_color = engine::Color::hex("d4e7d0");
    env->ground_horizon_color = engine::Color::hex("afc1a9");
    env->ground_bottom_color = engine::Color::hex("394f43");
    env->ambient_light_color = engine::Color::hex("bcd9df");
    env->ambient_light_energy = 0.30f;
    env->tonemap_mode = engine::ToneMapper::Filmic;
    env->fog_enabled = true;
    env->fog_density = 0.0018f;
    env->fog_sky_affect = 0.20f;
    auto* node = add_new<engine::WorldEnvironment>("WorldEnvironment");
    node->environment = std::move(env);
    environment = node;
}

void QNWorld::create_sun() {
    auto* light = add_new<engine::DirectionalLight3D>("Sun");
    light->set_rotation({glm::radians(-46.0f), glm::radians(-35.0f), 0.0f});
    // This is the weather's clear noon energy. The angles above are not its noon angles, so the
    // weather turns the light away from them gradually.
    light->light_energy = 0.63f;
    light->shadow_enabled = true;
    light->shadow_normal_bias = 2.0f;
    light->directional_shadow_max_distance = 48.0f;
    light->directional_shadow_mode = engine::DirectionalShadowMode::Parallel2Splits;
    sun = light;
}

void QNWorld::build_title_zone() {
    // The zone must be adopted before add_marker runs, because that method dereferences it without
    // a check.
    auto* title = adopt_zone(std::make_unique<engine::Node3D>("MainMenu"));
    auto* body = title->add_new<QNPlayer>();
    body->set_position({0.0f, 1.0f, 0.0f});
    player = body;
    add_marker()->hide();
}

// Ownership passes to the world root, and the zone member is only a reference. An earlier zone is
// neither detached nor freed here, so a caller replacing one has to retire it itself.
engine::Node3D* QNWorld::adopt_zone(std::unique_ptr<engine::Node3D> node) {
    auto* added = add(std::move(node));
    zone = added;
    return added;
}

engine::Node3D* QNWorld::add_marker() {
    auto* waypoint = zone->add_new<engine::Node3D>("MissionWaypoint");
    waypoint->set_meta("mission_marker", true);
    marker = waypoint;
    return waypoint;
}

void QNWorld::reset_nav(bool open_world) {
    nav.reset();
    if (open_world) {
        // Both end cells belong to the region, hence the added one: 336 + 336 + 1 = 673 cells
        // along x and 320 + 320 + 1 = 641 along z.
        nav.set_region({NAV_MIN_X, NAV_MIN_Z}, {NAV_MAX_X - NAV_MIN_X + 1, NAV_MAX_Z - NAV_MIN_Z + 1});
    }
}

engine::CollisionObject3D* QNWorld::solid(const glm::vec3& pos, const glm::vec3& size, const engine::Color& color,
                                          bool blocks) {
    engine::Node3D* parent = zone.get();
    if (parent == nullptr) {
        return nullptr;
    }
    // Only the red channel picks the material number: a red of 0.5 takes 8, one of 0.3 takes 2.
    QNMaterials::apply(QNVisual::box(parent, pos, size, color), color.r > 0.4f ? 8 : 2, engine::Color::white(), 0.6f);
    engine::StaticBody3D* body = QNVisual::collider(parent, pos, size);
    // The record lets rebuild_nav mark the box again after a clear. A box that does not block
    // still has its collider, but routes lead straight through it.
    if (blocks) {
        obstacles.push_back({pos, size, engine::NodeRef<engine::CollisionObject3D>(body)});
        mark_nav(pos, size);
    }
    return body;
}

// Edges are rounded outward, so a partly covered cell counts as solid. A box 2 m wide at x = 5
// spans 3.7 to 6.3 with the margin and marks cells 3 to 7. Height and turn are ignored, so a
// turned piece must pass its axis-aligned extents.
void QNWorld::mark_nav(const glm::vec3& pos, const glm::vec3& size) {
    const double half_x = static_cast<double>(size.x) / 2.0 + NAV_MARGIN;
    const double half_z = static_cast<double>(size.z) / 2.0 + NAV_MARGIN;
    const double x = pos.x;
    const double z = pos.z;
    // Testing the four edges covers position and size together and meets the precondition of
    // clamped_cell.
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
    // An entry whose node is gone marks nothing, so a removed piece disappears from the grid at
    // the next rebuild.
    if (node == nullptr || !nav.is_prepared()) {
        return;
    }
    const std::string id = engine::text_field(structure.data, "id");
    // Walkable buildings are tested first: only their ground walls are marked, which leaves the
    // inside open to routes. A full footprint would close it.
    if (listed(QNV11Buildings::IDS, id)) {
        QNV11Buildings::mark_ground_walls(*this, node);
        return;
    }
    if (listed(UNMARKED, id) || listed(QNFurnishing::HOMES, id)) {
        return;
    }
    // The position comes from the live node and the turn from the stored row; bounds already
    // returns extents for that turn, as mark_nav needs.
    mark_nav(node->position(), bounds(id, engine::int_field(structure.data, "rotation")));
}

// Footprints can overlap, so freeing the cells of one removed piece might open cells another still
// covers. Everything is therefore cleared and marked afresh from both lists.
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
    // Only x and z are checked, since height plays no part in a route.
    if (!std::isfinite(a.x) || !std::isfinite(a.z) || !std::isfinite(b.x) || !std::isfinite(b.z)) {
        return {};
    }
    // Clamped one cell inside the region, so that a path never has to leave it.
    const auto cell = [](const glm::vec3& p) {
        // An end point beyond the region is pulled to its edge instead of being refused: x = 400
        // becomes cell 335.
        return engine::GridCell{nearest_cell(p.x, NAV_MIN_X + 1, NAV_MAX_X - 1),
                                nearest_cell(p.z, NAV_MIN_Z + 1, NAV_MAX_Z - 1)};
    };
    std::vector<glm::vec3> points;
    for (const engine::GridCell& step : nav.get_id_path(cell(a), cell(b))) {
        // Cells are one metre apart, so their coordinates serve directly as metres. The height is
        // a plain 0, and a caller that needs the ground must look it up.
        points.emplace_back(static_cast<float>(step.x), 0.0f, static_cast<float>(step.z));
    }
    return points;
}

glm::vec3 QNWorld::safe_position(const glm::vec3& p) const {
    engine::SceneTree* tree = get_tree();
    if (tree == nullptr) {
        // Without a tree there is no terrain state to read a height from.
        return DEFAULT_START;
    }
    const QNTerrainState& terrain = tree->service<QNTerrainState>();
    // Far points keep a cell beyond the reach of the largest square, so they find no cell either.
    const int cx = nearest_cell(p.x, NAV_MIN_X - 5, NAV_MAX_X + 5);
    // For example z = 5000 becomes 325, and 325 - 4 = 321 still lies beyond 320. A non-finite z
    // takes -325 and likewise finds nothing.
    const int cz = nearest_cell(p.z, NAV_MIN_Z - 5, NAV_MAX_Z + 5);
    // The squares grow outward, so a free cell in a smaller square wins. Each pass scans the inner
    // cells again, which is harmless because they were already rejected. Within a square the
    // lowest x and then the lowest z wins, not the closest cell.
    for (int r = 0; r <= 4; ++r) {
        for (int dx = -r; dx <= r; ++dx) {
            for (int dz = -r; dz <= r; ++dz) {
                const int x = cx + dx;
                const int z = cz + dz;
                // Tested against the region itself: an unprepared grid holds no cells, yet reads as free.
                const bool inside = x >= NAV_MIN_X && x <= NAV_MAX_X && z >= NAV_MIN_Z && z <= NAV_MAX_Z;
                // The bounds test comes first, so the grid is asked only about cells of its
                // region. On an unprepared grid the point's own cell is taken at once if it lies
                // inside.
                if (inside && !nav.is_point_solid(x, z)) {
                    // The 5 cm lift places the point just above the ground, not in it.
                    const double height = QNTerrain::height_at(terrain, x, z) + 0.05;
                    return {static_cast<float>(x), static_cast<float>(height), static_cast<float>(z)};
                }
            }
        }
    }
    return DEFAULT_START;
}
