// The ledger journal: beside the ledger snapshot, an append-only file of the records each write changed. Every
// entry is a 4-byte length, a 4-byte checksum and that many bytes of JSON {"epoch", "rows", "set"}: "rows"
// maps a table of the ledger record to its changed keys (a row, or null for a removed one), "set" replaces
// whole values. An entry belongs to the snapshot whose journal_epoch it carries; a newer snapshot already
// holds it. Replay stops at the first torn or damaged entry, so a cut write applies nothing of itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/variant.h"

namespace v9_journal {

inline constexpr size_t HEADER_BYTES = 8;
// An entry is outside input: one larger than a whole ledger is damage, not a record.
inline constexpr size_t MAX_ENTRY_BYTES = size_t{64} << 20;
inline constexpr const char* EPOCH_FIELD = "journal_epoch";

// The header and payload of one entry.
std::string encode(const engine::Variant& entry);
// Appends one entry and syncs the file; "" or the reason.
std::string append(const std::filesystem::path& file, const engine::Variant& entry);

// Puts into rows[table] the rows of `after` that differ from the copy `before`, a removed one as null; nothing
// when the two are equal.
void changed_rows(const engine::Variant& before, const engine::Variant& after, const char* table,
                  engine::Variant& rows);
// An entry's {"rows", "set"} that stores these accounts whole (a missing one as removed) and the revision.
engine::Variant account_rows(const engine::Variant& accounts, const std::vector<std::string>& ids, int64_t revision);

struct Replayed {
    int applied = 0;
    // Bytes of whole, valid entries read.
    size_t good_bytes = 0;
    // "" when the journal read to its end; else why the rest was left unapplied.
    std::string stopped;
};

// Applies the entries of a journal's bytes to a ledger record in order, up to the first torn or damaged one;
// entries of an older epoch than the record's are skipped (its snapshot holds them).
Replayed replay(std::string_view bytes, engine::Variant& ledger);
// The same for a journal file; a missing file replays nothing.
Replayed replay_file(const std::filesystem::path& file, engine::Variant& ledger);

} // namespace v9_journal
