// QNProgression — the era ladder, the item tier table and the acquisition gate, solo and online; loot weapons
// and the era clean-up of bags, weapon grants and the solo bank.
#include "game/items/progression.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string_view>
#include <utility>

#include "engine/core/scene_tree.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/ledger.h"
#include "game/core/records.h"
#include "game/items/v15_equipment.h"
#include "game/items/v20_progress.h"
#include "game/items/v25_weapons.h"

using engine::Variant;

namespace QNProgression {

namespace {

// Era index by ladder position; the Industrial era (5) shares the Medieval tier.
constexpr std::array<int, 5> TIER_ERAS{0, 3, 1, 4, 2};
using eras::FUTURE;
using eras::INDUSTRIAL;

// A special id with its place on the ladder, 0 to 4. item_tier searches this table last, so an id
// that is also in the equipment catalog or a weapon or armour row takes its tier from there.
struct SpecialTier {
    std::string_view id;
    int tier;
};
// Special items that are neither weapon nor armour rows.
constexpr std::array<SpecialTier, 18> SPECIAL_TIERS{{
    {"blade", 1},
    {"regeneration", 1},
    {"double_jump", 1},
    {"super_sprint", 1},
    {"fury", 2},
    {"absolute_shield", 2},
    {"meteor", 2},
    {"chain_lightning", 2},
    {"ice_storm", 2},
    {"ammo", 3},
    {"tnt_charge", 3},
    {"ulei_ferastrau", 3},
    {"runa_automatului", 3},
    {"cell", 4},
    {"helmet", 4},
    {"time_slow", 4},
    {"cell_pack", 4},
    {"nucleu_plasma", 4},
}};

// Online, the account's era passport decides.
bool account_allows(const Game& game, int era) {
    // Without a scene tree or a Ledger the answer is no, so an online item gated by the passport
    // stays closed.
    const auto* ledger = game.get_tree() != nullptr ? game.get_tree()->find<Ledger>() : nullptr;
    return ledger != nullptr && QNV20Progress::allows(ledger->client_profile(), era);
}

// Looks for the era itself, not its tier: Industrial and Medieval share tier 2, so comparing tiers
// could not tell which of them was visited. Entries that give no number fall back to -1, which
// matches no era.
bool visited(const Variant& s, int era) {
    for (const auto& entry : engine::field(s, "visited")) {
        if (engine::to_int(entry, -1) == era) {
            return true;
        }
    }
    return false;
}

// Serves the online gate of the firearms, where the passport is asked about an era and not a tier.
int required_era(const Game& game, const std::string& id) {
    return static_cast<int>(engine::int_field(engine::field(engine::field(game.data, "weapons"), id), "required_era"));
}

bool is_firearm(const std::string& id) {
    return records::listed(QNV25Weapons::IDS, id);
}

// The Industrial era's loot weapons by rarity; any other rarity takes the Rare one.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> INDUSTRIAL_LOOT{{
    {"Common", "v25_revolver"},
    {"Rare", "v25_lever_rifle"},
    {"Epic", "v25_crank_gun"},
    {"Legendary", "v25_double_barrel"},
}};
// Covers "Mythic", say, which has no entry of its own above.
constexpr std::string_view INDUSTRIAL_FALLBACK = "v25_lever_rifle";

// The rarities whose bags carry a loot weapon.
constexpr std::array<std::string_view, 3> ARMED_RARITIES{"Rare", "Epic", "Legendary"};

// The weapon or armour row of an id in the game data, or null.
const Variant* item_row(const Game& game, const std::string& id) {
    // Weapons come first, so an id in both tables gives its weapon row. The pointer leads into
    // game.data and must not be kept past a change to that table.
    for (const char* table : {"weapons", "armors"}) {
        if (const Variant& row = engine::field(engine::field(game.data, table), id); row.is_object()) {
            return &row;
        }
    }
    return nullptr;
}

// The era a loot row lies in: its own, read within the eras, or the current one when it names none.
int64_t row_era(const Game& game, const Variant& row) {
    const Variant& era = engine::field(row, "era");
    // The bounds reach one step past the eras, so a wild number stays small enough for tier, where
    // -1 finds no rung and gives 0.
    return era.is_null() ? eras::current(game.state) : engine::clamped_int(era, -1, eras::LAST + 1, -1);
}

// The bank's coins: it has no cap of its own, so they are read within the largest count and added saturating.
int64_t banked_coins(const Variant& bank) {
    return engine::clamped_int(engine::field(bank, "coins"), 0, std::numeric_limits<int64_t>::max(), 0);
}

// Both directions test everything before the first write, so a refusal leaves the two balances as
// they were. The amount must be above 0, which bank_transfer checks first.
bool move_coins(Game& game, Variant& bank, int64_t amount, bool deposit) {
    const int64_t held = engine::clamped_int(engine::field(game.state, "coins"), 0, records::MAX_COINS, 0);
    const int64_t banked = banked_coins(bank);
    if (deposit) {
        if (held < amount) {
            return false;
        }
        game.state["coins"] = held - amount;
        // The sum stops at the largest count instead of wrapping to a negative balance.
        bank["coins"] = engine::saturating_add(banked, amount);
        return true;
    }
    // The backpack is read within the coin cap: coins taken past it would be lost at the next load.
    if (banked < amount || held > records::MAX_COINS - amount) {
        return false;
    }
    bank["coins"] = banked - amount;
    game.state["coins"] = held + amount;
    return true;
}

bool move_item(Game& game, Variant& bank, const std::string& id, int64_t amount, bool deposit) {
    // Only ids from the game data's "items" table can be banked; a weapon or armour id without an
    // entry there is refused.
    if (!engine::has_field(engine::field(game.data, "items"), id)) {
        return false;
    }
    Variant& items = records::object_at(bank, "items");
    constexpr int64_t cap = records::MAX_ITEM_COUNT;
    const int64_t banked = engine::clamped_int(engine::field(items, id), 0, cap, 0);
    const int64_t held = records::held(game.state, id);
    // Naming the giving and receiving side lets one test serve both directions. Depositing 5 with
    // 7 held and 2 banked gives source 7 and target 2, and ends with 2 held and 7 banked.
    const int64_t source = deposit ? held : banked;
    const int64_t target = deposit ? banked : held;
    // Compares with cap - amount because target + amount could overflow for a huge amount.
    if (source < amount || target > cap - amount) {
        return false;
    }
    // The bank entry is written as a new total, while the backpack is changed by a signed
    // difference through add_item. Both use the same amount, so the sum of the two stacks stays
    // the same.
    items[id] = deposit ? banked + amount : banked - amount;
    game.add_item(id, deposit ? -amount : amount);
    return true;
}

} // namespace

void ensure(Game& game) {
    Variant& bank = records::ensure_key(game.state, "bank", Variant{{"coins", 0}, {"items", Variant::object()}});
    // A bank that is already in the save does not take the defaults above, so its items object is
    // seen to separately.
    records::object_at(bank, "items");
    // A negative or non-finite balance reads below zero here and is set to 0.
    if (Variant& coins = records::ensure_key(bank, "coins", 0); engine::to_float(coins, -1.0) < 0.0) {
        coins = 0;
    }
    records::ensure_key(game.state, "temple_spells", Variant::array());
}

int tier(int64_t era) {
    // Industrial has no rung in TIER_ERAS, so the search below would put it at 0.
    if (era == INDUSTRIAL) {
        return 2;
    }
    // The position found is the tier: era 3 sits at position 1 and gives tier 1, era 2 at position
    // 4 gives tier 4. An era not on the ladder gives 0.
    const auto at = std::find(TIER_ERAS.begin(), TIER_ERAS.end(), era);
    return at == TIER_ERAS.end() ? 0 : static_cast<int>(at - TIER_ERAS.begin());
}

int unlocked_tier(const Variant& s) {
    // Starting from the current era gives a result even when the visited list is empty. With
    // current era 3 (tier 1) and visited eras 0 and 4 (tiers 0 and 3) the result is 3.
    int best = tier(eras::current(s));
    for (const auto& era : engine::field(s, "visited")) {
        best = std::max(best, tier(engine::to_int(era, -1)));
    }
    return best;
}

int item_tier(const Game& game, const std::string& id) {
    // The first source that knows the id decides: the equipment catalog, then the weapon and
    // armour rows, then the special list.
    if (const Variant& piece = engine::field(QNV15Equipment::catalog(), id); piece.is_object()) {
        return static_cast<int>(engine::int_field(piece, "tier"));
    }
    if (const Variant* row = item_row(game, id)) {
        return static_cast<int>(engine::int_field(*row, "tier"));
    }
    for (const auto& special : SPECIAL_TIERS) {
        if (special.id == id) {
            return special.tier;
        }
    }
    // Tier 0 is never above unlocked_tier, so an id unknown to all three sources passes the last
    // test of can_acquire.
    return 0;
}

bool can_acquire(const Game& game, const std::string& id) {
    const bool is_online = game_context::connected(game);
    // Firearms are settled here by era and never reach the tier test, since a shared tier cannot
    // separate Industrial from Medieval.
    if (is_firearm(id)) {
        return is_online ? account_allows(game, required_era(game, id))
                         : QNV25Weapons::unlocked(game, id, engine::field(game.state, "visited"));
    }
    // Online these two follow the passport: ammo needs the Industrial era and cells the Future
    // one, whatever tiers the local save has reached.
    if (is_online && (id == "ammo" || id == "cell")) {
        return account_allows(game, id == "ammo" ? INDUSTRIAL : FUTURE);
    }
    // Ammo is listed at tier 3 but Industrial only reaches tier 2, so without this case a solo
    // player there would be refused ammo.
    if (!is_online && id == "ammo" && (eras::current(game.state) == INDUSTRIAL || visited(game.state, INDUSTRIAL))) {
        return true;
    }
    // Everything else compares tiers, online as well. "meteor" (2) is refused while the best tier
    // is 1 and allowed from 2 on.
    return item_tier(game, id) <= unlocked_tier(game.state);
}

std::string rarity_key(std::string_view rarity) {
    std::string key(rarity);
    for (char& c : key) {
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char can hold for non-ASCII bytes.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return key;
}

std::string loot_weapon(int64_t era, std::string_view rarity) {
    if (era == INDUSTRIAL) {
        for (const auto& [name, weapon] : INDUSTRIAL_LOOT) {
            if (name == rarity) {
                return std::string(weapon);
            }
        }
        return std::string(INDUSTRIAL_FALLBACK);
    }
    // The number in the id is the tier, not the era: era 4 with "Epic" gives "era3_epic".
    return "era" + std::to_string(tier(era)) + "_" + rarity_key(rarity);
}

std::string label(const Game& game, const std::string& id) {
    std::string_view name = ERA_NAMES[0];
    std::string rarity;
    if (const Variant* row = item_row(game, id)) {
        // The clamp to 0 to 4 keeps the index inside ERA_NAMES even if a row holds a tier out of
        // range.
        const auto row_tier = static_cast<size_t>(engine::clamped_int(engine::field(*row, "tier"), 0, 4, 0));
        const int64_t era = engine::clamped_int(engine::field(*row, "required_era"), -1, eras::LAST + 1, 0);
        // The era is checked before the tier, since tier 2 alone would name an Industrial row
        // "Medieval".
        name = era == INDUSTRIAL ? INDUSTRIAL_NAME : ERA_NAMES[row_tier];
        rarity = engine::text_field(*row, "rarity");
    }
    std::string out(name);
    out += " • ";
    out += rarity.empty() ? "Common" : rarity;
    return out;
}

void normalize_drop(const Game& game, Variant& row) {
    if (!row.is_object()) {
        return;
    }
    const int64_t era = row_era(game, row);
    const int era_tier = tier(era);
    // The kept gear goes into a new list in its old order; entries that are not strings or lie
    // above the era's tier are left out.
    Variant gear = Variant::array();
    if (const Variant& stored = engine::field(row, "gear"); stored.is_array()) {
        for (const Variant& id : stored) {
            if (id.is_string() && item_tier(game, id.get<std::string>()) <= era_tier) {
                gear.push_back(id);
            }
        }
    }
    // The weapon of the bag's rarity joins whatever its own tier.
    if (const std::string rarity = engine::text_field(row, "rarity"); records::listed(ARMED_RARITIES, rarity)) {
        const std::string weapon = loot_weapon(era, rarity);
        // A weapon that passed the filter is not added twice, so cleaning the same row again still
        // leaves one copy.
        if (!records::holds(gear, weapon)) {
            gear.push_back(weapon);
        }
    }
    // Written even when nothing was kept, so the row ends with a gear array in every case.
    row["gear"] = std::move(gear);
    Variant& items = records::object_at(row, "items");
    for (auto it = items.begin(); it != items.end();) {
        // Erasing invalidates the iterator, so the loop goes on from the one erase returns and
        // steps forward only past kept items.
        it = item_tier(game, it.key()) > era_tier ? items.erase(it) : std::next(it);
    }
}

std::string grant_weapon(Game& game, const std::string& id) {
    // The substitute is not put through can_acquire again, which is why a grant cannot fail. A
    // refused weapon in era 4 becomes "era3_rare".
    const std::string granted = can_acquire(game, id) ? id : loot_weapon(eras::current(game.state), "Rare");
    Variant& weapons = records::list_at(game.state, "weapons");
    // A weapon already owned is not listed twice, but its id is still returned as granted.
    if (!records::holds(weapons, granted)) {
        weapons.push_back(granted);
    }
    return granted;
}

bool bank_transfer(Game& game, const std::string& id, int64_t amount, bool deposit) {
    // Runs before any refusal, so the bank exists when it is fetched below.
    ensure(game);
    // The helpers rely on a positive amount: a negative one would reverse the transfer and spoil
    // their cap tests.
    if (game_context::connected(game) || amount <= 0) {
        return false;
    }
    Variant& bank = game.state["bank"];
    if (!(id == "coins" ? move_coins(game, bank, amount, deposit) : move_item(game, bank, id, amount, deposit))) {
        return false;
    }
    // Listeners are told and the game is saved only after a move that succeeded.
    game.changed.emit();
    game.save_game(false);
    return true;
}

} // namespace QNProgression
