// The XP curve, the normalisation of progress records (with the one-time move off the old curve) and awards.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "game/items/v47_progress.h"
#include "game/items/v68_consumables.h"

using engine::Variant;
namespace P = QNV47Progress;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// A record already on this curve at the given total.
Variant on_curve(int64_t xp) {
    // Schema 1 keeps ensure from converting the total, and points start at 1 whatever the level,
    // so the award tests can count gained points from there.
    return Variant{{"xp", xp}, {"level", P::level_at(xp)}, {"points", 1}, {"v47_progress_schema", 1}};
}

// Boosters read the tree's wall clock, so the awards run inside a tree with a clock the test sets.
class ClockedTest : public ::testing::Test {
protected:
    // Declared before the tree, whose initialiser uses it. Test and tree then share one clock, so
    // advancing it here is what the boosters see.
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::SceneTree tree{engine::SceneTreeOptions{{}, true, clock}};

    double now() const { return clock->unix_time(); }
};

} // namespace

TEST(V47Curve, MatchesTheTableOfThresholdsAndRequirements) {
    struct Row {
        int level;
        int64_t threshold;
        int64_t required;
    };
    // Each threshold plus its requirement is the next level's threshold: 36792 + 2208 = 39000 from
    // level 29 to 30. Level 99 requires 0, as nothing follows it.
    const std::vector<Row> rows = {
        {1, 0, 736},         {2, 736, 766},       {5, 3127, 861},      {10, 7792, 1048},    {20, 20375, 1551},
        {29, 36792, 2208},   {30, 39000, 3641},   {50, 132000, 7076},  {75, 390000, 14615}, {90, 672000, 25815},
        {93, 751791, 28209}, {94, 780000, 39254}, {98, 955578, 52422}, {99, 1008000, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(P::threshold(row.level), row.threshold) << "level " << row.level;
        EXPECT_EQ(P::required(row.level), row.required) << "level " << row.level;
    }
}

TEST(V47Curve, EveryAnchorLandsOnItsHoursAndTheCurveRises) {
    for (const P::Anchor& anchor : P::ANCHORS) {
        EXPECT_EQ(P::threshold(anchor.level), static_cast<int64_t>(anchor.hours * P::XP_PER_ACTIVE_HOUR))
            << "level " << anchor.level;
    }
    // The loop stops short of MAX_LEVEL because required is 0 there. The second check makes sure
    // that rounding leaves no gap or overlap between two levels.
    for (int level = 1; level < P::MAX_LEVEL; ++level) {
        EXPECT_GT(P::required(level), 0) << "level " << level;
        EXPECT_EQ(P::threshold(level) + P::required(level), P::threshold(level + 1)) << "level " << level;
    }
}

TEST(V47Curve, OutOfRangeLevelsAreClamped) {
    EXPECT_EQ(P::threshold(0), 0);
    EXPECT_EQ(P::threshold(-40), 0);
    EXPECT_EQ(P::threshold(150), 1'008'000);
    EXPECT_EQ(P::required(0), P::required(1));
    EXPECT_EQ(P::required(99), 0);
    EXPECT_EQ(P::required(150), 0);
    // At the ends of int64 the level has to be clamped before any arithmetic on it; level + 1
    // would overflow here.
    EXPECT_EQ(P::required(std::numeric_limits<int64_t>::max()), 0);
    EXPECT_EQ(P::threshold(std::numeric_limits<int64_t>::min()), 0);
}

TEST(V47Curve, LevelAtEdges) {
    struct Case {
        int64_t xp;
        int64_t level;
    };
    const std::vector<Case> cases = {
        {-5, 1},
        {0, 1},
        {735, 1},
        {736, 2},
        {38'999, 29},
        {39'000, 30},
        {1'007'999, 98},
        {1'008'000, 99},
        {5'000'000, 99},
        {std::numeric_limits<int64_t>::max(), 99},
        {std::numeric_limits<int64_t>::min(), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(P::level_at(c.xp), c.level) << c.xp << " XP";
    }
    // A threshold belongs to the level it opens: 736 XP is level 2 and 735 still level 1. Level 1
    // itself is left out, since its threshold is 0 and a negative total also reads as level 1, not
    // 0.
    for (int level = 2; level <= P::MAX_LEVEL; ++level) {
        EXPECT_EQ(P::level_at(P::threshold(level)), level);
        EXPECT_EQ(P::level_at(P::threshold(level) - 1), level - 1);
    }
}

TEST(V47Curve, WithinAndLabelReadTheStoredLevel) {
    // The stored level is used as it is, not worked out from xp: 800 less the 736 that open level
    // 2 leaves 64.
    EXPECT_EQ(P::within(Variant{{"xp", 800}, {"level", 2}}), 64);
    EXPECT_EQ(P::within(Variant::object()), 0);
    // A stored level ahead of the total never gives a negative share.
    EXPECT_EQ(P::within(Variant{{"xp", 100}, {"level", 50}}), 0);
    EXPECT_EQ(P::within(Variant{{"xp", 2'000'000}, {"level", 99}}), 2'000'000 - 1'008'000);

    EXPECT_EQ(P::label(Variant{{"level", 99}}), "LEVEL 99 — MAX");
    EXPECT_EQ(P::label(Variant{{"level", 400}}), "LEVEL 99 — MAX");
    EXPECT_EQ(P::label(Variant{{"level", 42}}), "LEVEL 42");
    EXPECT_EQ(P::label(Variant::object()), "LEVEL 1");
}

TEST(V47Curve, MalformedRecordsReadNeutrally) {
    const std::vector<Variant> records = {
        Variant{{"xp", "lots"}, {"level", "high"}},
        Variant{{"xp", NaN}, {"level", NaN}},
        Variant{{"xp", -INF}, {"level", INF}},
        Variant{{"xp", Variant::array({1, 2})}, {"level", Variant::object()}},
        Variant::array({1, 2, 3}),
        Variant(),
    };
    // Text, containers, NaN and the infinities read like missing fields, giving level 1 and 0 XP.
    // A huge finite number is different: it is clamped in its own direction, so 1e300 reads as
    // level 99.
    for (const Variant& record : records) {
        EXPECT_EQ(P::within(record), 0) << record.dump();
        EXPECT_EQ(P::label(record), "LEVEL 1") << record.dump();
    }
    EXPECT_EQ(P::label(Variant{{"level", 1e300}}), "LEVEL 99 — MAX");
    EXPECT_EQ(P::within(Variant{{"xp", -1e300}, {"level", -1e300}}), 0);
}

TEST(V47Ensure, MigratesOldCurveTotalsAtTheSameLevel) {
    struct Case {
        int64_t level;
        int64_t old_xp;
        int64_t xp;
    };
    // The share of the old level is carried over: 250 / 1500 of the new 1048 XP is 174.67, cut to
    // 174, and 7792 + 174 = 7966. The stored level wins over a total that disagrees with it, and
    // the result is held between the start of that level and its last XP.
    const std::vector<Case> cases = {
        {10, 7'000, 7'966},    // 250 of 1500 into level 10
        {3, 10, 1'502},        // below the old start of level 3: the start of level 3
        {40, 200'000, 84'447}, // far past level 40: the last XP before level 41
        {99, 0, 1'008'000},    // level 99 has nothing left to share
        {99, 9'999'999, 1'008'000},
        {1, 0, 0},
    };
    for (const Case& c : cases) {
        Variant s{{"level", c.level}, {"xp", c.old_xp}};
        P::ensure(s);
        EXPECT_EQ(engine::int_field(s, "xp"), c.xp) << "level " << c.level << ", " << c.old_xp << " XP";
        EXPECT_EQ(engine::int_field(s, "level"), c.level);
        // The old total is kept beside the new one. The default of -1 tells a missing field from a
        // stored 0, which two of the cases have.
        EXPECT_EQ(engine::int_field(s, "v47_legacy_xp", -1), c.old_xp);
        EXPECT_EQ(engine::int_field(s, "v47_progress_schema"), 1);
    }
}

TEST(V47Ensure, SchemaZeroOrMalformedMigrates) {
    // None of these is a number of at least 1, so each record is converted like one without a
    // schema.
    for (const Variant& schema : {Variant(0), Variant(-3), Variant("1"), Variant(NaN)}) {
        Variant s{{"level", 10}, {"xp", 7'000}, {"v47_progress_schema", schema}};
        P::ensure(s);
        EXPECT_EQ(engine::int_field(s, "xp"), 7'966) << schema.dump();
    }
    // A schema far above 1 is still this curve: nothing migrates.
    Variant s{{"level", 10}, {"xp", 7'000}, {"v47_progress_schema", 1e300}};
    P::ensure(s);
    EXPECT_EQ(engine::int_field(s, "xp"), 7'000);
    EXPECT_FALSE(engine::has_field(s, "v47_legacy_xp"));
}

TEST(V47Ensure, ClampsTotalsAndDerivesTheLevelFromThem) {
    struct Case {
        Variant xp;
        int64_t clamped;
    };
    // The stored level 60 has no say: the total is settled first and the level follows from it.
    // Infinity becomes 0, yet the finite 1e300 stops at the cap; a fraction is cut, not rounded;
    // and the largest uint64 must not turn negative on its way to int64.
    const std::vector<Case> cases = {
        {Variant(-5), 0},
        {Variant(2'000'000), 1'008'000},
        {Variant(1e300), 1'008'000},
        {Variant(NaN), 0},
        {Variant(INF), 0},
        {Variant("9000"), 0},
        {Variant(7'792.9), 7'792},
        {Variant(std::numeric_limits<uint64_t>::max()), 1'008'000},
    };
    for (const Case& c : cases) {
        Variant s{{"level", 60}, {"xp", c.xp}, {"v47_progress_schema", 1}};
        P::ensure(s);
        EXPECT_EQ(engine::int_field(s, "xp", -1), c.clamped) << c.xp.dump();
        EXPECT_EQ(engine::int_field(s, "level"), P::level_at(c.clamped)) << c.xp.dump();
        EXPECT_FALSE(engine::has_field(s, "v47_legacy_xp"));
    }
}

TEST(V47Ensure, PointsDefaultToOneAndAreKeptOtherwise) {
    struct Case {
        Variant points;
        int64_t expected;
    };
    // A stored 0 is a real value and stays, while a field that is missing or not a finite number
    // becomes 1. Negative counts rise to 0 and huge ones stop at a billion. The null case stands
    // for a field left out, which the loop below sees to.
    const std::vector<Case> cases = {
        {Variant(), 1},
        {Variant(0), 0},
        {Variant(7), 7},
        {Variant("many"), 1},
        {Variant(NaN), 1},
        {Variant(-4), 0},
        {Variant(1e300), 1'000'000'000},
    };
    for (const Case& c : cases) {
        Variant s{{"v47_progress_schema", 1}};
        if (!c.points.is_null()) {
            s["points"] = c.points;
        }
        P::ensure(s);
        EXPECT_EQ(engine::int_field(s, "points", -1), c.expected) << c.points.dump();
    }
}

TEST(V47Ensure, BuildsTheStatsAndHistoryMaps) {
    Variant s{{"v47_stats", Variant{{"arena_wins", 4}, {"bosses", "x"}}},
              {"v47_pvp_pairs", Variant::array()},
              {"v47_reward_receipts", Variant{{"win:1", 1'767'225'600}}},
              {"coins", 12}};
    P::ensure(s);
    const Variant& stats = s["v47_stats"];
    EXPECT_EQ(engine::int_field(stats, "arena_wins"), 4);
    // bosses held text and is reset to 0; the other three were missing and are added. The default
    // of -1 below would show up if a counter could not be read as a number.
    for (const char* counter : {"arena_losses", "highest_opponent", "pvp_xp", "bosses"}) {
        ASSERT_TRUE(stats.contains(counter)) << counter;
        EXPECT_TRUE(stats[counter].is_number_integer()) << counter;
        EXPECT_EQ(engine::to_int(stats[counter], -1), 0) << counter;
    }
    EXPECT_TRUE(s["v47_pvp_pairs"].is_object());
    EXPECT_TRUE(s["v47_pvp_pairs"].empty());
    EXPECT_EQ(engine::int_field(s["v47_reward_receipts"], "win:1"), 1'767'225'600);
    EXPECT_EQ(engine::int_field(s, "coins"), 12);

    Variant broken{{"v47_stats", 3}, {"v47_reward_receipts", "none"}};
    P::ensure(broken);
    EXPECT_EQ(broken["v47_stats"].size(), 5u);
    EXPECT_TRUE(broken["v47_reward_receipts"].is_object());
}

TEST(V47Ensure, RunningTwiceChangesNothingMore) {
    const std::vector<Variant> records = {
        Variant{{"level", 40}, {"xp", 200'000}},
        Variant{{"level", 10}, {"xp", 7'000}, {"points", 0}},
        Variant::object(),
        Variant{{"level", "x"}, {"xp", NaN}, {"v47_progress_schema", 1}},
    };
    // The first ensure leaves schema 1 behind, which stops the second from converting the new
    // total again. NaN is unequal to itself, so the last record can compare equal only because
    // ensure has replaced it.
    for (const Variant& original : records) {
        Variant once = original;
        P::ensure(once);
        Variant twice = once;
        P::ensure(twice);
        EXPECT_EQ(twice, once) << original.dump();
    }
}

TEST(V47Ensure, ANonRecordBecomesAFreshOne) {
    Variant s = Variant::array({1, 2});
    P::ensure(s);
    EXPECT_EQ(engine::int_field(s, "level"), 1);
    EXPECT_EQ(engine::int_field(s, "xp", -1), 0);
    EXPECT_EQ(engine::int_field(s, "points"), 1);
    EXPECT_EQ(engine::int_field(s, "v47_progress_schema"), 1);
}

TEST_F(ClockedTest, AwardStopsAtTheCap) {
    Variant top = on_curve(1'008'000);
    // Creature kills pay nothing from level 90 on anyway. Mission, boss and pvp still do, so for
    // those it is the cap that gives 0.
    for (const char* source : {"mission", "boss", "pvp", "mob"}) {
        EXPECT_EQ(P::award(top, 5'000, source), 0) << source;
    }
    EXPECT_EQ(engine::int_field(top, "xp"), 1'008'000);

    Variant s = on_curve(1'000'000);
    ASSERT_EQ(engine::int_field(s, "level"), 98);
    // award returns what was added, not what was asked for: only 8,000 are left up to 1,008,000.
    // Reaching level 99 adds one point to the 1 from on_curve.
    EXPECT_EQ(P::award(s, 20'000, "quest"), 8'000);
    EXPECT_EQ(engine::int_field(s, "xp"), 1'008'000);
    EXPECT_EQ(engine::int_field(s, "level"), 99);
    EXPECT_EQ(engine::int_field(s, "points"), 2);
}

TEST_F(ClockedTest, FromLevelNinetyOnlyEndgameSourcesPay) {
    struct Case {
        const char* source;
        int64_t earned;
    };
    // The source has to match exactly: Quest with a capital pays nothing, and neither does an
    // empty or unlisted name.
    const std::vector<Case> cases = {
        {"mob", 0},    {"", 0},      {"Quest", 0},     {"trade", 0},   {"quest", 300},
        {"boss", 300}, {"pvp", 300}, {"mission", 300}, {"event", 300}, {"achievement", 300},
    };
    for (const Case& c : cases) {
        Variant s = on_curve(P::threshold(90));
        EXPECT_EQ(P::award(s, 300, c.source), c.earned) << c.source;
        EXPECT_EQ(engine::int_field(s, "xp"), P::threshold(90) + c.earned) << c.source;
    }
    // Just below level 90 creature kills still pay.
    Variant below = on_curve(P::threshold(90) - 1);
    // The level before the award decides, so the whole 300 is paid although its first XP already
    // reaches level 90.
    EXPECT_EQ(P::award(below, 300, "mob"), 300);
    EXPECT_EQ(engine::int_field(below, "level"), 90);
}

TEST_F(ClockedTest, NothingPositiveNothingAdded) {
    for (const double amount : {0.5, 0.0, -10.0, -INF, NaN, INF}) {
        Variant s = on_curve(1'000);
        P::ensure(s);
        const Variant before = s;
        EXPECT_EQ(P::award(s, amount), 0) << amount;
        EXPECT_EQ(s, before) << amount;
    }
}

TEST_F(ClockedTest, EachLevelGainedGivesAPoint) {
    Variant s = on_curve(0);
    // One award can cross several levels: 1 to 4 is three gains, so points go from 1 to 4. The 10
    // XP that follow cross none and add none.
    EXPECT_EQ(P::award(s, static_cast<double>(P::threshold(4)), "mob"), P::threshold(4));
    EXPECT_EQ(engine::int_field(s, "level"), 4);
    EXPECT_EQ(engine::int_field(s, "points"), 4);

    EXPECT_EQ(P::award(s, 10, "mob"), 10);
    EXPECT_EQ(engine::int_field(s, "points"), 4);
}

TEST_F(ClockedTest, AwardMigratesAnOldRecordFirst) {
    Variant s{{"level", 10}, {"xp", 7'000}};
    // The conversion comes first, then the amount without its fraction: 7,966 + 10 = 7,976. The
    // legacy field keeps the total from before both.
    EXPECT_EQ(P::award(s, 10.9), 10);
    EXPECT_EQ(engine::int_field(s, "xp"), 7'976);
    EXPECT_EQ(engine::int_field(s, "v47_legacy_xp"), 7'000);
}

TEST_F(ClockedTest, TheXpBoosterMultipliesTheWholeAmount) {
    Variant s = on_curve(0);
    // A value of 0.5 means half as much again. The fraction of the amount is cut before the
    // booster applies; the other way round 101.9 × 1.5 = 152.85 would give 153.
    s["v68_boosters"] = Variant{{"xp", Variant{{"value", 0.5}, {"until", now() + 60.0}}}};
    // 101 × 1.5 = 151.5, rounded half away from zero.
    EXPECT_EQ(P::award(s, 101.9), 152);
    EXPECT_EQ(engine::int_field(s, "xp"), 152);
    // The resource booster leaves XP alone.
    Variant r = on_curve(0);
    r["v68_boosters"] = Variant{{"resource", Variant{{"value", 0.25}, {"until", now() + 60.0}}}};
    EXPECT_EQ(P::award(r, 100), 100);
}

TEST_F(ClockedTest, ASmallBoosterPaysOnlyWhileItRuns) {
    Variant s = on_curve(0);
    s["inventory"] = Variant{{"xp_booster_small", 1}};
    const double t = now();
    ASSERT_EQ(QNV68Consumables::use(s, "xp_booster_small", 2), "");
    EXPECT_DOUBLE_EQ(engine::float_field(s["v68_boosters"]["xp"], "until"), t + 1800.0);
    EXPECT_DOUBLE_EQ(engine::float_field(s["v68_boosters"]["xp"], "value"), 0.25);

    EXPECT_EQ(P::award(s, 100), 125);
    // The end is exclusive: 1,799 seconds in, 100 still pays 125, and at exactly 1,800, when the
    // clock equals until, it pays the plain 100.
    clock->advance_seconds(1799.0);
    EXPECT_EQ(P::award(s, 100), 125);
    clock->advance_seconds(1.0);
    EXPECT_EQ(P::award(s, 100), 100);
}

TEST_F(ClockedTest, MalformedBoostersNeitherCrashNorOverflow) {
    struct Case {
        Variant boosters;
        int64_t earned;
    };
    const double later = now() + 600.0;
    // A booster is ignored when its value or end is not a finite number or its value is negative;
    // -3.0 would otherwise turn the award into a loss. In the last row 100 × 1e308 is more than a
    // double can hold, so the result has to be limited before it becomes an integer.
    const std::vector<Case> cases = {
        {Variant{{"xp", Variant{{"value", NaN}, {"until", later}}}}, 100},
        {Variant{{"xp", Variant{{"value", 0.5}, {"until", NaN}}}}, 100},
        {Variant{{"xp", Variant{{"value", INF}, {"until", later}}}}, 100},
        {Variant{{"xp", Variant{{"value", "big"}, {"until", later}}}}, 100},
        {Variant{{"xp", Variant{{"value", -3.0}, {"until", later}}}}, 100},
        {Variant{{"xp", Variant::array({0.5, later})}}, 100},
        {Variant::array(), 100},
        // A value far beyond any booster still stops at the cap.
        {Variant{{"xp", Variant{{"value", 1e308}, {"until", 1e300}}}}, 1'008'000},
    };
    for (const Case& c : cases) {
        Variant s = on_curve(0);
        s["v68_boosters"] = c.boosters;
        EXPECT_EQ(P::award(s, 100), c.earned) << c.boosters.dump();
        EXPECT_EQ(engine::int_field(s, "xp"), c.earned) << c.boosters.dump();
    }
}
