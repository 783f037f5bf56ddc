// v9_journal — the ledger journal's entries: their framing and checksum, the append, and the replay up to the
// first torn or damaged entry.
#include "game/online/v9_world_journal.h"

#include <array>

#include "engine/core/crypto.h"
#include "engine/core/files.h"
#include "engine/core/json.h"

using engine::Variant;

namespace v9_journal {

namespace {

// Turns ledger changes into checksummed binary entries and plays them back onto a ledger record.
// changed_rows and account_rows build the JSON body, encode puts size and checksum in front, and
// append hands the result to the file in one call. On the way back replay_file loads the bytes,
// and replay checks each entry before apply_rows and apply_values edit the caller's ledger in
// place. The two lists of names below bound what a replayed entry can touch.
constexpr int MAX_DEPTH = 64;
// The tables an entry may change row by row, and the values it may replace whole; nothing else is applied.
constexpr std::array<const char*, 7> ROW_TABLES{"accounts", "structures", "gathered",       "claimed",
                                                "raids",    "v44_rooms",  "v58_leaderboard"};
constexpr std::array<const char*, 3> WHOLE_VALUES{"revision", "v38_market", "v58_matches"};

// Writes the lowest byte first, so 300 (0x12C) becomes 2C 01 00 00; get_u32 has to read the same
// order.
void put_u32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFFU));
    }
}

uint32_t get_u32(std::string_view bytes) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        // Going through unsigned char keeps a byte such as 0xFF from being sign-extended over the
        // bits already gathered.
        value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<size_t>(i)]);
    }
    return value;
}

// The first four bytes of the payload's SHA-256: any flipped bit or cut payload shows.
uint32_t checksum(std::string_view payload) {
    const std::string hex = engine::sha256_hex(payload);
    return static_cast<uint32_t>(std::stoul(hex.substr(0, 8), nullptr, 16));
}

// A record without an epoch counts as epoch 0.
int64_t epoch_of(const Variant& record, std::string_view field) {
    return engine::clamped_int(engine::field(record, field), 0, INT64_MAX, 0);
}

void apply_rows(const Variant& rows, Variant& ledger) {
    for (const char* table : ROW_TABLES) {
        const Variant& changed = engine::field(rows, table);
        if (!changed.is_object()) {
            continue;
        }
        Variant& target = ledger[table];
        if (!target.is_object()) {
            target = Variant::object();
        }
        for (const auto& [key, row] : changed.items()) {
            // A row is replaced whole, never merged: {"a": null, "b": {...}} erases a and
            // overwrites all of b.
            if (row.is_null()) {
                target.erase(key);
            } else {
                target[key] = row;
            }
        }
    }
}

void apply_values(const Variant& values, Variant& ledger) {
    for (const char* name : WHOLE_VALUES) {
        // Testing for the key keeps an absent value apart from one given as null, which is stored.
        if (values.is_object() && values.contains(name)) {
            ledger[name] = engine::field(values, name);
        }
    }
    // The loop has copied revision as it came; a number is rewritten here as a non-negative
    // integer, so -3 ends as 0.
    if (engine::field(values, "revision").is_number()) {
        ledger["revision"] = engine::clamped_int(engine::field(values, "revision"), 0, INT64_MAX, 0);
    }
}

} // namespace

std::string encode(const Variant& entry) {
    const std::string payload = engine::to_json(entry);
    std::string out;
    out.reserve(HEADER_BYTES + payload.size());
    put_u32(out, static_cast<uint32_t>(payload.size()));
    put_u32(out, checksum(payload));
    out += payload;
    return out;
}

std::string append(const std::filesystem::path& file, const Variant& entry) {
    if (file.empty()) {
        return "no journal file";
    }
    return engine::append_synced(file, encode(entry), engine::PRIVATE_FILE_MODE);
}

void changed_rows(const Variant& before, const Variant& after, const char* table, Variant& rows) {
    if (before == after) {
        return;
    }
    Variant changed = Variant::object();
    if (after.is_object()) {
        for (const auto& [key, row] : after.items()) {
            const auto found = before.is_object() ? before.find(key) : before.end();
            if (found == before.end() || *found != row) {
                changed[key] = row;
            }
        }
    }
    if (before.is_object()) {
        // Going from {a:1, b:2} to {b:3, c:4}, the first loop gives b:3 and c:4, and this one adds
        // a:null.
        for (const auto& [key, row] : before.items()) {
            if (!after.is_object() || !after.contains(key)) {
                changed[key] = nullptr;
            }
        }
    }
    rows[table] = std::move(changed);
}

Variant account_rows(const Variant& accounts, const std::vector<std::string>& ids, int64_t revision) {
    Variant rows = Variant::object();
    for (const std::string& id : ids) {
        const Variant& account = engine::field(accounts, id);
        rows[id] = account.is_object() ? account : Variant();
    }
    // The entry has no "epoch" yet, and replay would read that as 0 and skip it for any snapshot
    // of a later epoch, so one has to be added before the entry is appended.
    return Variant{{"rows", {{"accounts", std::move(rows)}}}, {"set", {{"revision", revision}}}};
}

Replayed replay(std::string_view bytes, Variant& ledger) {
    Replayed out;
    const int64_t snapshot_epoch = epoch_of(ledger, EPOCH_FIELD);
    while (out.good_bytes < bytes.size()) {
        const std::string_view rest = bytes.substr(out.good_bytes);
        // get_u32 reads fixed offsets without a check, and the subtraction below would wrap with
        // fewer than eight bytes left.
        if (rest.size() < HEADER_BYTES) {
            out.stopped = "torn entry header at byte " + std::to_string(out.good_bytes);
            return out;
        }
        const size_t length = get_u32(rest);
        if (length > MAX_ENTRY_BYTES || length > rest.size() - HEADER_BYTES) {
            out.stopped = "torn or oversized entry at byte " + std::to_string(out.good_bytes);
            return out;
        }
        const std::string_view payload = rest.substr(HEADER_BYTES, length);
        Variant entry;
        if (checksum(payload) != get_u32(rest.substr(4)) ||
            !engine::parse_json(payload, entry, {MAX_ENTRY_BYTES, MAX_DEPTH}) || !entry.is_object()) {
            out.stopped = "damaged entry at byte " + std::to_string(out.good_bytes);
            return out;
        }
        // Counted before the epoch test, so a skipped entry still moves the loop on and is part of
        // good_bytes.
        out.good_bytes += HEADER_BYTES + length;
        // Against a snapshot at epoch 5, an entry of epoch 4 is skipped and one of epoch 5 is
        // applied.
        if (epoch_of(entry, "epoch") < snapshot_epoch) {
            continue;
        }
        apply_rows(engine::field(entry, "rows"), ledger);
        apply_values(engine::field(entry, "set"), ledger);
        ++out.applied;
    }
    return out;
}

Replayed replay_file(const std::filesystem::path& file, Variant& ledger) {
    std::string bytes;
    if (file.empty() || !engine::file_exists(file)) {
        return {};
    }
    // Unlike a missing file, a failed read sets `stopped`, so the caller can tell the two apart.
    if (!engine::read_file(file, bytes, MAX_ENTRY_BYTES * 2)) {
        Replayed unreadable;
        unreadable.stopped = "unreadable journal";
        return unreadable;
    }
    return replay(bytes, ledger);
}

} // namespace v9_journal
