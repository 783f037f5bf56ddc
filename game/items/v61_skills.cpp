// QNV61Skills — the learning rule and the record multipliers of the skills.
#include "game/items/v61_skills.h"

#include <algorithm>
#include <cstdint>

#include "game/core/records.h"

using engine::Variant;

namespace QNV61Skills {

namespace {

constexpr double KIND_BONUS = 0.08;
constexpr double BOSS_BONUS = 0.08;
constexpr double GUARD = 0.95;
constexpr double WEAVER = 0.92;
constexpr double HERBALIST = 1.2;
// The smith's price in hundredths, done in whole coins so that rounding up is exact.
constexpr int64_t SMITH_PERCENT = 95;
// Keeps the multiplication by 95 in upgrade_cost far inside the range of int64_t.
constexpr int64_t MAX_COST_COINS = 1'000'000'000'000;
constexpr int64_t MAX_POINTS = 1'000'000;

// Null for any other kind, which damage takes as no kind bonus.
const char* kind_skill(const std::string& kind) {
    if (kind == "melee") {
        return "dual_blade";
    }
    if (kind == "projectile") {
        return "tracker";
    }
    if (kind == "magic") {
        return "rune_keeper";
    }
    return nullptr;
}

} // namespace

bool has_skill(const Variant& a, const std::string& id) {
    return records::holds(engine::field(a, "skills"), id);
}

bool learnable(const Variant& game_data, const std::string& id) {
    const Variant& rows = engine::field(game_data, "skills");
    if (!rows.is_array()) {
        return false;
    }
    // The first row with the id decides; a later duplicate is not looked at.
    const auto row = std::find_if(rows.begin(), rows.end(), [&id](const Variant& r) {
        const Variant& row_id = engine::field(r, "id");
        return row_id.is_string() && row_id.get_ref<const std::string&>() == id;
    });
    return row != rows.end() && engine::bool_field(*row, "enabled", true);
}

std::string learn(Variant& a, const std::string& id, const Variant& game_data) {
    const int64_t points = engine::clamped_int(engine::field(a, "points"), 0, MAX_POINTS, 0);
    // All conditions are tested before the first write, so a refusal costs no point. Refusing a
    // skill already held also keeps the list free of duplicates.
    if (!a.is_object() || !learnable(game_data, id) || has_skill(a, id) || points < 1) {
        return UNAVAILABLE;
    }
    a["points"] = points - 1;
    records::list_at(a, "skills").push_back(id);
    return "";
}

// The bonuses are summed before multiplying: 100 melee damage against a boss becomes 116 with both
// skills, not 116.64.
double damage(const Variant& a, double value, const std::string& kind, bool boss) {
    double bonus = 0.0;
    if (const char* skill = kind_skill(kind); skill != nullptr && has_skill(a, skill)) {
        bonus += KIND_BONUS;
    }
    if (boss && has_skill(a, "raid_tactician")) {
        bonus += BOSS_BONUS;
    }
    return value * (1.0 + bonus);
}

double mana(const Variant& a, double value) {
    return has_skill(a, "spell_weaver") ? value * WEAVER : value;
}

double healing(const Variant& a, double value) {
    return has_skill(a, "herbalist") ? value * HERBALIST : value;
}

// Here the reductions multiply instead: 100 becomes 95 with one skill and 90.25 with both against
// a boss.
double mitigation(const Variant& a, double value, bool boss) {
    if (has_skill(a, "party_guard")) {
        value *= GUARD;
    }
    if (boss && has_skill(a, "boss_veteran")) {
        value *= GUARD;
    }
    return value;
}

Variant upgrade_cost(const Variant& a, const Variant& cost) {
    Variant result = cost;
    // A cost without coins is returned as it came; the minimum of one below would otherwise add a
    // coin price to it.
    if (!has_skill(a, "master_smith") || !engine::has_field(cost, "coins")) {
        return result;
    }
    const int64_t coins = engine::clamped_int(engine::field(cost, "coins"), 0, MAX_COST_COINS, 0);
    // Adding 99 before dividing rounds up: 10 coins give 1049 / 100 = 10, and 100 coins give 9599
    // / 100 = 95.
    result["coins"] = std::max<int64_t>(1, (coins * SMITH_PERCENT + 99) / 100);
    return result;
}

} // namespace QNV61Skills
