// QNV16ArenaCombat — stamina, dodge, guard, parry, guard break, stagger, combo and counter over a roster row.
#include "game/arena/v16_arena_combat.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <glm/geometric.hpp>

#include "engine/core/finite.h"

namespace QNV16ArenaCombat {

namespace {

using engine::Variant;

constexpr int64_t LATEST = std::numeric_limits<int64_t>::max();
// Counters stop here instead of wrapping.
constexpr int64_t MOST_COUNT = std::numeric_limits<int32_t>::max();
// The largest hit taken as it is; beyond it a hit is this big.
constexpr double MOST_DAMAGE = 1.0e9;
// These caps bound the cost and the wait worked out in attack(), whatever the weapon table says.
constexpr double MOST_WEAPON_STAMINA = 1000.0;
constexpr double MOST_WEAPON_COOLDOWN = 3600.0;

// The clock never runs before 0, so differences of clock times never overflow.
int64_t clock(int64_t now) {
    return std::max<int64_t>(0, now);
}

// A missing time reads as 0, which is never later than the clock, so a deadline that was never set
// counts as passed.
int64_t time_of(const Variant& row, const char* key) {
    return engine::clamped_int(engine::field(row, key), 0, LATEST, 0);
}

bool flag(const Variant& row, const char* key) {
    return engine::bool_field(row, key, false);
}

// A row without stamina counts as full.
double stamina_of(const Variant& row) {
    return std::clamp(engine::float_field(row, "stamina", MAX_STAMINA), 0.0, MAX_STAMINA);
}

void count(Variant& row, const char* key) {
    engine::add_clamped(row, key, 1, 0, MOST_COUNT);
}

// A row without a weapon is taken to hold a sword; a weapon the table lacks has no type and so
// cannot guard.
bool melee(const Variant& row, const Variant& weapons) {
    const std::string weapon = engine::text_field(row, "weapon", "sword");
    return engine::text_field(engine::field(weapons, weapon), "type") == "melee";
}

// A row that is not a dictionary has no combat state to keep or change.
bool usable(const Variant& row) {
    return row.is_object();
}

} // namespace

// Adds only the missing keys and leaves present values alone, even of a wrong type, which is why
// the readers above clamp what they read. A new row starts at the current time and so gains no
// stamina for earlier time.
void ensure(Variant& row, int64_t now) {
    if (!usable(row)) {
        return;
    }
    const Variant defaults{{"stamina", MAX_STAMINA},
                           {"combat_ms", clock(now)},
                           {"last_block", false},
                           {"last_dodge", false},
                           {"parry_until", 0},
                           {"dodge_until", 0},
                           {"dodge_ready", 0},
                           {"guard_until", 0},
                           {"stagger_until", 0},
                           {"yaw", 0.0},
                           {"parries", 0},
                           {"blocks", 0},
                           {"dodges", 0},
                           {"combo_count", 0},
                           {"last_combo_ms", 0},
                           {"counter_until", 0}};
    for (const auto& [key, value] : defaults.items()) {
        if (!row.contains(key)) {
            row[key] = value;
        }
    }
}

void regen(Variant& row, int64_t now) {
    if (!usable(row)) {
        return;
    }
    now = clock(now);
    ensure(row, now);
    // Time beyond the gap since the last update is lost.
    const int64_t gap = std::clamp<int64_t>(now - time_of(row, "combat_ms"), 0, REGEN_GAP_MS);
    // Uses the guard as it stood until now. action() calls this before it changes "block", so the
    // time gone by is paid at the old rate.
    const double rate = flag(row, "block") ? GUARD_REGEN : REGEN;
    row["stamina"] = std::min(MAX_STAMINA, stamina_of(row) + static_cast<double>(gap) / 1000.0 * rate);
    row["combat_ms"] = now;
}

// Takes the buttons held now and compares them with those of the last call to find presses.
// Stamina is brought up to date first, since each test below depends on it.
void action(Variant& row, int bits, double yaw, int64_t now, const Variant& weapons) {
    if (!usable(row)) {
        return;
    }
    now = clock(now);
    regen(row, now);
    if (std::isfinite(yaw)) {
        row["yaw"] = yaw;
    }
    // A dead, guard-broken or staggered fighter can neither dodge nor guard, but the yaw and the
    // held buttons are still recorded.
    const bool allowed = engine::float_field(row, "hp") > 0.0 && now >= time_of(row, "guard_until") &&
                         now >= time_of(row, "stagger_until");
    const bool dodge_held = (bits & DODGE_BIT) != 0;
    const bool block_held = (bits & BLOCK_BIT) != 0;
    double stamina = stamina_of(row);
    // Needs a fresh press. A press refused here is remembered as held all the same, so the button
    // must be let go and pressed again.
    if (allowed && dodge_held && !flag(row, "last_dodge") && now >= time_of(row, "dodge_ready") &&
        stamina >= DODGE_COST) {
        stamina -= DODGE_COST;
        row["stamina"] = stamina;
        row["dodge_until"] = engine::saturating_add(now, DODGE_MS);
        row["dodge_ready"] = engine::saturating_add(now, DODGE_GAP_MS);
        count(row, "dodges");
    }
    const bool guard = allowed && melee(row, weapons);
    // Raising the guard opens the window; holding it does not renew it.
    if (guard && block_held && !flag(row, "last_block") && stamina >= PARRY_STAMINA) {
        row["parry_until"] = engine::saturating_add(now, PARRY_MS);
    }
    // A dodge started just above has already set "dodge_until" and lowered the stamina, so it
    // drops the guard in the same call. A button kept held brings the guard back on a later call.
    row["block"] = guard && block_held && stamina >= BLOCK_STAMINA && now >= time_of(row, "dodge_until");
    // Stored even when guarding was refused: block held through a stagger raises the guard
    // afterwards but opens no parry window.
    row["last_block"] = block_held;
    row["last_dodge"] = dodge_held;
}

// A refused attack changes nothing but the regeneration; cost, cooldown and combo move only when
// it returns true.
bool attack(Variant& row, const Variant& weapon, bool heavy, int64_t now) {
    if (!usable(row)) {
        return false;
    }
    now = clock(now);
    regen(row, now);
    const double cost =
        std::clamp(engine::float_field(weapon, "stamina"), 0.0, MOST_WEAPON_STAMINA) * (heavy ? HEAVY_COST : 1.0);
    const double stamina = stamina_of(row);
    if (flag(row, "block") || now < time_of(row, "dodge_until") || now < time_of(row, "stagger_until") ||
        stamina < cost) {
        return false;
    }
    const double cooldown = std::clamp(engine::float_field(weapon, "cooldown"), 0.0, MOST_WEAPON_COOLDOWN);
    // In milliseconds. A light attack with cooldown 0.5 waits 500: after one at 1000, a try at
    // 1400 is refused and one at 1500 goes through.
    const auto wait = static_cast<int64_t>(cooldown * (heavy ? HEAVY_COOLDOWN : 1.0) * 1000.0);
    if (now - time_of(row, "last_attack") < wait) {
        return false;
    }
    row["stamina"] = stamina - cost;
    row["last_attack"] = now;
    // The stored step is forced into range before it is advanced. An attack within the window of
    // the last accepted one moves to the next step, and the last step wraps to 0; at exactly
    // COMBO_WINDOW_MS or later the combo starts again at 0.
    const int64_t step = engine::clamped_int(engine::field(row, "combo_count"), 0, COMBO_STEPS - 1, 0);
    row["combo_count"] = now - time_of(row, "last_combo_ms") < COMBO_WINDOW_MS ? (step + 1) % COMBO_STEPS : 0;
    row["last_combo_ms"] = now;
    return true;
}

// Returns the damage that gets through, the name of the outcome and the stagger in milliseconds,
// which only a parry makes non-zero. It does not touch "hp". A non-finite amount counts as 0.
Defence defend(Variant& target, double amount, const glm::dvec3& source_position, int64_t now) {
    amount = std::isfinite(amount) ? std::clamp(amount, 0.0, MOST_DAMAGE) : 0.0;
    if (!usable(target)) {
        return {amount, "hit", 0};
    }
    now = clock(now);
    regen(target, now);
    // A dodge comes before the guard and facing tests, so it avoids hits from any side and costs
    // no more stamina.
    if (now < time_of(target, "dodge_until")) {
        return {0.0, "dodge", 0};
    }
    const double yaw = engine::float_field(target, "yaw");
    // Yaw 0 faces -z and a quarter turn (pi/2) faces -x. With yaw 0, a source 3 m away towards -z
    // gives a dot product of 1, straight ahead.
    const glm::dvec3 forward(-std::sin(yaw), 0.0, -std::cos(yaw));
    bool frontal = false;
    if (const std::optional<glm::dvec3> at = engine::finite_vec3(engine::field(target, "pos"));
        at && engine::finite(source_position)) {
        glm::dvec3 delta = source_position - *at;
        // Only the horizontal direction counts, so a source higher or lower does not weaken the
        // guard.
        delta.y = 0.0;
        const double length = glm::length(delta);
        // The length is tested before the division, so a source at the target's own place does not
        // reach it unless it is farther than FRONT_NEAREST.
        frontal = std::isfinite(length) && length > FRONT_NEAREST && glm::dot(forward, delta / length) > FRONT_DOT;
    }
    if (!flag(target, "block") || !frontal) {
        // Unguarded, flank and rear hits, and hits from nowhere, go through whole.
        return {amount, "hit", 0};
    }
    const double cost = std::max(BLOCK_LEAST, BLOCK_SHARE * amount);
    const double stamina = stamina_of(target);
    // Tested before the parry, so a well-timed guard still breaks when stamina is short. The
    // "guard_until" set here makes action() refuse dodge and guard until it passes.
    if (stamina < cost) {
        target["stamina"] = 0.0;
        target["block"] = false;
        target["guard_until"] = engine::saturating_add(now, GUARD_BREAK_MS);
        return {GUARD_BREAK_THROUGH * amount, "guard_break", 0};
    }
    // A parry pays the same stamina as a block; it differs in letting no damage through and
    // opening the counter window.
    target["stamina"] = stamina - cost;
    if (now < time_of(target, "parry_until")) {
        count(target, "parries");
        target["counter_until"] = engine::saturating_add(now, COUNTER_MS);
        return {0.0, "parry", PARRY_STAGGER_MS};
    }
    count(target, "blocks");
    return {BLOCK_THROUGH * amount, "block", 0};
}

} // namespace QNV16ArenaCombat
