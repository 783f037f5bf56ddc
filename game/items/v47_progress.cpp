// QNV47Progress — the XP curve, built once from the anchors, and the operations over level, xp and points.
#include "game/items/v47_progress.h"

#include <algorithm>
#include <cmath>

#include "game/core/records.h"
#include "game/items/v68_consumables.h"

namespace QNV47Progress {

namespace {

using engine::clamped_int;
using engine::Variant;

using Curve = std::array<int64_t, MAX_LEVEL + 1>;

// Each segment spends its hours of XP as a geometric series; only the stored entries are rounded, so every
// anchor lands exactly on its hours.
Curve build_curve() {
    Curve curve{};
    for (size_t segment = 0; segment + 1 < ANCHORS.size(); ++segment) {
        const Anchor& first = ANCHORS[segment];
        const Anchor& last = ANCHORS[segment + 1];
        const double growth = GROWTH[segment];
        const int steps = last.level - first.level;
        const double pool = (last.hours - first.hours) * XP_PER_ACTIVE_HOUR;
        const double weight = (std::pow(growth, steps) - 1.0) / (growth - 1.0);
        double elapsed = static_cast<double>(curve[static_cast<size_t>(first.level)]);
        for (int step = 0; step < steps; ++step) {
            elapsed += pool * std::pow(growth, step) / weight;
            curve[static_cast<size_t>(first.level + step + 1)] = static_cast<int64_t>(std::round(elapsed));
        }
    }
    return curve;
}

const Curve& curve() {
    static const Curve table = build_curve();
    return table;
}

int64_t clamp_level(int64_t level) {
    return std::clamp<int64_t>(level, 1, MAX_LEVEL);
}

// Old totals far beyond any curve still read as a finite number; the migration caps the share anyway.
constexpr int64_t OLD_XP_LIMIT = 1'000'000'000'000'000;

// The older curve began level N at 75 (N - 1) N XP and needed 150 N to the next; the share of the level
// already earned carries over, capped just below the next level.
int64_t migrated_xp(int64_t old_level, int64_t old_xp) {
    const double legacy_base = 75.0 * static_cast<double>(old_level - 1) * static_cast<double>(old_level);
    const double legacy_need = std::max(1.0, 150.0 * static_cast<double>(old_level));
    const double fraction = std::clamp((static_cast<double>(old_xp) - legacy_base) / legacy_need, 0.0, 0.999999);
    return threshold(old_level) + static_cast<int64_t>(std::floor(fraction * static_cast<double>(required(old_level))));
}

// Far above anything levels and chains can grant, and far from overflowing when levels are added to it.
constexpr int64_t POINTS_LIMIT = 1'000'000'000;

// Counters already held are kept; missing or malformed ones start at 0.
void ensure_stats(Variant& s) {
    Variant& stats = records::ensure_key(s, "v47_stats", Variant::object());
    for (const char* counter : {"arena_wins", "arena_losses", "highest_opponent", "pvp_xp", "bosses"}) {
        if (!engine::is_number(engine::field(stats, counter))) {
            stats[counter] = 0;
        }
    }
}

bool endgame_source(const std::string& source) {
    return std::find(ENDGAME_SOURCES.begin(), ENDGAME_SOURCES.end(), source) != ENDGAME_SOURCES.end();
}

} // namespace

int64_t threshold(int64_t level) {
    return curve()[static_cast<size_t>(clamp_level(level))];
}

int64_t required(int64_t level) {
    const int64_t at = clamp_level(level);
    return at >= MAX_LEVEL ? 0 : threshold(at + 1) - threshold(at);
}

int64_t level_at(int64_t xp) {
    int64_t level = 1;
    while (level < MAX_LEVEL && xp >= threshold(level + 1)) {
        ++level;
    }
    return level;
}

int64_t within(const engine::Variant& s) {
    const int64_t xp = clamped_int(engine::field(s, "xp"), 0, OLD_XP_LIMIT, 0);
    const int64_t level = clamped_int(engine::field(s, "level"), 1, MAX_LEVEL, 1);
    return std::max<int64_t>(0, xp - threshold(level));
}

std::string label(const engine::Variant& s) {
    const int64_t level = clamped_int(engine::field(s, "level"), 1, MAX_LEVEL, 1);
    return level >= MAX_LEVEL ? "LEVEL 99 — MAX" : "LEVEL " + std::to_string(level);
}

void ensure(engine::Variant& s) {
    if (!s.is_object()) {
        s = Variant::object();
    }
    const int64_t old_level = clamped_int(engine::field(s, "level"), 1, MAX_LEVEL, 1);
    const int64_t old_xp = clamped_int(engine::field(s, "xp"), 0, OLD_XP_LIMIT, 0);
    if (clamped_int(engine::field(s, "v47_progress_schema"), 0, 1, 0) < 1) {
        s["v47_legacy_xp"] = old_xp;
        s["xp"] = migrated_xp(old_level, old_xp);
        s["v47_progress_schema"] = 1;
    } else {
        s["xp"] = std::min(old_xp, threshold(MAX_LEVEL));
    }
    s["level"] = level_at(engine::int_field(s, "xp"));
    // The first skill point is free; a malformed count reads like a missing one.
    s["points"] = clamped_int(engine::field(s, "points"), 0, POINTS_LIMIT, 1);
    ensure_stats(s);
    records::ensure_key(s, "v47_pvp_pairs", Variant::object());
    records::ensure_key(s, "v47_reward_receipts", Variant::object());
}

int64_t award(engine::Variant& s, double amount, const std::string& source) {
    ensure(s);
    const int64_t before = engine::int_field(s, "level", 1);
    if (!std::isfinite(amount) || amount <= 0.0 || before >= MAX_LEVEL) {
        return 0;
    }
    if (before >= ENDGAME_LEVEL && !endgame_source(source)) {
        return 0;
    }
    const int64_t xp = engine::int_field(s, "xp");
    // std::round rounds halves away from zero.
    const double boosted = std::round(std::trunc(amount) * QNV68Consumables::multiplier(s, "xp"));
    const double room = static_cast<double>(threshold(MAX_LEVEL) - xp);
    const auto earned = static_cast<int64_t>(std::clamp(boosted, 0.0, room));
    s["xp"] = xp + earned;
    const int64_t after = level_at(xp + earned);
    s["level"] = after;
    s["points"] = engine::int_field(s, "points") + (after - before);
    return earned;
}

} // namespace QNV47Progress
