// The production configuration's port reader: a whole port in range is read, anything else gives the fallback.
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "game/server_ops/v45_config.h"

using engine::Variant;

namespace {

// Differs from the valid ports in the table, so a fallback cannot pass for a port that was read.
constexpr int FALLBACK = 7350;

struct PortCase {
    std::string value;
    int port;
};

TEST(V45Config, APortIsAWholeNumberWithinTheRangeElseTheFallback) {
    // The JSON type matters as well as the value: 8080.0 is a whole number and is read, while the
    // text "8080" is not. The huge values must be refused before any narrowing to int.
    const PortCase cases[] = {
        {"1", 1},
        {"8080", 8080},
        {"65535", 65535},
        {"8080.0", 8080},
        {"0", FALLBACK},
        {"-1", FALLBACK},
        {"-8080", FALLBACK},
        {"65536", FALLBACK},
        {"18446744073709551615", FALLBACK},
        {"1e300", FALLBACK},
        {"-1e300", FALLBACK},
        {"8080.5", FALLBACK},
        {"0.5", FALLBACK},
        {R"("8080")", FALLBACK},
        {"true", FALLBACK},
        {"null", FALLBACK},
        {"[8080]", FALLBACK},
        {R"({"port": 8080})", FALLBACK},
    };
    for (const PortCase& c : cases) {
        Variant value;
        ASSERT_TRUE(engine::parse_json(c.value, value)) << c.value;
        EXPECT_EQ(v45_config::port_or(value, FALLBACK), c.port) << c.value;
    }
    // JSON has no notation for NaN or infinity, so these two are built directly instead of parsed.
    EXPECT_EQ(v45_config::port_or(Variant(std::numeric_limits<double>::quiet_NaN()), FALLBACK), FALLBACK);
    EXPECT_EQ(v45_config::port_or(Variant(std::numeric_limits<double>::infinity()), FALLBACK), FALLBACK);
}

} // namespace
