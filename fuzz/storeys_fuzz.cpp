// Fuzzes the storey rules as the dedicated server runs them on the rows clients send: the input's bytes pick
// rows field by field (ids of every family, values of every kind: wrong types, non-finite and huge numbers,
// huge roof sides, missing fields), some of them joining a fixed ledger of placed rows (a house with a stair,
// a compact stair, an upper floor and its full roof, a module, odd rows a careless save might keep); the rest
// are judged against it by the storey kit and the server's placement check. Nothing may crash or throw.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "engine/core/variant.h"
#include "fuzz/fuzz_bytes.h"
#include "game/world/terrain_state.h"
#include "game/world/v18_catalog.h"
#include "game/world/v21_building.h"

using engine::Variant;

namespace {

constexpr size_t MAX_PLACED_PER_INPUT = 8;
constexpr size_t MAX_ASKED_PER_INPUT = 24;
// The walking surface of the fixed house's ground storey (its foundations stand at y 0).
constexpr double SURFACE = 0.24;

constexpr std::string_view IDS[] = {
    "stairs_upper", "roof_full",     "v31_stairs_turn", "stairs",     "foundation",   "floor_upper", "glass_floor",
    "v25_balcony",  "wall",          "stonewall",       "window",     "defense",      "bunker",      "door",
    "gate",         "roof",          "glass_roof",      "glass_wall", "v31_halfwall", "v31_pillar",  "castle5",
    "tower_high",   "pyramid_rooms", "lodge",           "chest",      "bed",          "lamp",        "",
    "no_such_piece"};

using fuzz_support::Bytes;

// A number near the house (on its 3 m grid and its storey heights, or anywhere close), or one of the values
// that break careless arithmetic.
double coordinate(Bytes& in) {
    static constexpr double SPECIAL[] = {0.0,
                                         -0.0,
                                         SURFACE,
                                         SURFACE + 2.65,
                                         304.9,
                                         -285.1,
                                         1e30,
                                         -1e30,
                                         1e300,
                                         std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity(),
                                         std::numeric_limits<double>::quiet_NaN(),
                                         std::numeric_limits<double>::max(),
                                         std::numeric_limits<double>::lowest(),
                                         std::numeric_limits<double>::denorm_min()};
    const uint8_t kind = in.byte();
    if (kind < 120) {
        return 1.5 * (static_cast<int>(in.byte()) % 12 - 4);
    }
    if (kind < 220) {
        return (static_cast<int32_t>(in.word()) % 40000) / 1000.0;
    }
    return in.pick(SPECIAL);
}

// Any value a malformed row might hold in a field.
Variant value(Bytes& in) {
    return fuzz_support::malformed(in, coordinate);
}

// A height: mostly one the house's rows stand at (its slab, its walking surfaces, its roof), else any number.
double height(Bytes& in) {
    static constexpr double STOREY[] = {0.0, SURFACE, SURFACE + 2.6, SURFACE + 2.65, SURFACE + 2.65 + 2.6, 0.06};
    return in.byte() < 128 ? in.pick(STOREY) : coordinate(in) / 4.0;
}

Variant position(Bytes& in) {
    switch (in.byte() % 16) {
    case 0:
        return value(in);
    case 1:
        return Variant::array({coordinate(in), coordinate(in), coordinate(in), coordinate(in)});
    case 2:
        return Variant::array({coordinate(in), value(in), coordinate(in)});
    default:
        return Variant::array({coordinate(in), height(in), coordinate(in)});
    }
}

// A roof's cells along one side: mostly a sensible count, sometimes anything at all.
Variant cells(Bytes& in) {
    const uint8_t kind = in.byte();
    return kind < 160 ? Variant(static_cast<int64_t>(kind % 14) - 1) : value(in);
}

Variant row(Bytes& in) {
    if (in.byte() % 32 == 0) {
        return value(in);
    }
    Variant r = Variant::object();
    const uint16_t present = static_cast<uint16_t>(in.byte() | (in.byte() << 8));
    if ((present & 1) == 0) {
        r["id"] = in.byte() % 16 == 0 ? value(in) : Variant(std::string(in.pick(IDS)));
    }
    if ((present & 2) == 0) {
        r["era"] = in.byte() % 8 == 0 ? value(in) : Variant(static_cast<int64_t>(in.byte() % 3) - 1);
    }
    if ((present & 4) == 0) {
        r["pos"] = position(in);
    }
    if ((present & 8) == 0) {
        r["rotation"] = in.byte() % 4 == 0 ? value(in) : Variant(static_cast<int64_t>(in.byte() % 6) - 1);
    }
    if ((present & 16) == 0) {
        r["width"] = cells(in);
    }
    if ((present & 32) == 0) {
        r["length"] = cells(in);
    }
    if (present & 64) {
        r["uid"] = in.byte() % 4 == 0 ? value(in) : Variant("r" + std::to_string(in.byte() % 24));
    }
    if (present & 128) {
        r["v29_height"] = value(in);
    }
    if (present & 256) {
        r["supported"] = value(in);
        r["cells"] = value(in);
    }
    if (present & 512) {
        r["cost"] = in.byte() % 2 == 0 ? value(in) : Variant{{"wood", value(in)}, {"stone", value(in)}};
    }
    return r;
}

Variant placed(const std::string& id, double x, double y, double z, int64_t rotation = 0) {
    return Variant{{"id", id}, {"era", 0}, {"pos", Variant::array({x, y, z})}, {"rotation", rotation}};
}

// The fixed ledger: a 3 x 3 house with walls at its corners under the full roof its foundations plan, a
// straight stair up to an upper floor, a compact stair, a module and a lamp further off, and rows an old or
// careless save may hold. The rules must let the house, its roof and both stairs stand.
class Ledger {
public:
    Ledger() {
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                add(placed("foundation", 3.0 * i, 0.0, 3.0 * j));
            }
        }
        for (const double x : {0.0, 6.0}) {
            add(placed("wall", x, SURFACE, -1.5));
            add(placed("wall", x, SURFACE, 7.5));
        }
        add(placed("bunker", 8.5, SURFACE, 3.0, 1));
        const Variant roof = QNV21Building::roof_plan(rows_, 0, glm::dvec3(3.0, 0.0, 3.0));
        expect(roof, "the fixed house plans no full roof");
        add(roof);
        // A straight stair from its foundation up to the upper floor ahead, a compact stair under its floor.
        add(placed("foundation", -12.0, 0.0, 0.0));
        add(placed("floor_upper", -12.0, SURFACE, -3.0));
        const Variant stair = placed("stairs_upper", -12.0, SURFACE, 0.0);
        expect(stair, "the fixed stair has no support or no landing");
        add(stair);
        add(placed("foundation", -20.0, 0.0, 0.0));
        add(placed("floor_upper", -20.0, SURFACE, 0.0));
        const Variant compact = placed("v31_stairs_turn", -20.0, SURFACE, 0.0);
        expect(compact, "the fixed compact stair has no floor over it");
        add(compact);
        add(placed("castle5", 60.0, 1.0, 60.0, 1));
        add(placed("lamp", 12.0, SURFACE, 12.0));
        add(placed("stairs", -40.0, SURFACE, 0.0, 3));
        // Rows only a damaged save holds.
        add(Variant{{"id", "roof_full"}, {"era", 0}, {"pos", Variant::array({3.0, 2.84, 3.0})}, {"width", "x"}});
        add(Variant{{"id", "stairs_upper"}, {"era", 0}, {"pos", "here"}});
        add(Variant{{"id", "v31_stairs_turn"}, {"era", 0}});
        add(Variant{{"id", "wall"}, {"era", "0"}, {"pos", Variant::array({1e300, 0.0, 0.0})}});
        rows_["not_a_row"] = 7;
    }
    const Variant& rows() const { return rows_; }

private:
    void expect(const Variant& r, const char* fault) const {
        if (!r.is_object() || !QNV21Building::validate(r, rows_)) {
            std::fprintf(stderr, "storeys_fuzz: %s\n", fault);
            std::abort();
        }
    }
    void add(Variant r) {
        const std::string uid = "r" + std::to_string(next_++);
        r["uid"] = uid;
        rows_[uid] = std::move(r);
    }
    Variant rows_ = Variant::object();
    int next_ = 0;
};

const Ledger& ledger() {
    static const Ledger instance;
    return instance;
}

// A server's terrain: the era 0 world, online.
const QNTerrainState& terrain() {
    static const QNTerrainState* state = new QNTerrainState(0, true);
    return *state;
}

// Everything the server asks of one sent row.
void judge(const Variant& r, const Variant& rows) {
    QNV21Building::validate(r, rows);
    QNV18Catalog::place_ok(terrain(), r, rows);
    QNV21Building::blocked_by_stair(r, rows);
    QNV21Building::extent(r);
    QNV21Building::box_for(r);
    QNV21Building::holes(r, rows);
    QNV18Catalog::extent(engine::text_field(r, "id"), engine::int_field(r, "rotation"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Ledger& fixed = ledger();
    Bytes in(data, size);
    // Mostly the ledger as kept, sometimes grown by rows of the input, or a ledger of the wrong kind.
    Variant rows = fixed.rows();
    const uint8_t shape = in.byte();
    if (shape % 16 == 0) {
        rows = value(in);
    } else if (shape % 16 == 1) {
        Variant list = Variant::array();
        for (const Variant& r : fixed.rows()) {
            list.push_back(r);
        }
        rows = std::move(list);
    }
    const size_t extra = in.byte() % (MAX_PLACED_PER_INPUT + 1);
    for (size_t k = 0; k < extra && !in.empty() && rows.is_object(); ++k) {
        rows["sent" + std::to_string(k)] = row(in);
    }
    for (size_t k = 0; k < MAX_ASKED_PER_INPUT && !in.empty(); ++k) {
        judge(row(in), rows);
    }
    return 0;
}
