// QNV20Progress — the passport built from a save, its check and tier, and the era access tests.
#include "game/items/v20_progress.h"

#include <algorithm>
#include <cmath>
#include <string_view>

using engine::Variant;

namespace QNV20Progress {

namespace {

bool whole_number(const Variant& v) {
    return engine::is_number(v) && std::trunc(engine::to_float(v)) == engine::to_float(v);
}

bool whole_in(const Variant& v, double lo, double hi) {
    return whole_number(v) && engine::to_float(v) >= lo && engine::to_float(v) <= hi;
}

bool flag_true(const Variant& flags, std::string_view key) {
    const Variant& value = engine::field(flags, key);
    return value.is_boolean() && value.get<bool>();
}

// Whether the era's place in ORDER is at most the tier.
bool within(int64_t era, int64_t tier) {
    const auto at = std::find(ORDER.begin(), ORDER.end(), era);
    return at != ORDER.end() && at - ORDER.begin() <= tier;
}

} // namespace

Variant passport(const Variant& source) {
    const Variant& flags = engine::field(source, "flags");
    const Variant& steps = engine::field(engine::field(source, "v8"), "quest_steps");
    return Variant{
        {"stage", engine::int_field(source, "stage")},
        {"ancient", flag_true(flags, "ancient_complete")},
        {"ancient_step", engine::int_field(flags, "ancient_step")},
        {"medieval", steps.is_array() ? steps : Variant::array()},
        {"present", flag_true(flags, "present_complete")},
        {"present_step", engine::int_field(flags, "present_step")},
        {"industrial", flag_true(flags, "v25_industrial_complete")},
    };
}

bool valid(const Variant& proof) {
    if (!proof.is_object() || (proof.size() != 6 && proof.size() != 7)) {
        return false;
    }
    if (proof.size() == 7 && !engine::field(proof, "industrial").is_boolean()) {
        return false;
    }
    if (!whole_in(engine::field(proof, "stage"), 0, 9) || !whole_in(engine::field(proof, "ancient_step"), 0, 6) ||
        !whole_in(engine::field(proof, "present_step"), 0, 7)) {
        return false;
    }
    const Variant& medieval = engine::field(proof, "medieval");
    if (!engine::field(proof, "ancient").is_boolean() || !engine::field(proof, "present").is_boolean() ||
        !medieval.is_array() || medieval.size() != 5) {
        return false;
    }
    return std::all_of(medieval.begin(), medieval.end(), [](const Variant& step) { return whole_in(step, 0, 3); });
}

int tier(const Variant& proof) {
    if (!valid(proof) || engine::int_field(proof, "stage") < 3) {
        return 0;
    }
    if (!engine::bool_field(proof, "ancient") || engine::int_field(proof, "ancient_step") < 6) {
        return 1;
    }
    const Variant& medieval = engine::field(proof, "medieval");
    if (!std::all_of(medieval.begin(), medieval.end(), [](const Variant& step) { return engine::to_int(step) == 3; })) {
        return 2;
    }
    const bool present = engine::bool_field(proof, "present");
    if (!engine::bool_field(proof, "industrial") && !present) {
        return 3;
    }
    if (!present || engine::int_field(proof, "present_step") < 7) {
        return 4;
    }
    return 5;
}

int solo_tier(const Variant& source) {
    int earned = tier(passport(source));
    if (engine::bool_field(source, "v65_unified")) {
        const int64_t imported = engine::int_field(engine::field(source, "v20_progress"), "tier");
        earned = std::max(earned, static_cast<int>(std::clamp<int64_t>(imported, 0, 5)));
    }
    return earned;
}

bool solo_allows(const Variant& source, int64_t era) {
    return within(era, solo_tier(source));
}

int stored_tier(const Variant& account) {
    const int64_t stored = engine::int_field(engine::field(account, "v20_progress"), "tier");
    return static_cast<int>(std::clamp<int64_t>(stored, 0, ORDER.size() - 1));
}

bool allows(const Variant& account, int64_t era) {
    return within(era, stored_tier(account));
}

} // namespace QNV20Progress
