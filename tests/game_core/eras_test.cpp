// The era a state stands in: every era reads as itself, and a damaged value reads as one era for every reader.
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "game/core/eras.h"

using engine::Variant;

namespace {

struct EraCase {
    std::string state;
    int era;
};

TEST(Eras, CurrentReadsTheEraWithinTheSixEras) {
    // Fractions are cut off and the result is held within 0 to 5: 2.7 gives 2, 6 gives 5, -1 gives
    // 0. 18446744073709551615 is 2^64 - 1, which a plain cast to a signed 64-bit integer would
    // turn into -1 and so into era 0 instead of 5. Text, null, arrays and states that are not
    // objects give 0, while true counts as 1.
    const EraCase cases[] = {
        {R"({"era": 0})", 0},
        {R"({"era": 3})", 3},
        {R"({"era": 5})", 5},
        {R"({"era": 4.0})", 4},
        {R"({"era": 2.7})", 2},
        {R"({"era": 6})", 5},
        {R"({"era": 9000000000000000000000})", 5},
        {R"({"era": 18446744073709551615})", 5},
        {R"({"era": -1})", 0},
        {R"({"era": -9000000000000000000000})", 0},
        {R"({"era": "4"})", 0},
        {R"({"era": null})", 0},
        {R"({"era": [4]})", 0},
        {R"({"era": true})", 1},
        {R"({})", 0},
        {R"([])", 0},
        {R"(7)", 0},
    };
    for (const EraCase& c : cases) {
        Variant state;
        ASSERT_TRUE(engine::parse_json(c.state, state)) << c.state;
        EXPECT_EQ(eras::current(state), c.era) << c.state;
    }
    // JSON has no notation for NaN or infinity, so these are built directly. Infinity gives 0,
    // unlike a huge finite number, which gives 5.
    EXPECT_EQ(eras::current(Variant{{"era", std::numeric_limits<double>::quiet_NaN()}}), 0);
    EXPECT_EQ(eras::current(Variant{{"era", std::numeric_limits<double>::infinity()}}), 0);
    EXPECT_EQ(eras::current(Variant{{"era", std::numeric_limits<int64_t>::min()}}), 0);
}

} // namespace
