// QNV57Population — the town areas, which creatures are ambient, the ring an ambient creature moves out to, the
// town cap and the local NPCs' style marks.
#include "game/scenery/v57_population.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/gtc/constants.hpp>

#include "engine/core/hash.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "engine/image/color.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/creatures/v56_population.h"
#include "game/districts/ancient_standin.h"
#include "game/geometry/v151_performance.h"
#include "game/geometry/visual.h"
#include "game/player/avatar.h"
#include "game/player/player.h"
#include "game/quests/v18_content.h"
#include "game/scenery/release_world.h"
#include "game/scenery/v11_caves.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/waters.h"
#include "game/world/world.h"

namespace QNV57Population {

namespace {

// Decides where ambient creatures may spawn and how many may live, and restyles local NPC figures.
// relocate first asks ambient and urban whether a creature has to move, then tries points on a
// ring, testing each with urban, reserved and ground. ambient_cap puts the player's position
// through the same urban test, while npc_style works alone on one NPC row. Nothing is kept between
// calls.
constexpr int MEDIEVAL = 1;
constexpr int FUTURE = 2;

double flat_distance(const glm::vec3& a, const glm::vec3& b) {
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.z) - b.z);
}

// With the margin the rectangle runs from -304 to -124 in x and from -296 to -124 in z, edges
// included.
bool in_city(const glm::vec3& p) {
    return p.x >= CITY_MIN_X - CITY_MARGIN && p.x <= CITY_MAX_X + CITY_MARGIN && p.z >= CITY_MIN_Z - CITY_MARGIN &&
           p.z <= CITY_MAX_Z + CITY_MARGIN;
}

int era_of(const QNWorld& world) {
    const Game* game = game_context::game_of(world);
    // Without a game the era counts as 0, so urban then tests only the origin circle of 42 m.
    return game != nullptr ? eras::current(game->state) : 0;
}

// The areas kept for sites, caves and frontier routes.
bool reserved(int era, const glm::vec3& q) {
    return QNV18Content::reserved(q, era) || QNV11Caves::reserve_position(era, q) ||
           QNReleaseWorld::reserved_route(q, era);
}

// The ring point q lifted onto open, dry, gentle ground; false when it may not be stood on.
bool ground(QNWorld& world, engine::SceneTree& tree, glm::vec3& q) {
    // The navigation grid is indexed by whole metres, so the point is judged by its nearest cell.
    const int gx = static_cast<int>(std::lround(q.x));
    const int gz = static_cast<int>(std::lround(q.z));
    if (!world.nav.is_in_bounds(gx, gz) || world.nav.is_point_solid(gx, gz)) {
        return false;
    }
    QNTerrainState& terrain = tree.service<QNTerrainState>();
    const double surface = QNTerrain::surface_height(terrain, q.x, q.z);
    const double height = surface + GROUND_LIFT;
    if (height < QNWaters::water_level(tree, {q.x, surface, q.z}) + WATER_CLEARANCE || height > HIGHEST) {
        return false;
    }
    // Two samples, 2 m away along +x and +z, stand for the slope around the point.
    if (std::abs(QNTerrain::surface_height(terrain, q.x + SLOPE_STEP, q.z) - height) > STEEPEST ||
        std::abs(QNTerrain::surface_height(terrain, q.x, q.z + SLOPE_STEP) - height) > STEEPEST) {
        return false;
    }
    // Written only on success; a rejected point keeps the y it came with.
    q.y = static_cast<float>(height);
    return true;
}

} // namespace

bool urban(int era, const glm::vec3& point) {
    if (era == FUTURE && in_city(point)) {
        return true;
    }
    if (era == MEDIEVAL && flat_distance(point, CASTLE) <= CASTLE_TOWN) {
        return true;
    }
    const double radius =
        era >= 0 && era < static_cast<int>(ORIGIN_TOWN.size()) ? ORIGIN_TOWN[static_cast<size_t>(era)] : OTHER_TOWN;
    return flat_distance(point, glm::vec3(0.0f)) <= radius;
}

bool ambient(const std::string& id, int event) {
    if (event >= 0) {
        return false;
    }
    // The first two names are prefixes, so "f_soldier_2" matches, while "f_guard" has to match in
    // full.
    return QNV56Population::managed(id, event) || id.starts_with("f_soldier") || id.starts_with("f_drone") ||
           id == "f_guard";
}

glm::vec3 relocate(QNWorld& world, const std::string& id, const glm::vec3& point, int event) {
    engine::SceneTree* tree = world.get_tree();
    const int era = era_of(world);
    if (tree == nullptr || world.map_key != "world" || !ambient(id, event) || !urban(era, point)) {
        return point;
    }
    // The id's hash replaces a random number, which makes the tries repeatable. For h = 12345 the
    // start is 0.2345 of a turn, about 1.473 rad.
    const int64_t h = engine::djb2(id);
    const double start = static_cast<double>(h % ANGLE_STEPS) / ANGLE_STEPS * glm::two_pi<double>();
    for (int i = 0; i < TRIES; ++i) {
        const double angle = start + GOLDEN_ANGLE * i;
        // For h = 12345 the radii run 202, 174, 146 and so on. 37 and 65 share no factor, so no
        // radius repeats within the 32 tries. The hash must not be negative, since % keeps the
        // sign.
        const double radius = RING_INNER + static_cast<double>((h + int64_t{RING_STEP} * i) % RING_SPAN);
        glm::vec3 q{static_cast<float>(radius * std::cos(angle)), 0.0f, static_cast<float>(radius * std::sin(angle))};
        // The ring clears the origin circles but reaches 206 m, and the castle circle begins about
        // 195 m from the origin and the city about 175 m, so points still need the town test.
        if (urban(era, q) || reserved(era, q)) {
            continue;
        }
        if (ground(world, *tree, q)) {
            return q;
        }
    }
    // When every try fails the creature stays at its authored point, even in town.
    return point;
}

int ambient_cap(QNWorld& world) {
    engine::SceneTree* tree = world.get_tree();
    if (tree == nullptr) {
        return QNV151Performance::budget().creatures;
    }
    const int amount = QNV151Performance::budget(*tree).creatures;
    const QNPlayer* player = world.player.get();
    if (player == nullptr || !urban(era_of(world), player->global_position())) {
        return amount;
    }
    const auto tier = static_cast<size_t>(std::clamp(QNV151Performance::current(*tree), 0, 3));
    // The town cap can only lower the budget, never raise it.
    return std::min(amount, TOWN_CAP[tier]);
}

void npc_style(LocalNpcRecord& row) {
    AvatarModel& model = row.model;
    if (model.rig == nullptr) {
        return;
    }
    if (row.v57_civilian) {
        // The casts give the list a single element type, which the braced loop needs. Parts are
        // hidden, not removed, and a figure may lack some of them.
        for (engine::Node3D* part : {static_cast<engine::Node3D*>(model.helmet.get()), model.pack.get(),
                                     model.shield.get(), static_cast<engine::Node3D*>(model.tech.get())}) {
            if (part != nullptr) {
                part->hide();
            }
        }
        QNAvatar::weapon(model, "");
    }
    if (row.v57_industrial_hat && model.head != nullptr) {
        engine::MeshInstance3D* hat =
            QNVisual::mesh(model.head.get(), "cylinder", HAT_OFFSET, HAT_SIZE, engine::Color::hex("3b2a1c"));
        hat->name = "V57Hat";
    }
    if (!row.v57_ancient_region.empty()) {
        QNAncient::costume(model.rig.get(), row.v57_ancient_region, row.v57_ancient_guard);
    }
}

} // namespace QNV57Population
