// The construction controller of the world root: build mode, the recipe and turn of the next piece, the
// preview that follows the player, placing, building a stored row, removing, damaging and repairing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include <glm/geometric.hpp>

#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/physics_space.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/courses/v23_obby_standin.h"
#include "game/courses/v25_sky_standin.h"
#include "game/courses/v30_escape_standin.h"
#include "game/courses/v31_school_standin.h"
#include "game/geometry/v11_buildings_standin.h"
#include "game/geometry/visual.h"
#include "game/items/v61_skills_standin.h"
#include "game/online/v9_world_standin.h"
#include "game/world/construction.h"
#include "game/world/furnishing_standin.h"
#include "game/world/terrain.h"
#include "game/world/v16_building.h"
#include "game/world/v21_building_standin.h"
#include "game/world/v31_building.h"
#include "game/world/world.h"

namespace {

using engine::Variant;
using game_context::game_of;
using game_context::service;

constexpr double QUARTER = 1.5707963267948966;
constexpr double REMOVE_REACH = 6.0;
constexpr double REPAIR_REACH = 9.0;
constexpr double FAST_COOLDOWN = 0.25;
constexpr double COOLDOWN = 0.65;

bool arena_match(const QNWorld& world) {
    const auto* arena = service<V10Arena>(world);
    return arena != nullptr && arena->local_active;
}

bool course_running(const QNWorld& world) {
    const auto* obby = service<V23Obby>(world);
    const auto* sky = service<V25Sky>(world);
    const auto* escape = service<V30Escape>(world);
    const auto* school = service<V31School>(world);
    return (obby != nullptr && obby->active) || (sky != nullptr && sky->active) ||
           (escape != nullptr && escape->active) || (school != nullptr && school->active);
}

void free_node(engine::NodeRef<engine::Node3D>& ref) {
    if (engine::Node3D* node = ref.get()) {
        node->set_visible(false);
        node->queue_free();
    }
    ref.reset();
}

std::string format_int(const char* pattern, int64_t a) {
    char text[96];
    std::snprintf(text, sizeof(text), pattern, static_cast<int>(a));
    return text;
}

// The uid a row that reaches the world without one is given: its era, its position's text and its id.
std::string completed_uid(const Variant& row) {
    return std::to_string(engine::int_field(row, "era")) + "_" + engine::to_json(engine::field(row, "pos")) + "_" +
           engine::text_field(row, "id");
}

// The uid a stored row answers to: its own, else the one its first build gives it.
std::string uid_of(const Variant& row) {
    const std::string uid = engine::text_field(row, "uid");
    return uid.empty() ? completed_uid(row) : uid;
}

// The save state's row of this uid, or null: the world's entries hold copies that are kept in step with it.
Variant* save_row(Game& game, const std::string& uid) {
    for (Variant& row : construction::saved_rows(game)) {
        if (row.is_object() && uid_of(row) == uid) {
            return &row;
        }
    }
    return nullptr;
}

void erase_save_row(Game& game, const std::string& uid) {
    Variant& rows = construction::saved_rows(game);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].is_object() && uid_of(rows[i]) == uid) {
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

// A hit-point value a row may hold: a finite number, else whole.
double hit_points(const Variant& row, std::string_view key) {
    const Variant& value = engine::field(row, key);
    const double hp = engine::to_float(value, construction::FULL_HP);
    return engine::is_number(value) && std::isfinite(hp) ? std::clamp(hp, 0.0, 1.0e6) : construction::FULL_HP;
}

// The first number of the solo uids in the rows that already carry one.
int64_t last_stamp(const Variant& rows) {
    int64_t last = -1;
    for (const Variant& row : rows) {
        const std::string uid = engine::text_field(row, "uid");
        long long first = 0;
        long long second = 0;
        if (std::sscanf(uid.c_str(), "build_%lld_%lld", &first, &second) == 2 ||
            std::sscanf(uid.c_str(), "v21_%lld_%lld", &first, &second) == 2) {
            last = std::max<int64_t>(last, first);
        }
    }
    return last;
}

// A solo uid no row, door flag or store of the save has used: the stamp keeps rising across runs, as the
// program clock starts again at every run.
std::string new_uid(const QNWorld& world, Game& game, const char* prefix) {
    const Variant& rows = construction::saved_rows(game);
    const int64_t clock_ms = world.get_tree() != nullptr ? world.get_tree()->clock().ticks_msec() : 0;
    const int64_t last = last_stamp(rows);
    int64_t stamp = std::max<int64_t>(clock_ms, last < INT64_MAX ? last + 1 : last);
    const Variant& flags = engine::field(game.state, "flags");
    const Variant& storage = engine::field(game.state, "storage");
    for (;;) {
        const std::string uid = prefix + std::to_string(stamp) + "_" + std::to_string(rows.size());
        if (save_row(game, uid) == nullptr && !engine::has_field(flags, uid) && !engine::has_field(storage, uid)) {
            return uid;
        }
        ++stamp;
    }
}

bool door_like(std::string_view id) {
    return id == "door" || id == "gate" || id == "glass_door";
}

// A roof of the storey kit is only built within its size limits.
bool buildable_roof(const Variant& row) {
    if (engine::text_field(row, "id") != QNV21Building::ROOF) {
        return true;
    }
    const int64_t width = engine::clamped_int(engine::field(row, "width"), 0, 13, 0);
    const int64_t length = engine::clamped_int(engine::field(row, "length"), 0, 13, 0);
    return width >= 1 && width <= 12 && length >= 1 && length <= 12 && width * length <= 72;
}

// The door leaf takes the stored open state.
void apply_door(engine::Node3D* node, const Game& game, const std::string& uid) {
    auto* leaf = dynamic_cast<engine::Node3D*>(node->find_child("DoorLeaf", true));
    if (leaf == nullptr) {
        return;
    }
    const bool open = engine::bool_field(engine::field(game.state, "flags"), uid);
    if (open) {
        glm::vec3 turn = leaf->rotation();
        turn.y = static_cast<float>(QUARTER);
        leaf->set_rotation(turn);
    }
    node->set_meta("door_open", open);
}

void add_all(Game& game, const Variant& items) {
    if (!items.is_object()) {
        return;
    }
    for (const auto& [item, count] : items.items()) {
        const int64_t n = engine::clamped_int(count, 0, records::MAX_ITEM_COUNT, 0);
        if (n > 0) {
            game.add_item(item, n);
        }
    }
}

} // namespace

void QNWorld::toggle_building() {
    Game* game = game_of(*this);
    if (game == nullptr) {
        return;
    }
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
    build_rotation = (build_rotation + 1) % 4;
    if (engine::Node3D* preview = ghost.get()) {
        preview->set_rotation({0.0f, static_cast<float>(build_rotation * QUARTER), 0.0f});
    }
}

void QNWorld::refresh_ghost() {
    free_node(ghost);
    v21_preview_key.clear();
    Game* game = game_of(*this);
    if (game == nullptr) {
        return;
    }
    const Variant& list = construction::recipes(*game);
    if (recipe_index < 0 || static_cast<size_t>(recipe_index) >= list.size()) {
        return;
    }
    const std::string id = engine::text_field(list[static_cast<size_t>(recipe_index)], "id");
    ghost.reset(structure_mesh(id, glm::vec3(0.0f), build_rotation, false));
    update_ghost();
}

void QNWorld::ghost_tint(engine::Node* node, bool valid) {
    if (node == nullptr) {
        return;
    }
    const auto material = QNVisual::mat(engine::Color::hex(valid ? "63dfba" : "ed6c69"), 0.2f, 0.40f);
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
        return QNWorld::bounds(id, 0).x / 2.0 + 5.0;
    }
    return 4.6;
}

double snapped(double value, double grid) {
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
    const glm::vec3 aim = at + glm::vec3(-std::sin(yaw), 0.0f, -std::cos(yaw)) * static_cast<float>(reach(id));
    const float turn = static_cast<float>(build_rotation * QUARTER);

    if (construction::storey(id)) {
        Variant row = QNV21Building::preview(*this, recipe, aim);
        if (!row.is_object() || row.empty()) {
            preview->set_visible(false);
            build_valid = false;
            return;
        }
        const std::string key = engine::to_json(row);
        if (key != v21_preview_key) {
            free_node(ghost);
            ghost.reset(structure_mesh(id, glm::vec3(0.0f), build_rotation, false, row));
            v21_preview_key = key;
            preview = ghost.get();
            if (preview == nullptr) {
                return;
            }
        }
        build_position = engine::to_vec3(engine::field(row, "pos"), aim);
        preview->set_position(build_position);
        preview->set_rotation({0.0f, turn, 0.0f});
        preview->set_visible(true);
        build_valid =
            QNV21Building::validate(row, QNV21Building::rows(*this)) && game->can_pay(engine::field(row, "cost"));
        v21_preview = std::move(row);
        ghost_tint(preview, build_valid);
        return;
    }

    QNTerrainState& terrain = QNTerrainState::of(*get_tree());
    const bool low = construction::small(id);
    const double grid = low ? 0.25 : 1.5;
    glm::vec3 p{static_cast<float>(snapped(aim.x, grid)), 0.0f, static_cast<float>(snapped(aim.z, grid))};
    p.y = static_cast<float>(QNTerrain::surface_height(terrain, p.x, p.z) + 0.06);
    if (construction::module(id)) {
        const glm::vec3 size = bounds(id, build_rotation);
        for (const float dx : {-0.46f, 0.0f, 0.46f}) {
            for (const float dz : {-0.46f, 0.0f, 0.46f}) {
                const double h = QNTerrain::surface_height(terrain, p.x + dx * size.x, p.z + dz * size.z) + 0.06;
                p.y = std::max(p.y, static_cast<float>(h));
            }
        }
    }
    if (low) {
        if (engine::PhysicsSpace* space = engine::PhysicsSpace::of(*this)) {
            const engine::RayHit hit =
                space->intersect_ray({p.x, at.y + 1.0f, p.z}, {p.x, at.y - 2.0f, p.z}, WORLD_LAYER);
            if (hit && hit.normal.y > 0.65f) {
                p.y = hit.position.y + 0.04f;
            }
        }
    }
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
    const int64_t era = construction::era(*game);
    auto* ledger = service<V9World>(*this);
    const bool connected = game_context::connected(*game);

    if (construction::storey(id)) {
        Variant row = v21_preview;
        if (connected) {
            if (ledger != nullptr) {
                ledger->request_build(row);
            }
            build_cooldown = COOLDOWN;
            return;
        }
        if (!game->pay(engine::field(row, "cost"))) {
            return;
        }
        row["uid"] = new_uid(*this, *game, "v21_");
        row["hp"] = construction::FULL_HP;
        row["max_hp"] = construction::FULL_HP;
        row["v29_height"] = true;
        construction::saved_rows(*game).push_back(row);
        add_structure(row);
        QNV21Building::refresh_floors(*this);
        game->save_game(false);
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
    Variant row = request;
    row["cost"] = cost;
    row["uid"] = new_uid(*this, *game, "build_");
    row["hp"] = construction::FULL_HP;
    row["max_hp"] = construction::FULL_HP;
    row["v29_height"] = true;
    construction::saved_rows(*game).push_back(row);
    add_structure(row);
    QNV21Building::refresh_floors(*this);
    records::object_at(game->state, "flags")[id] = true;
    game->advance();
    game->sound("Build");
    build_cooldown = QNV61Skills::has_skill(game->state, "build") ? FAST_COOLDOWN : COOLDOWN;
    game->save_game(false);
    game->changed.emit();
}

void QNWorld::add_structure(Variant row) {
    Game* game = game_of(*this);
    if (game == nullptr || !row.is_object()) {
        return;
    }
    const engine::Variant& pos = engine::field(row, "pos");
    const glm::vec3 nowhere{NAN};
    const glm::vec3 position = engine::to_vec3(pos, nowhere);
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
        !buildable_roof(row)) {
        return; // kept in the save as it came, but nothing stands for it
    }
    const std::string id = engine::text_field(row, "id");
    const int64_t rotation = construction::rotation_of(row);
    engine::Node3D* node = structure_mesh(id, position, rotation, true, row);
    if (node == nullptr) {
        return;
    }

    // Completing a row from the save completes the save's row too.
    const bool had_uid = !engine::text_field(row, "uid").empty();
    const std::string uid = uid_of(row);
    Variant* saved = game_context::connected(*game) ? nullptr : save_row(*game, uid);
    row["uid"] = uid;
    if (!had_uid && saved != nullptr) {
        (*saved)["uid"] = uid;
    }
    for (const char* key : {"hp", "max_hp"}) {
        const double value = hit_points(row, key);
        if (!engine::is_number(engine::field(row, key)) || engine::float_field(row, key, -1.0) != value) {
            row[key] = value;
            if (saved != nullptr) {
                (*saved)[key] = value;
            }
        }
    }
    structures.push_back({engine::NodeRef<engine::Node3D>(node), row});
    const StructureEntry& entry = structures.back();

    if (construction::home(id) || door_like(id) || records::listed(QNFurnishing::SMALL, id)) {
        QNFurnishing::register_item(*this, node, id, uid);
    }
    if (door_like(id)) {
        apply_door(node, *game, uid);
    }
    if (id == "chest") {
        interactables.push_back({engine::NodeRef<engine::Node3D>(node),
                                 Variant{{"type", "chest"}, {"id", uid}, {"text", construction::OPEN_CHEST}}});
    } else if (id == "bed") {
        interactables.push_back({engine::NodeRef<engine::Node3D>(node),
                                 Variant{{"type", "rest"}, {"id", uid}, {"text", construction::REST}}});
    }
    mark_structure(entry);
}

namespace {

// Takes the entry out of the world: its node, its list entry and the interactions it added.
void forget(QNWorld& world, size_t index) {
    StructureEntry& entry = world.structures[index];
    engine::Node3D* node = entry.node.get();
    std::erase_if(world.interactables, [node](const NodeEntry& e) { return e.node.get() == node; });
    world.clear_nearest();
    free_node(entry.node);
    world.structures.erase(world.structures.begin() + static_cast<std::ptrdiff_t>(index));
}

} // namespace

void QNWorld::remove_building() {
    Game* game = game_of(*this);
    const QNPlayer* body = player.get();
    if (game == nullptr || body == nullptr || arena_match(*this)) {
        return;
    }
    const glm::vec3 at = body->global_position();
    double best = REMOVE_REACH;
    std::optional<size_t> found;
    for (size_t i = 0; i < structures.size(); ++i) {
        const engine::Node3D* node = structures[i].node.get();
        if (node == nullptr) {
            continue;
        }
        const std::string id = engine::text_field(structures[i].data, "id");
        double d = glm::distance(at, node->position());
        if (construction::module(id)) {
            d = std::max(0.0, d - bounds(id, construction::rotation_of(structures[i].data)).x / 2.0);
        }
        if (d < best) {
            best = d;
            found = i;
        }
    }
    if (!found) {
        game->say(construction::NOTHING_TO_REMOVE);
        return;
    }
    const Variant row = structures[*found].data;
    const std::string uid = engine::text_field(row, "uid");
    if (game_context::connected(*game)) {
        if (auto* ledger = service<V9World>(*this)) {
            ledger->request_remove(uid);
        }
        return;
    }
    const std::string id = engine::text_field(row, "id");
    if (id == "chest" || id == "fridge") {
        Variant& storage = records::object_at(game->state, "storage");
        if (storage.contains(uid)) {
            const Variant stored = storage[uid];
            storage.erase(uid);
            add_all(*game, stored);
        }
    }
    add_all(*game, engine::field(row, "cost"));
    erase_save_row(*game, uid);
    forget(*this, *found);
    QNV21Building::refresh_floors(*this);
    rebuild_nav();
    game->sound("Build");
    game->say(construction::REMOVED);
    game->save_game(false);
}

void QNWorld::damage_structure(const std::string& uid, double amount) {
    Game* game = game_of(*this);
    if (game == nullptr || game_context::connected(*game) || !std::isfinite(amount) || amount < 0.0) {
        return;
    }
    const auto it = std::find_if(structures.begin(), structures.end(), [&](const StructureEntry& entry) {
        return engine::text_field(entry.data, "uid") == uid;
    });
    if (it == structures.end()) {
        return;
    }
    const double hp = std::max(0.0, hit_points(it->data, "hp") - amount);
    it->data["hp"] = hp;
    if (Variant* saved = save_row(*game, uid)) {
        (*saved)["hp"] = hp;
    }
    if (const engine::Node3D* node = it->node.get()) {
        floating_text(node->position() + glm::vec3(0.0f, 3.0f, 0.0f),
                      format_int(construction::HOME_HP, static_cast<int64_t>(hp)));
    }
    if (hp > 0.0) {
        return;
    }
    erase_save_row(*game, uid);
    forget(*this, static_cast<size_t>(it - structures.begin()));
    rebuild_nav();
    game->say(construction::DESTROYED);
}

bool QNWorld::repair_nearest() {
    Game* game = game_of(*this);
    const QNPlayer* body = player.get();
    if (game == nullptr || body == nullptr) {
        return false;
    }
    const glm::vec3 at = body->global_position();
    const auto it = std::find_if(structures.begin(), structures.end(), [&](const StructureEntry& entry) {
        const engine::Node3D* node = entry.node.get();
        return node != nullptr && glm::distance(at, node->position()) <= REPAIR_REACH &&
               hit_points(entry.data, "hp") < construction::FULL_HP;
    });
    if (it == structures.end()) {
        game->say(construction::NOTHING_TO_REPAIR);
        return false;
    }
    const std::string uid = engine::text_field(it->data, "uid");
    if (game_context::connected(*game)) {
        auto* ledger = service<V9World>(*this);
        return ledger != nullptr && ledger->request("repair", Variant{{"uid", uid}});
    }
    const bool skilled = QNV61Skills::has_skill(game->state, "siege_master");
    const int64_t wood = skilled ? 3 : 4;
    const int64_t stone = skilled ? 2 : 3;
    const Variant cost{{"wood", wood}, {"stone", stone}};
    if (!game->can_pay(cost) || !game->pay(cost)) {
        char text[96];
        std::snprintf(text, sizeof(text), construction::REPAIR_COST, static_cast<int>(wood), static_cast<int>(stone));
        game->say(text);
        return false;
    }
    it->data["hp"] = construction::FULL_HP;
    if (Variant* saved = save_row(*game, uid)) {
        (*saved)["hp"] = construction::FULL_HP;
    }
    game->save_game(false);
    game->say(construction::REPAIRED);
    return true;
}
