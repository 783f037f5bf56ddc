// The held count of an item: every reader gets a whole count within the inventory's bounds, whatever a record holds.
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "game/core/records.h"

using engine::Variant;

namespace {

// One row pairs the JSON text of a whole record with the count that held must report for its wood.
struct HeldCase {
    std::string record;
    int64_t held;
};

TEST(RecordsHeld, ReadsAWholeCountWithinTheInventorysBounds) {
    // A held number loses its fraction and is then kept between 0 and 9999: 7.9 gives 7, 12000
    // gives 9999 and -0.5 gives 0. Text, booleans, null and lists count as nothing, so "5" gives 0
    // and not 5. The last rows lack the item or the inventory itself.
    const HeldCase cases[] = {
        {R"({"inventory": {"wood": 0}})", 0},
        {R"({"inventory": {"wood": 7}})", 7},
        {R"({"inventory": {"wood": 9999}})", 9999},
        {R"({"inventory": {"wood": 10000}})", 9999},
        {R"({"inventory": {"wood": 12000}})", 9999},
        {R"({"inventory": {"wood": 9000000000000000000}})", 9999},
        {R"({"inventory": {"wood": 7.9}})", 7},
        {R"({"inventory": {"wood": -1}})", 0},
        {R"({"inventory": {"wood": -0.5}})", 0},
        {R"({"inventory": {"wood": -9000000000000000000}})", 0},
        {R"({"inventory": {"wood": 18446744073709551615}})", 0},
        {R"({"inventory": {"wood": 1e300}})", 0},
        {R"({"inventory": {"wood": "5"}})", 0},
        {R"({"inventory": {"wood": true}})", 0},
        {R"({"inventory": {"wood": null}})", 0},
        {R"({"inventory": {"wood": [5]}})", 0},
        {R"({"inventory": {"stone": 5}})", 0},
        {R"({"inventory": ["wood"]})", 0},
        {R"({"inventory": 5})", 0},
        {R"({"wood": 5})", 0},
        {R"([])", 0},
    };
    for (const HeldCase& c : cases) {
        Variant record;
        // A text that does not parse ends the test here, so an expected 0 cannot come from a
        // record that was left unfilled.
        ASSERT_TRUE(engine::parse_json(c.record, record)) << c.record;
        EXPECT_EQ(records::held(record, "wood"), c.held) << c.record;
    }
    // JSON has no literal for NaN or infinity, so these two records are built directly instead of
    // parsed.
    const Variant not_finite{{"inventory", {{"wood", std::numeric_limits<double>::quiet_NaN()}}}};
    EXPECT_EQ(records::held(not_finite, "wood"), 0);
    const Variant infinite{{"inventory", {{"wood", std::numeric_limits<double>::infinity()}}}};
    EXPECT_EQ(records::held(infinite, "wood"), 0);
}

} // namespace
