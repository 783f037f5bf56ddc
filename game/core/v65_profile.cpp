// QNV65Profile — the login snapshot, the server's import with its revision check and limits, the
// revision record of every profile, and the client's write-back into the solo save.
#include "game/core/v65_profile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "engine/core/crypto.h"
#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "engine/core/utf8.h"
#include "game/core/game.h"
#include "game/core/record_text.h"
#include "game/core/records.h"
#include "game/creatures/v22_progress.h"
#include "game/creatures/v22_spells.h"
#include "game/items/v15_equipment.h"
#include "game/items/v20_progress.h"
#include "game/items/v47_progress.h"
#include "game/online/online.h"
#include "game/server_ops/v32_servers_standin.h"
#include "game/server_ops/v45_production.h"

using engine::Variant;

namespace QNV65Profile {

namespace {

// 32 bytes become a receipt of 64 hex digits.
constexpr size_t RECEIPT_BYTES = 32;
// How much of the player id's hash goes into the name of a per-character backup. Changing it makes
// remember look for other file names and write those backups again.
constexpr size_t CHARACTER_HASH_DIGITS = 12;
// Upper bounds for what an imported snapshot may bring. take_character and its helpers lower a
// larger value to the bound instead of turning the snapshot away.
constexpr int64_t MAX_POINTS = 300;
constexpr int64_t MAX_BULLION = 99999;
constexpr int64_t MAX_COUNT = 9999;
constexpr int64_t MAX_GEAR_LEVEL = 3;
constexpr int64_t MAX_LEARNED_SPELLS = 7;
constexpr int64_t MIN_PET_LEVEL = 1;
constexpr int64_t MAX_PET_LEVEL = 5;
constexpr const char* DEFAULT_NAME = "Explorator";
// These two marks are kept as metadata on the online node, not in the save, so they last only as
// long as that node.
constexpr const char* CONFLICT_MARK = "v65_conflict_kept";
constexpr const char* SIGNATURE_MARK = "v65_saved_signature";

// The arena and statistics records stay the server's.
constexpr std::array<std::string_view, 5> KEPT_BY_SERVER{"v47_stats", "v55_stats", "v60_arena_stats", "arena_claims",
                                                         "v8"};
// Shapes that well_formed requires of optional keys. A missing key passes, but one present with
// another type turns the whole snapshot away.
constexpr std::array<std::string_view, 8> LIST_FIELDS{"armors",  "skills",           "v22_forms", "v22_spells",
                                                      "visited", "discovered_rifts", "owned",     "companions"};
constexpr std::array<std::string_view, 11> OBJECT_FIELDS{
    "flags",   "quests",           "v7_quests",      "v8",         "adventure", "gear_levels", "cosmetics",
    "storage", "personal_storage", "spell_practice", "quest_items"};
constexpr std::array<std::string_view, 7> NUMBER_FIELDS{"xp",      "level",          "points", "coins",
                                                        "bullion", "learned_spells", "stage"};

bool absent_or(const Variant& source, std::string_view key, bool (*shape)(const Variant&)) {
    return !engine::has_field(source, key) || shape(engine::field(source, key));
}
bool is_list(const Variant& v) {
    return v.is_array();
}
bool is_object(const Variant& v) {
    return v.is_object();
}
bool is_number(const Variant& v) {
    return engine::is_number(v);
}

// An empty map passes. One negative, NaN or non-numeric count fails the whole map, and with it the
// snapshot.
bool counts_valid(const Variant& counts) {
    return std::all_of(counts.begin(), counts.end(),
                       [](const Variant& c) { return engine::is_number(c) && engine::to_float(c) >= 0.0; });
}

bool unified(const Variant& a) {
    return engine::bool_field(a, "v65_unified");
}

std::string new_receipt(const Context& ctx) {
    return engine::to_hex(ctx.random_bytes ? ctx.random_bytes(RECEIPT_BYTES)
                                           : engine::secure_random_bytes(RECEIPT_BYTES));
}

// Each call issues a new receipt, so a sync block that a device still holds from before no longer
// matches in current().
void unify(Variant& a, const Context& ctx) {
    a["v65_unified"] = true;
    a["v65_receipt"] = new_receipt(ctx);
}

// Malformed, oversized and foreign snapshots are turned away before anything changes.
bool well_formed(const Variant& a, const Variant& source, std::string_view identity) {
    // The default -1 makes a missing schema fail the comparison. The size limit is measured on the
    // canonical text, so spacing and key order in the sent message do not count.
    if (!source.is_object() || engine::to_float(engine::field(source, "schema"), -1.0) != SCHEMA ||
        engine::utf8::length(engine::canonical_json(source)) > MAX_SNAPSHOT) {
        return false;
    }
    const Variant& device = engine::field(source, "device_player_id");
    // The snapshot must come from the device whose public id belongs to the identity that logged
    // in.
    if (!device.is_string() || device.get_ref<const std::string&>() != records::public_id(identity)) {
        return false;
    }
    // Once an account is unified, the snapshot must also name the same character. Before that
    // another id is let through, and record_legacy keeps it.
    if (unified(a) &&
        record_text::of(engine::field(source, "player_id")) != record_text::of(engine::field(a, "player_id"))) {
        return false;
    }
    if (!QNV20Progress::valid(engine::field(source, "passport"))) {
        return false;
    }
    const Variant& inventory = engine::field(source, "inventory");
    const Variant& gear = engine::field(source, "gear");
    // These four are required, unlike the keys tested below, because the rebuild steps go through
    // gear and read the others as maps and lists.
    if (!inventory.is_object() || !gear.is_object() || !engine::field(source, "equipped").is_object() ||
        !engine::field(source, "weapons").is_array()) {
        return false;
    }
    const auto all = [&source](const auto& keys, bool (*shape)(const Variant&)) {
        return std::all_of(keys.begin(), keys.end(),
                           [&source, shape](std::string_view key) { return absent_or(source, key, shape); });
    };
    return all(LIST_FIELDS, is_list) && all(OBJECT_FIELDS, is_object) && all(NUMBER_FIELDS, is_number) &&
           counts_valid(inventory) && counts_valid(gear);
}

// The device last saw this very account: its receipt and the fingerprint of the account as it is now.
bool current(const Variant& a, const Variant& source) {
    const Variant& sync = engine::field(source, "sync");
    // The type tests come before the comparison, so a missing receipt or baseline cannot equal one
    // that the account lacks too. The baseline is compared with a fingerprint computed now, so any
    // change to the fingerprinted fields since the device got its sync block counts as a conflict.
    return sync.is_object() && engine::field(sync, "receipt").is_string() &&
           engine::field(sync, "baseline").is_string() &&
           engine::text_field(sync, "receipt") == engine::text_field(a, "v65_receipt") &&
           engine::text_field(sync, "baseline") == fingerprint(a);
}

// An id is known only when its row is an object. A missing table knows no ids, so everything
// filtered against it is dropped.
bool table_has(const Variant& data, std::string_view table, const std::string& id) {
    return engine::field(engine::field(data, table), id).is_object();
}

// A skill row may be the bare id or an object with an "id" field; both forms are matched.
bool skill_listed(const Variant& data, const std::string& id) {
    const Variant& skills = engine::field(data, "skills");
    return skills.is_array() && std::any_of(skills.begin(), skills.end(), [&id](const Variant& row) {
               return (row.is_string() && row.get_ref<const std::string&>() == id) ||
                      engine::text_field(row, "id") == id;
           });
}

// The texts of a list that pass the test, in order.
template <typename Known> Variant known_ids(const Variant& list, Known known) {
    // Something that is no list gives an empty list. Order and repeated ids are kept as sent.
    Variant kept = Variant::array();
    if (!list.is_array()) {
        return kept;
    }
    for (const auto& entry : list) {
        if (entry.is_string() && known(entry.get_ref<const std::string&>())) {
            kept.push_back(entry);
        }
    }
    return kept;
}

// The numbers of a map, each bounded to lo..hi; entries that are no number are dropped, a non-map is {}.
Variant capped_counts(const Variant& counts, int64_t lo, int64_t hi) {
    Variant kept = Variant::object();
    if (!counts.is_object()) {
        return kept;
    }
    for (const auto& [id, count] : counts.items()) {
        if (engine::is_number(count)) {
            // Both bounds are inclusive. With 0..9999, {"a": 12000, "b": "x"} becomes {"a": 9999}.
            kept[id] = engine::clamped_int(count, lo, hi, lo);
        }
    }
    return kept;
}

// Names one map in the account and the inclusive range for each number in it; take_character
// applies the rules after copying.
struct CountRule {
    const char* key;
    int64_t lo;
    int64_t hi;
};
// Maps of numbers that the device sends: personal storage and quest items hold at most 9999 of an item,
// companions reach level 5, and statistics only ever count up from 0.
constexpr std::array<CountRule, 5> COUNT_RULES{{
    {.key = "personal_storage", .lo = 0, .hi = MAX_COUNT},
    {.key = "quest_items", .lo = 0, .hi = MAX_COUNT},
    {.key = "v16_pet_levels", .lo = MIN_PET_LEVEL, .hi = MAX_PET_LEVEL},
    {.key = "v15_stats", .lo = 0, .hi = records::MAX_COUNTER},
    {.key = "v16_stats", .lo = 0, .hi = records::MAX_COUNTER},
}};

// What play puts into flags: marks (true or false), quest steps and world times (numbers from 0), the
// tracked quest's id and the list of opened surprises (texts). Anything else is dropped.
std::optional<Variant> checked_flag(const Variant& value) {
    if (value.is_boolean() || value.is_string()) {
        return value;
    }
    // Floats are tested before the general number case, which would match them too and make them
    // integers. So 2.5 stays 2.5, while the integer -4 becomes 0.
    if (value.is_number_float() && std::isfinite(value.get<double>())) {
        return std::clamp(value.get<double>(), 0.0, static_cast<double>(records::MAX_COUNTER));
    }
    if (value.is_number()) {
        return engine::clamped_int(value, 0, records::MAX_COUNTER, 0);
    }
    if (value.is_array()) {
        // Only the texts of a list survive; numbers or nested values in it are dropped.
        return known_ids(value, [](const std::string&) { return true; });
    }
    return std::nullopt;
}

Variant checked_flags(const Variant& flags) {
    Variant kept = Variant::object();
    if (!flags.is_object()) {
        return kept;
    }
    // A flag whose value has no accepted type, such as null or an object, disappears, and the
    // others are kept.
    for (const auto& [id, value] : flags.items()) {
        if (auto flag = checked_flag(value)) {
            kept[id] = std::move(*flag);
        }
    }
    return kept;
}

// A storage box may legitimately hold more than 9999 after a bulk deposit, so only junk and debts go.
Variant storage_boxes(const Variant& boxes) {
    Variant kept = Variant::object();
    for (const auto& [uid, box] : boxes.items()) {
        if (!box.is_object()) {
            continue;
        }
        // The chained assignment yields a reference to the stored box, so the counts written below
        // land in kept. An empty box stays as {}.
        Variant& into = kept[uid] = Variant::object();
        for (const auto& [id, count] : box.items()) {
            if (engine::is_number(count)) {
                // A count of -5 becomes 0, while 12000 stays 12000, unlike in the inventory and
                // personal storage.
                into[id] = engine::to_float(count) < 0.0 ? Variant(0) : count;
            }
        }
    }
    return kept;
}

void rebuild_inventory(Variant& a, const Variant& copy, const Variant& data) {
    Variant inventory = Variant::object();
    if (const Variant& items = engine::field(data, "items"); items.is_object()) {
        const Variant& from = engine::field(copy, "inventory");
        // The item table drives the loop, not the snapshot: each known item gets an entry and
        // unknown ids are never read. With wood and stone in the table, {"wood": 12000, "junk": 5}
        // becomes {"wood": 9999, "stone": 0}.
        for (const auto& [id, row] : items.items()) {
            inventory[id] = engine::clamped_int(engine::field(from, id), 0, MAX_COUNT, 0);
        }
    }
    a["inventory"] = std::move(inventory);
}

// The id the copy names under key, as text; the fallback only when it names none (a number names no item).
std::string named(const Variant& copy, std::string_view key, std::string_view fallback) {
    const Variant& value = engine::field(copy, key);
    return value.is_null() ? std::string(fallback) : record_text::of(value);
}

void rebuild_arms(Variant& a, const Variant& copy, const Variant& data) {
    Variant weapons = known_ids(engine::field(copy, "weapons"),
                                [&data](const std::string& id) { return table_has(data, "weapons", id); });
    // The list must not stay empty, since weapons[0] is read below as the fallback.
    if (weapons.empty()) {
        weapons = Variant::array({"sword"});
    }
    const std::string weapon = named(copy, "weapon", "sword");
    // The weapon in hand must be one of those kept. With ["axe"] owned and "bow" named, "axe" is
    // taken. This has to be read before the list is moved into the account.
    a["weapon"] = records::holds(weapons, weapon) ? Variant(weapon) : weapons[0];
    a["weapons"] = std::move(weapons);

    const Variant armors_given =
        engine::has_field(copy, "armors") ? engine::field(copy, "armors") : Variant::array({"explorer"});
    Variant armors = known_ids(armors_given, [&data](const std::string& id) { return table_has(data, "armors", id); });
    const std::string armor = named(copy, "armor", "explorer");
    // The armor worn falls back to "explorer" rather than to the first entry, because the armor
    // list may be empty.
    a["armor"] = records::holds(armors, armor) ? armor : std::string("explorer");
    a["armors"] = std::move(armors);
}

// Levels are settled before the slots are filled, because an item can be worn only if it was kept
// in gear. Ids missing from the catalog are dropped and levels end up within 0..3.
void rebuild_gear(Variant& a, const Variant& copy, const Variant& catalog) {
    Variant gear = Variant::object();
    for (const auto& [id, level] : engine::field(copy, "gear").items()) {
        if (engine::field(catalog, id).is_object()) {
            gear[id] = engine::clamped_int(level, 0, MAX_GEAR_LEVEL, 0);
        }
    }
    Variant equipped = Variant::object();
    const Variant& wanted = engine::field(copy, "equipped");
    for (const auto slot : QNV15Equipment::SLOTS) {
        const std::string id = engine::text_field(wanted, slot);
        // The item must be owned and the catalog must give it this very slot, so one item cannot
        // fill two different slots. Slot names outside SLOTS are not looked at.
        if (gear.contains(id) && engine::text_field(engine::field(catalog, id), "slot") == slot) {
            equipped[std::string(slot)] = id;
        }
    }
    a["gear"] = std::move(gear);
    a["equipped"] = std::move(equipped);
}

void rebuild_magic(Variant& a, const Variant& copy, const Variant& data) {
    // This bounds the account's own value, which by now may have been copied from the snapshot.
    if (engine::has_field(a, "learned_spells")) {
        a["learned_spells"] = engine::clamped_int(a["learned_spells"], 0, MAX_LEARNED_SPELLS, 0);
    }
    Variant forms = known_ids(engine::field(copy, "v22_forms"),
                              [](const std::string& id) { return QNV22Progress::FORMS.contains(id); });
    const std::string form = engine::text_field(copy, "v22_form");
    // The active form must be among the forms just kept, else it is cleared to "". It is looked up
    // before the list is moved.
    a["v22_form"] = records::holds(forms, form) ? form : std::string();
    a["v22_forms"] = std::move(forms);
    a["v22_spells"] = known_ids(engine::field(copy, "v22_spells"),
                                [](const std::string& id) { return QNV22Spells::SPELLS.contains(id); });
    a["skills"] =
        known_ids(engine::field(copy, "skills"), [&data](const std::string& id) { return skill_listed(data, id); });
}

void take_character(Variant& a, const Variant& copy, const Context& ctx) {
    // Stands in for a missing table and is static so that the references to it stay valid. With it
    // no item, weapon or gear id is known, which leaves an empty inventory and the sword alone.
    static const Variant none = Variant::object();
    const Variant& data = ctx.data != nullptr ? *ctx.data : none;
    const Variant& catalog = ctx.equipment != nullptr ? *ctx.equipment : none;
    // Copies first and limits afterwards, so the lines below must come after this loop. A key
    // added to FIELDS goes in as sent unless one of those later steps bounds or rebuilds it.
    for (const auto key : FIELDS) {
        if (engine::has_field(copy, key) &&
            std::find(KEPT_BY_SERVER.begin(), KEPT_BY_SERVER.end(), key) == KEPT_BY_SERVER.end()) {
            a[std::string(key)] = copy_value(engine::field(copy, key));
        }
    }
    const int64_t xp =
        engine::clamped_int(engine::field(copy, "xp"), 0, QNV47Progress::threshold(QNV47Progress::MAX_LEVEL), 0);
    a["xp"] = xp;
    // The level is worked out from the bounded xp and replaces the one in the snapshot, so the two
    // always agree.
    a["level"] = QNV47Progress::level_at(xp);
    a["v47_progress_schema"] = 1;
    a["points"] = engine::clamped_int(engine::field(copy, "points"), 0, MAX_POINTS, 0);
    a["coins"] = engine::clamped_int(engine::field(copy, "coins"), 0, records::MAX_COINS, 0);
    a["bullion"] = engine::clamped_int(engine::field(copy, "bullion"), 0, MAX_BULLION, 0);
    rebuild_inventory(a, copy, data);
    rebuild_arms(a, copy, data);
    rebuild_gear(a, copy, catalog);
    rebuild_magic(a, copy, data);
    Variant levels = Variant::object();
    // Gear levels are bounded to 0..3 like gear, but their ids are not compared with the catalog.
    // A missing map becomes {}.
    for (const auto& [id, level] : engine::field(copy, "gear_levels").items()) {
        levels[id] = engine::clamped_int(level, 0, MAX_GEAR_LEVEL, 0);
    }
    a["gear_levels"] = std::move(levels);
    a["v8"] = engine::field(copy, "v8").is_object() ? engine::field(copy, "v8") : Variant::object();
    // What was copied over came from the device: the server keeps it within what play can make.
    for (const CountRule& rule : COUNT_RULES) {
        // Works on the account's value in place, so a map the snapshot did not carry is bounded as
        // well. Absent maps are not created.
        if (engine::has_field(a, rule.key)) {
            a[rule.key] = capped_counts(a[rule.key], rule.lo, rule.hi);
        }
    }
    if (engine::has_field(a, "stage")) {
        a["stage"] = engine::clamped_int(a["stage"], 0, records::MAX_STAGE, 0);
    }
    if (engine::has_field(a, "flags")) {
        a["flags"] = checked_flags(a["flags"]);
    }
    if (engine::has_field(a, "storage")) {
        a["storage"] = storage_boxes(a["storage"]);
    }
}

// Called on the first import only and before take_character, so it preserves the online values
// that the snapshot may replace.
void record_legacy(Variant& a, const Variant& source) {
    a["v65_legacy_source_id"] = record_text::of(engine::field(source, "player_id"));
    Variant online = Variant::object();
    for (const char* key : {"level", "xp", "inventory", "coins", "gear", "equipped"}) {
        online[key] = copy_value(engine::field(a, key));
    }
    a["v65_legacy_online"] = std::move(online);
}

bool copy_save(const std::filesystem::path& to) {
    std::string text;
    // A missing save or one above the size limit stops before the write, so no backup file appears
    // and the result is false.
    return engine::read_file(records::solo_save_path(), text, records::MAX_SAVE_BYTES) &&
           engine::write_atomic(to, text);
}

} // namespace

Context context(const Game& game) {
    Context ctx;
    // The context points into the game's data without owning it, so it must not outlive the Game.
    // Without a tree or a production node, production and config keep their defaults.
    ctx.data = &game.data;
    ctx.equipment = &QNV15Equipment::init();
    if (const auto* production = game.get_tree() != nullptr ? game.get_tree()->find<V45Production>() : nullptr) {
        ctx.production = production->production;
        ctx.config = production->config;
    }
    ctx.server_id = V32Servers::server_id();
    ctx.random_bytes = engine::secure_random_bytes;
    ctx.profile = QNV32Profile::context(game);
    return ctx;
}

// Turns the solo state into the account's shape: FIELDS keep their names, while MAPS are renamed
// from the state's key to the account's. apply_confirmed does the reverse, so a change to one of
// them usually needs the same change in the other.
Variant snapshot(const Variant& s, const Context& ctx) {
    const std::string& device = ctx.profile.public_id;
    Variant snap{
        {"schema", SCHEMA},
        {"device_player_id", device},
        {"player_id", engine::has_field(s, "player_id") ? record_text::of(engine::field(s, "player_id")) : device},
        {"v47_progress_schema", 1},
    };
    for (const auto key : FIELDS) {
        if (engine::has_field(s, key)) {
            snap[std::string(key)] = copy_value(engine::field(s, key));
        }
    }
    for (const auto& rename : MAPS) {
        const Variant& value = engine::field(s, rename.state);
        // A map the state lacks is sent as {}, so the receiver finds an object under the name.
        snap[std::string(rename.account)] = value.is_null() ? Variant::object() : copy_value(value);
    }
    // Bullion is lifted out of v8 to the top level, where the import reads it; apply_confirmed
    // puts it back. A v8 with 40 bullion sends 40 here.
    snap["bullion"] = engine::int_field(engine::field(s, "v8"), "bullion");
    snap["passport"] = QNV20Progress::passport(s);
    const Variant& sync = engine::field(s, "v65_sync");
    // Returns the sync block that apply_confirmed stored last. current() decides by it whether the
    // device knew the account's latest state.
    snap["sync"] = sync.is_null() ? Variant::object() : copy_value(sync);
    return snap;
}

// Returns true only when the snapshot was accepted. A malformed one leaves the account unchanged
// and without a new notice, while the production and conflict refusals each set their own notice.
bool import_campaign(Variant& a, const Variant& source, std::string_view identity, const Context& ctx) {
    if (!a.is_object()) {
        return false;
    }
    if (ctx.production && !engine::bool_field(ctx.config, "allow_legacy_campaign_import")) {
        // The account is unified even though the import is refused, since remember ignores
        // accounts that are not.
        if (!unified(a)) {
            unify(a, ctx);
        }
        a["v65_sync_notice"] = PRODUCTION_NOTICE;
        return false;
    }
    if (!well_formed(a, source, identity)) {
        return false;
    }
    QNV47Progress::ensure(a);
    const bool older = !unified(a);
    // Only a unified account can conflict. An older one has no receipt from unify yet, so its
    // first import is settled by xp further down.
    if (!older && !current(a, source)) {
        a["v65_sync_notice"] = CONFLICT_NOTICE;
        return false;
    }
    if (older) {
        // Must come before take_character, which overwrites these values.
        record_legacy(a, source);
    }
    // The progress migration writes to its argument, so it works on a copy and the snapshot stays
    // as received.
    Variant copy = copy_value(source);
    QNV47Progress::ensure(copy);
    // Taken by value, because take_character replaces the account's gear.
    const Variant old_gear = engine::field(a, "gear").is_object() ? a["gear"] : Variant::object();
    // On a first import the record with more xp wins and a tie goes to the snapshot. With 500 xp
    // online and 400 in the snapshot the online character stays, and only the passport, schema and
    // receipt steps below run. Later imports have passed the conflict check and are always taken.
    if (!older || engine::float_field(copy, "xp") >= engine::float_field(a, "xp")) {
        take_character(a, copy, ctx);
        if (older) {
            for (const auto& [id, level] : old_gear.items()) {
                // Gear that only the online account had is added back at its old level. Where both
                // had an item, the level from the snapshot stays.
                if (!a["gear"].contains(id)) {
                    a["gear"][id] = level;
                }
            }
        }
    }
    // The passport is merged even when the online character was kept. It precedes the schema step,
    // which discovers eras from the record's progress.
    QNV20Progress::import_progress(a, engine::field(source, "passport"));
    QNV32Profile::ensure(a, identity, ctx.profile);
    // The new receipt retires the one this snapshot carried, so sending the same snapshot a second
    // time is refused.
    unify(a, ctx);
    a["v65_sync_notice"] = RESTORED_NOTICE;
    return true;
}

// Build this after the last change to the account: receipt and baseline are what current()
// compares on the next import, and a baseline from an earlier state would be taken for a conflict.
Variant wire(const Variant& a, const Context& ctx) {
    return Variant{{"schema", SCHEMA},
                   {"receipt", engine::text_field(a, "v65_receipt")},
                   {"baseline", fingerprint(a)},
                   {"server", ctx.server_id}};
}

void apply_confirmed(Variant& s, const Variant& a) {
    if (!s.is_object()) {
        s = Variant::object();
    }
    // A key the account lacks keeps its local value, so solo data that is not part of the account
    // survives.
    for (const auto key : FIELDS) {
        if (engine::has_field(a, key)) {
            s[std::string(key)] = copy_value(engine::field(a, key));
        }
    }
    for (const auto& rename : MAPS) {
        // Unlike the fields above, a map missing from the account becomes {} locally, so old local
        // contents do not linger.
        const Variant& value = engine::field(a, rename.account);
        s[std::string(rename.state)] = value.is_null() ? Variant::object() : copy_value(value);
    }
    for (const auto key : SERVER_FIELDS) {
        if (engine::has_field(a, key)) {
            s[std::string(key)] = copy_value(engine::field(a, key));
        }
    }
    s["v47_progress_schema"] = 1;
    s["v15_gear_mode"] = engine::bool_field(a, "v15_gear_mode", true);
    s["player_id"] = copy_value(engine::field(a, "player_id"));
    // Follows the field loop, which may replace v8 as a whole and would otherwise overwrite this
    // number.
    records::object_at(s, "v8")["bullion"] = engine::int_field(a, "bullion");
    const Variant& sync = engine::field(a, "v65_sync");
    s["v65_sync"] = sync.is_null() ? Variant::object() : copy_value(sync);
    s["v65_unified"] = true;
    // The account's name comes first, then the local one, then the default. Both name keys get the
    // same text.
    const std::string name = engine::text_field(a, "display_name", engine::text_field(s, "display_name", DEFAULT_NAME));
    s["display_name"] = name;
    s["v78_character_name"] = name;
    s["v46_cosmetic"] = engine::text_field(a, "v46_cosmetic");
}

// All backups are made before write_character puts the online character into the solo save.
// Accounts that are not unified are ignored.
void remember(QNOnline& online, const Variant& a, Game& game) {
    if (!unified(a)) {
        return;
    }
    if (game.has_save()) {
        const std::string character = engine::sha256_hex(record_text::of(engine::field(a, "player_id")));
        // The hash gives a file name of fixed length and plain hex digits, whatever characters the
        // player id contains.
        const auto per_character =
            records::solo_save_path(".v82-before-online-" + character.substr(0, CHARACTER_HASH_DIGITS));
        // This backup and the one below are written only while their file is missing, so later
        // logins do not replace the earliest copy.
        if (!engine::file_exists(per_character)) {
            copy_save(per_character);
        }
        if (!engine::file_exists(records::solo_save_path(".before_v65"))) {
            copy_save(records::solo_save_path(".before_v65"));
        }
        // The conflict is recognised by the opening words of the notice, so rewording the notice
        // means changing this text too. The mark limits this copy to one per online node.
        if (engine::text_field(a, "v65_sync_notice").starts_with("The server has newer") &&
            !online.has_meta(CONFLICT_MARK)) {
            copy_save(records::solo_save_path(".v65-conflict"));
            online.set_meta(CONFLICT_MARK, true);
        }
    }
    apply_confirmed(online.saved_state, a);
    const std::string signature = engine::sha256_hex(stable(online.saved_state));
    // An unchanged character is not written again. The signature is stored only after a successful
    // write, so a failed one is tried again on the next call.
    if (engine::to_text(online.get_meta(SIGNATURE_MARK)) != signature && game.write_character(online.saved_state)) {
        online.set_meta(SIGNATURE_MARK, signature);
    }
}

Variant canonical(const Variant& a) {
    Variant form = Variant::object();
    for (const auto key : FIELDS) {
        // v8 is left out and only its bullion is represented, by the number below, so other
        // changes inside v8 do not cause a conflict.
        if (key != "v8" && engine::has_field(a, key)) {
            form[std::string(key)] = copy_value(engine::field(a, key));
        }
    }
    for (const char* key : {"gear", "equipped"}) {
        const Variant& value = engine::field(a, key);
        // Missing, null and empty maps all take the same form, so the difference between them does
        // not change the fingerprint.
        form[key] = value.is_null() ? Variant::object() : copy_value(value);
    }
    form["bullion"] = engine::int_field(a, "bullion");
    return form;
}

std::string fingerprint(const Variant& a) {
    // Devices send this value back as their baseline. A change to canonical or stable makes the
    // baselines they already hold differ, and their next import then ends as a conflict.
    return engine::sha256_hex(stable(canonical(a)));
}

// Keys in code point order (which is UTF-8 byte order) and every number as a double: the canonical JSON form.
std::string stable(const Variant& v) {
    // A level stored as 3 and one stored as 3.0 give the same text, so a number's storage type
    // does not affect fingerprints or save signatures.
    return engine::canonical_json(v);
}

Variant copy_value(const Variant& v) {
    return v;
}

} // namespace QNV65Profile
