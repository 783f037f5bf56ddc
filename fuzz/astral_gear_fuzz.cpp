// Fuzzes the astral gear rules on records a client or a damaged ledger might hold: each input builds an
// account or solo state from its equipment keys (present or not, well formed or any malformed value), then
// runs whole-set equips with any level value, loadout groups on and off, and event drops over a small ledger
// with evidence of every kind. Nothing may crash or throw, a refusal changes nothing, an accepted set wears
// all seven pieces, and a drop either leaves the ledger alone or gives the winner one receipt for the event,
// never more than the cap.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "engine/core/json.h"
#include "engine/core/variant.h"
#include "fuzz/findings.h"
#include "fuzz/fuzz_bytes.h"
#include "game/items/v15_equipment.h"
#include "game/items/v61_gear.h"
#include "game/items/v823_loadout.h"

using engine::Variant;
using fuzz_support::Bytes;

namespace {

constexpr int MAX_ROUNDS = 12;
constexpr int MAX_EVIDENCE = 16;

constexpr std::string_view KEYS[] = {"astral_set_50", "astral_set_90", "astral_helmet_60", "astral_blade_70",
                                     "sword",         "axe",           "knight",           ""};
constexpr std::string_view OWNERS[] = {"o0", "o1", "o2", "o3", "o4", "o5", "o6", "o7", "o8", "o9", "o10", "o11", ""};

[[noreturn]] void fail(const char* what, const Variant& value) {
    fuzz_support::fail("astral_gear_fuzz", what, value);
}

// NaN never equals itself, so records are compared by their text.
bool same(const Variant& a, const Variant& b) {
    return engine::to_json(a) == engine::to_json(b);
}

double coordinate(Bytes& in) {
    static constexpr double SPECIAL[] = {0.0,
                                         11.9,
                                         12.0,
                                         50.0,
                                         1e300,
                                         -1.0,
                                         std::numeric_limits<double>::infinity(),
                                         std::numeric_limits<double>::quiet_NaN()};
    return in.byte() < 128 ? static_cast<double>(in.byte() % 100) : in.pick(SPECIAL);
}

Variant value(Bytes& in) {
    return fuzz_support::malformed(in, coordinate);
}

// Owned pieces: some of a level's set at any upgrade value, or a malformed value instead of the map.
Variant owned(Bytes& in) {
    if (in.byte() % 8 == 0) {
        return value(in);
    }
    Variant gear = Variant::object();
    const int64_t level = QNV61Gear::LEVELS[in.byte() % QNV61Gear::LEVELS.size()];
    for (const std::string_view slot : QNV15Equipment::SLOTS) {
        if (in.byte() % 4 != 0) {
            gear[QNV61Gear::gear_id(level, slot)] = in.byte() % 2 == 0 ? Variant(0) : value(in);
        }
    }
    return gear;
}

Variant record(Bytes& in) {
    Variant r = Variant::object();
    const bool account = in.byte() % 2 == 0;
    const auto maybe = [&](const char* key, const Variant& v) {
        if (in.byte() % 5 != 0) {
            r[key] = v;
        }
    };
    maybe("level", in.byte() % 2 == 0 ? Variant(static_cast<int64_t>(in.byte() % 100)) : value(in));
    maybe(account ? "gear" : "v15_gear", owned(in));
    maybe(account ? "equipped" : "v15_equipped", in.byte() % 2 == 0 ? Variant::object() : value(in));
    maybe("weapons", in.byte() % 2 == 0 ? Variant::array({"sword", "v61_astral_blade_70"}) : value(in));
    maybe("weapon", in.byte() % 2 == 0 ? Variant("axe") : value(in));
    maybe("v15_gear_mode", value(in));
    maybe("v24_custom_slots", in.byte() % 2 == 0 ? Variant::array({"helmet"}) : value(in));
    if (account && !r.contains("gear")) {
        r["gear"] = Variant::object();
    }
    return r;
}

void equip_set(Bytes& in, Variant& r) {
    const Variant level = in.byte() % 2 == 0 ? Variant(QNV61Gear::LEVELS[in.byte() % 5]) : value(in);
    const Variant before = r;
    if (!QNV61Gear::equip_set(r, level).empty()) {
        if (!same(r, before)) {
            fail("a refused set changed the record", r);
        }
        return;
    }
    const Variant& worn = engine::field(r, r.contains("gear") ? "equipped" : "v15_equipped");
    for (const std::string_view slot : QNV15Equipment::SLOTS) {
        if (engine::text_field(worn, slot) != QNV61Gear::gear_id(level.get<int64_t>(), slot)) {
            fail("an accepted set left a slot unworn", r);
        }
    }
}

void loadout(Bytes& in, Variant& r) {
    const Variant before = r;
    if (!QNV823Loadout::apply(r, std::string(in.pick(KEYS)), in.byte() % 2 == 0).empty() && !same(r, before)) {
        fail("a refused loadout changed the record", r);
    }
}

void drop(Bytes& in, Variant& ledger, int64_t now) {
    Variant evidence = Variant::array();
    const int rows = in.byte() % MAX_EVIDENCE;
    for (int i = 0; i < rows; ++i) {
        evidence.push_back(Variant{{"owner", in.byte() % 8 == 0 ? value(in) : Variant(in.pick(OWNERS))},
                                   {"score", value(in)},
                                   {"seconds", in.byte() % 2 == 0 ? Variant(60.0) : value(in)}});
    }
    const std::string bytes(8, static_cast<char>(in.byte()));
    QNV61Gear::DropContext ctx;
    ctx.server = true;
    ctx.accounts = &ledger;
    const Variant config{{"v61_event_drop_chance", value(in)}};
    ctx.config = &config;
    ctx.random_bytes = [&](size_t n) { return bytes.substr(0, n); };
    const std::string event = "e" + std::to_string(in.byte() % 4);
    const Variant before = ledger;
    const Variant result = QNV61Gear::event_drop(ctx, event, evidence, now);
    if (result.empty()) {
        if (!same(ledger, before)) {
            fail("a drop without a result changed the ledger", ledger);
        }
        return;
    }
    const Variant& receipts = engine::field(ledger[engine::text_field(result, "winner")], "v61_event_receipts");
    if (!receipts.contains(event) || receipts.size() > QNV61Gear::RECEIPTS_KEPT) {
        fail("a drop's winner holds no receipt or too many", ledger);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    Variant r = record(in);
    Variant ledger = Variant::object();
    for (const std::string_view owner : OWNERS) {
        if (!owner.empty() && in.byte() % 6 != 0) {
            ledger[std::string(owner)] = record(in);
        }
    }
    for (int round = 0; round < MAX_ROUNDS && !in.empty(); ++round) {
        switch (in.byte() % 4) {
        case 0:
            equip_set(in, r);
            break;
        case 1:
            loadout(in, r);
            break;
        case 2:
            drop(in, ledger, 1'800'000'000 + round);
            break;
        default:
            QNV61Gear::record_hit(r, std::string(in.pick(OWNERS)), round);
            break;
        }
    }
    return 0;
}
