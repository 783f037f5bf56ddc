// Safe readers over Variant.
#include "engine/core/variant.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {
// field returns a reference, so its "nothing there" answer must outlive the call; one shared
// static null serves that.
const Variant& null_value() {
    static const Variant null_variant;
    return null_variant;
}
} // namespace

// The library also stores NaN and the infinities as floats, hence the extra test.
bool is_number(const Variant& v) {
    if (v.is_number_integer()) {
        return true;
    }
    return v.is_number_float() && std::isfinite(v.get<double>());
}

int64_t clamped_int(const Variant& v, int64_t lo, int64_t hi, int64_t fallback) {
    // Tested first because is_number_integer is also true for unsigned values. A negative hi would
    // turn huge when cast to uint64_t, so it is handled apart. With 0..100, 2^63 + 5 gives 100.
    if (v.is_number_unsigned()) {
        const auto u = v.get<uint64_t>();
        return hi < 0 || u > static_cast<uint64_t>(hi) ? hi : std::max(lo, static_cast<int64_t>(u));
    }
    if (v.is_number_integer() || v.is_boolean()) {
        // to_int needs no fallback here: unsigned values are already dealt with, and signed
        // integers and bools always convert.
        return std::clamp(to_int(v), lo, hi);
    }
    if (!v.is_number_float() || !std::isfinite(v.get<double>())) {
        // The fallback is returned as it is, without being clamped into lo..hi.
        return fallback;
    }
    // 2^63 is exact as a double; anything at or past it would be undefined behaviour in the cast.
    constexpr double limit = 0x1p63;
    const double d = v.get<double>();
    if (d >= limit) {
        return hi;
    }
    if (d < -limit) {
        return lo;
    }
    // The cast drops the fraction before the clamp, so -2.9 becomes -2.
    return std::clamp(static_cast<int64_t>(d), lo, hi);
}

int64_t saturating_add(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        // Addition overflows only when both operands have the same sign, so the sign of b alone
        // tells which limit was passed.
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return sum;
}

int64_t add_clamped(Variant& record, std::string_view key, int64_t amount, int64_t lo, int64_t hi) {
    // Whatever a non-object record held is discarded here.
    if (!record.is_object()) {
        record = Variant::object();
    }
    // The stored number is clamped before the addition and the sum again after it: in 0..100, a
    // stored 250 plus -10 gives 90, not 100.
    const int64_t value = std::clamp(saturating_add(clamped_int(field(record, key), lo, hi, lo), amount), lo, hi);
    record[std::string(key)] = value;
    return value;
}

int64_t to_int(const Variant& v, int64_t fallback) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<uint64_t>();
        return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? fallback : static_cast<int64_t>(u);
    }
    if (v.is_number_integer()) {
        return v.get<int64_t>();
    }
    if (v.is_number_float()) {
        // 9.2e18 lies a little below 2^63, so everything that passes fits an int64_t.
        const double d = v.get<double>();
        // Out-of-range values would be undefined behaviour in the cast.
        if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) {
            return fallback;
        }
        return static_cast<int64_t>(d);
    }
    if (v.is_boolean()) {
        return v.get<bool>() ? 1 : 0;
    }
    return fallback;
}

double to_float(const Variant& v, double fallback) {
    if (v.is_number()) {
        const double d = v.get<double>();
        return std::isfinite(d) ? d : fallback;
    }
    if (v.is_boolean()) {
        return v.get<bool>() ? 1.0 : 0.0;
    }
    return fallback;
}

// Only strings are taken; a number gives the fallback and is not formatted.
std::string to_text(const Variant& v, std::string_view fallback) {
    if (v.is_string()) {
        return v.get<std::string>();
    }
    return std::string(fallback);
}

bool to_bool(const Variant& v, bool fallback) {
    if (v.is_boolean()) {
        return v.get<bool>();
    }
    if (is_number(v)) {
        // Any non-zero number is true, so 0.5 is too, although to_int would make it 0.
        return to_float(v) != 0.0;
    }
    return fallback;
}

glm::vec3 to_vec3(const Variant& v, glm::vec3 fallback) {
    if (!v.is_array() || v.size() != 3) {
        return fallback;
    }
    // A component a float cannot hold is as malformed as one that is no number (and converting it is undefined).
    for (const auto& c : v) {
        if (!is_number(c) || std::abs(to_float(c)) > static_cast<double>(std::numeric_limits<float>::max())) {
            return fallback;
        }
    }
    return {static_cast<float>(to_float(v[0])), static_cast<float>(to_float(v[1])), static_cast<float>(to_float(v[2]))};
}

Variant from_vec3(const glm::vec3& p) {
    return Variant::array({static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z)});
}

const Variant& field(const Variant& v, std::string_view key) {
    if (!v.is_object()) {
        return null_value();
    }
    const auto it = v.find(key);
    return it == v.end() ? null_value() : *it;
}

// A key that holds null counts as present here, while field gives null both for that and for a
// missing key.
bool has_field(const Variant& v, std::string_view key) {
    return v.is_object() && v.contains(key);
}

} // namespace engine
