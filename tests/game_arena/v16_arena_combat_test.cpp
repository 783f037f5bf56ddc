/*
 * Drives the arena's combat rules directly on fighter rows, with no arena, server or waiting: each
 * call gets its time in milliseconds as an argument and leaves its result in the row for the next
 * call to read. The main test is a table: a case names changes to a default fighter, a list of
 * calls in time order and the keys to compare at the end, and one loop replays them. The order of
 * a case's calls therefore matters as much as their times. Three further tests cover the facing,
 * the filling in of missing keys, and rows, weapons, clocks and hits with unusable values.
 */
#include "game/arena/v16_arena_combat.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using engine::Variant;
namespace combat = QNV16ArenaCombat;

// Taken from the rules themselves, so the tests press the same bits the arena reads. BLOCK | DODGE
// is both held in one action.
constexpr int BLOCK = combat::BLOCK_BIT;
constexpr int DODGE = combat::DODGE_BIT;

// A melee sword and a ranged bow, as the game data's weapon table holds them.
const Variant WEAPONS = {{"sword", {{"type", "melee"}, {"stamina", 10}, {"cooldown", 0.5}}},
                         {"bow", {{"type", "ranged"}, {"stamina", 8}, {"cooldown", 0.6}}}};

// A fighter at the origin facing −z with the sword, rested at 1000 ms.
Variant fighter(const Variant& overrides) {
    // The row has no stamina key: the rules fill in a full 100, which is why a parry costing 26
    // leaves 74. With combat_ms at 1000, a first call at 1000 finds no elapsed time and
    // regenerates nothing.
    Variant row{{"hp", 100.0}, {"pos", {0.0, 0.0, 0.0}}, {"weapon", "sword"}, {"combat_ms", 1000}};
    // Anything that is not an object, such as a null value, leaves the default fighter unchanged.
    if (overrides.is_object()) {
        // Replaces whole top-level values and adds keys the default lacks, such as stamina or yaw.
        row.update(overrides);
    }
    return row;
}

// One call on the row. A hit comes from 2 m in front unless it says otherwise.
struct Call {
    // Selects which rule function the loop calls; the fields that function does not take are left
    // at their defaults and not read.
    enum class Kind { Regen, Action, Attack, Defend };
    Kind kind = Kind::Regen;
    int64_t now = 0;
    // The buttons held at that moment, not the ones newly pressed. The rules find a fresh press by
    // comparing with the action before.
    int bits = 0;
    bool heavy = false;
    double amount = 0.0;
    // With the fighter at the origin facing −z, a negative z is in front, so a raised guard covers
    // this point.
    glm::dvec3 from{0.0, 1.0, -2.0};
};
Call regen(int64_t now) {
    return {.kind = Call::Kind::Regen, .now = now};
}
// An action with 0 bits is a release. Without act(1400, 0) between two dodge actions the second
// would count as still held, and the case would not test the dodge's waiting time.
Call act(int64_t now, int bits) {
    return {.kind = Call::Kind::Action, .now = now, .bits = bits};
}
Call swing(int64_t now, bool heavy = false) {
    return {.kind = Call::Kind::Attack, .now = now, .heavy = heavy};
}
// The source is always written into the call, so this default, not the one in Call, decides where
// an ordinary hit comes from.
Call hit(int64_t now, double amount, glm::dvec3 from = {0.0, 1.0, -2.0}) {
    return {.kind = Call::Kind::Defend, .now = now, .amount = amount, .from = from};
}

// The expected counterpart of combat::Defence, compared field by field so that the damage can have
// a tolerance while event and stagger must match exactly.
struct Outcome {
    double damage;
    std::string event;
    int64_t stagger;
};

// Members left out of a case keep their defaults, and designated initializers must follow the
// declaration order. Only what a case states is checked: a key missing from expect may have any
// value.
struct Case {
    const char* name = "";
    Variant row = Variant::object();
    std::vector<Call> calls = {};
    // The last attack's answer and the last hit's outcome, when the case makes them.
    std::optional<bool> attacked = std::nullopt;
    // Empty means not checked, which differs from an expected outcome of zero damage, as a dodge
    // or a parry gives.
    std::optional<Outcome> defence = std::nullopt;
    // Keys of the row afterwards.
    Variant expect = Variant::object();
};

// Every rule of the rows through the calls the arena makes, with the clock handed in.
TEST(ArenaCombatRows, TheRulesOfStaminaGuardDodgeAndCombo) {
    // The odd stamina figures come from 22 points a second without a guard. After a dodge at 1000
    // the row holds 80; 400 ms add 8.8 and another 500 ms add 11, which gives 99.8. A swing from
    // 50 leaves 40, and 499 ms add 10.978. After the guard break, 930 ms bring 20.46, enough for a
    // dodge's 20, so only the lock can refuse it. The heavy swing waits 500 × 1.25 = 625 ms and
    // costs 10 × 1.9 = 19, taking 100 to 81.
    const Case cases[] = {
        {.name = "19 stamina: a fresh dodge press does nothing",
         .row = {{"stamina", 19.0}},
         .calls = {act(1000, DODGE)},
         .expect = {{"stamina", 19.0}, {"dodges", 0}, {"dodge_until", 0}}},
        {.name = "a second dodge 900 ms after the first is refused",
         .row = {},
         .calls = {act(1000, DODGE), act(1400, 0), act(1900, DODGE)},
         .expect = {{"stamina", 99.8}, {"dodges", 1}, {"dodge_until", 1320}, {"dodge_ready", 2000}}},
        {.name = "the next dodge starts 1000 ms after the first",
         .row = {},
         .calls = {act(1000, DODGE), act(1400, 0), act(2000, DODGE)},
         .expect = {{"dodges", 2}, {"dodge_until", 2320}, {"dodge_ready", 3000}}},
        {.name = "a dodge is untouchable for 320 ms",
         .row = {},
         .calls = {act(1000, DODGE), hit(1319, 50.0)},
         .defence = Outcome{0.0, "dodge", 0}},
        {.name = "a held block opens one 220 ms parry window",
         .row = {},
         .calls = {act(1000, BLOCK), act(1100, BLOCK), act(1300, BLOCK), hit(1300, 100.0)},
         .defence = Outcome{18.0, "block", 0},
         .expect = {{"parry_until", 1220}, {"block", true}, {"parries", 0}, {"blocks", 1}}},
        {.name = "a parry deals nothing, staggers 420 ms, opens an 850 ms counter and costs 0.65 of the hit",
         .row = {},
         .calls = {act(1000, BLOCK), hit(1100, 40.0)},
         .defence = Outcome{0.0, "parry", 420},
         .expect = {{"stamina", 74.0}, {"parries", 1}, {"counter_until", 1950}, {"blocks", 0}}},
        {.name = "a parry of a small hit still costs 9",
         .row = {},
         .calls = {act(1000, BLOCK), hit(1100, 10.0)},
         .defence = Outcome{0.0, "parry", 420},
         .expect = {{"stamina", 91.0}}},
        {.name = "a guard without the stamina breaks: 85 % through, no stamina",
         .row = {{"stamina", 60.0}},
         .calls = {act(1000, BLOCK), hit(1000, 100.0)},
         .defence = Outcome{85.0, "guard_break", 0},
         .expect = {{"stamina", 0.0}, {"block", false}, {"guard_until", 1950}, {"parries", 0}}},
        {.name = "a broken guard locks block, parry and dodge for 950 ms",
         .row = {{"stamina", 60.0}},
         .calls = {act(1000, BLOCK), hit(1000, 100.0), act(1500, 0), act(1930, BLOCK | DODGE)},
         .expect = {{"block", false}, {"parry_until", 1220}, {"dodges", 0}, {"stamina", 20.46}}},
        {.name = "the lock ends at 950 ms",
         .row = {{"stamina", 60.0}},
         .calls = {act(1000, BLOCK), hit(1000, 100.0), act(1500, 0), act(1950, DODGE)},
         .expect = {{"dodges", 1}, {"dodge_until", 2270}}},
        {.name = "a blocked 100 costs 65 and lets 18 through",
         .row = {},
         .calls = {act(1000, BLOCK), hit(1300, 100.0)},
         .defence = Outcome{18.0, "block", 0},
         .expect = {{"stamina", 35.0}, {"blocks", 1}}},
        {.name = "a blocked 10 costs 9",
         .row = {},
         .calls = {act(1000, BLOCK), hit(1300, 10.0)},
         .defence = Outcome{1.8, "block", 0},
         .expect = {{"stamina", 91.0}}},
        {.name = "a hit from behind a guard is full and free",
         .row = {},
         .calls = {act(1000, BLOCK), hit(1300, 100.0, {0.0, 1.0, 2.0})},
         .defence = Outcome{100.0, "hit", 0},
         .expect = {{"stamina", 100.0}, {"blocks", 0}}},
        {.name = "a hit from the flank is full",
         .row = {{"yaw", 0.0}},
         .calls = {act(1000, BLOCK), hit(1300, 100.0, {2.0, 1.0, -0.5})},
         .defence = Outcome{100.0, "hit", 0}},
        {.name = "a ranged holder dodges but never blocks or parries",
         .row = {{"weapon", "bow"}},
         .calls = {act(1000, BLOCK | DODGE), hit(1400, 50.0)},
         .defence = Outcome{50.0, "hit", 0},
         .expect = {{"dodges", 1}, {"block", false}, {"parry_until", 0}}},
        {.name = "a dodge first leaves the guard only the stamina left",
         .row = {{"stamina", 28.0}},
         .calls = {act(1000, BLOCK | DODGE)},
         .expect = {{"stamina", 8.0}, {"dodges", 1}, {"parry_until", 0}, {"block", false}}},
        {.name = "the combo advances 1299 ms after the last attack",
         .row = {{"combat_ms", 5000}},
         .calls = {swing(5000), swing(6299)},
         .attacked = true,
         .expect = {{"combo_count", 1}, {"last_attack", 6299}, {"last_combo_ms", 6299}}},
        {.name = "the combo resets 1300 ms after the last attack",
         .row = {{"combat_ms", 5000}},
         .calls = {swing(5000), swing(6299), swing(7599)},
         .attacked = true,
         .expect = {{"combo_count", 0}, {"last_attack", 7599}}},
        {.name = "an attack inside the cooldown is refused and pays nothing",
         .row = {{"stamina", 50.0}, {"combat_ms", 5000}},
         .calls = {swing(5000), swing(5499)},
         .attacked = false,
         .expect = {{"last_attack", 5000}, {"stamina", 50.978}, {"combo_count", 0}}},
        {.name = "a heavy attack waits 1.25 cooldowns and costs 1.9 times",
         .row = {{"combat_ms", 5000}},
         .calls = {swing(5000), swing(5624, true), swing(5625, true)},
         .attacked = true,
         .expect = {{"stamina", 81.0}, {"last_attack", 5625}}},
        {.name = "a row that never attacked passes the cooldown once the clock is past it",
         .row = {{"combat_ms", 0}},
         .calls = {swing(499), swing(500)},
         .attacked = true,
         .expect = {{"last_attack", 500}}},
        {.name = "no attack while guarding", .row = {}, .calls = {act(1000, BLOCK), swing(2000)}, .attacked = false},
        {.name = "no attack while staggered",
         .row = {{"stagger_until", 2500}},
         .calls = {swing(2000)},
         .attacked = false},
        {.name = "no attack without the stamina",
         .row = {{"stamina", 9.0}, {"combat_ms", 2000}},
         .calls = {swing(2000)},
         .attacked = false,
         .expect = {{"stamina", 9.0}}},
        {.name = "regeneration after a 10 s gap adds at most 44",
         .row = {{"stamina", 50.0}, {"combat_ms", 0}},
         .calls = {regen(10000)},
         .expect = {{"stamina", 94.0}, {"combat_ms", 10000}}},
        {.name = "a raised guard regenerates at 7 a second",
         .row = {{"stamina", 50.0}},
         .calls = {act(1000, BLOCK), regen(2000)},
         .expect = {{"stamina", 57.0}}},
        {.name = "a fallen fighter neither dodges nor guards",
         .row = {{"hp", 0.0}},
         .calls = {act(1000, BLOCK | DODGE)},
         .expect = {{"dodges", 0}, {"block", false}, {"parry_until", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new row for each case, so no stamina, lock or combo carries over from the one before.
        Variant row = fighter(c.row);
        // Later calls overwrite these, so only the last answer is compared. Earlier refusals still
        // show: had the heavy swing at 5624 been accepted, the one at 5625 would fall inside the
        // cooldown and answer false.
        std::optional<bool> attacked;
        std::optional<combat::Defence> defence;
        for (const Call& call : c.calls) {
            switch (call.kind) {
            case Call::Kind::Regen:
                combat::regen(row, call.now);
                break;
            case Call::Kind::Action:
                // Passes the row's own yaw back in, so the fighter keeps its facing through a
                // case; turning has its own test below.
                combat::action(row, call.bits, engine::float_field(row, "yaw"), call.now, WEAPONS);
                break;
            case Call::Kind::Attack:
                // The weapon's stamina cost and cooldown come from the table entry the row names.
                attacked = combat::attack(row, engine::field(WEAPONS, engine::text_field(row, "weapon")), call.heavy,
                                          call.now);
                break;
            case Call::Kind::Defend:
                defence = combat::defend(row, call.amount, call.from, call.now);
                break;
            }
        }
        if (c.attacked) {
            // A case that expects an answer but makes no such call stops the test here instead of
            // reading an empty optional.
            ASSERT_TRUE(attacked.has_value());
            EXPECT_EQ(*attacked, *c.attacked);
        }
        if (c.defence) {
            ASSERT_TRUE(defence.has_value());
            // Shares of a hit, such as 1.8 out of 10, are not exact in binary, hence the
            // tolerance.
            EXPECT_NEAR(defence->damage, c.defence->damage, 1e-9);
            EXPECT_EQ(defence->event, c.defence->event);
            EXPECT_EQ(defence->stagger, c.defence->stagger);
        }
        for (const auto& [key, value] : c.expect.items()) {
            SCOPED_TRACE(key);
            // Must come before the reads below: indexing a row that lacks the key would add a null
            // entry.
            ASSERT_TRUE(row.contains(key));
            // The way the expected value is written picks the comparison. 74.0 is compared with a
            // tolerance, while 1320, true or a count must be equal, so write computed stamina with
            // a decimal point.
            if (value.is_number_float()) {
                // The fallback of −1 makes a value that is no number fail, since no case expects a
                // negative one.
                EXPECT_NEAR(engine::float_field(row, key, -1.0), value.get<double>(), 1e-9);
            } else {
                EXPECT_EQ(row[key], value);
            }
        }
    }
}

// The facing comes from the action: a quarter turn makes −x the front, and a yaw that is not finite keeps it.
TEST(ArenaCombatRows, TheFacingFollowsTheActionAndKeepsTheLastFiniteYaw) {
    // The arc cosine of 0 is π/2, a quarter turn.
    const double quarter = std::acos(0.0);
    Variant row = fighter({});
    combat::action(row, BLOCK, quarter, 1000, WEAPONS);
    // Block stays held through both bad yaws, so they open no new parry window; the one from the
    // press at 1000 ends at 1220.
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        combat::action(row, BLOCK, bad, 1100, WEAPONS);
        EXPECT_DOUBLE_EQ(engine::float_field(row, "yaw"), quarter);
    }
    // At 1300 the parry window is over, so a covered hit is a block. The second source, straight
    // ahead at yaw 0, is now on the flank, and its hit lands in full.
    EXPECT_EQ(combat::defend(row, 100.0, {-2.0, 1.0, 0.0}, 1300).event, "block");
    EXPECT_EQ(combat::defend(row, 100.0, {0.0, 1.0, -2.0}, 1300).event, "hit");
}

// ensure adds what is missing and leaves every present value, of whatever type, alone.
TEST(ArenaCombatRows, EnsureAddsOnlyMissingKeys) {
    // The text under parries shows that presence alone counts: a value of the wrong type is not
    // replaced either.
    Variant row{{"stamina", 42.0}, {"combat_ms", 7}, {"parries", "three"}};
    combat::ensure(row, 5000);
    EXPECT_EQ(row["stamina"], 42.0);
    EXPECT_EQ(row["combat_ms"], 7);
    EXPECT_EQ(row["parries"], "three");
    EXPECT_EQ(row["blocks"], 0);
    EXPECT_EQ(row["last_block"], false);
    Variant fresh = Variant::object();
    combat::ensure(fresh, 5000);
    // A new row starts its clock at the given time, so it earns no regeneration for the time
    // before it existed.
    EXPECT_EQ(fresh["combat_ms"], 5000);
    EXPECT_EQ(fresh["stamina"], 100.0);
    // Pins the number of default keys; adding one to ensure means raising this count.
    EXPECT_EQ(fresh.size(), 16u);
}

// Rows from the roster may hold anything under any key: the rules read through the safe readers and never throw;
// afterwards the stamina is a number within 0..100 and a hit never deals more than it was.
TEST(ArenaCombatRows, MalformedRowsNeverCrash) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // The first four are not objects and must come through unchanged. The others put wrong types,
    // NaN, infinities and the limits of the integer types under keys the rules read, where adding
    // a duration to a time could overflow.
    const Variant rows[] = {
        Variant(),
        Variant::array({1, 2, 3}),
        Variant(17),
        Variant("row"),
        Variant::object(),
        {{"stamina", "lots"}, {"hp", "alive"}, {"pos", "here"}, {"yaw", "north"}, {"weapon", 7}},
        {{"stamina", -50.0}, {"hp", 100}, {"pos", {1, 2}}, {"block", "yes"}, {"combat_ms", -99999}},
        {{"stamina", 1e300}, {"hp", 1e300}, {"pos", {nan, 0, 0}}, {"yaw", inf}, {"combo_count", 99}},
        {{"hp", 50},
         {"dodge_until", std::numeric_limits<int64_t>::max()},
         {"dodge_ready", std::numeric_limits<uint64_t>::max()},
         {"guard_until", std::numeric_limits<int64_t>::min()},
         {"parry_until", Variant::array()},
         {"last_attack", Variant::object()},
         {"last_combo_ms", true},
         {"parries", std::numeric_limits<int64_t>::max()},
         {"weapon", Variant::array({"sword"})}},
        {{"hp", 100}, {"pos", {0, 0, 0}}, {"block", true}, {"stamina", nan}, {"parry_until", 1e30}},
    };
    const Variant weapons[] = {WEAPONS, Variant(), Variant::array(), Variant{{"sword", "melee"}}};
    const Variant weapon_rows[] = {engine::field(WEAPONS, "sword"), Variant(),
                                   Variant{{"stamina", "x"}, {"cooldown", -5}},
                                   Variant{{"stamina", 1e300}, {"cooldown", inf}}};
    // Includes the fighter's own position, from which no direction can be worked out, and points
    // that are not finite.
    const glm::dvec3 sources[] = {{0, 1, -2}, {nan, 0, 0}, {inf, 0, -inf}, {0, 0, 0}, {1e300, 0, -1e300}};
    // The clock may stand before the row's own time, be negative, or be so large that adding any
    // duration overflows.
    const int64_t clocks[] = {0, 1000, -5, std::numeric_limits<int64_t>::max()};
    for (size_t r = 0; r < std::size(rows); ++r) {
        SCOPED_TRACE(r);
        for (size_t k = 0; k < std::size(clocks); ++k) {
            // Each clock starts from an untouched copy, and the original stays available for the
            // comparison below.
            Variant row = rows[r];
            const int64_t now = clocks[k];
            // The index k ties the inputs together instead of trying every combination: clock 1000
            // (k = 1) goes with a NaN hit, a heavy swing and null weapons, while clock −5 (k = 2)
            // goes with a hit of 40 and a light swing.
            const double amount = k % 2 == 0 ? 40.0 : nan;
            // The block is one macro argument, so a comma in it must stay inside parentheses; a
            // bare one, as in a braced list, would split it.
            EXPECT_NO_THROW({
                combat::ensure(row, now);
                combat::regen(row, now);
                combat::action(row, BLOCK | DODGE, k == 0 ? nan : 0.3, now, weapons[k % std::size(weapons)]);
                combat::attack(row, weapon_rows[k % std::size(weapon_rows)], k % 2 == 1, now);
                for (const glm::dvec3& from : sources) {
                    const combat::Defence d = combat::defend(row, amount, from, now);
                    EXPECT_TRUE(std::isfinite(d.damage));
                    EXPECT_GE(d.damage, 0.0);
                    // For a NaN amount the bound is 0, which together with the check above demands
                    // exactly 0 damage.
                    EXPECT_LE(d.damage, std::isfinite(amount) ? amount : 0.0);
                }
                combat::action(row, 0, inf, now, WEAPONS);
            });
            if (row.is_object()) {
                const Variant& stamina = row["stamina"];
                // Checked before get, which would throw on text. A key that is missing altogether
                // reads as null and fails here too.
                ASSERT_TRUE(stamina.is_number()) << stamina.dump();
                // NaN counts as a number but fails both comparisons, so the row that starts with
                // NaN stamina must have been repaired.
                EXPECT_GE(stamina.get<double>(), 0.0);
                EXPECT_LE(stamina.get<double>(), 100.0);
            } else {
                EXPECT_EQ(row, rows[r]) << "a row that is no dictionary stays as it was";
            }
        }
    }
}

} // namespace
