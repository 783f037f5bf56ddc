// QNV33VehicleState — the shared vehicle rows' reader.
#include "game/online/v33_vehicle_state.h"

#include <cmath>
#include <limits>

namespace QNV33VehicleState {
namespace {

using engine::Variant;

// Turns loosely typed vehicle rows into checked records and back into dictionaries. Both row
// forms, array and dictionary, are taken apart by read and meet in fields, which applies one set
// of checks and builds the record. A bad position, yaw, wheelie or stamp rejects the whole row,
// while a bad passenger only empties that seat. states runs a broadcast's rows through received
// one at a time, so one unreadable row doesn't cost the others.
constexpr double FLOAT_MOST = std::numeric_limits<float>::max();

// A finite number a float holds, else nothing.
std::optional<double> number(const Variant& v) {
    if (!engine::is_number(v)) {
        return std::nullopt;
    }
    const double x = engine::to_float(v);
    return std::isfinite(x) && std::abs(x) <= FLOAT_MOST ? std::optional<double>(x) : std::nullopt;
}

// A peer id: a whole number in the peer range, else 0 (none).
int peer(const Variant& v) {
    const std::optional<double> x = number(v);
    // The range test comes before the cast, since converting an out-of-range double to int is
    // undefined. For example 7.0 gives 7, while 7.5 and -1 give 0.
    if (!x || *x != std::floor(*x) || *x < 0.0 || *x > std::numeric_limits<int32_t>::max()) {
        return 0;
    }
    return static_cast<int>(*x);
}

std::optional<glm::dvec3> point(const Variant& v) {
    if (!v.is_array() || v.size() != 3) {
        return std::nullopt;
    }
    const std::optional<double> x = number(v[0]), y = number(v[1]), z = number(v[2]);
    if (!x || !y || !z) {
        return std::nullopt;
    }
    return glm::dvec3(*x, *y, *z);
}

// Always yields three seats: a short array leaves the rest at 0, entries past the third are
// ignored, and a value that is no array gives three free seats.
std::array<int, 3> seats(const Variant& v) {
    std::array<int, 3> out{0, 0, 0};
    if (v.is_array()) {
        for (size_t i = 0; i < out.size() && i < v.size(); ++i) {
            out[i] = peer(v[i]);
        }
    }
    return out;
}

// The fields in wire order, however the row holds them.
std::optional<Record> fields(const Variant& p, const Variant& yaw, const Variant& owner, const Variant& wheelie,
                             const Variant* passengers, const Variant* stamp, int64_t now_ms) {
    const std::optional<glm::dvec3> at = point(p);
    const std::optional<double> turn = number(yaw), ends = number(wheelie);
    // A null owner is accepted and becomes 0, but an owner that is text or not finite rejects the
    // row. A finite owner such as 7.5 passes here and then reads as nobody in peer.
    if (!at || !turn || !ends || (!owner.is_null() && !number(owner))) {
        return std::nullopt;
    }
    Record r;
    r.p = *at;
    r.yaw = *turn;
    r.owner = peer(owner);
    r.wheelie = *ends;
    if (passengers != nullptr) {
        r.passengers = seats(*passengers);
    }
    r.stamp = now_ms;
    if (stamp != nullptr) {
        // The double only decides whether the stamp is a usable number; the stored value is
        // converted from the original variant and held to 0 or above.
        const std::optional<double> sent = number(*stamp);
        if (!sent) {
            return std::nullopt;
        }
        r.stamp = engine::clamped_int(*stamp, 0, INT64_MAX, 0);
    }
    return r;
}

} // namespace

std::optional<Record> read(const Variant& row, int64_t now_ms) {
    if (row.is_array()) {
        if (row.size() < MIN_VALUES) {
            return std::nullopt;
        }
        // The size check above makes indexes 0 to 5 valid. The three coordinates are packed into
        // one array because fields expects the position as a single value, as a dictionary row
        // holds it.
        const Variant p = Variant::array({row[0], row[1], row[2]});
        return fields(p, row[3], row[4], row[5], row.size() > 6 ? &row[6] : nullptr, row.size() > 7 ? &row[7] : nullptr,
                      now_ms);
    }
    if (row.is_object()) {
        const Variant* passengers = engine::has_field(row, "passengers") ? &engine::field(row, "passengers") : nullptr;
        const Variant* stamp = engine::has_field(row, "stamp") ? &engine::field(row, "stamp") : nullptr;
        return fields(engine::field(row, "p"), engine::field(row, "yaw"), engine::field(row, "owner"),
                      engine::field(row, "wheelie"), passengers, stamp, now_ms);
    }
    return std::nullopt;
}

Variant to_dictionary(const Record& r) {
    return Variant{{"p", Variant::array({r.p.x, r.p.y, r.p.z})},
                   {"yaw", r.yaw},
                   {"owner", r.owner},
                   {"wheelie", r.wheelie},
                   {"passengers", Variant::array({r.passengers[0], r.passengers[1], r.passengers[2]})},
                   {"stamp", r.stamp}};
}

Variant received(const Variant& row, int64_t now_ms) {
    // Only arrays go through read and its checks; a dictionary keeps its own fields, including
    // ones Record has no place for.
    if (row.is_object()) {
        return row;
    }
    const std::optional<Record> r = read(row, now_ms);
    return r ? to_dictionary(*r) : Variant();
}

Variant states(const Variant& rows, int64_t now_ms) {
    Variant out = Variant::object();
    if (!rows.is_object()) {
        return out;
    }
    for (const auto& [id, row] : rows.items()) {
        if (Variant kept = received(row, now_ms); !kept.is_null()) {
            out[id] = std::move(kept);
        }
    }
    return out;
}

} // namespace QNV33VehicleState
