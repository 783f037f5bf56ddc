// Fuzzes the campaign passport as a client sends it and the account it is imported into: each input builds a
// passport from its seven keys (each present or not, in range, out of range or any malformed value, plus
// stray keys) and an account with any imported tier, renumbering mark and era. Nothing may crash or throw, the
// tier stays in 0..5 and is 0 for a passport that does not pass, and an import never lowers the account's tier
// nor changes anything for a passport that does not pass.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/core/json.h"
#include "engine/core/variant.h"
#include "fuzz/findings.h"
#include "fuzz/fuzz_bytes.h"
#include "game/items/v20_progress.h"

using engine::Variant;
using fuzz_support::Bytes;

namespace {

constexpr int MAX_ROUNDS = 6;

[[noreturn]] void fail(const char* what, const Variant& value) {
    fuzz_support::fail("passport_fuzz", what, value);
}

double coordinate(Bytes& in) {
    static constexpr double SPECIAL[] = {0.0, 3.0, 3.5, 6.0, 7.0, 9.0, -1.0, 1e300, -0.0};
    return in.byte() < 128 ? static_cast<double>(static_cast<int8_t>(in.byte()) % 12) : in.pick(SPECIAL);
}

Variant number(Bytes& in, int64_t hi) {
    switch (in.byte() % 4) {
    case 0:
        return static_cast<int64_t>(in.byte() % (hi + 1));
    case 1:
        return static_cast<double>(in.byte() % (hi + 1));
    case 2:
        return static_cast<int64_t>(static_cast<int8_t>(in.byte()));
    default:
        return fuzz_support::malformed(in, coordinate);
    }
}

Variant boolean(Bytes& in) {
    return in.byte() % 4 != 0 ? Variant(in.byte() % 2 == 0) : fuzz_support::malformed(in, coordinate);
}

Variant steps(Bytes& in) {
    if (in.byte() % 5 == 0) {
        return fuzz_support::malformed(in, coordinate);
    }
    Variant list = Variant::array();
    const int count = in.byte() % 8 == 0 ? in.byte() % 8 : 5;
    for (int k = 0; k < count; ++k) {
        list.push_back(in.byte() % 3 != 0 ? Variant(3) : number(in, 3));
    }
    return list;
}

// Each key present or not; a stray key now and then.
Variant proof(Bytes& in) {
    Variant p = Variant::object();
    const auto maybe = [&in, &p](const char* key, auto make) {
        if (in.byte() % 8 != 0) {
            p[key] = make();
        }
    };
    maybe("stage", [&in] { return number(in, 9); });
    maybe("ancient", [&in] { return boolean(in); });
    maybe("ancient_step", [&in] { return number(in, 6); });
    maybe("medieval", [&in] { return steps(in); });
    maybe("present", [&in] { return boolean(in); });
    maybe("present_step", [&in] { return number(in, 7); });
    maybe("industrial", [&in] { return boolean(in); });
    if (in.byte() % 16 == 0) {
        p["extra"] = fuzz_support::malformed(in, coordinate);
    }
    return in.byte() % 32 == 0 ? fuzz_support::malformed(in, coordinate) : p;
}

Variant account(Bytes& in) {
    Variant a = Variant::object();
    if (in.byte() % 3 != 0) {
        a["v20_progress"] = in.byte() % 4 != 0 ? Variant{{"tier", number(in, 6)}, {"source", "local_campaign_import"}}
                                               : fuzz_support::malformed(in, coordinate);
    }
    if (in.byte() % 2 == 0) {
        a["v25_progress_schema"] = in.byte() % 2 == 0 ? Variant(25) : number(in, 30);
    }
    a["era"] = number(in, 6);
    return in.byte() % 32 == 0 ? fuzz_support::malformed(in, coordinate) : a;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    Variant a = account(in);
    for (int round = 0; round < MAX_ROUNDS && !in.empty(); ++round) {
        const Variant p = proof(in);
        const bool valid = QNV20Progress::valid(p);
        const int tier = QNV20Progress::tier(p);
        if (tier < 0 || tier > 5 || (!valid && tier != 0)) {
            fail("the tier is outside 0..5 or not 0 for a passport that does not pass", p);
        }
        const Variant before = a;
        const int held = QNV20Progress::stored_tier(a);
        const bool imported = QNV20Progress::import_progress(a, p);
        if (imported != (valid && before.is_object())) {
            fail("the import answered against the passport's check", p);
        }
        if (!imported && a != before) {
            fail("a refused import changed the account", a);
        }
        if (QNV20Progress::stored_tier(a) < held || (imported && QNV20Progress::stored_tier(a) < tier)) {
            fail("an import lowered the tier or fell short of the passport's", a);
        }
        if (imported && !QNV20Progress::allows(a, engine::int_field(a, "era"))) {
            fail("an import left the account in an era it may not enter", a);
        }
    }
    return 0;
}
