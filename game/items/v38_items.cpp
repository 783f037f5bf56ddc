// QNV38Items — the rift item rows, names and rarities, the loot roll and the figure visuals.
#include "game/items/v38_items.h"

#include <algorithm>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "engine/core/hash.h"
#include "engine/core/scene_tree.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/core/game.h"
#include "game/core/records.h"
#include "game/geometry/visual.h"
#include "game/items/v15_equipment.h"
#include "game/items/v38_economy.h"

using engine::Variant;

namespace QNV38Items {

namespace {

constexpr int64_t ROLLS = 100;
// The bounds are cumulative, so their order matters. Rolls 0-17 give the sword, 18-35 the armor,
// 36-42 the aura, 43-49 the skin, and 50-99 leave only the crystal. Prizes already owned shift
// this, as loot() shows.
constexpr int64_t SWORD_BELOW = 18;
constexpr int64_t ARMOR_BELOW = 36;
constexpr int64_t AURA_BELOW = 43;
constexpr int64_t COLLECTIBLE_BELOW = 50;
const glm::vec3 AURA_AT{0.0f, 1.5f, 0.12f};
// The unit torus lies flat (its axis y): scaled flat first, the quarter turn about x stands it 0.46 m wide and
// high and 0.065 m deep behind the shoulders.
const glm::vec3 AURA_FLAT_SIZE{0.46f, 0.065f, 0.46f};

// A missing table or row comes back as a value without fields, so the callers need no check of
// their own and fall back to the id.
const Variant& table_row(std::string_view table, const std::string& id) {
    return engine::field(engine::field(game_data(), table), id);
}

std::string name_or_id(const Variant& row, const std::string& id) {
    return engine::text_field(row, "name", id);
}

std::string_view collectible_name(std::string_view id) {
    for (const auto& [key, name] : COLLECTIBLES) {
        if (key == id) {
            return name;
        }
    }
    // An empty name means "not a collectible". collectible() and name_of() both rely on it, so
    // every entry in the table needs a name.
    return {};
}

engine::MeshInstance3D* living_aura(engine::Node3D& rig) {
    auto* aura = dynamic_cast<engine::MeshInstance3D*>(rig.find_child(AURA_NODE, false));
    // An aura already queued for deletion counts as absent; otherwise visuals() would switch on a
    // node that is about to vanish.
    return aura != nullptr && !aura->is_queued_for_deletion() ? aura : nullptr;
}

engine::MeshInstance3D* make_aura(engine::Node3D& rig) {
    engine::MeshInstance3D* aura =
        QNVisual::mesh(&rig, "torus", AURA_AT, AURA_FLAT_SIZE, engine::Color::hex(AURA_COLOR), AURA_GLOW);
    // living_aura() finds the aura by this name. Without it, each call of visuals() with the aura
    // on would add another torus.
    aura->name = AURA_NODE;
    aura->set_rotation({glm::half_pi<float>(), 0.0f, 0.0f});
    return aura;
}

} // namespace

const Variant& game_data() {
    // Without a game the tables read as empty, and the static object keeps the returned reference
    // valid.
    static const Variant none = Variant::object();
    const Game* game = engine::find<Game>();
    return game != nullptr ? game->data : none;
}

void install(Variant& data) {
    // Null is let through because it can still become an object; data of another type is left
    // untouched.
    if (!data.is_object() && !data.is_null()) {
        return;
    }
    Variant& weapons = records::ensure_key(data, "weapons", Variant::object());
    const Variant& base = engine::field(weapons, "sword");
    // A copy of the plain sword, so fields not set below are inherited from it. It is taken before
    // the new row is inserted, as base refers into the same table.
    Variant sword = base.is_object() ? base : Variant::object();
    sword["name"] = SWORD_NAME;
    sword["damage"] = 44;
    sword["cooldown"] = 0.65;
    sword["visual_alias"] = "sword";
    sword["required_era"] = 0;
    sword["rarity"] = "Epic";
    weapons[std::string(SWORD)] = std::move(sword);
    records::ensure_key(data, "items", Variant::object())[std::string(CRYSTAL)] = CRYSTAL_NAME;
}

void catalog(Variant& catalog) {
    catalog[std::string(ARMOR)] = Variant{
        {"id", ARMOR}, {"slot", "torso"}, {"tier", 3}, {"rarity", "Epic"}, {"name", "Temporal Armor • Riftbound"}};
}

bool collectible(std::string_view id) {
    return !collectible_name(id).empty();
}

std::string name_of(std::string_view kind, const std::string& id) {
    if (kind == "bullion") {
        return "Bullion";
    }
    if (kind == "armor") {
        return name_or_id(table_row("armors", id), id);
    }
    if (kind == "gear") {
        return name_or_id(QNV15Equipment::row(id), id);
    }
    if (kind == "weapon") {
        return name_or_id(table_row("weapons", id), id);
    }
    if (kind == "collectible") {
        const std::string_view name = collectible_name(id);
        return name.empty() ? id : std::string(name);
    }
    // The "items" table maps an id straight to its text, unlike the row tables above. Kinds not
    // handled earlier, such as "resource", end up here, and an unknown id is returned as its own
    // name.
    const std::string item = engine::to_text(table_row("items", id));
    return item.empty() ? id : item;
}

std::string rarity(std::string_view kind, const std::string& id) {
    // Gear is settled first from its own row, so the fixed ids below apply only to the other
    // kinds. A weapon without a rarity counts as "Rare", everything else as "Common".
    if (kind == "gear") {
        return engine::text_field(QNV15Equipment::row(id), "rarity", "Common");
    }
    if (id == SWORD || id == ARMOR || id == SKIN) {
        return "Epic";
    }
    if (id == CRYSTAL || id == COSMETIC) {
        return "Rare";
    }
    if (kind == "weapon") {
        return engine::text_field(table_row("weapons", id), "rarity", "Rare");
    }
    return "Common";
}

// Depends only on the player and the event, so the same pair gives the same roll each time and
// asking again cannot change the prize.
int64_t loot_roll(const Variant& account, const std::string& event_id) {
    return static_cast<int64_t>(engine::djb2(engine::text_field(account, "player_id") + event_id) % ROLLS);
}

std::string loot(Variant& account, const std::string& event_id) {
    const int64_t roll = loot_roll(account, event_id);
    // The crystal is granted on every call, whatever the roll. The returned name is that of the
    // extra prize, or of the crystal if there was none.
    V38Economy::add_resource(account, std::string(CRYSTAL), 1);
    // An owned prize falls through to the next bound. A roll of 10 gives the sword; with the sword
    // held it gives the armor, and with both held the aura, as 10 < 43.
    if (roll < SWORD_BELOW && !records::holds(engine::field(account, "weapons"), SWORD)) {
        records::list_at(account, "weapons").push_back(SWORD);
        return std::string(SWORD_NAME);
    }
    if (roll < ARMOR_BELOW && !engine::has_field(engine::field(account, "gear"), ARMOR)) {
        records::object_at(account, "gear")[std::string(ARMOR)] = 0;
        return std::string(ARMOR_NAME);
    }
    if (roll < COLLECTIBLE_BELOW) {
        const std::string id(roll < AURA_BELOW ? COSMETIC : SKIN);
        Variant& counts = records::object_at(account, "v38_collectibles");
        const int64_t held = engine::clamped_int(engine::field(counts, id), 0, INT64_MAX, 0);
        // The count stops at the cap, and one already stored above it is not lowered. The
        // collectible's name is returned even when the count did not grow.
        counts[id] = std::max(held, std::min(V38Economy::MAX_COLLECTIBLE, held + 1));
        return std::string(collectible_name(id));
    }
    return std::string(CRYSTAL_NAME);
}

void tint_weapon(AvatarModel& model) {
    engine::Node* socket = model.socket.get();
    if (socket == nullptr) {
        return;
    }
    const auto tint = QNVisual::mat(engine::Color::hex(WEAPON_TINT), WEAPON_GLOW);
    // Walks the whole subtree under the socket with an explicit stack, as a weapon may be built
    // from nested nodes. The meshes found share one material.
    std::vector<engine::Node*> stack{socket};
    while (!stack.empty()) {
        engine::Node* n = stack.back();
        stack.pop_back();
        if (auto* mesh = dynamic_cast<engine::MeshInstance3D*>(n)) {
            mesh->material_override = tint;
        }
        for (const auto& child : n->get_children()) {
            stack.push_back(child.get());
        }
    }
}

void visuals(AvatarModel& model, const Variant& state) {
    engine::Node3D* rig = model.rig.get();
    if (rig == nullptr) {
        return;
    }
    const bool aura_on = engine::bool_field(state, "v38_cosmetic");
    const bool skin_on = engine::bool_field(state, "v38_skin");
    engine::MeshInstance3D* aura = living_aura(*rig);
    // A rig that never had the aura on gets neither the node nor the mark. Once built, the aura is
    // hidden and shown again rather than removed.
    if (aura != nullptr || aura_on) {
        if (aura == nullptr) {
            aura = make_aura(*rig);
        }
        aura->set_visible(aura_on);
        rig->set_meta(AURA_ON, aura_on);
    }
    if (skin_on) {
        tint_weapon(model);
    }
}

} // namespace QNV38Items
