// QNV823Loadout — the group table and the one rule that puts a group on or takes it off.
#include "game/items/v823_loadout.h"

#include <algorithm>
#include <string_view>

#include "game/arena/v10_arena_standin.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/ledger.h"
#include "game/core/records.h"
#include "game/items/v15_equipment.h"
#include "game/items/v61_gear.h"
#include "game/items/v68_consumables.h"

using engine::Variant;

namespace QNV823Loadout {

namespace {

// Puts a named group of owned items on a record or takes it off, where the record is either the
// solo state or a server account. `request` is the client's way in: online it sends the key to the
// server, in solo play it runs `apply` on the game's state. `apply` looks the key up in a table
// built once and hands over to the weapon or armour rule. The field names differ between the two
// kinds of record, so the armour code picks them through `owned_key` and `worn_key`. Refusals are
// decided before the first write, which keeps a refused record unchanged.
const std::string UNKNOWN_GROUP = "Invalid equipment action.";
const std::string WEAPON_UNAVAILABLE = "Weapon unavailable.";
const std::string SWORD_UNAVAILABLE = "Standard weapon unavailable.";
const std::string ARMOR_UNAVAILABLE = "Armor unavailable.";
const std::string STANDARD_WEAPON = "sword";

// Every level of `LEVELS` yields three groups: a set with one piece per equipment slot, the helmet
// alone and the blade. For level 50 the keys are "astral_set_50", "astral_helmet_50" and
// "astral_blade_50".
std::map<std::string, Group> build() {
    std::map<std::string, Group> table;
    for (const int64_t level : QNV61Gear::LEVELS) {
        const std::string suffix = std::to_string(level);
        Group set{"armor_set", {}};
        for (const std::string_view slot : QNV15Equipment::SLOTS) {
            set.items.push_back(QNV61Gear::gear_id(level, slot));
        }
        table["astral_set_" + suffix] = set;
        table["astral_helmet_" + suffix] = {"armor_piece", {QNV61Gear::gear_id(level, "helmet")}};
        table["astral_blade_" + suffix] = {"weapon", {QNV61Gear::weapon_id(level)}};
    }
    for (const char* weapon : {"sword", "axe", "bow", "staff"}) {
        table[weapon] = {"weapon", {weapon}};
    }
    return table;
}

// An account keeps its pieces under `gear` and `equipped`; the solo state under `v15_gear` and `v15_equipped`.
bool is_account(const Variant& record) {
    // The presence of `gear` alone decides, even when it is empty, so a solo state must not carry
    // a field of that name.
    return engine::has_field(record, "gear");
}
const char* owned_key(const Variant& record) {
    return is_account(record) ? "gear" : "v15_gear";
}
const char* worn_key(const Variant& record) {
    return is_account(record) ? "equipped" : "v15_equipped";
}

// Gives an empty text when the catalogue has no slot for the item; the armour rules treat that as
// a piece that can't be worn.
std::string slot_of(const std::string& item) {
    return engine::text_field(engine::field(QNV15Equipment::catalog(), item), "slot");
}

std::string put_on_weapon(Variant& record, const std::string& weapon) {
    if (!records::holds(engine::field(record, "weapons"), weapon)) {
        return WEAPON_UNAVAILABLE;
    }
    // Ownership is tested before the level, so a player who lacks the weapon is told that and not
    // which level it needs.
    if (!QNV61Gear::can_equip(record, weapon)) {
        return QNV68Consumables::level_message(static_cast<int>(QNV61Gear::equip_required(record, weapon)));
    }
    record["weapon"] = weapon;
    return "";
}

std::string take_off_weapon(Variant& record, const std::string& weapon) {
    // Taking off a weapon that isn't in hand succeeds without a change.
    if (engine::text_field(record, "weapon") != weapon) {
        return "";
    }
    // The sword has to be owned before it can replace the weapon, otherwise the record would hold
    // one missing from its own list. Taking off the sword itself puts the sword back.
    if (!records::holds(engine::field(record, "weapons"), STANDARD_WEAPON)) {
        return SWORD_UNAVAILABLE;
    }
    record["weapon"] = STANDARD_WEAPON;
    return "";
}

std::string put_on_armor(Variant& record, const Group& row) {
    // The whole group is checked before anything is written: one missing piece or one level not
    // reached refuses the set, and no half-worn set is left. Ownership is the presence of the key,
    // so a piece at level 0 counts.
    for (const std::string& item : row.items) {
        if (!engine::has_field(engine::field(record, owned_key(record)), item) || slot_of(item).empty()) {
            return ARMOR_UNAVAILABLE;
        }
        if (!QNV61Gear::can_equip(record, item)) {
            return QNV68Consumables::level_message(static_cast<int>(QNV61Gear::equip_required(record, item)));
        }
    }
    // Over the legacy outfit the look shows exactly the group's slots.
    if (!is_account(record) && !engine::bool_field(record, "v15_gear_mode")) {
        record["v24_custom_slots"] = Variant::array();
    }
    Variant& worn = records::object_at(record, worn_key(record));
    for (const std::string& item : row.items) {
        const std::string slot = slot_of(item);
        worn[slot] = item;
        // The slot list is extended where the record has one, and a slot already in it isn't added
        // twice.
        if (engine::field(record, "v24_custom_slots").is_array() && !records::holds(record["v24_custom_slots"], slot)) {
            record["v24_custom_slots"].push_back(slot);
        }
        if (slot == "shield" && !is_account(record)) {
            record["shield"] = true;
        }
    }
    // Set last, because the test for the legacy outfit above has to read the old value.
    record["v15_gear_mode"] = true;
    return "";
}

void take_off_armor(Variant& record, const Group& row) {
    // The starter rarity follows the kind of record, since it is part of the id that `item_id`
    // builds for the replacement piece.
    const char* starter_rarity = is_account(record) ? "Rare" : "Common";
    for (const std::string& item : row.items) {
        const std::string slot = slot_of(item);
        // A slot that now wears something else is left alone, so taking off a set of which three
        // pieces are worn changes three slots.
        if (slot.empty() || engine::text_field(engine::field(record, worn_key(record)), slot) != item) {
            continue;
        }
        const std::string starter = QNV15Equipment::item_id(0, slot, starter_rarity);
        records::object_at(record, worn_key(record))[slot] = starter;
        Variant& owned = records::object_at(record, owned_key(record));
        // The starter is added at level 0 only when missing; one already owned keeps its level.
        if (!engine::has_field(owned, starter)) {
            owned[starter] = 0;
        }
    }
}

} // namespace

const std::map<std::string, Group>& groups() {
    static const std::map<std::string, Group> table = build();
    return table;
}

const Group* group(const std::string& key) {
    const auto found = groups().find(key);
    return found != groups().end() ? &found->second : nullptr;
}

bool is_equipment(const Group& row) {
    return row.kind == "armor_set" || row.kind == "armor_piece" || row.kind == "weapon";
}

int64_t active_count(const Variant& record, const Group& row) {
    if (row.kind == "weapon") {
        return !row.items.empty() && engine::text_field(record, "weapon") == row.items.front() ? 1 : 0;
    }
    // Outside gear mode the worn table may still hold pieces, but they don't count as in use.
    if (!engine::bool_field(record, "v15_gear_mode")) {
        return 0;
    }
    const Variant& worn = engine::field(record, worn_key(record));
    return std::count_if(row.items.begin(), row.items.end(),
                         [&](const std::string& item) { return engine::text_field(worn, slot_of(item)) == item; });
}

std::string apply(Variant& record, const std::string& key, bool enable) {
    const Group* row = group(key);
    // The empty test protects the `front()` calls of the weapon branch.
    if (row == nullptr || !is_equipment(*row) || row->items.empty()) {
        return UNKNOWN_GROUP;
    }
    if (row->kind == "weapon") {
        const std::string& weapon = row->items.front();
        return enable ? put_on_weapon(record, weapon) : take_off_weapon(record, weapon);
    }
    if (enable) {
        return put_on_armor(record, *row);
    }
    take_off_armor(record, *row);
    return "";
}

bool request(Game& game, const std::string& key, bool enable) {
    const auto* arena = engine::find<V10Arena>(game);
    // A running local arena blocks changes before either the online or the solo path is tried.
    if (arena != nullptr && arena->local_active) {
        return false;
    }
    if (game_context::connected(game)) {
        auto* ledger = engine::find<Ledger>(game);
        // Nothing changes locally here: true means that the request went out, not that the server
        // accepted it.
        return ledger != nullptr && ledger->request("v823_loadout", Variant{{"product", key}, {"equip", enable}});
    }
    // The solo order matters: the equipment fields are prepared before the rule reads them, and
    // the refresh follows once the state has changed.
    QNV15Equipment::ensure(game);
    if (const std::string refusal = apply(game.state, key, enable); !refusal.empty()) {
        game.say(refusal);
        return false;
    }
    QNV15Equipment::refresh(game);
    return true;
}

} // namespace QNV823Loadout
