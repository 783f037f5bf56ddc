// QNV47Market — the market rules. Listings and accounts come from stored ledgers, read through the safe readers.
#include "game/items/v47_market.h"

#include <limits>
#include <vector>

#include "game/core/records.h"
#include "game/items/v15_equipment.h"
#include "game/items/v38_economy.h"
#include "game/items/v38_items.h"

using engine::Variant;

namespace QNV47Market {

namespace {

constexpr int64_t FEE_DIVISOR = 20;

bool listable(const std::string& rarity) {
    return records::listed(RARITIES, rarity);
}

// Quest items may be stored as a map keyed by id or as a list of ids; either form counts.
bool quest_item(const Variant& account, const std::string& id) {
    const Variant& items = engine::field(account, "quest_items");
    return engine::has_field(items, id) || records::holds(items, id);
}

bool has_prefix(const std::string& id) {
    for (const std::string_view prefix : BLOCKED_PREFIXES) {
        if (id.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

// Whether the data still knows the item and lists its rarity, whatever the account holds.
bool known_listable(std::string_view kind, const std::string& id) {
    // The catalogue row must exist before the rarity is asked for, so gear whose row is gone is
    // not listable even while an account still holds it.
    if (kind == "gear") {
        return !QNV15Equipment::row(id).is_null() && listable(QNV38Items::rarity(kind, id));
    }
    if (kind == "weapon") {
        return data_row(kind, id).is_object() && listable(QNV38Items::rarity(kind, id));
    }
    if (kind == "armor") {
        // An armour row without a rarity reads as Common, which is not in RARITIES, so it cannot
        // be listed.
        return data_row(kind, id).is_object() && listable(engine::text_field(data_row(kind, id), "rarity", "Common"));
    }
    return false;
}

} // namespace

const Variant& data_row(std::string_view kind, const std::string& id) {
    if (kind == "gear") {
        return QNV15Equipment::row(id);
    }
    const Variant& data = QNV38Items::game_data();
    if (kind == "weapon") {
        return engine::field(engine::field(data, "weapons"), id);
    }
    if (kind == "armor") {
        return engine::field(engine::field(data, "armors"), id);
    }
    // Bullion and unknown kinds share this null row. It is static because the function returns a
    // reference, which must outlive the call.
    static const Variant none;
    return none;
}

bool blocked(const Variant& account, std::string_view kind, const std::string& id) {
    const Variant& row = data_row(kind, id);
    return has_prefix(id) || engine::bool_field(row, "bound") || engine::bool_field(row, "quest_item") ||
           quest_item(account, id);
}

// The block rules come first for every kind. After that an item must be listable, held by the
// account and not in use; a kind without a branch below is refused.
bool eligible(const Variant& account, std::string_view kind, const std::string& id) {
    if (blocked(account, kind, id)) {
        return false;
    }
    if (kind == "bullion") {
        // Only having at least one matters, so the count is clamped to 0..1: a stock of 7 reads as
        // 1 and passes.
        return id == "bullion" && engine::clamped_int(engine::field(account, "bullion"), 0, 1, 0) > 0;
    }
    if (kind == "gear") {
        return known_listable(kind, id) && engine::has_field(engine::field(account, "gear"), id) &&
               !V38Economy::worn(account, id);
    }
    if (kind == "weapon") {
        return known_listable(kind, id) && records::holds(engine::field(account, "weapons"), id) &&
               id != engine::text_field(account, "weapon");
    }
    if (kind == "armor") {
        // An account with no armour recorded counts as wearing "explorer", so that piece is not
        // offered as a spare.
        return known_listable(kind, id) && records::holds(engine::field(account, "armors"), id) &&
               id != engine::text_field(account, "armor", "explorer");
    }
    return false;
}

int64_t fee(int64_t price) {
    if (price <= 0) {
        return 0;
    }
    // The remainder test does the rounding up: 100 gives 5 + 0 = 5, 101 gives 5 + 1 = 6, and 1
    // gives 0 + 1 = 1. Adding 19 before dividing would round the same way but could overflow near
    // the top of int64_t.
    return price / FEE_DIVISOR + (price % FEE_DIVISOR != 0 ? 1 : 0);
}

// Unlike eligible, this does not ask whether the seller holds or wears the item; the seller's
// account matters only for the quest item check in blocked.
bool listing_valid(const Variant& listing, const Variant& seller) {
    const Variant& v47 = engine::field(listing, "v47");
    const std::string kind = engine::text_field(listing, "kind");
    const std::string item = engine::text_field(listing, "item");
    // The upper bound is 2, not 1, so that a wrong quantity stays visible: 5 is clamped to 2 and
    // refused, where a bound of 1 would turn it into a valid 1.
    if (!v47.is_boolean() || !v47.get<bool>() || engine::clamped_int(engine::field(listing, "qty"), 0, 2, 0) != 1 ||
        blocked(seller, kind, item)) {
        return false;
    }
    if (kind == "bullion") {
        return item == "bullion";
    }
    return known_listable(kind, item);
}

Variant details(std::string_view kind, const std::string& id, int64_t upgrade) {
    const bool bullion = kind == "bullion";
    const Variant& row = data_row(kind, id);
    // Protection is a fraction here and becomes a percentage in "armor" below: 0.25 is stored as
    // 25.0. The upgrade level raises nothing for weapons and armours, whose value comes straight
    // from the row.
    const double protection =
        kind == "gear" ? QNV15Equipment::protection(id, upgrade) : engine::float_field(row, "reduction");
    return Variant{
        {"kind", kind},
        {"item", id},
        {"qty", 1},
        {"name", QNV38Items::name_of(kind, id)},
        {"rarity", bullion ? std::string("Bullion") : engine::text_field(row, "rarity", "Common")},
        {"category", bullion                             ? "Bullion"
                     : kind == "gear" || kind == "armor" ? "Armor"
                                                         : "Weapons"},
        {"required_level", engine::int_field(row, "required_level", 1)},
        {"damage", engine::float_field(row, "damage")},
        {"armor", 100.0 * protection},
        {"upgrade", upgrade},
        {"bonuses", engine::text_field(row, "bonuses")},
        {"cooldown", engine::float_field(row, "cooldown")},
        {"required_era", engine::int_field(row, "required_era")},
    };
}

void migrate(Variant& account, Variant& market, const std::string& identity) {
    if (engine::int_field(account, "v47_market_schema") >= SCHEMA) {
        return;
    }
    Variant& listings = records::object_at(market, "listings");
    // The ids are gathered first and the rows erased in a second loop, because erasing from the
    // map while iterating over it would invalidate the iteration.
    std::vector<std::string> legacy;
    for (const auto& [id, row] : listings.items()) {
        const Variant& v47 = engine::field(row, "v47");
        if (engine::text_field(row, "owner") == identity && !(v47.is_boolean() && v47.get<bool>())) {
            legacy.push_back(id);
        }
    }
    for (const std::string& id : legacy) {
        const Variant row = listings[id];
        // A row of a kind no rule can give back waits in the returns rather than vanish with its listing.
        if (records::listed(V38Economy::KINDS, engine::text_field(row, "kind")) &&
            V38Economy::can_receive(account, row)) {
            V38Economy::give(account, row);
        } else {
            records::list_at(account, "v47_market_returns").push_back(row);
        }
        listings.erase(id);
    }
    // Written last, this mark makes later calls return at the top, so nothing is handed back
    // twice.
    account["v47_market_schema"] = SCHEMA;
}

} // namespace QNV47Market
