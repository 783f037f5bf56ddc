// The construction controller of the world root: build mode, the recipe and turn of the next piece, the
// preview that follows the player, and placing.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/json.h"
#include "engine/physics/physics_space.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/courses/v23_obby_standin.h"
#include "game/courses/v25_sky_standin.h"
#include "game/courses/v30_escape_standin.h"
#include "game/courses/v31_school_standin.h"
#include "game/geometry/visual.h"
#include "game/items/v61_skills.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/world/construction.h"
#include "game/world/terrain.h"
#include "game/world/v16_building.h"
#include "game/world/v21_building.h"
#include "game/world/world.h"

namespace construction {

bool arena_match(const QNWorld& world) {
    // A world without an arena node counts as having no match.
    const auto* arena = engine::find<V10Arena>(world);
    return arena != nullptr && arena->local_active;
}

void free_node(engine::NodeRef<engine::Node3D>& ref) {
    if (engine::Node3D* node = ref.get()) {
        // Hidden before it is queued, so the old node is not seen while it waits to be freed. The
        // reference is dropped even when the node is already gone, so a second call does nothing.
        node->set_visible(false);
        node->queue_free();
    }
    ref.reset();
}

} // namespace construction

namespace {

using construction::arena_match;
using construction::free_node;
using engine::Variant;
using game_context::game_of;

// Both go into build_cooldown, and place_building() refuses while that is above zero. The short
// one is given only to solo pieces outside the storey kit, and only with the "build" skill.
constexpr double FAST_COOLDOWN = 0.25;
constexpr double COOLDOWN = 0.65;

// A paid solo piece becomes a whole row of the save, built, with the upper floors opened over it.
void keep_placed(QNWorld& world, Game& game, Variant row, const char* uid_prefix) {
    // The uid is drawn before the row joins the save, as new_uid() compares it with the rows
    // already there and takes their number into it.
    row["uid"] = construction::new_uid(world, game, uid_prefix);
    row["hp"] = construction::FULL_HP;
    row["max_hp"] = construction::FULL_HP;
    row["v29_height"] = true;
    // The save gets a copy and the world takes the row itself. Both carry the same uid, by which
    // damage, repair and removal later find the save's row.
    construction::saved_rows(game).push_back(row);
    world.add_structure(std::move(row));
    QNV21Building::refresh_floors(world);
}

bool course_running(const QNWorld& world) {
    const auto* obby = engine::find<V23Obby>(world);
    const auto* sky = engine::find<V25Sky>(world);
    const auto* escape = engine::find<V30Escape>(world);
    const auto* school = engine::find<V31School>(world);
    return (obby != nullptr && obby->active) || (sky != nullptr && sky->active) ||
           (escape != nullptr && escape->active) || (school != nullptr && school->active);
}

} // namespace

void QNWorld::toggle_building() {
    Game* game = game_of(*this);
    if (game == nullptr) {
        return;
    }
    // The nexus and a running course are refused with a text; a pause or an arena match is refused
    // silently.
    if (map_key == "nexus") {
        game->say(construction::NEXUS_REFUSED);
        return;
    }
    if (course_running(*this)) {
        game->say(construction::COURSE_REFUSED);
        return;
    }
    if (game->paused || arena_match(*this)) {
        return;
    }
    // The preview lives only as long as build mode: switching on builds it for the current recipe,
    // switching off frees it.
    building = !building;
    if (building) {
        refresh_ghost();
    } else {
        free_node(ghost);
    }
    game->changed.emit();
}

void QNWorld::select_recipe(int64_t index) {
    Game* game = game_of(*this);
    if (game == nullptr) {
        return;
    }
    // The index wraps both ways, as C++ keeps the sign of a remainder: with 10 recipes, 10 gives
    // 0, and -1 gives -1 and then 9. An empty list leaves the old choice.
    const auto count = static_cast<int64_t>(construction::recipes(*game).size());
    if (count > 0) {
        const int64_t wrapped = index % count;
        recipe_index = static_cast<int>(wrapped < 0 ? wrapped + count : wrapped);
    }
    if (building) {
        refresh_ghost();
    }
    game->changed.emit();
}

void QNWorld::rotate_building() {
    // Runs 0, 1, 2, 3 and back to 0. Only the shown turn changes here; position and validity
    // follow at the next update_ghost().
    build_rotation = (build_rotation + 1) % 4;
    if (engine::Node3D* preview = ghost.get()) {
        preview->set_rotation({0.0f, static_cast<float>(build_rotation * construction::QUARTER), 0.0f});
    }
}

void QNWorld::refresh_ghost() {
    free_node(ghost);
    // Without this an unchanged storey row would still match its key in update_ghost(), and the
    // mesh built below, which knows no row, would stay as the preview.
    v21_preview_key.clear();
    Game* game = game_of(*this);
    if (game == nullptr) {
        return;
    }
    const Variant& list = construction::recipes(*game);
    // Checked before each use, as the index is kept apart from the list; the negative test must
    // come before the cast to an unsigned size.
    if (recipe_index < 0 || static_cast<size_t>(recipe_index) >= list.size()) {
        return;
    }
    const std::string id = engine::text_field(list[static_cast<size_t>(recipe_index)], "id");
    // Built at the origin without a row; update_ghost() then moves it, tints it and, for a storey
    // piece, replaces it with the mesh of the whole row.
    ghost.reset(structure_mesh(id, glm::vec3(0.0f), build_rotation, false));
    update_ghost();
}

void QNWorld::ghost_tint(engine::Node* node, bool valid) {
    if (node == nullptr) {
        return;
    }
    const auto material = QNVisual::mat(engine::Color::hex(valid ? "63dfba" : "ed6c69"), 0.2f, 0.40f);
    // Walks all descendants, so nested meshes are tinted too; the node passed in is not tinted
    // itself.
    for (const auto& child : node->get_children()) {
        if (auto* mesh = dynamic_cast<engine::MeshInstance3D*>(child.get())) {
            mesh->material_override = material;
        }
        ghost_tint(child.get(), valid);
    }
}

namespace {

// How far ahead of the player the preview stands.
double reach(const std::string& id) {
    if (construction::home(id)) {
        return id == "castle" || id == "villa" || id == "bunkerhome" ? 11.0 : 7.5;
    }
    if (construction::small(id)) {
        return 2.5;
    }
    if (construction::module(id)) {
        // Half the width plus 5 keeps the near side about 5 m away: a module 8 wide stands 9
        // ahead. Rotation 0 is used on purpose of a steady distance, which does not jump when the
        // piece is turned.
        return QNWorld::bounds(id, 0).x / 2.0 + 5.0;
    }
    return 4.6;
}

double snapped(double value, double grid) {
    // Rounds to the nearest multiple of the grid: 4.0 on a grid of 1.5 is 2.67 steps, so 3 steps,
    // so 4.5.
    return std::round(value / grid) * grid;
}

} // namespace

void QNWorld::update_ghost() {
    engine::Node3D* preview = ghost.get();
    Game* game = game_of(*this);
    const QNPlayer* body = player.get();
    if (preview == nullptr || game == nullptr || body == nullptr || get_tree() == nullptr) {
        return;
    }
    const Variant& list = construction::recipes(*game);
    if (recipe_index < 0 || static_cast<size_t>(recipe_index) >= list.size()) {
        return;
    }
    const Variant& recipe = list[static_cast<size_t>(recipe_index)];
    const std::string id = engine::text_field(recipe, "id");
    const glm::vec3 at = body->global_position();
    const float yaw = body->yaw;
    // Yaw 0 looks along -z: from x 10, z 20 with a reach of 4.6 the aim is x 10, z 15.4. The
    // height stays the player's.
    const glm::vec3 aim = at + glm::vec3(-std::sin(yaw), 0.0f, -std::cos(yaw)) * static_cast<float>(reach(id));
    const float turn = static_cast<float>(build_rotation * construction::QUARTER);

    // Storey pieces take position, size and cost from the kit's row, so none of the grid and
    // ground steps further down apply to them.
    if (construction::storey(id)) {
        Variant row = QNV21Building::preview(*this, recipe, aim);
        // No row means the kit has no place for the piece here: the preview is hidden and placing
        // is refused until a later update finds one.
        if (!row.is_object() || row.empty()) {
            preview->set_visible(false);
            build_valid = false;
            return;
        }
        // The row's text serves as its key, so the mesh is rebuilt only when the row changes and
        // not at every update.
        const std::string key = engine::to_json(row);
        if (key != v21_preview_key) {
            free_node(ghost);
            ghost.reset(structure_mesh(id, glm::vec3(0.0f), build_rotation, false, row));
            v21_preview_key = key;
            // The old pointer belongs to the node just freed, so it has to be fetched again before
            // use.
            preview = ghost.get();
            if (preview == nullptr) {
                return;
            }
        }
        build_position = engine::to_vec3(engine::field(row, "pos"), aim);
        preview->set_position(build_position);
        preview->set_rotation({0.0f, turn, 0.0f});
        preview->set_visible(true);
        // The price is read from the row and not from the recipe, the same field place_building()
        // pays.
        build_valid =
            QNV21Building::validate(row, QNV21Building::rows(*this)) && game->can_pay(engine::field(row, "cost"));
        // Kept for place_building(), which sends or builds exactly this row. The move comes last,
        // as the checks above still read it.
        v21_preview = std::move(row);
        ghost_tint(preview, build_valid);
        return;
    }

    QNTerrainState& terrain = get_tree()->service<QNTerrainState>();
    const bool low = construction::small(id);
    const double grid = low ? 0.25 : 1.5;
    glm::vec3 p{static_cast<float>(snapped(aim.x, grid)), 0.0f, static_cast<float>(snapped(aim.z, grid))};
    p.y = static_cast<float>(QNTerrain::surface_height(terrain, p.x, p.z) + 0.06);
    // A module takes the highest of nine ground heights under it, so a slope does not come up
    // through its floor. A width of 10 is sampled at -4.6, 0 and 4.6; if the centre lies at 1.0
    // and one corner at 1.5, the piece stands at 1.56.
    if (construction::module(id)) {
        const glm::vec3 size = bounds(id, build_rotation);
        for (const float dx : {-0.46f, 0.0f, 0.46f}) {
            for (const float dz : {-0.46f, 0.0f, 0.46f}) {
                const double h = QNTerrain::surface_height(terrain, p.x + dx * size.x, p.z + dz * size.z) + 0.06;
                p.y = std::max(p.y, static_cast<float>(h));
            }
        }
    }
    // A low piece may stand on a built floor and not only on the ground: the ray runs from 1 m
    // above the player's position to 2 m below it, so it finds the storey the player is on. A
    // normal above 0.65 accepts slopes up to about 49 degrees; with no such hit the ground height
    // stays.
    if (low) {
        if (engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(*this)) {
            const engine::RayHit hit =
                space->intersect_ray({p.x, at.y + 1.0f, p.z}, {p.x, at.y - 2.0f, p.z}, WORLD_LAYER);
            if (hit && hit.normal.y > 0.65f) {
                p.y = hit.position.y + 0.04f;
            }
        }
    }
    // Modular pieces snap by their own rules, from the raw aim. This replaces the grid position
    // and the height found above.
    if (QNV16Building::modular(id)) {
        p = QNV16Building::snap(*this, id, aim, build_rotation);
    }
    build_position = p;
    preview->set_position(p);
    preview->set_rotation({0.0f, turn, 0.0f});
    preview->set_visible(true);
    build_valid = valid_placement(id, p, build_rotation) && game->can_pay(game->cost(recipe));
    ghost_tint(preview, build_valid);
}

void QNWorld::place_building() {
    Game* game = game_of(*this);
    if (game == nullptr || !building || build_cooldown > 0.0 || game->paused || arena_match(*this)) {
        return;
    }
    // Worked out anew at the press, so that position, validity and the storey row belong to where
    // the player stands now and not to an earlier update.
    update_ghost();
    if (!build_valid) {
        game->say(construction::PLACE_REFUSED);
        return;
    }
    const Variant& list = construction::recipes(*game);
    if (recipe_index < 0 || static_cast<size_t>(recipe_index) >= list.size()) {
        return;
    }
    const Variant recipe = list[static_cast<size_t>(recipe_index)];
    const std::string id = engine::text_field(recipe, "id");
    const int64_t era = eras::current(game->state);
    auto* ledger = engine::find<V9World>(*this);
    const bool connected = game_context::connected(*game);

    if (construction::storey(id)) {
        Variant row = v21_preview;
        // In a connected game the piece is only asked for: nothing is paid, saved or built here,
        // and the cooldown spaces the requests.
        if (connected) {
            if (ledger != nullptr) {
                ledger->request_build(row);
            }
            build_cooldown = COOLDOWN;
            return;
        }
        // Payment comes before the row is kept; a failed payment leaves save, world and cooldown
        // as they were.
        if (!game->pay(engine::field(row, "cost"))) {
            return;
        }
        keep_placed(*this, *game, std::move(row), "v21_");
        game->request_save();
        game->sound("Build");
        game->changed.emit();
        build_cooldown = COOLDOWN;
        return;
    }

    const Variant request{
        {"id", id}, {"era", era}, {"pos", engine::from_vec3(build_position)}, {"rotation", build_rotation}};
    if (connected) {
        if (ledger != nullptr) {
            ledger->request_build(request);
        }
        build_cooldown = COOLDOWN;
        return;
    }
    const Variant cost = game->cost(recipe);
    if (!game->pay(cost)) {
        return;
    }
    // The price paid is stored with the row, as remove_building() gives back what the row says and
    // does not look at the recipe again.
    Variant row = request;
    row["cost"] = cost;
    keep_placed(*this, *game, std::move(row), "build_");
    // Marks that a piece of this id has been built; set before advance() runs, so the flag is
    // already there for it.
    records::object_at(game->state, "flags")[id] = true;
    game->advance();
    game->sound("Build");
    build_cooldown = QNV61Skills::has_skill(game->state, "build") ? FAST_COOLDOWN : COOLDOWN;
    game->request_save();
    game->changed.emit();
}
