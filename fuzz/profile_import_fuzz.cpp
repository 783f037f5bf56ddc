// Fuzzes the server's import of a login snapshot and the schema-32 repair of account records. The first input
// byte picks the form: bit 0 lays the parsed JSON over a well-formed snapshot (so the deeper rules run),
// bit 1 gives the account a matching revision, bit 2 uses the parsed value as the account itself. Nothing
// may throw or crash, and the records must keep their invariants.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/json.h"
#include "engine/core/variant.h"
#include "fuzz/findings.h"
#include "game/core/records.h"
#include "game/core/v32_profile.h"
#include "game/core/v65_profile.h"

using engine::Variant;

namespace {

// Sixty-four hex digits; only the first 32 go into the public id, both in the context's profile
// and in the base snapshot, so the two name the same player.
const std::string IDENTITY = "00112233445566778899aabbccddeeff"
                             "ffeeddccbbaa99887766554433221100";
const Variant NONE = Variant::object();
// The whole catalogue the import sees here. Its three items fix the inventory size that
// check_imported expects.
const Variant DATA{
    {"items", {{"wood", NONE}, {"stone", NONE}, {"crystal", NONE}}},
    {"weapons", {{"sword", NONE}, {"bow", NONE}}},
    {"armors", {{"explorer", NONE}, {"leather", NONE}}},
    {"skills", Variant::array({{{"id", "damage"}}})},
};
const Variant GEAR{{"helm_1", {{"slot", "helmet"}}}, {"boots_1", {{"slot", "boots"}}}};

// Built on the first call, after the globals above exist, and then kept for the process. The
// context stores pointers to DATA and GEAR, so both must outlive it and stay at their addresses.
const QNV65Profile::Context& context() {
    static const QNV65Profile::Context ctx = [] {
        QNV65Profile::Context c;
        c.data = &DATA;
        c.equipment = &GEAR;
        // Fixed bytes instead of random ones keep a run repeatable: the same input gives the same
        // result.
        c.random_bytes = [](size_t n) { return std::string(n, 'r'); };
        c.profile = {.player_name = "Ana", .public_id = "vmn_" + IDENTITY.substr(0, 32)};
        return c;
    }();
    return ctx;
}

[[noreturn]] void fail(const char* what, const Variant& value) {
    fuzz_support::fail("profile_import_fuzz", what, value);
}

// Both bounds are inclusive, and a whole value stored as a float passes: for 0 to 5, 3.0 is
// accepted, while 2.5 and 6 are not.
bool whole_in(const Variant& v, double lo, double hi) {
    return engine::is_number(v) && engine::to_float(v) == std::trunc(engine::to_float(v)) &&
           engine::to_float(v) >= lo && engine::to_float(v) <= hi;
}

// A quest step or a world time: a finite number from 0 up to the counter bound.
bool whole_or_time(const Variant& v) {
    return engine::is_number(v) && engine::to_float(v) >= 0.0 &&
           engine::to_float(v) <= static_cast<double>(records::MAX_COUNTER);
}

// Run after an ensure and again after an accepted import. A value that is no object is skipped,
// since with bit 2 the account can be any JSON value, such as a list.
void check_schema(const Variant& a) {
    if (!a.is_object()) {
        return;
    }
    for (const char* key : {"player_id", "display_name", "auth_links", "quest_items", "v32_map", "v32_schema",
                            "v32_nexus_quest", "personal_storage", "xp", "level", "mana"}) {
        if (!a.contains(key)) {
            fail("a schema key is missing", a);
        }
    }
    const Variant& rifts = engine::field(a, "discovered_rifts");
    if (!rifts.is_array()) {
        fail("discovered_rifts is not a list", a);
    }
    // Each era is compared with those before it as an integer, so [2, 2.0] counts as a repeat.
    // With six possible eras a seventh entry must fail one of the two checks, which keeps the
    // nested loop short.
    for (size_t i = 0; i < rifts.size(); ++i) {
        if (!whole_in(rifts[i], 0, 5)) {
            fail("discovered_rifts holds no era", a);
        }
        for (size_t j = 0; j < i; ++j) {
            if (engine::to_int(rifts[j]) == engine::to_int(rifts[i])) {
                fail("discovered_rifts holds an era twice", a);
            }
        }
    }
    if (!engine::field(a, "v32_legendary").is_array() || engine::int_field(a, "v41_nexus_layout") != 1) {
        fail("legendary list or hub layout missing", a);
    }
}

// A value that is no map passes silently, so a caller that needs a map has to check that itself.
// Fractions pass too; only the range is tested.
void check_counts(const Variant& a, const char* key, double hi) {
    const Variant& counts = engine::field(a, key);
    if (!counts.is_object()) {
        return;
    }
    for (const auto& [id, count] : counts.items()) {
        if (!engine::is_number(count) || engine::to_float(count) < 0.0 || engine::to_float(count) > hi) {
            fail("a count is out of range", a);
        }
    }
}

void check_imported(const Variant& a) {
    const Variant& inventory = engine::field(a, "inventory");
    // Only the number of entries is compared. A snapshot that sends just wood must still leave
    // three entries, one for each item in DATA.
    if (!inventory.is_object() || inventory.size() != DATA["items"].size()) {
        fail("inventory is not one count per known item", a);
    }
    check_counts(a, "inventory", 9999);
    check_counts(a, "personal_storage", 9999);
    check_counts(a, "quest_items", 9999);
    check_counts(a, "gear", 3);
    for (const auto& [uid, box] : engine::field(a, "storage").items()) {
        if (!box.is_object()) {
            fail("a storage box is not a map", a);
        }
        // Unlike the counts above, those in a storage box have no upper limit here.
        for (const auto& [id, count] : box.items()) {
            if (!engine::is_number(count) || engine::to_float(count) < 0.0) {
                fail("a storage count is negative or no number", a);
            }
        }
    }
    if (!whole_in(engine::field(a, "coins"), 0, 1e8) || !whole_in(engine::field(a, "bullion"), 0, 99999) ||
        !whole_in(engine::field(a, "points"), 0, 300) || !whole_in(engine::field(a, "level"), 1, 99)) {
        fail("a clamped number is out of range", a);
    }
    const Variant& weapons = engine::field(a, "weapons");
    if (!weapons.is_array() || weapons.empty() || !records::holds(weapons, engine::text_field(a, "weapon"))) {
        fail("the wielded weapon is not among the weapons", a);
    }
}

// The fields the device sent, as the account now holds them: each within what play can make.
void check_sent(const Variant& a, const Variant& source) {
    // A field the snapshot lacks is skipped, so what the account already held there is not judged.
    // This loop comes first because check_counts lets a non-map through.
    for (const char* key : {"v15_stats", "v16_stats", "v16_pet_levels", "flags"}) {
        if (engine::has_field(source, key) && !engine::field(a, key).is_object()) {
            fail("a map the device sent is no map", a);
        }
    }
    for (const char* key : {"v15_stats", "v16_stats"}) {
        if (engine::has_field(source, key)) {
            check_counts(a, key, records::MAX_COUNTER);
        }
    }
    if (engine::has_field(source, "v16_pet_levels")) {
        for (const auto& [kind, level] : engine::field(a, "v16_pet_levels").items()) {
            if (!whole_in(level, 1, 5)) {
                fail("a pet level is outside 1..5", a);
            }
        }
    }
    if (engine::has_field(source, "stage") && !whole_in(engine::field(a, "stage"), 0, records::MAX_STAGE)) {
        fail("the stage is no stage of the story", a);
    }
    if (engine::has_field(source, "flags")) {
        for (const auto& [id, flag] : engine::field(a, "flags").items()) {
            // Booleans, strings and lists pass. A number needs only to be in range, not whole: 2.5
            // is accepted and -1 is not.
            if (flag.is_null() || flag.is_object() || (flag.is_number() && !whole_or_time(flag))) {
                fail("a flag is of a kind play never makes", a);
            }
        }
    }
}

// The pieces have to agree with the context: helm_1 is both owned and worn, in the slot GEAR gives
// it, and the weapon and item are in DATA.
Variant base_snapshot() {
    Variant s{{"player_id", "vmn_" + IDENTITY.substr(0, 32)},
              {"xp", 100},
              {"inventory", {{"wood", 2}}},
              {"weapons", Variant::array({"sword"})},
              {"v15_gear", {{"helm_1", 1}}},
              {"v15_equipped", {{"helmet", "helm_1"}}},
              {"v8", {{"quest_steps", Variant::array({0, 0, 0, 0, 0})}}}};
    return QNV65Profile::snapshot(s, context());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The mode byte needs at least one byte of input, and size - 1 below would wrap around at
    // zero.
    if (size == 0) {
        return 0;
    }
    const uint8_t mode = data[0];
    Variant parsed;
    // The result is not checked, so text that fails to parse still goes through the steps below
    // with whatever parsed then holds.
    engine::parse_json(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), parsed,
                       {.max_bytes = 1 << 16, .max_depth = 32});

    // An account at 0 XP takes any imported character, so the limits below always apply to it.
    Variant account = (mode & 4) != 0 ? parsed : Variant{{"xp", 0}, {"v47_progress_schema", 1}, {"coins", 5}};
    QNV32Profile::ensure(account, IDENTITY, context().profile);
    check_schema(account);
    // ensure works in place, so the text of the first result is kept to compare with the second.
    const std::string once = engine::canonical_json(account);
    QNV32Profile::ensure(account, IDENTITY, context().profile);
    if (engine::canonical_json(account) != once) {
        fail("ensure is not idempotent", account);
    }

    Variant source = parsed;
    if ((mode & 1) != 0 && parsed.is_object()) {
        source = base_snapshot();
        // Only top-level keys are laid over, each replacing the whole value: {"inventory":
        // {"stone": 5}} drops the base's 2 wood but keeps its xp and gear.
        for (const auto& [key, value] : parsed.items()) {
            source[key] = value;
        }
    }
    if ((mode & 2) != 0 && account.is_object() && source.is_object()) {
        // Both marks are set before wire reads the account, and sync is written after the overlay,
        // so it replaces any sync the input carried.
        account["v65_unified"] = true;
        account["v65_receipt"] = "receipt";
        source["sync"] = QNV65Profile::wire(account, context());
    }
    // Taken after the marks above, so a bit 1 run counts as unified in the checks below.
    const Variant before = account;
    if (QNV65Profile::import_campaign(account, source, IDENTITY, context())) {
        check_schema(account);
        // With bit 2 the account's starting values come from the input, so the value limits are
        // checked only if it was already unified; the schema is checked either way.
        if ((mode & 4) == 0 || engine::bool_field(before, "v65_unified")) {
            check_imported(account);
            check_sent(account, source);
        }
    } else if (account.is_object()) {
        // The notice is removed from two copies, so a refusal may change it without counting as a
        // changed character, and a failure still prints the account as it stands.
        Variant unchanged = account;
        unchanged.erase("v65_sync_notice");
        Variant expected = before;
        expected.erase("v65_sync_notice");
        // The account's progress ensure may tidy its own numbers before the revision check.
        if (QNV65Profile::fingerprint(unchanged) != QNV65Profile::fingerprint(expected) &&
            engine::bool_field(before, "v65_unified")) {
            fail("a refused snapshot changed the character", account);
        }
    }
    return 0;
}
