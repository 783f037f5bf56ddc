// QNWorld — the solo world's three small stores: items dropped on the ground, loot bags of defeated creatures
// and loot chests, and the storage boxes of chests and fridges. Their rows come from the save file, so every
// row is read with care: a row of the wrong shape is skipped, never trusted.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/finite.h"
#include "engine/core/hash.h"
#include "engine/core/scene_tree.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/creatures/creature.h"
#include "game/geometry/visual.h"
#include "game/items/economy_colors.h"
#include "game/items/progression.h"
#include "game/items/v102_loot.h"
#include "game/items/v15_equipment.h"
#include "game/items/v16_progress.h"
#include "game/items/v19_progress.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/quests/v8_boss.h"
#include "game/scenery/detail.h"
#include "game/ui/item_preview.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"

using engine::Color;
using engine::Variant;
using game_context::game_of;

namespace {

constexpr const char* ONLINE_DROP = "Utilise un depozit online pentru transferul obiectelor.";
constexpr const char* BAG_TAKEN = "Rucsac colectat. Echipamentul nou este în ARSENAL.";
constexpr const char* OPEN_BAG = "Deschide rucsacul";
// Shown nodes stand this far above their stored point; a drop's model is shrunk to this scale.
constexpr float SHOWN_LIFT = 0.25f;
constexpr float DROP_SCALE = 0.45f;
// Stored points further out than this are not points of the map.
constexpr double POSITION_LIMIT = 1.0e6;
constexpr int64_t LAST_ERA = 5;
// A box may hold more than the per-item cap (bulk deposits move whole counts); it is read within this.
constexpr int64_t BOX_LIMIT = std::numeric_limits<int64_t>::max();
// The portal guardian's bag: its gear and the bullion it adds to the solo economy.
constexpr const char* GUARDIAN_GEAR = "dragon_sword";
constexpr int64_t GUARDIAN_BULLION = 2;
// The building materials a bulk deposit moves.
constexpr std::array<std::string_view, 7> BULK_ITEMS{"wood", "stone", "metal", "fiber", "hide", "herb", "crystal"};

// What a defeated creature of a kind leaves in its bag.
struct BagContents {
    std::vector<std::string_view> kinds;
    std::vector<std::pair<std::string_view, int>> items;
    std::vector<std::string_view> gear;
};
const std::vector<BagContents>& bag_table() {
    static const std::vector<BagContents> table = {
        {{"raider", "guardian", "berserker"},
         {{"wood", 12}, {"stone", 6}, {"food", 2}, {"hide", 3}, {"metal", 3}},
         {"axe", "leather"}},
        {{"archer", "scout"}, {{"arrow", 16}, {"fiber", 8}, {"food", 2}, {"metal", 4}}, {"crossbow"}},
        {{"soldier", "elite"},
         {{"cell", 18}, {"ammo", 16}, {"metal", 10}, {"crystal", 3}},
         {"laser", "pistol", "tech"}},
        {{"robot", "drone", "medicbot"}, {{"metal", 8}, {"cell", 10}, {"crystal", 2}}, {}},
        {{"dragon"}, {{"crystal", 6}, {"hide", 8}, {"metal", 6}}, {}},
        {{"carnivore"}, {{"petal", 4}, {"herb", 4}, {"crystal", 2}}, {}},
        {{"snake"}, {{"venom", 2}, {"hide", 2}, {"herb", 1}}, {}},
    };
    return table;
}
const BagContents& contents_of(std::string_view kind) {
    static const BagContents other{{}, {{"hide", 3}, {"food", 2}, {"herb", 2}}, {}};
    for (const BagContents& row : bag_table()) {
        if (std::find(row.kinds.begin(), row.kinds.end(), kind) != row.kinds.end()) {
            return row;
        }
    }
    return other;
}

// A stored point: three finite numbers within the map's reach, else none.
std::optional<glm::vec3> stored_point(const Variant& pos) {
    const std::optional<glm::dvec3> p = engine::finite_vec3(pos, POSITION_LIMIT);
    return p ? std::optional(glm::vec3(*p)) : std::nullopt;
}

// The era of a stored row, or -1 when it names none.
int64_t stored_era(const Variant& row) {
    const Variant& era = engine::field(row, "era");
    return engine::is_number(era) ? engine::clamped_int(era, -1, LAST_ERA + 1, -1) : -1;
}

// A stored count, at least 0 and at most hi.
int64_t stored_count(const Variant& value, int64_t hi) {
    return engine::clamped_int(value, 0, hi, 0);
}

bool arena_match(const QNWorld& world) {
    const auto* arena = engine::find<V10Arena>(world);
    return arena != nullptr && arena->local_active;
}

// A drop row that can be shown and taken in the era: its item, amount and point.
struct DropRow {
    std::string item;
    int64_t amount = 0;
    glm::vec3 pos{0.0f};
};
std::optional<DropRow> drop_row(const Variant& row, int64_t era) {
    if (!row.is_object() || stored_era(row) != era) {
        return std::nullopt;
    }
    const Variant& item = engine::field(row, "item");
    const std::optional<glm::vec3> pos = stored_point(engine::field(row, "pos"));
    const int64_t amount = stored_count(engine::field(row, "amount"), records::MAX_ITEM_COUNT);
    if (!item.is_string() || item.get_ref<const std::string&>().empty() || !pos || amount <= 0) {
        return std::nullopt;
    }
    return DropRow{item.get<std::string>(), amount, *pos};
}

// The bag's id when the row is a bag at all (an object with a non-empty text id), else "".
std::string bag_id(const Variant& row) {
    const Variant& id = engine::field(row, "id");
    return row.is_object() && id.is_string() ? id.get<std::string>() : std::string();
}

// The index of the first bag with the id in the save's list, or none.
std::optional<size_t> find_bag(const Variant& loot, const std::string& id) {
    if (!loot.is_array() || id.empty()) {
        return std::nullopt;
    }
    for (size_t i = 0; i < loot.size(); ++i) {
        if (bag_id(loot[i]) == id) {
            return i;
        }
    }
    return std::nullopt;
}

void free_node(engine::Node* node) {
    if (auto* shown = dynamic_cast<engine::Node3D*>(node)) {
        shown->set_visible(false);
    }
    node->queue_free();
}

// The flat direction the player's model turns its back to; the body's own when it has no model.
glm::vec3 back_axis(const QNPlayer& body) {
    const engine::Node3D* rig = body.model.rig.get();
    const glm::mat3& basis = (rig != nullptr ? rig->global_transform() : body.global_transform()).basis;
    glm::vec3 back{basis[2].x, 0.0f, basis[2].z};
    const float length = glm::length(back);
    return length > 1e-4f ? back / length : glm::vec3(0.0f, 0.0f, 1.0f);
}

// The gear of a bag taken into the player's belongings: an equipment piece is received, a weapon or armour of
// the game data joins the owned ones unless owned; anything else is let go.
void receive_gear(Game& game, const std::string& id) {
    if (engine::has_field(QNV15Equipment::catalog(), id)) {
        QNV16Progress::receive(game, id);
        return;
    }
    for (const char* table : {"weapons", "armors"}) {
        if (engine::field(engine::field(game.data, table), id).is_object()) {
            Variant& owned = records::list_at(game.state, table);
            if (!records::holds(owned, id)) {
                owned.push_back(id);
            }
            return;
        }
    }
}

void take_items(Game& game, const Variant& items) {
    if (!items.is_object()) {
        return;
    }
    for (const auto& [item, count] : items.items()) {
        if (const int64_t n = stored_count(count, records::MAX_ITEM_COUNT); n > 0) {
            game.add_item(item, n);
        }
    }
}

void take_gear(Game& game, const Variant& gear) {
    if (!gear.is_array()) {
        return;
    }
    for (const Variant& id : gear) {
        if (id.is_string()) {
            receive_gear(game, id.get<std::string>());
        }
    }
}

// A chest once emptied stays gone: the flag named after its id.
void mark_chest(Game& game, const Variant& bag) {
    if (engine::bool_field(bag, "chest")) {
        records::object_at(game.state, "flags")[bag_id(bag)] = true;
    }
}

// The backpack or chest model of a bag with its ring, light pillar and label.
void build_bag(engine::Node3D* node, const Variant& bag) {
    const bool chest = engine::bool_field(bag, "chest");
    const std::string rarity = engine::text_field(bag, "rarity");
    const Color color = Color::hex(std::string(QNEconomy::rarity_color(rarity)));
    if (chest) {
        QNDetail::build_piece(node, "chest", false);
    } else {
        QNVisual::ball(node, {0.0f, 0.2f, 0.0f}, {0.62f, 0.55f, 0.44f}, Color::hex("775539"));
    }
    for (const float side : {-0.18f, 0.18f}) {
        QNVisual::box(node, {side, 0.23f, -0.225f}, {0.06f, 0.41f, 0.035f}, Color::hex("c8b18b"));
    }
    QNVisual::mesh(node, "torus", {0.0f, -0.17f, 0.0f}, {0.7f, 0.06f, 0.7f}, color, 0.55f);
    if (rarity != "Common") {
        QNVisual::mesh(node, "cylinder", {0.0f, 1.3f, 0.0f}, {0.055f, 2.6f, 0.055f}, color, 0.8f, 0.32f)->name =
            "LightPillar";
    }
    const std::string text =
        std::string(chest ? "CUFĂR" : "RUCSAC") + " • " + rarity + "\n" + engine::text_field(bag, "name");
    QNVisual::label(node, text, {0.0f, 1.35f, 0.0f}, color, 19);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Drops

void QNWorld::drop_item(const std::string& item) {
    Game* game = game_of(*this);
    const QNPlayer* body = player.get();
    if (game == nullptr || body == nullptr || get_tree() == nullptr) {
        return;
    }
    if (game_context::connected(*game)) {
        game->say(ONLINE_DROP);
        return;
    }
    if (arena_match(*this) || records::held(game->state, item) <= 0) {
        return;
    }
    game->add_item(item, -1);
    glm::vec3 at = body->global_position() + back_axis(*body) * static_cast<float>(DROP_DISTANCE);
    at.y = static_cast<float>(QNTerrain::surface_height(get_tree()->service<QNTerrainState>(), at.x, at.z));
    records::list_at(game->state, "drops")
        .push_back(Variant{
            {"era", eras::current(game->state)}, {"item", item}, {"amount", 1}, {"pos", engine::from_vec3(at)}});
    refresh_drops();
    game->request_save();
}

void QNWorld::refresh_drops() {
    engine::Node3D* root = zone.get();
    const Game* game = game_of(*this);
    if (root == nullptr || game == nullptr) {
        return;
    }
    for (const auto& child : root->get_children()) {
        if (child->has_meta("drop") && !child->is_queued_for_deletion()) {
            free_node(child.get());
        }
    }
    const Variant& drops = engine::field(game->state, "drops");
    if (!drops.is_array()) {
        return;
    }
    const int64_t era = eras::current(game->state);
    for (const Variant& row : drops) {
        const std::optional<DropRow> drop = drop_row(row, era);
        if (!drop) {
            continue;
        }
        auto* node = root->add_new<engine::Node3D>("Drop_" + drop->item);
        node->set_position(drop->pos + glm::vec3(0.0f, SHOWN_LIFT, 0.0f));
        node->set_scale(glm::vec3(DROP_SCALE));
        node->set_meta("drop", true);
        // The preview widget only builds the model; the model stays when it goes.
        QNItemPreview preview;
        preview.make_object(node, drop->item);
    }
}

void QNWorld::pick_up_drops() {
    Game* game = game_of(*this);
    const QNPlayer* body = player.get();
    // Online the inventory takes nothing, so a drop taken then would be lost from the solo save.
    if (game == nullptr || body == nullptr || game_context::connected(*game)) {
        return;
    }
    const auto found = game->state.find("drops");
    if (found == game->state.end() || !found->is_array() || found->empty()) {
        return;
    }
    Variant& drops = *found;
    const int64_t era = eras::current(game->state);
    const glm::vec3 at = body->global_position();
    // Read only: on most frames nothing is in reach and the list stays as it is.
    std::vector<DropRow> taken;
    std::vector<bool> take(drops.size(), false);
    for (size_t i = 0; i < drops.size(); ++i) {
        // The point first: nearly every drop is out of reach, and the rest of the row is read only for those in it.
        const std::optional<glm::vec3> pos = stored_point(engine::field(drops[i], "pos"));
        if (!pos || QNTerrain::flat_distance(*pos, at) > DROP_REACH) {
            continue;
        }
        if (const std::optional<DropRow> drop = drop_row(drops[i], era)) {
            taken.push_back(*drop);
            take[i] = true;
        }
    }
    if (taken.empty()) {
        return;
    }
    Variant kept = Variant::array();
    for (size_t i = 0; i < drops.size(); ++i) {
        if (!take[i]) {
            kept.push_back(std::move(drops[i]));
        }
    }
    drops = std::move(kept);
    for (const DropRow& drop : taken) {
        game->add_item(drop.item, drop.amount);
    }
    game->sound("Gather");
    refresh_drops();
}

// ---------------------------------------------------------------------------------------------------------
// Loot bags

void QNWorld::enemy_loot(const QNCreature& creature) {
    Game* game = game_of(*this);
    if (game == nullptr || game_context::connected(*game) || creature.id.empty()) {
        return;
    }
    if (find_bag(records::list_at(game->state, "loot"), creature.id)) {
        return;
    }
    const BagContents& contents = contents_of(creature.kind);
    Variant items = Variant::object();
    for (const auto& [item, count] : contents.items) {
        items[std::string(item)] = count;
    }
    Variant gear = Variant::array();
    if (creature.is<QNV8Boss>()) {
        gear.push_back(GUARDIAN_GEAR);
        Variant& economy = records::object_at(game->state, "v8");
        economy["bullion"] = engine::saturating_add(
            engine::clamped_int(engine::field(economy, "bullion"), 0, records::MAX_COINS, 0), GUARDIAN_BULLION);
    } else {
        for (const std::string_view id : contents.gear) {
            gear.push_back(std::string(id));
        }
    }
    Variant bag{{"rarity", QNV102Loot::enemy_rarity(creature)},
                {"id", creature.id},
                {"era", eras::current(game->state)},
                {"pos", QNV102Loot::ground_position(*this, creature.global_position())},
                {"items", std::move(items)},
                {"gear", std::move(gear)},
                {"name", engine::text_field(creature.defn, "name", creature.kind)}};
    QNV102Loot::upgrade_drop(*game, bag);
    const QNV16Progress::Uniform draw =
        loot_draw ? loot_draw : QNV16Progress::Uniform([this] { return loot_rng.next_float(); });
    QNV16Progress::gear_drop(*game, creature, bag, draw);
    if (engine::djb2(creature.id) % 3 == 0) {
        bag["items"]["mana_flask"] = 1;
    }
    records::list_at(game->state, "loot").push_back(std::move(bag));
    refresh_loot();
}

void QNWorld::refresh_loot() {
    std::erase_if(interactables, [](const NodeEntry& entry) {
        if (engine::text_field(entry.data, "type") != "loot") {
            return false;
        }
        if (engine::Node3D* node = entry.node.get(); node != nullptr && !node->is_queued_for_deletion()) {
            free_node(node);
        }
        return true;
    });
    engine::Node3D* root = zone.get();
    const Game* game = game_of(*this);
    if (root == nullptr || game == nullptr) {
        return;
    }
    const Variant& loot = engine::field(game->state, "loot");
    if (!loot.is_array()) {
        return;
    }
    const int64_t era = eras::current(game->state);
    // One bag per id: a second row of an id (a save written by hand) is not shown.
    std::unordered_set<std::string> shown;
    for (const Variant& bag : loot) {
        const std::string id = bag_id(bag);
        const std::optional<glm::vec3> pos = stored_point(engine::field(bag, "pos"));
        if (id.empty() || !pos || stored_era(bag) != era || !shown.insert(id).second) {
            continue;
        }
        auto* node = root->add_new<engine::Node3D>("Loot_" + id);
        node->set_position(*pos + glm::vec3(0.0f, SHOWN_LIFT, 0.0f));
        build_bag(node, bag);
        interactables.push_back(
            {engine::NodeRef<engine::Node3D>(node), Variant{{"type", "loot"}, {"id", id}, {"text", OPEN_BAG}}});
    }
}

bool QNWorld::loot_allowed(const Variant& bag, const engine::Node3D* collector) const {
    const Game* game = game_of(*this);
    const QNPlayer* body = player.get();
    const std::optional<glm::vec3> pos = stored_point(engine::field(bag, "pos"));
    if (game == nullptr || body == nullptr || !pos || stored_era(bag) != eras::current(game->state)) {
        return false;
    }
    const double to_player = QNTerrain::flat_distance(*pos, body->global_position());
    if (collector == nullptr) {
        return to_player <= LOOT_REACH;
    }
    if (collector != companion.get() || to_player > COMPANION_PLAYER_REACH) {
        return false;
    }
    const double reach = QNV19Progress::active(*game, "pet_master") ? PET_MASTER_REACH : COMPANION_LOOT_REACH;
    return QNTerrain::flat_distance(*pos, collector->global_position()) <= reach;
}

bool QNWorld::collect_loot(const std::string& id, const engine::Node3D* collector) {
    Game* game = game_of(*this);
    if (game == nullptr || game_context::connected(*game)) {
        return false;
    }
    Variant& loot = records::list_at(game->state, "loot");
    const std::optional<size_t> index = find_bag(loot, id);
    if (!index || !loot_allowed(loot[*index], collector)) {
        return false;
    }
    Variant bag = std::move(loot[*index]);
    loot.erase(*index);
    QNProgression::normalize_drop(*game, bag);
    take_items(*game, engine::field(bag, "items"));
    take_gear(*game, engine::field(bag, "gear"));
    mark_chest(*game, bag);
    refresh_loot();
    game->sound("Reward");
    game->say(BAG_TAKEN);
    game->request_save();
    game->changed.emit();
    return true;
}

bool QNWorld::collect_one(const std::string& id, const std::string& entry, bool gear) {
    Game* game = game_of(*this);
    if (game == nullptr || game_context::connected(*game)) {
        return false;
    }
    const Variant& loot = records::list_at(game->state, "loot");
    const std::optional<size_t> index = find_bag(loot, id);
    if (!index || !loot_allowed(loot[*index])) {
        return false;
    }
    // Worked on a copy, stored back before the take changes anything else of the state.
    Variant bag = loot[*index];
    int64_t count = 0;
    if (gear) {
        Variant& pieces = bag["gear"];
        const auto it = pieces.is_array() ? std::find(pieces.begin(), pieces.end(), Variant(entry)) : pieces.end();
        if (!pieces.is_array() || it == pieces.end()) {
            return false;
        }
        pieces.erase(it);
    } else {
        Variant& items = bag["items"];
        if (!items.is_object() || !items.contains(entry)) {
            return false;
        }
        count = stored_count(items[entry], records::MAX_ITEM_COUNT);
        items.erase(entry);
    }
    const bool empty = bag["items"].empty() && bag["gear"].empty();
    Variant& rows = records::list_at(game->state, "loot");
    if (empty) {
        rows.erase(*index);
        mark_chest(*game, bag);
    } else {
        rows[*index] = std::move(bag);
    }
    if (gear) {
        receive_gear(*game, entry);
    } else if (count > 0) {
        game->add_item(entry, count);
    }
    refresh_loot();
    game->request_save();
    game->changed.emit();
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Storage boxes

bool QNWorld::storage_transfer_item(const std::string& uid, const std::string& item, int64_t count, bool deposit) {
    Game* game = game_of(*this);
    if (game == nullptr || uid.empty() || count < 1 || count > STORAGE_TRANSFER_MAX ||
        !engine::has_field(engine::field(game->data, "items"), item)) {
        return false;
    }
    if (game_context::connected(*game)) {
        // The server owns the online boxes and inventory: it is asked, and its answer changes them.
        auto* online_world = engine::find<V9World>(*game);
        return online_world != nullptr &&
               online_world->request("storage", {{"uid", uid}, {"item", item}, {"count", count}, {"deposit", deposit}});
    }
    const Variant& stored = engine::field(engine::field(game->state, "storage"), uid);
    Variant box = stored.is_object() ? stored : Variant::object();
    const int64_t in_box = stored_count(engine::field(box, item), BOX_LIMIT);
    const int64_t in_bag = records::held(game->state, item);
    const int64_t source = deposit ? in_bag : in_box;
    const int64_t target = deposit ? in_box : in_bag;
    if (source < count || target > STORAGE_CAP - count) {
        return false;
    }
    box[item] = deposit ? in_box + count : in_box - count;
    records::object_at(game->state, "storage")[uid] = std::move(box);
    game->add_item(item, deposit ? -count : count);
    game->changed.emit();
    game->request_save();
    return true;
}

void QNWorld::storage_transfer(const std::string& uid, bool deposit) {
    Game* game = game_of(*this);
    if (game == nullptr || uid.empty() || game_context::connected(*game)) {
        return;
    }
    // Worked on a copy: the inventory's own rules may add keys to the state while items move.
    const Variant& stored = engine::field(engine::field(game->state, "storage"), uid);
    Variant box = stored.is_object() ? stored : Variant::object();
    std::vector<std::pair<std::string, int64_t>> to_inventory;
    if (deposit) {
        for (const std::string_view name : BULK_ITEMS) {
            const std::string item(name);
            if (const int64_t count = records::held(game->state, item); count > 0) {
                box[item] = engine::saturating_add(stored_count(engine::field(box, item), BOX_LIMIT), count);
            }
        }
    } else {
        // The inventory takes what fits under its cap; the rest stays in the box.
        Variant left = Variant::object();
        for (const auto& [item, value] : box.items()) {
            const int64_t count = stored_count(value, BOX_LIMIT);
            const int64_t moved = std::min(count, std::max<int64_t>(0, STORAGE_CAP - records::held(game->state, item)));
            if (moved > 0) {
                to_inventory.emplace_back(item, moved);
            }
            if (count > moved) {
                left[item] = count - moved;
            }
        }
        box = std::move(left);
    }
    records::object_at(game->state, "storage")[uid] = std::move(box);
    if (deposit) {
        for (const std::string_view name : BULK_ITEMS) {
            records::object_at(game->state, "inventory")[std::string(name)] = 0;
        }
    }
    for (const auto& [item, count] : to_inventory) {
        game->add_item(item, count);
    }
    game->changed.emit();
    game->request_save();
}
