// Fuzzes the ledger journal's replay, which reads a file another run may have left torn or damaged. The input is
// either the journal's bytes as they stand, or payloads the target frames as whole entries (so the checksum
// passes and the rows reach the ledger), cut at a byte the input chooses. The replay may not crash or throw,
// reads no more than it is given, and replaying only the whole entries it kept gives the same ledger again.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/json.h"
#include "engine/core/variant.h"
#include "fuzz/findings.h"
#include "fuzz/fuzz_bytes.h"
#include "game/online/v9_world_journal.h"

using engine::Variant;
using fuzz_support::Bytes;

namespace {

constexpr size_t MAX_ENTRIES_PER_INPUT = 6;

Variant fixture() {
    return Variant{{"journal_epoch", 3},
                   {"revision", 7},
                   {"accounts", {{"a", {{"seq", 1}}}, {"b", {{"seq", 2}}}}},
                   {"structures", Variant::array({1, 2})},
                   {"v44_rooms", nullptr}};
}

// Payloads are separated by a zero byte; each is JSON where it parses, else a text.
std::string framed_journal(std::string_view rest, Bytes& in) {
    std::string journal;
    size_t start = 0;
    for (size_t n = 0; n < MAX_ENTRIES_PER_INPUT && start <= rest.size(); ++n) {
        const size_t end = std::min(rest.find('\0', start), rest.size());
        const std::string_view payload = rest.substr(start, end - start);
        journal += v9_journal::encode(engine::parse_json_or(payload, Variant(std::string(payload))));
        start = end + 1;
    }
    // A torn write: the journal ends anywhere inside its last bytes.
    const size_t cut = in.byte() % 16;
    return journal.substr(0, journal.size() - std::min(cut, journal.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    const bool framed = in.byte() % 2 == 0;
    const uint8_t cut_byte = in.byte();
    const std::string_view rest(reinterpret_cast<const char*>(data) + std::min<size_t>(size, 2),
                                size - std::min<size_t>(size, 2));
    Bytes cut_in(&cut_byte, 1);
    const std::string journal = framed ? framed_journal(rest, cut_in) : std::string(rest);

    Variant ledger = fixture();
    const v9_journal::Replayed replayed = v9_journal::replay(journal, ledger);
    if (replayed.good_bytes > journal.size() || replayed.applied < 0) {
        fuzz_support::fail("ledger_journal_fuzz", "the replay read past its bytes",
                           std::to_string(replayed.good_bytes));
    }
    if (replayed.stopped.empty() && replayed.good_bytes != journal.size()) {
        fuzz_support::fail("ledger_journal_fuzz", "the replay left bytes unread without saying why",
                           std::to_string(replayed.good_bytes));
    }
    Variant again = fixture();
    const v9_journal::Replayed kept =
        v9_journal::replay(std::string_view(journal).substr(0, replayed.good_bytes), again);
    if (!kept.stopped.empty() || kept.applied != replayed.applied || again != ledger) {
        fuzz_support::fail("ledger_journal_fuzz", "the whole entries kept replay to another ledger", again);
    }
    return 0;
}
