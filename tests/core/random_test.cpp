// Rng must reproduce the reference PCG32 draw for draw, so clients and the server agree.
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <vector>

namespace engine {
namespace {

// These tests hold the generator to fixed sequences, since equal seeds must give equal draws on
// every machine. Some compare with literal numbers, others compare two generators through this
// helper, which advances the generator it is given by n draws. Because the draws are consumed, the
// order of calls on one generator matters: an extra draw shifts every value after it. Range tests
// use fixed seeds too, so their outcome is the same on each run.
std::vector<uint32_t> draws(Rng& rng, int n) {
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(rng.next_u32());
    }
    return out;
}

TEST(Rng, MatchesTheReferenceDemoSequence) {
    Rng rng(42, 54);
    EXPECT_EQ(draws(rng, 6),
              (std::vector<uint32_t>{0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e}));
}

TEST(Rng, SeedAloneUsesTheDefaultSequenceAndRestarts) {
    Rng rng(999);
    // Moves the generator off its start, so the comparison fails if reseeding keeps any of the old
    // state.
    rng.next_u32();
    rng.seed(42);
    Rng reference(42, Rng::kDefaultSequence);
    EXPECT_EQ(draws(rng, 8), draws(reference, 8));
    Rng other_seed(43);
    Rng other_stream(42, 55);
    Rng again(42);
    const auto first = draws(again, 8);
    EXPECT_NE(draws(other_seed, 8), first);
    EXPECT_NE(draws(other_stream, 8), first);
}

TEST(Rng, StateResumesTheSameDraws) {
    Rng rng(12345);
    rng.next_u32();
    const uint64_t saved = rng.state();
    const auto expected = draws(rng, 5);
    // Moves past the saved point once more, so that set_state has to rewind over six draws.
    rng.next_u32();
    rng.set_state(saved);
    EXPECT_EQ(draws(rng, 5), expected);
}

TEST(Rng, FloatIsTheTop24BitsOfOneDraw) {
    Rng rng(42, 54);
    // The first draw of this seed is 0xa15c02b7; dropping its low 8 bits leaves 0xa15c02, scaled
    // by 2^-24. The largest result is 1 - 2^-24, so 1.0 is never reached.
    EXPECT_EQ(rng.next_float(), 0xa15c02 * 0x1p-24);
    EXPECT_EQ(rng.next_float(), 0x7b47f4 * 0x1p-24);
    Rng many(3);
    for (int i = 0; i < 10000; ++i) {
        const double f = many.next_float();
        ASSERT_GE(f, 0.0);
        ASSERT_LT(f, 1.0);
    }
}

// Pinned values: a port of the documented draws in another language must give these.
TEST(Rng, RangeIntDrawsArePinned) {
    Rng dice(42);
    std::vector<int64_t> rolls;
    for (int i = 0; i < 12; ++i) {
        rolls.push_back(dice.range_int(1, 6));
    }
    EXPECT_EQ(rolls, (std::vector<int64_t>{2, 1, 4, 4, 6, 6, 3, 1, 2, 6, 4, 3}));

    Rng wide(7);
    // The range holds 2 * 10^12 + 1 values, more than a single 32-bit draw can tell apart.
    const int64_t t = 1000000000000;
    EXPECT_EQ(wide.range_int(-t, t), 938845499324);
    EXPECT_EQ(wide.range_int(-t, t), 89703669218);
    EXPECT_EQ(wide.range_int(-t, t), -619936379153);
}

TEST(Rng, RangeIntIsInclusiveAndReachesEveryValue) {
    struct Case {
        int64_t lo, hi;
    };
    // {3, -1} has its bounds reversed and must act as -1..3; {5, 5} holds a single value.
    for (const Case c : {Case{-2, 2}, Case{0, 1}, Case{5, 5}, Case{3, -1}}) {
        Rng rng(11);
        const int64_t low = std::min(c.lo, c.hi);
        const int64_t high = std::max(c.lo, c.hi);
        std::set<int64_t> seen;
        for (int i = 0; i < 2000; ++i) {
            const int64_t v = rng.range_int(c.lo, c.hi);
            ASSERT_GE(v, low) << c.lo << ".." << c.hi;
            ASSERT_LE(v, high) << c.lo << ".." << c.hi;
            seen.insert(v);
        }
        // For -2..2 this is 2 + 2 + 1 = 5 distinct values, so both ends must have come up.
        EXPECT_EQ(static_cast<int64_t>(seen.size()), high - low + 1) << c.lo << ".." << c.hi;
    }
}

TEST(Rng, RangeIntHandlesTheExtremes) {
    Rng rng(5);
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    bool saw_negative = false;
    bool saw_positive = false;
    for (int i = 0; i < 200; ++i) {
        // The full range holds 2^64 values, a count that wraps to 0 in 64 bits.
        const int64_t v = rng.range_int(kMin, kMax);
        saw_negative |= v < 0;
        saw_positive |= v > 0;
        const int64_t top = rng.range_int(kMax - 1, kMax);
        // No upper check is needed, since an int64_t cannot exceed kMax.
        ASSERT_GE(top, kMax - 1);
    }
    EXPECT_TRUE(saw_negative);
    EXPECT_TRUE(saw_positive);
    EXPECT_EQ(rng.range_int(kMin, kMin), kMin);
}

TEST(Rng, RangeFloatStaysWithinBounds) {
    Rng rng(8);
    for (int i = 0; i < 5000; ++i) {
        const double v = rng.range_float(-2.5, 4.0);
        ASSERT_GE(v, -2.5);
        ASSERT_LT(v, 4.0);
    }
    // The upper bound is exclusive for a real range, but an empty one gives its single bound back.
    EXPECT_EQ(rng.range_float(1.5, 1.5), 1.5);
}

} // namespace
} // namespace engine
