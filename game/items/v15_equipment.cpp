// QNV15Equipment — the catalogue, protection, costs, the solo gear operations and the account rules behind them.
#include "game/items/v15_equipment.h"

#include <algorithm>
#include <limits>

#include "game/arena/v10_arena_standin.h"
#include "game/colosseum/v83_siege_rules_standin.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/courses/v23_content_standin.h"
#include "game/courses/v25_sky_content_standin.h"
#include "game/items/progression.h"
#include "game/items/v22_gear.h"
#include "game/items/v38_items.h"
#include "game/items/v61_gear.h"
#include "game/items/v61_skills.h"
#include "game/items/v68_consumables.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/raids/v52_items_standin.h"
#include "game/world/world.h"

using engine::Variant;

namespace QNV15Equipment {

namespace {

// The mentors' Legendary slots by tier: mentor 0, mentor 1.
constexpr std::array<std::array<std::string_view, 2>, 5> LEGEND_SLOTS{{
    {"boots", "gloves"},
    {"helmet", "torso"},
    {"pants", "elbows"},
    {"torso", "boots"},
    {"helmet", "pants"},
}};
// Ceiling of the "crafted" and "upgrades" counters in v15_stats.
constexpr int64_t MAX_STAT = 1'000'000;
// The widest bound there is, so clamping with it in effect only cuts off negative amounts.
constexpr int64_t MAX_HELD = std::numeric_limits<int64_t>::max();

// Only Legendary changes the name, so the other four rarities of a slot and tier read alike: slot
// 5 at tier 2 is "Coif • oțel", and its Legendary adds " • Moștenire".
std::string base_name(size_t slot, int tier, std::string_view rarity) {
    std::string name = std::string(LABELS[slot]) + " • " + std::string(MATERIALS[static_cast<size_t>(tier)]);
    return rarity == "Legendary" ? name + " • Moștenire" : name;
}

} // namespace

// The base set comes to 5 tiers × 7 slots × 5 rarities = 175 rows. The other sets are then added
// to the same object.
Variant build_catalog() {
    Variant entries = Variant::object();
    for (int tier = 0; tier < TIERS; ++tier) {
        for (size_t slot = 0; slot < SLOTS.size(); ++slot) {
            for (const std::string_view rarity : RARITIES) {
                const std::string id = item_id(tier, SLOTS[slot], rarity);
                entries[id] = Variant{{"id", id},
                                      {"slot", SLOTS[slot]},
                                      {"tier", tier},
                                      {"rarity", rarity},
                                      {"name", base_name(slot, tier, rarity)}};
            }
        }
    }
    QNV22Gear::add_catalog(entries);
    QNV23Content::add_catalog(entries);
    QNV25SkyContent::add_catalog(entries);
    QNV38Items::catalog(entries);
    QNV52Items::catalog(entries);
    QNV61Gear::add_catalog(entries);
    QNV83SiegeRules::add_catalog(entries);
    return entries;
}

namespace {

int64_t level_of(int64_t level) {
    return std::clamp<int64_t>(level, 0, MAX_UPGRADE);
}

bool local_arena(const Game& game) {
    const auto* arena = engine::find<V10Arena>(game);
    return arena != nullptr && arena->local_active;
}

// Online outside an arena match the server applies the operation; the request goes out instead.
bool online(const Game& game) {
    // A connected player inside a local arena match is not online in this sense. The call then
    // takes the solo path, where craft, upgrade and equip each refuse because of the match.
    return game_context::connected(game) && !local_arena(game);
}

// True means only that the request was accepted for sending. The kinds passed here are the ones
// apply understands, so a name must be changed in both places.
bool send(const Game& game, const std::string& kind, const std::string& id) {
    auto* world = engine::find<V9World>(game);
    return world != nullptr && world->request(kind, Variant{{"id", id}});
}

// Coins are a field of the record itself, while every other key is looked up through
// records::held. afford and pay both read through here, so they agree on what is owned.
int64_t held(const Variant& record, std::string_view key) {
    if (key == "coins") {
        return engine::clamped_int(engine::field(record, "coins"), 0, MAX_HELD, 0);
    }
    return records::held(record, key);
}

// A negative count in a price becomes 0, so paying can never add to what the record holds.
int64_t asked(const Variant& count) {
    return engine::clamped_int(count, 0, MAX_HELD, 0);
}

const Variant& worn(const Variant& record, Keys keys) {
    return engine::field(record, keys.equipped);
}

} // namespace

std::string item_id(int tier, std::string_view slot, std::string_view rarity) {
    return "gear_" + std::to_string(tier) + "_" + std::string(slot) + "_" + QNProgression::rarity_key(rarity);
}

const Variant& init() {
    // Built once and const from then on, so references handed out by row stay valid for the life
    // of the process. Nothing called from build_catalog may use init or row, because re-entering
    // the initialisation of a local static is undefined behaviour.
    static const Variant entries = build_catalog();
    return entries;
}

const Variant& row(std::string_view id) {
    return engine::field(init(), id);
}

int slot_index(std::string_view slot) {
    const auto* at = std::find(SLOTS.begin(), SLOTS.end(), slot);
    return at != SLOTS.end() ? static_cast<int>(at - SLOTS.begin()) : -1;
}

int rarity_index(std::string_view rarity) {
    const auto* at = std::find(RARITIES.begin(), RARITIES.end(), rarity);
    return at != RARITIES.end() ? static_cast<int>(at - RARITIES.begin()) : -1;
}

// Ownership is the presence of the key, not its value: a piece stored with 0 is owned and not yet
// upgraded, so callers must test for a negative result. A stored 9 reads as 3.
int64_t owned_level(const Variant& record, Keys keys, std::string_view id) {
    const Variant& gear = engine::field(record, keys.gear);
    if (!engine::has_field(gear, id)) {
        return -1;
    }
    return engine::clamped_int(engine::field(gear, id), 0, MAX_UPGRADE, 0);
}

double protection(std::string_view id, int64_t level) {
    const Variant& entry = row(id);
    const int slot = slot_index(engine::text_field(entry, "slot"));
    // An unknown id has no slot either, so it ends here with no protection.
    if (slot < 0) {
        return 0.0;
    }
    // These rows have their own formula, and the level is passed on without being clamped here.
    if (engine::bool_field(entry, "v61")) {
        return QNV61Gear::protection(entry, level);
    }
    const double weight = WEIGHTS[static_cast<size_t>(slot)];
    const auto tier = static_cast<double>(engine::clamped_int(engine::field(entry, "tier"), 0, TIERS - 1, 0));
    // A rarity that is not in the list counts as Common, which keeps the index valid.
    const int rarity = std::max(0, rarity_index(engine::text_field(entry, "rarity")));
    // A tier 2 Epic helmet at level 1 has 10 + 26 + 5 + 0.8 = 41.8 points, and with weight 0.18
    // absorbs about 0.075. A full Legendary tier 4 set at level 3 reaches 73.4 points, that is
    // 0.734, as the weights add up to 1.
    const double points =
        10.0 + 13.0 * tier + RARITY_BONUS[static_cast<size_t>(rarity)] + 0.8 * static_cast<double>(level_of(level));
    return weight * points / 100.0;
}

double worn_protection(const Variant& record, Keys keys) {
    const Variant& equipped = worn(record, keys);
    double sum = 0.0;
    for (const std::string_view slot : SLOTS) {
        const Variant& id = engine::field(equipped, slot);
        // An empty or malformed slot is passed over, since get_ref below needs a real string.
        if (!id.is_string()) {
            continue;
        }
        const std::string& piece = id.get_ref<const std::string&>();
        // A piece protects only from its own slot and only while owned.
        const int64_t level = owned_level(record, keys, piece);
        if (level >= 0 && engine::text_field(row(piece), "slot") == slot) {
            sum += protection(piece, level);
        }
    }
    return sum;
}

double account_reduction(const Variant& account, bool pvp_map) {
    // A set worth 0.734 keeps that value on ordinary maps, where the cap is 0.78, but is cut to
    // 0.55 on the PvP ones.
    return std::clamp(worn_protection(account, ACCOUNT), 0.0, pvp_map ? MAX_PVP_MAP_REDUCTION : MAX_REDUCTION);
}

double reduction(const Game& game) {
    // The two sources never add up: in gear mode only the worn set counts, otherwise only the
    // legacy armour from the game data.
    if (engine::bool_field(game.state, "v15_gear_mode")) {
        return std::clamp(worn_protection(game.state, SOLO), 0.0, MAX_REDUCTION);
    }
    const std::string armour = engine::text_field(game.state, "armor");
    const double share = engine::float_field(engine::field(engine::field(game.data, "armors"), armour), "reduction");
    return std::clamp(share, 0.0, MAX_REDUCTION);
}

double shield_efficiency(std::string_view id, int64_t level) {
    const Variant& entry = row(id);
    // The formula does not look at the slot, so the caller has to pass a shield's id.
    if (!entry.is_object()) {
        return 0.0;
    }
    const auto tier = static_cast<double>(engine::clamped_int(engine::field(entry, "tier"), 0, TIERS - 1, 0));
    const int rarity = std::max(0, rarity_index(engine::text_field(entry, "rarity")));
    // A tier 2 Epic at level 1 gives 0.08 + 0.07 + 0.025 = 0.175. A tier 4 Legendary at level 3
    // would give 0.365 and is held at 0.35.
    return std::min(MAX_SHIELD_EFFICIENCY, 0.04 * tier + SHIELD_BONUS[static_cast<size_t>(rarity)] +
                                               0.025 * static_cast<double>(level_of(level)));
}

double shield_efficiency(const Game& game) {
    if (local_arena(game) || !engine::bool_field(game.state, "v15_gear_mode")) {
        return 0.0;
    }
    const std::string id = engine::text_field(worn(game.state, SOLO), "shield");
    return shield_efficiency(id, std::max<int64_t>(0, owned_level(game.state, SOLO, id)));
}

Variant cost(const Variant& record, Keys keys, std::string_view id, bool upgrade) {
    const Variant& entry = row(id);
    // An unknown id yields an empty price, which anyone can afford. Callers must therefore reject
    // unknown ids themselves before they pay.
    if (!entry.is_object()) {
        return Variant::object();
    }
    const int64_t t = engine::clamped_int(engine::field(entry, "tier"), 0, TIERS - 1, 0);
    int64_t m = 1;
    if (upgrade) {
        // An upgrade is multiplied by the level it leads to, and rarity plays no part in it: going
        // from level 1 to 2 doubles the tier's price.
        m = std::max<int64_t>(0, owned_level(record, keys, id)) + 1;
    } else if (engine::text_field(entry, "rarity") == "Rare") {
        m = 2;
    }
    // Crafting a tier 2 Rare (m = 2) costs 310 coins, 16 fiber, 14 metal and 2 crystal. Tier 0
    // asks for hide in place of metal, and crystal starts at tier 2.
    Variant price{{"coins", (45 + 55 * t) * m}, {"fiber", (4 + 2 * t) * m}};
    price[t == 0 ? "hide" : "metal"] = (3 + 2 * t) * m;
    if (t >= 2) {
        price["crystal"] = (t - 1) * m;
    }
    // Only upgrades pass through the skill's price change, which is worked out from the same
    // record that will pay.
    return upgrade ? QNV61Skills::upgrade_cost(record, price) : price;
}

bool afford(const Variant& record, const Variant& price) {
    if (!price.is_object()) {
        return true;
    }
    for (const auto& [key, count] : price.items()) {
        if (held(record, key) < asked(count)) {
            return false;
        }
    }
    return true;
}

bool pay(Variant& record, const Variant& price) {
    // The whole price is checked before anything is taken, so a record short of one item loses
    // none of the others. It also guarantees that the subtraction below cannot go negative.
    if (!afford(record, price)) {
        return false;
    }
    if (!price.is_object()) {
        return true;
    }
    for (const auto& [key, count] : price.items()) {
        const int64_t left = held(record, key) - asked(count);
        if (key == "coins") {
            record["coins"] = left;
        } else {
            // An item used up stays in the inventory with a count of 0 instead of being erased.
            records::object_at(record, "inventory")[key] = left;
        }
    }
    return true;
}

void ensure(Game& game) {
    init();
    Variant& s = game.state;
    if (!engine::field(s, "v15_gear").is_object()) {
        s["v15_gear"] = Variant::object();
    }
    if (!engine::field(s, "v15_equipped").is_object()) {
        s["v15_equipped"] = Variant::object();
    }
    s["v15_gear_mode"] = engine::bool_field(s, "v15_gear_mode");
    // By now all the keys this function writes in the state exist, so nothing is inserted into it
    // while this reference and the one to the equipped set are in use.
    Variant& gear = s["v15_gear"];
    // The surviving pieces are collected in a new object, which avoids erasing from the map being
    // walked. Ids without a catalogue row are dropped and levels are brought into 0..3.
    Variant kept = Variant::object();
    for (const auto& [id, level] : gear.items()) {
        if (row(id).is_object()) {
            kept[id] = engine::clamped_int(level, 0, MAX_UPGRADE, 0);
        }
    }
    gear = std::move(kept);
    Variant& equipped = s["v15_equipped"];
    for (const std::string_view slot : SLOTS) {
        const std::string base = item_id(0, slot, "Common");
        // Every slot's tier 0 Common piece is granted, so the fallback below is always something
        // the player owns.
        if (!gear.contains(base)) {
            gear[base] = 0;
        }
        const std::string id = engine::text_field(equipped, slot);
        // A slot that names an unowned piece, or one made for another slot, goes back to its base
        // piece. Afterwards each slot holds an owned piece that fits it, which the operations
        // below build on.
        if (!gear.contains(id) || engine::text_field(row(id), "slot") != slot) {
            equipped[std::string(slot)] = base;
        }
    }
}

// Call it after the state has been changed, because listeners and the save work from what is there
// at that moment. Without a world or player only the cosmetics are skipped.
void refresh(Game& game) {
    if (auto* world = dynamic_cast<QNWorld*>(game.world.get()); world != nullptr && world->player) {
        world->player->refresh_cosmetics();
    }
    game.changed.emit();
    game.save_game(false);
}

bool craft(Game& game, const std::string& id) {
    // Tested before ensure, so an online call leaves the solo gear untouched.
    if (online(game)) {
        return send(game, "craft_gear", id);
    }
    ensure(game);
    const Variant& entry = row(id);
    if (local_arena(game) || !entry.is_object() || owned_level(game.state, SOLO, id) >= 0) {
        return false;
    }
    const int rarity = rarity_index(engine::text_field(entry, "rarity"));
    // pay stands last in the chain because it is the only test that changes the state; any earlier
    // refusal stops the evaluation before something is taken. Rarities 0 and 1, Common and Rare,
    // are the craftable ones.
    if (engine::int_field(entry, "tier") > QNProgression::unlocked_tier(game.state) || rarity < 0 || rarity > 1 ||
        !pay(game.state, cost(game.state, SOLO, id, false))) {
        return false;
    }
    game.state["v15_gear"][id] = 0;
    engine::add_clamped(records::object_at(game.state, "v15_stats"), "crafted", 1, 0, MAX_STAT);
    refresh(game);
    return true;
}

bool upgrade(Game& game, const std::string& id) {
    if (online(game)) {
        return send(game, "upgrade", id);
    }
    ensure(game);
    const int64_t level = owned_level(game.state, SOLO, id);
    // As in craft, the payment comes last, so a piece that is not owned or already at level 3
    // costs nothing.
    if (local_arena(game) || level < 0 || level >= MAX_UPGRADE || !pay(game.state, cost(game.state, SOLO, id, true))) {
        return false;
    }
    game.state["v15_gear"][id] = level + 1;
    engine::add_clamped(records::object_at(game.state, "v15_stats"), "upgrades", 1, 0, MAX_STAT);
    refresh(game);
    return true;
}

bool equip(Game& game, const std::string& id) {
    if (online(game)) {
        return send(game, "equip", id);
    }
    ensure(game);
    if (local_arena(game) || owned_level(game.state, SOLO, id) < 0) {
        return false;
    }
    // The level gate comes before any change, so a refused piece leaves the worn set and the gear
    // mode as they were.
    if (!QNV61Gear::can_equip(game.state, id)) {
        game.say(QNV68Consumables::level_message(static_cast<int>(QNV61Gear::equip_required(game.state, id))));
        return false;
    }
    Variant& s = game.state;
    const std::string slot = engine::text_field(row(id), "slot");
    if (slot == "shield") {
        s["shield"] = true;
    }
    // The first piece put on outside gear mode starts a list with just its slot, so the solo look
    // draws that slot as gear and keeps the legacy outfit elsewhere. Later pieces join the list.
    // Without a list all slots are drawn, so none is created once gear mode is on. This must run
    // before the mode is switched on below.
    if (!engine::bool_field(s, "v15_gear_mode")) {
        s["v24_custom_slots"] = Variant::array({slot});
    } else if (s.contains("v24_custom_slots") && s["v24_custom_slots"].is_array() &&
               !records::holds(s["v24_custom_slots"], slot)) {
        s["v24_custom_slots"].push_back(slot);
    }
    s["v15_equipped"][slot] = id;
    s["v15_gear_mode"] = true;
    refresh(game);
    return true;
}

// The caller has to refresh or save, as the grant does neither. Out-of-range arguments are
// clamped: tier 1 with mentor 0 gives the helmet, and tier 9 counts as tier 4.
std::string award(Game& game, int tier, int mentor) {
    ensure(game);
    const auto t = static_cast<size_t>(std::clamp(tier, 0, TIERS - 1));
    const auto m = static_cast<size_t>(std::clamp(mentor, 0, 1));
    const std::string id = item_id(static_cast<int>(t), LEGEND_SLOTS[t][m], "Legendary");
    // A piece already owned keeps its upgrade level.
    if (!game.state["v15_gear"].contains(id)) {
        game.state["v15_gear"][id] = 0;
    }
    return id;
}

std::string apply(Variant& account, std::string_view kind, const Variant& data) {
    const Variant& given = engine::field(data, "id");
    // The type is tested first because get_ref throws on anything but a string. Beyond this point
    // the id is known to have a catalogue row, so cost cannot come back empty for lack of one.
    if (!given.is_string() || !row(given.get_ref<const std::string&>()).is_object()) {
        return UNKNOWN_PIECE;
    }
    const std::string& id = given.get_ref<const std::string&>();
    const Variant& entry = row(id);
    const int64_t level = owned_level(account, ACCOUNT, id);
    if (kind == "equip") {
        if (level < 0) {
            return NOT_OWNED;
        }
        if (!QNV61Gear::can_equip(account, id)) {
            return QNV68Consumables::level_message(static_cast<int>(QNV61Gear::equip_required(account, id)));
        }
        // The slot is taken from the catalogue row and not from the request, so a piece can only
        // land in the slot it was made for.
        records::object_at(account, "equipped")[engine::text_field(entry, "slot")] = id;
        return "";
    }
    if (kind == "upgrade") {
        const Variant price = cost(account, ACCOUNT, id, true);
        // Affording is tested apart from paying so that each refusal returns before the account is
        // written to. The result of pay can then be ignored, since the same price has just passed.
        if (level < 0 || level >= MAX_UPGRADE || !afford(account, price)) {
            return NO_UPGRADE;
        }
        pay(account, price);
        records::object_at(account, "gear")[id] = level + 1;
        return "";
    }
    if (kind == "craft_gear") {
        const int rarity = rarity_index(engine::text_field(entry, "rarity"));
        // Ownership and rarity share one refusal text, and both are settled before a price is
        // worked out.
        if (level >= 0 || rarity < 0 || rarity > 1) {
            return LOOT_ONLY;
        }
        const Variant price = cost(account, ACCOUNT, id, false);
        if (!afford(account, price)) {
            return NO_RESOURCES;
        }
        pay(account, price);
        records::object_at(account, "gear")[id] = 0;
        return "";
    }
    // Reached by a kind that is none of the three, even when the piece itself is known.
    return UNKNOWN_PIECE;
}

} // namespace QNV15Equipment
