// QNV61Gear — the astral level gate and protection, whole-set equipping and the event drop.
#include "game/items/v61_gear.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "addons/network/v7_network.h"
#include "engine/core/crypto.h"
#include "engine/core/scene_tree.h"
#include "game/core/records.h"
#include "game/items/v15_equipment.h"
#include "game/items/v47_progress.h"
#include "game/items/v68_consumables.h"
#include "game/online/v9_world.h"
#include "game/server_ops/v45_production.h"

using engine::Variant;

namespace QNV61Gear {

namespace {

// One constant builds the blade ids in weapon_id, reads their level back in required and tells
// blades from armor in grant, so the three cannot drift apart.
constexpr std::string_view BLADE_PREFIX = "v61_astral_blade_";
// Each prefix ends right before the level, so cutting it off leaves text that starts with the
// number.
constexpr std::array<std::string_view, 2> GEAR_PREFIXES{"gear_v61_", "gear_v83_"};
// Ids are client data: the level read from one stays inside this, so it converts to int safely.
constexpr int64_t MAX_REQUIRED = 1000;
// Draws run from 0 to 9999, which makes one step a hundredth of a percent.
constexpr int64_t DRAW_RANGE = 10000;
// Two four-byte numbers: the first decides whether anything is won, the second which item it is.
constexpr size_t DRAW_BYTES = 8;

const std::string INVALID_SET = "Invalid armor set.";
const std::string INCOMPLETE_SET = "You do not own the complete armor set.";

// The number at the start of text, or 1 when there is none.
int64_t leading_number(std::string_view text) {
    int64_t value = 1;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // Parsing stops at the first character that is no digit, so "70_helmet" gives 70. A number too
    // large for the type reports an error and falls back to 1 below.
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc{} || end == first) {
        return 1;
    }
    return std::clamp<int64_t>(value, 1, MAX_REQUIRED);
}

int64_t record_level(const Variant& record) {
    return engine::clamped_int(engine::field(record, "level"), 1, QNV47Progress::MAX_LEVEL, 1);
}

// Reads four bytes without checking the length, so the caller must have at least that many. Going
// through unsigned char keeps a byte of 0x80 or more from spreading sign bits over the higher
// ones. The bytes 10 27 00 00 in hex give 10000.
uint32_t little_endian(std::string_view bytes) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    }
    return value;
}

// A null configuration reads like one without the key and gives the default chance. The clamp
// keeps the win threshold within the range of the draw.
double drop_chance(const Variant* config) {
    static const Variant none = Variant::object();
    const double chance =
        engine::float_field(config != nullptr ? *config : none, "v61_event_drop_chance", DEFAULT_DROP_CHANCE);
    return std::clamp(chance, 0.0, 1.0);
}

struct Contender {
    std::string owner;
    double score = 0.0;
};

// The eligible owners, one row each (the later row of an owner wins), best score first, ties by identity.
std::vector<Contender> ranked(const Variant& evidence, const Variant& accounts) {
    // The map holds its keys in identity order, which is what the stable sort below relies on to
    // settle equal scores the same way on every run.
    std::map<std::string, double> best;
    if (!evidence.is_array()) {
        return {};
    }
    for (const Variant& row : evidence) {
        const std::string owner = engine::text_field(row, "owner");
        const double score = engine::float_field(row, "score");
        const double seconds = engine::float_field(row, "seconds");
        // The comparisons are written negated so that a NaN score or duration fails them and the
        // row is skipped.
        if (owner.empty() || !engine::field(accounts, owner).is_object() || !(score > 0.0) ||
            !(seconds >= MIN_ACTIVE_SECONDS)) {
            continue;
        }
        // A later row replaces the score even when it is lower: 50 followed by 30 leaves 30. Rows
        // skipped above leave an earlier valid row standing.
        best[owner] = score;
    }
    std::vector<Contender> owners;
    for (const auto& [owner, score] : best) {
        owners.push_back({owner, score});
    }
    std::stable_sort(owners.begin(), owners.end(),
                     [](const Contender& a, const Contender& b) { return a.score > b.score; });
    return owners;
}

// The astral items of a level the account lacks: pieces in slot order, the blade last.
std::vector<std::string> missing_items(const Variant& account, int64_t level) {
    // Armor counts as owned when its id is a key of the gear object, whatever value it holds,
    // while blades are looked up in the weapons list. The order of the result matters, because
    // event_drop picks from it by index.
    std::vector<std::string> items;
    const Variant& gear = engine::field(account, "gear");
    for (const std::string_view slot : QNV15Equipment::SLOTS) {
        const std::string id = gear_id(level, slot);
        if (!engine::has_field(gear, id)) {
            items.push_back(id);
        }
    }
    const std::string blade = weapon_id(level);
    if (!records::holds(engine::field(account, "weapons"), blade)) {
        items.push_back(blade);
    }
    return items;
}

void grant(Variant& account, const std::string& item) {
    if (item.starts_with(BLADE_PREFIX)) {
        records::list_at(account, "weapons").push_back(item);
    } else {
        // Assigning 0 would overwrite a value already stored for the piece; event_drop passes only
        // ids that missing_items found absent.
        records::object_at(account, "gear")[item] = 0;
    }
}

// Trims after inserting, so the account ends with at most RECEIPTS_KEPT entries. A receipt under
// the event's id is what makes event_drop refuse a second draw for this account.
void keep_receipt(Variant& account, const std::string& event_id, const Variant& receipt) {
    Variant& receipts = records::object_at(account, "v61_event_receipts");
    receipts[event_id] = receipt;
    while (receipts.size() > RECEIPTS_KEPT) {
        receipts.erase(receipts.begin());
    }
}

} // namespace

std::string gear_id(int64_t level, std::string_view slot) {
    return "gear_v61_" + std::to_string(level) + "_" + std::string(slot);
}

std::string weapon_id(int64_t level) {
    return std::string(BLADE_PREFIX) + std::to_string(level);
}

// Integer division drops the last digit: 67 gives 60, and 99 gives 90. Level 12 rounds to 10 and
// is then raised to 50, so the result is one of LEVELS.
int64_t tier_for(int64_t level) {
    const int64_t rounded = level >= 0 ? level / 10 * 10 : 0;
    return std::clamp<int64_t>(rounded, LEVELS.front(), LEVELS.back());
}

// A share, not a percentage: 0.60 at level 50 and 0.60 + 0.0035 * 40 = 0.74 at level 90. Levels
// below 50 are not clamped here and continue the line downwards.
double armor_percent(int64_t level) {
    return 0.60 + 0.0035 * static_cast<double>(level - LEVELS.front());
}

// One seven-piece set per level, every piece tier 4 Mythic and protected by the astral formula.
void add_catalog(Variant& catalog) {
    const auto& slots = QNV15Equipment::SLOTS;
    for (size_t set = 0; set < LEVELS.size(); ++set) {
        // The index pairs LEVELS with NAMES, and in the inner loop SLOTS with LABELS, so each pair
        // of arrays must keep the same order.
        const int64_t level = LEVELS[set];
        for (size_t slot = 0; slot < slots.size(); ++slot) {
            const std::string id = gear_id(level, slots[slot]);
            catalog[id] = Variant{{"id", id},
                                  {"slot", slots[slot]},
                                  {"tier", 4},
                                  {"rarity", "Mythic"},
                                  {"name", std::string(NAMES[set]) + " • " + std::string(QNV15Equipment::LABELS[slot]) +
                                               " • Lv." + std::to_string(level)},
                                  {"required_level", level},
                                  {"v61", true}};
        }
    }
}

// Level 70 with two upgrades gives 0.67 + 0.016 = 0.686 of the slot's weight. An entry whose slot
// is unknown protects nothing.
double protection(const Variant& entry, int64_t upgrade) {
    const auto slot =
        std::find(QNV15Equipment::SLOTS.begin(), QNV15Equipment::SLOTS.end(), engine::text_field(entry, "slot"));
    if (slot == QNV15Equipment::SLOTS.end()) {
        return 0.0;
    }
    // The position found in SLOTS indexes WEIGHTS; the check above keeps the end iterator from
    // reading past the array.
    const double weight = QNV15Equipment::WEIGHTS[static_cast<size_t>(slot - QNV15Equipment::SLOTS.begin())];
    const int64_t level = engine::clamped_int(engine::field(entry, "required_level"), 0, MAX_REQUIRED, 0);
    const int64_t steps = std::clamp<int64_t>(upgrade, 0, QNV15Equipment::MAX_UPGRADE);
    return weight * (armor_percent(level) + 0.008 * static_cast<double>(steps));
}

// The result is at least 1, and record_level is too, so ids without an astral prefix pass the gate
// for every record.
int64_t required(std::string_view id) {
    if (id.starts_with(BLADE_PREFIX)) {
        return leading_number(id.substr(BLADE_PREFIX.size()));
    }
    for (const std::string_view prefix : GEAR_PREFIXES) {
        if (id.starts_with(prefix)) {
            return leading_number(id.substr(prefix.size()));
        }
    }
    return 1;
}

int64_t equip_required(const Variant& /*account*/, const std::string& id) {
    return required(id);
}

// record_level stops at MAX_LEVEL, so an id that carries a higher number, such as 500, can be worn
// by nobody.
bool can_equip(const Variant& account, const std::string& id) {
    return record_level(account) >= equip_required(account, id);
}

std::string equip_set(Variant& account, const Variant& level_value) {
    // The type test comes first because the value is read as an integer right after it; 70.0 or
    // "70" is refused instead of converted.
    if (!level_value.is_number_integer() ||
        std::find(LEVELS.begin(), LEVELS.end(), level_value.get<int64_t>()) == LEVELS.end()) {
        return INVALID_SET;
    }
    const int64_t level = level_value.get<int64_t>();
    for (const std::string_view slot : QNV15Equipment::SLOTS) {
        const std::string id = gear_id(level, slot);
        // Levels are checked before ownership, so a player who is too low gets the level message
        // even when pieces are missing too.
        if (!can_equip(account, id)) {
            return QNV68Consumables::level_message(static_cast<int>(equip_required(account, id)));
        }
    }
    // Accounts and the solo state keep gear under different keys. Both names follow from the same
    // test, so ownership is read from the record shape that is then written.
    const char* owned_key = engine::has_field(account, "gear") ? "gear" : "v15_gear";
    const char* worn_key = engine::has_field(account, "gear") ? "equipped" : "v15_equipped";
    // Runs over the whole set before the first write; checking and wearing in one loop would leave
    // a half-changed outfit when a later piece is missing.
    for (const std::string_view slot : QNV15Equipment::SLOTS) {
        if (!engine::has_field(engine::field(account, owned_key), gear_id(level, slot))) {
            return INCOMPLETE_SET;
        }
    }
    Variant& worn = records::object_at(account, worn_key);
    for (const std::string_view slot : QNV15Equipment::SLOTS) {
        worn[std::string(slot)] = gear_id(level, slot);
    }
    return "";
}

// The context points into the world and the production node and copies neither, so it must not
// outlive them. Without an active network acting as server, the flag stays false and event_drop
// does nothing; without a production node the default chance applies.
DropContext drop_context(V9World& world) {
    DropContext ctx;
    ctx.accounts = &world.accounts;
    engine::SceneTree* tree = world.get_tree();
    const auto* network = engine::find<V7Network>(tree);
    ctx.server = network != nullptr && network->active() && network->multiplayer.is_server();
    if (const auto* production = engine::find<V45Production>(tree)) {
        ctx.config = &production->config;
    }
    ctx.random_bytes = engine::secure_random_bytes;
    return ctx;
}

// Eligible owners are ranked, the leader is checked for an earlier receipt, and only then are
// random bytes taken. Every early return gives {} before anything is written to an account. Chance
// decides whether the leader wins an item, not who the winner is.
Variant event_drop(const DropContext& ctx, const std::string& event_id, const Variant& evidence, int64_t now) {
    if (!ctx.server || ctx.accounts == nullptr || !ctx.accounts->is_object() || event_id.empty()) {
        return Variant::object();
    }
    const std::vector<Contender> owners = ranked(evidence, *ctx.accounts);
    if (owners.size() < MIN_OWNERS) {
        return Variant::object();
    }
    const std::string& winner = owners.front().owner;
    // ranked accepted only owners whose account is an object, so the index finds an existing entry
    // and creates none.
    Variant& account = (*ctx.accounts)[winner];
    if (engine::has_field(engine::field(account, "v61_event_receipts"), event_id)) {
        return Variant::object();
    }
    // Without secure bytes there is no fair draw; the event stays open for this winner.
    const std::string bytes = ctx.random_bytes ? ctx.random_bytes(DRAW_BYTES) : std::string();
    if (bytes.size() < DRAW_BYTES) {
        return Variant::object();
    }
    const int64_t draw = static_cast<int64_t>(little_endian(bytes) % DRAW_RANGE);
    // A chance of 0.10 gives 1000, so draws 0 to 999 win. At 1.0 every draw lies below the
    // threshold, at 0.0 none does.
    const auto threshold = static_cast<int64_t>(drop_chance(ctx.config) * static_cast<double>(DRAW_RANGE));
    const int64_t level = tier_for(record_level(account));
    const std::vector<std::string> candidates = missing_items(account, level);
    std::string item;
    // An account that already owns the full set and the blade wins nothing, even on a lucky draw.
    // The size test also protects the modulo below from dividing by zero.
    if (draw < threshold && !candidates.empty()) {
        item = candidates[little_endian(std::string_view(bytes).substr(4)) % candidates.size()];
        grant(account, item);
    }
    const auto participants = static_cast<int64_t>(owners.size());
    // Losing draws leave a receipt as well, so repeating the call for the same event cannot roll
    // again.
    keep_receipt(
        account, event_id,
        Variant{{"time", now}, {"participants", participants}, {"tier", level}, {"draw", draw}, {"item", item}});
    if (!item.empty()) {
        account["v61_last_drop"] = Variant{{"id", item}, {"tier", level}, {"event", event_id}, {"time", now}};
    }
    return Variant{{"winner", winner}, {"item", item}, {"tier", level}, {"participants", participants}};
}

Variant event_drop(V9World& world, const std::string& event_id, const Variant& evidence, int64_t now) {
    return event_drop(drop_context(world), event_id, evidence, now);
}

void record_hit(Variant& encounter, const std::string& owner, int64_t now) {
    if (owner.empty()) {
        return;
    }
    Variant& activity = records::object_at(encounter, "v61_activity");
    Variant& times = records::object_at(activity, owner);
    // The first time is set once and the last one moves with each hit, so their difference spans
    // the owner's activity; a single hit spans zero.
    if (!engine::has_field(times, "first")) {
        times["first"] = now;
    }
    times["last"] = now;
}

} // namespace QNV61Gear
