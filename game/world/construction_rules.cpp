// The local placement rules of the construction controller and the piece kinds and save rows they read, and
// the life of a placed row: built from its stored row, removed, damaged and repaired.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include <glm/geometric.hpp>

#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/physics_space.h"
#include "engine/physics/shapes.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/districts/v33_roads_standin.h"
#include "game/geometry/v11_buildings.h"
#include "game/items/v61_skills.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/quests/v18_content.h"
#include "game/world/construction.h"
#include "game/world/furnishing.h"
#include "game/world/terrain_state.h"
#include "game/world/v16_building.h"
#include "game/world/v21_building.h"
#include "game/world/v25_building.h"
#include "game/world/v31_building.h"
#include "game/world/world.h"

namespace construction {

using engine::Variant;
using records::listed;

namespace {
// These count as small for reach, snapping and placement. add_structure() goes by
// QNFurnishing::SMALL alone when it registers furnishings, so being in this list does not register
// a piece.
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
    // Static, so that the reference handed out for a malformed list stays valid after the call.
    static const Variant none = Variant::array();
    const Variant& list = engine::field(game.data, "recipes");
    return list.is_array() ? list : none;
}

const Variant& recipe_of(const Game& game, std::string_view id) {
    // The first recipe with the id wins. The result refers into the game data and holds only as
    // long as that list is left unchanged.
    for (const Variant& recipe : recipes(game)) {
        if (engine::text_field(recipe, "id") == id) {
            return recipe;
        }
    }
    return engine::field(Variant(), "");
}

Variant& saved_rows(Game& game) {
    // A state that is no object cannot hold a list, so it is replaced by an empty one. The
    // reference returned points into the state itself: writing to it changes the save.
    if (!game.state.is_object()) {
        game.state = Variant::object();
    }
    return records::list_at(game.state, "structures");
}

size_t saved_count(const Game& game) {
    // Only reads, unlike saved_rows(): a missing or malformed list counts as 0 and is not created.
    const Variant& rows = engine::field(game.state, "structures");
    return rows.is_array() ? rows.size() : 0;
}

int64_t rotation_of(const Variant& row) {
    // The remainder keeps its sign in C++, so 6 gives 2, while -1 gives -1 and is lifted to 3.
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
    // A recipe without an era list may be built in every era.
    return !eras.is_array() || records::holds_number(eras, era);
}

// Only stairs between storeys make stair wells.
bool has_stair(const QNWorld& world) {
    return std::any_of(world.structures.begin(), world.structures.end(), [](const StructureEntry& entry) {
        const std::string id = engine::text_field(entry.data, "id");
        return id == QNV21Building::STAIRS || id == QNV31Building::STAIRS;
    });
}

bool near_rift(const QNWorld& world, const glm::vec3& position, float width) {
    // Wide pieces keep further off: a width of 3 gives 2.1 and so the minimum of 4, a width of 10
    // gives 7.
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
    engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(world);
    // Without a physics space there is nothing to test against, and the piece passes.
    if (space == nullptr) {
        return true;
    }
    engine::ShapeQuery query;
    // The box is 0.08 narrower and 0.12 lower than the piece, so that touching neighbours do not
    // count as overlap. The minimum sizes keep very thin pieces from giving a box of zero or
    // negative size.
    query.shape = std::make_shared<engine::BoxShape3D>(
        glm::vec3(std::max(0.08f, size.x - 0.08f), std::max(0.03f, size.y - 0.12f), std::max(0.08f, size.z - 0.08f)));
    // The centre lies 0.10 above the piece's middle, which clears the ground: a piece 2 m high
    // gets a box 1.88 high centred at 1.10, reaching from 0.16 to 2.04 above its position.
    query.transform.origin = position + glm::vec3(0.0f, size.y / 2.0f + 0.10f, 0.0f);
    query.collision_mask = WORLD_LAYER;
    // One hit is enough to refuse, so the query asks for no more.
    return space->intersect_shape(query, 1).empty();
}

bool on_obstacle(const QNWorld& world, const glm::vec3& position, const glm::vec3& size) {
    return std::any_of(world.obstacles.begin(), world.obstacles.end(), [&](const ObstacleRecord& o) {
        // The piece counts with 45% of its size to each side instead of half, which allows a
        // slight overlap: a piece 4 wide beside an obstacle 2 wide is refused nearer than 1 + 1.8
        // = 2.8, not 3. Both axes must overlap.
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
        // Homes never block here. A foundation, roof or upper floor blocks only a second one of
        // its own id, so a wall can share its cell.
        if (node == nullptr || home(other) || (blocks_own_kind_only(other) && other != id)) {
            continue;
        }
        const glm::vec3 other_size = QNWorld::bounds(other, construction::rotation_of(entry.data));
        const glm::vec3 d = position - node->position();
        // The 0.12 lets neighbours touch: two pieces 3 wide collide nearer than 2.88, so the next
        // cell at 3.0 is free. Only x and z are compared; a piece at another height over the same
        // spot still counts.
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
    // NaN makes every comparison below false, so a broken position would slip through the distance
    // and border rules if it were not refused first.
    if (game == nullptr || get_tree() == nullptr || !std::isfinite(position.x) || !std::isfinite(position.y) ||
        !std::isfinite(position.z)) {
        return false;
    }
    // Brought into 0..3 by the same reader the stored rows use, so that a new piece and a placed
    // one are measured alike: -1 becomes 3.
    rotation = construction::rotation_of(Variant{{"rotation", rotation}});
    const int64_t era = eras::current(game->state);
    const size_t count = construction::saved_count(*game);
    const glm::vec3 size = bounds(id, rotation);
    const Variant row{{"id", id}, {"era", era}, {"pos", engine::from_vec3(position)}, {"rotation", rotation}};
    // The rows map copies every row: only built when a rule below reads it (a stair well needs a stair).
    const bool stairs = has_stair(*this);
    const Variant rows = stairs || id == "v25_balcony" ? QNV21Building::rows(*this) : Variant::object();

    // These rules hold for every kind of piece, so they come before the branches that return
    // early. The road rule applies in era 4 only.
    if ((era == 4 && QNV33Roads::reserved(position, size)) || (stairs && QNV21Building::blocked_by_stair(row, rows)) ||
        QNV18Content::reserved(position, era)) {
        return false;
    }
    if (id == "v25_balcony" && !QNV25Building::supported_balcony(get_tree()->service<QNTerrainState>(), row, rows)) {
        return false;
    }
    // Modular pieces are decided wholly by their own rules; the border, row limit, era list and
    // player distance below are not applied to them here.
    if (QNV16Building::modular(id)) {
        return QNV16Building::valid(*this, id, position, rotation);
    }
    // Modules also leave early, but the row limit is checked here first.
    if (construction::module(id)) {
        return count < construction::MAX_ROWS && QNV11Buildings::placement(*this, id, position, rotation);
    }
    // The count is taken before the new row is added: with 219 rows one more is accepted, with 220
    // none.
    if (std::abs(position.x) > construction::MAX_X || std::abs(position.z) > construction::MAX_Z ||
        count >= construction::MAX_ROWS || !era_allowed(*game, id, era)) {
        return false;
    }
    if (const QNPlayer* body = player.get()) {
        const glm::vec3 at = body->global_position();
        // Keeps the piece from being built over the player. The home distance fits the preview:
        // 7.5 m ahead, moved by at most 0.75 on each axis by the 1.5 grid, still leaves about 6.4
        // m, more than 6.1.
        const double reach = home(id) ? 6.1 : 1.15;
        if (std::hypot(position.x - at.x, position.z - at.z) < reach) {
            return false;
        }
    }
    if (near_rift(*this, position, size.x)) {
        return false;
    }
    // These kinds are tested against the physics world, which knows real heights, so a bed can
    // stand on an upper floor. The remaining kinds are compared by footprint with the obstacle and
    // structure lists.
    if (small(id) || home(id) || id == "stairs" || id == "gate") {
        return box_clear(*this, position, size);
    }
    return !on_obstacle(*this, position, size) && !on_structure(*this, id, position, size);
}

// ---------------------------------------------------------------------------------------------------------
// Placed rows

namespace {

using construction::arena_match;
using construction::free_node;
using game_context::game_of;

constexpr double REMOVE_REACH = 6.0;
constexpr double REPAIR_REACH = 9.0;
// Stamps read from the save count up to here (some thirty thousand years of play time in milliseconds).
constexpr int64_t MAX_STAMP = 1'000'000'000'000'000;

std::string format_int(const char* pattern, int64_t a) {
    // The pattern must hold exactly one %d, which is why the value is cast to int. A longer text
    // is cut at 95 characters, never written past the buffer.
    char text[96];
    std::snprintf(text, sizeof(text), pattern, static_cast<int>(a));
    return text;
}

// The uid a row that reaches the world without one is given: its era, its position's text and its id.
std::string completed_uid(const Variant& row) {
    // Built only from stored fields, so the same row gives the same uid at every load, even before
    // that uid has been written into it.
    return std::to_string(engine::int_field(row, "era")) + "_" + engine::to_json(engine::field(row, "pos")) + "_" +
           engine::text_field(row, "id");
}

// The uid a stored row answers to: its own, else the one its first build gives it.
std::string uid_of(const Variant& row) {
    const std::string uid = engine::text_field(row, "uid");
    // Both lookups in the save go through this, so a row that has no uid yet is still found.
    return uid.empty() ? completed_uid(row) : uid;
}

// The save state's row of this uid, or null: the world's entries hold copies that are kept in step with it.
Variant* save_row(Game& game, const std::string& uid) {
    // The pointer leads into the saved list itself: use it at once, as adding or erasing a row can
    // make it invalid.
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
            // Stops at the first match; the erase shifts the later rows, so the loop must not go
            // on with its index.
            return;
        }
    }
}

// A hit-point value a row may hold: a finite number, else whole.
double hit_points(const Variant& row, std::string_view key) {
    const Variant& value = engine::field(row, key);
    const double hp = engine::to_float(value, construction::FULL_HP);
    // Text, a missing value or an infinite one becomes 300; a number is held between 0 and a
    // million, so -5 becomes 0.
    return engine::is_number(value) && std::isfinite(hp) ? std::clamp(hp, 0.0, 1.0e6) : construction::FULL_HP;
}

// The first number of the solo uids in the rows that already carry one.
int64_t last_stamp(const Variant& rows) {
    // Stays -1 when no uid fits, so that the next stamp can be 0.
    int64_t last = -1;
    for (const Variant& row : rows) {
        const std::string uid = engine::text_field(row, "uid");
        long long first = 0;
        long long second = 0;
        // Both numbers must be there: "build_5000_12" gives 5000. Uids made from era, position and
        // id begin with the era and do not fit either pattern.
        if (std::sscanf(uid.c_str(), "build_%lld_%lld", &first, &second) == 2 ||
            std::sscanf(uid.c_str(), "v21_%lld_%lld", &first, &second) == 2) {
            // The upper limit leaves ample room for the caller's + 1 and later steps, even if the
            // save holds an absurdly large number.
            last = std::max<int64_t>(last, std::clamp<int64_t>(first, 0, MAX_STAMP));
        }
    }
    return last;
}

} // namespace

namespace construction {

// A solo uid no row, door flag, store or raid count of the save has used: the stamp keeps rising across runs, as the
// program clock starts again at every run.
std::string new_uid(const QNWorld& world, Game& game, const char* prefix) {
    const Variant& rows = construction::saved_rows(game);
    const int64_t clock_ms = world.get_tree() != nullptr ? world.get_tree()->clock().ticks_msec() : 0;
    const int64_t last = last_stamp(rows);
    // The later of clock and last stamp wins: after a stamp of 5000, a clock at 300 gives 5001 and
    // a clock at 9000 gives 9000.
    int64_t stamp = std::max<int64_t>(clock_ms, last + 1);
    const Variant& flags = engine::field(game.state, "flags");
    const Variant& storage = engine::field(game.state, "storage");
    const Variant& raids = engine::field(game.state, "raids");
    for (;;) {
        const std::string uid = prefix + std::to_string(stamp) + "_" + std::to_string(rows.size());
        // A removed home leaves its door state and its raid count behind under its uid.
        const bool used = save_row(game, uid) != nullptr || engine::has_field(flags, uid) ||
                          engine::has_field(flags, uid + "_door") || engine::has_field(storage, uid) ||
                          engine::has_field(raids, uid);
        if (!used) {
            return uid;
        }
        // A uid still in use under flags, storage or raids would hand the new piece what belonged
        // to an old one, so the stamp rises until none of them knows it.
        ++stamp;
    }
}

} // namespace construction

namespace {

bool door_like(std::string_view id) {
    return id == "door" || id == "gate" || id == "glass_door";
}

// A roof of the storey kit is only built within its size limits.
bool buildable_roof(const Variant& row) {
    if (engine::text_field(row, "id") != QNV21Building::ROOF) {
        return true;
    }
    // The upper limit is 13 and not 12, so that too large a value stays recognisable: 20 becomes
    // 13 and is refused below instead of passing as 12. A missing size becomes 0 and is refused
    // too.
    const int64_t width = engine::clamped_int(engine::field(row, "width"), 0, 13, 0);
    const int64_t length = engine::clamped_int(engine::field(row, "length"), 0, 13, 0);
    // Each side may be 12, but the area is limited as well: 12 by 6 is 72 and passes, 12 by 7 is
    // 84 and does not.
    return width >= 1 && width <= 12 && length >= 1 && length <= 12 && width * length <= 72;
}

// The door leaf takes the stored open state.
void apply_door(engine::Node3D* node, const Game& game, const std::string& uid) {
    auto* leaf = dynamic_cast<engine::Node3D*>(node->find_child("DoorLeaf", true));
    if (leaf == nullptr) {
        return;
    }
    // The open state is a save flag under the door's own uid. A closed leaf keeps the rotation it
    // was built with, while the node's metadata is set in both cases.
    const bool open = engine::bool_field(engine::field(game.state, "flags"), uid);
    if (open) {
        glm::vec3 turn = leaf->rotation();
        turn.y = static_cast<float>(construction::QUARTER);
        leaf->set_rotation(turn);
    }
    node->set_meta("door_open", open);
}

void add_all(Game& game, const Variant& items) {
    if (!items.is_object()) {
        return;
    }
    for (const auto& [item, count] : items.items()) {
        // Counts come from stored rows, so each is limited to the item maximum; zero, negative and
        // unreadable counts add nothing.
        const int64_t n = engine::clamped_int(count, 0, records::MAX_ITEM_COUNT, 0);
        if (n > 0) {
            game.add_item(item, n);
        }
    }
}

} // namespace

void QNWorld::add_structure(Variant row) {
    Game* game = game_of(*this);
    if (game == nullptr || !row.is_object()) {
        return;
    }
    const engine::Variant& pos = engine::field(row, "pos");
    // An unreadable position becomes NaN and falls to the same check as a broken one, instead of
    // putting the piece at the world's origin.
    const glm::vec3 nowhere{NAN};
    const glm::vec3 position = engine::to_vec3(pos, nowhere);
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
        !buildable_roof(row)) {
        return; // kept in the save as it came, but nothing stands for it
    }
    const std::string id = engine::text_field(row, "id");
    const int64_t rotation = construction::rotation_of(row);
    engine::Node3D* node = structure_mesh(id, position, rotation, true, row);
    // Nothing has been listed or changed up to here, so a piece without a mesh leaves no half
    // entry behind.
    if (node == nullptr) {
        return;
    }

    // Completing a row from the save completes the save's row too.
    const bool had_uid = !engine::text_field(row, "uid").empty();
    // Taken from the row before anything is written to it, so that the lookup in the save sees the
    // same fields and finds the same row.
    const std::string uid = uid_of(row);
    // When connected, the pieces are not the solo save's, so its rows are left alone.
    Variant* saved = game_context::connected(*game) ? nullptr : save_row(*game, uid);
    row["uid"] = uid;
    if (!had_uid && saved != nullptr) {
        (*saved)["uid"] = uid;
    }
    for (const char* key : {"hp", "max_hp"}) {
        const double value = hit_points(row, key);
        // Writes only when the value was missing, no number or out of range. The -1 stands in for
        // an unreadable field and cannot equal a corrected value, which is never below 0.
        if (!engine::is_number(engine::field(row, key)) || engine::float_field(row, key, -1.0) != value) {
            row[key] = value;
            if (saved != nullptr) {
                (*saved)[key] = value;
            }
        }
    }
    // The list keeps its own copy of the row, already completed, so later lookups by uid need no
    // fallback for world entries.
    structures.push_back({engine::NodeRef<engine::Node3D>(node), row});
    // A reference into the list: nothing between here and mark_structure() may add or remove
    // structures, or it would dangle.
    const StructureEntry& entry = structures.back();

    if (construction::home(id) || door_like(id) || records::listed(QNFurnishing::SMALL, id)) {
        QNFurnishing::register_item(*this, node, id, uid);
    }
    if (door_like(id)) {
        apply_door(node, *game, uid);
    }
    // Chests and beds are also offered for interaction. The entry holds the piece's node, by which
    // forget() finds and removes it again.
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
    // Must run before free_node(), which clears the reference the comparison needs.
    std::erase_if(world.interactables, [node](const NodeEntry& e) { return e.node.get() == node; });
    world.clear_nearest();
    free_node(entry.node);
    // Erasing comes last: it ends the entry reference used above and shifts the index of every
    // later structure.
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
    // The search starts at the reach itself, so only pieces nearer than 6 m qualify and each find
    // narrows it; at equal distance the earlier piece stays.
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
            // Modules are large, so half the width is taken off to measure from about their side:
            // 9 m from the centre of one 12 wide counts as 3. Standing inside counts as 0, not as
            // a negative distance.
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
    // A copy, as the entry itself is erased by forget() further down.
    const Variant row = structures[*found].data;
    const std::string uid = engine::text_field(row, "uid");
    // In a connected game removal is only requested; the piece stays in this world and nothing is
    // refunded here.
    if (game_context::connected(*game)) {
        if (auto* ledger = engine::find<V9World>(*this)) {
            ledger->request_remove(uid);
        }
        return;
    }
    const std::string id = engine::text_field(row, "id");
    if (id == "chest" || id == "fridge") {
        Variant& storage = records::object_at(game->state, "storage");
        if (storage.contains(uid)) {
            // Copied before the erase, which would destroy the contents. The player gets them
            // back, and no store stays behind under a uid that no piece has.
            const Variant stored = storage[uid];
            storage.erase(uid);
            add_all(*game, stored);
        }
    }
    // The whole price stored at placement comes back, whatever hit points are left. A row without
    // a cost gives nothing.
    add_all(*game, engine::field(row, "cost"));
    erase_save_row(*game, uid);
    // The index is still good, as nothing since the search has changed the structure list.
    forget(*this, *found);
    // Floors and navigation are redone after the piece has left the list, so that they are worked
    // out without it.
    QNV21Building::refresh_floors(*this);
    rebuild_nav();
    game->sound("Build");
    game->say(construction::REMOVED);
    game->request_save();
}

void QNWorld::damage_structure(const std::string& uid, double amount) {
    Game* game = game_of(*this);
    // Solo only. A negative amount would heal, and NaN would spread into the stored hit points, so
    // both are refused.
    if (game == nullptr || game_context::connected(*game) || !std::isfinite(amount) || amount < 0.0) {
        return;
    }
    const auto it = std::find_if(structures.begin(), structures.end(), [&](const StructureEntry& entry) {
        return engine::text_field(entry.data, "uid") == uid;
    });
    if (it == structures.end()) {
        return;
    }
    // Never goes below zero: 40 left and 100 damage give 0, which destroys the piece below.
    const double hp = std::max(0.0, hit_points(it->data, "hp") - amount);
    it->data["hp"] = hp;
    // The world's entry and the save's row are separate copies, so each change of hit points is
    // written to both.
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
    // Unlike a removal, destruction gives back neither the price nor stored items. The save's row
    // goes first, then the world's entry.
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
    // Takes the first piece in list order that is within 9 m, the limit included, and below 300
    // hit points; it does not compare distances among several.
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
        auto* ledger = engine::find<V9World>(*this);
        // True means here that the request was taken, not that the piece is already repaired.
        return ledger != nullptr && ledger->request("repair", Variant{{"uid", uid}});
    }
    // The skill lowers the price from 4 wood and 3 stone to 3 and 2, whatever the damage: 1
    // missing point costs as much as 299.
    const bool skilled = QNV61Skills::has_skill(game->state, "siege_master");
    const int64_t wood = skilled ? 3 : 4;
    const int64_t stone = skilled ? 2 : 3;
    const Variant cost{{"wood", wood}, {"stone", stone}};
    // Nothing is changed unless the whole price is paid; the refusal names the same two numbers,
    // so text and price cannot differ.
    if (!game->can_pay(cost) || !game->pay(cost)) {
        char text[96];
        std::snprintf(text, sizeof(text), construction::REPAIR_COST, static_cast<int>(wood), static_cast<int>(stone));
        game->say(text);
        return false;
    }
    // One repair restores the full 300 at once, in the world's entry and in the save's row.
    it->data["hp"] = construction::FULL_HP;
    if (Variant* saved = save_row(*game, uid)) {
        (*saved)["hp"] = construction::FULL_HP;
    }
    game->request_save();
    game->say(construction::REPAIRED);
    return true;
}
