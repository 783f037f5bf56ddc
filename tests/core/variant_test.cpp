// The safe readers: every malformed, missing or non-finite value gives the fallback, never a throw.
#include "engine/core/variant.h"

#include <gtest/gtest.h>

#include <limits>

namespace engine {
namespace {

// Pins down how loosely typed values become ints, floats, text, bools and vectors, and what
// happens when they do not fit. Most tests walk a table of values and expected results, passing a
// fallback that makes a wrongly accepted value visible. The later tests move from reading to
// arithmetic: clamping into bounds, adding without overflow, and add_clamped, which reads a field,
// adds to it within bounds and stores the result.
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(Variant, ToInt) {
    struct Case {
        const char* name;
        Variant value;
        int64_t expected;
    };
    // No row converts to -1 by itself, so an expected -1 means the fallback was returned. 1e19 is
    // finite but above the int64 maximum of about 9.22e18, and converting such a double to int64_t
    // is undefined, so the range has to be tested before the cast. Numeric text is not parsed.
    const Case cases[] = {
        {"int", 42, 42},
        {"negative int", -7, -7},
        {"float truncates", 3.9, 3},
        {"negative float truncates toward zero", -3.9, -3},
        {"integral float", 1250.0, 1250},
        {"nan", kNan, -1},
        {"inf", kInf, -1},
        {"-inf", -kInf, -1},
        {"huge float", 1e19, -1},
        {"huge negative float", -1e19, -1},
        {"unsigned past int64", std::numeric_limits<uint64_t>::max(), -1},
        {"unsigned in range", uint64_t{5}, 5},
        {"bool true", true, 1},
        {"bool false", false, 0},
        {"numeric string", "5", -1},
        {"null", nullptr, -1},
        {"object", Variant::object({{"a", 1}}), -1},
        {"array", Variant::array({1}), -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_int(c.value, -1), c.expected) << c.name;
    }
}

TEST(Variant, ToFloat) {
    struct Case {
        const char* name;
        Variant value;
        double expected;
    };
    const Case cases[] = {
        {"float", 2.5, 2.5}, {"int", 7, 7.0},         {"nan", kNan, -1.0},     {"inf", kInf, -1.0},
        {"bool", true, 1.0}, {"string", "2.5", -1.0}, {"null", nullptr, -1.0}, {"array", Variant::array(), -1.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_float(c.value, -1.0), c.expected) << c.name;
    }
}

TEST(Variant, ToText) {
    EXPECT_EQ(to_text("Ștefan", "x"), "Ștefan");
    // Empty text is a value in its own right and does not trigger the fallback.
    EXPECT_EQ(to_text("", "x"), "");
    for (const Variant& v : {Variant(3), Variant(true), Variant(nullptr), Variant::object(), Variant::array({"a"})}) {
        EXPECT_EQ(to_text(v, "x"), "x") << v.dump();
    }
}

TEST(Variant, ToBool) {
    struct Case {
        const char* name;
        Variant value;
        bool fallback;
        bool expected;
    };
    // Where the value should decide, the fallback is the opposite of the expected result, so
    // returning it by mistake fails the row. Where the fallback should win, the two are equal. The
    // text "true" has a false fallback to show that its wording is not read.
    const Case cases[] = {
        {"true", true, false, true},    {"false", false, true, false},
        {"zero", 0, true, false},       {"non-zero", 2, false, true},
        {"fraction", 0.5, false, true}, {"zero float", 0.0, true, false},
        {"nan", kNan, true, true},      {"string", "true", false, false},
        {"null", nullptr, true, true},  {"object", Variant::object(), true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_bool(c.value, c.fallback), c.expected) << c.name;
    }
}

TEST(Variant, ToVec3) {
    const glm::vec3 fallback(9.0f, 9.0f, 9.0f);
    EXPECT_EQ(to_vec3(Variant::parse("[1, 2.5, -3]"), fallback), glm::vec3(1.0f, 2.5f, -3.0f));
    // Called without a fallback, since a vector written by from_vec3 must read back exactly.
    EXPECT_EQ(to_vec3(from_vec3(glm::vec3(0.5f, -1.0f, 8.0f))), glm::vec3(0.5f, -1.0f, 8.0f));
    // One bad component rejects the whole vector; the good ones are not kept. 1e300 and -1e39 are
    // finite doubles but beyond the float limit of about 3.4e38, so narrowing could not keep them
    // finite. A bool component is refused too, unlike in to_float.
    const Variant bad[] = {
        Variant::parse("[1, 2]"),
        Variant::parse("[1, 2, 3, 4]"),
        Variant::parse("[1, \"2\", 3]"),
        Variant::array({1.0, kNan, 3.0}),
        Variant::array({1.0, 1e300, 3.0}),
        Variant::array({-1e39, 2.0, 3.0}),
        Variant::parse("[1, true, 3]"),
        Variant::parse("{\"x\": 1}"),
        Variant(nullptr),
        Variant("1,2,3"),
    };
    for (const Variant& v : bad) {
        EXPECT_EQ(to_vec3(v, fallback), fallback) << v.dump();
    }
}

TEST(Variant, FieldReadsOnlyObjects) {
    const Variant record = Variant::parse(R"({"hp": 12.0, "name": "Ana", "alive": true, "nested": {"x": 1}})");
    // Stored as 12.0, so an integer read has to accept a float.
    EXPECT_EQ(int_field(record, "hp"), 12);
    EXPECT_EQ(text_field(record, "name"), "Ana");
    EXPECT_TRUE(bool_field(record, "alive"));
    EXPECT_EQ(float_field(record, "missing", 4.5), 4.5);
    // A missing field reads as null, and null reads as having no fields, so nested reads can be
    // chained without checking each level.
    EXPECT_EQ(int_field(field(record, "nested"), "x"), 1);
    EXPECT_TRUE(has_field(record, "hp"));
    EXPECT_FALSE(has_field(record, "missing"));
    EXPECT_TRUE(field(record, "missing").is_null());

    // The text "hp" equals the key being asked for, which shows that a string is not searched for
    // it.
    for (const Variant& not_object : {Variant::array({1, 2}), Variant("hp"), Variant(nullptr), Variant(3)}) {
        EXPECT_TRUE(field(not_object, "hp").is_null()) << not_object.dump();
        EXPECT_FALSE(has_field(not_object, "hp")) << not_object.dump();
        EXPECT_EQ(int_field(not_object, "hp", -1), -1) << not_object.dump();
    }
}

TEST(Variant, IsNumberExcludesBoolsAndNonFinite) {
    EXPECT_TRUE(is_number(3));
    EXPECT_TRUE(is_number(2.5));
    EXPECT_FALSE(is_number(kNan));
    EXPECT_FALSE(is_number(kInf));
    EXPECT_FALSE(is_number(true));
    EXPECT_FALSE(is_number("3"));
}

// Tampered numbers from saves and clients: every row must land inside the bounds without overflowing.
TEST(Variant, ClampedIntKeepsEveryValueInsideTheBounds) {
    // As a double kMax rounds up to 2^63, one more than an int64_t can hold. A test such as value
    // <= double(kMax) would therefore let 2^63 through to an undefined cast, which is why the
    // table has rows at exactly 2^63 and -2^63.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    struct Case {
        const char* name;
        Variant value;
        int64_t lo;
        int64_t hi;
        int64_t expected;
    };
    // Unlike to_int, a finite value that is too large goes to the nearer bound: 1e300 in 0 to 100
    // gives 100, not the fallback. NaN and both infinities still give the fallback, which is
    // returned as it is, so -1 comes back although it lies below the low bound. Truncation is
    // toward zero, so -0.9 becomes 0.
    const Case cases[] = {
        {.name = "inside", .value = 42, .lo = 0, .hi = 100, .expected = 42},
        {.name = "int64 maximum", .value = kMax, .lo = 0, .hi = 100, .expected = 100},
        {.name = "int64 minimum", .value = kMin, .lo = 0, .hi = 100, .expected = 0},
        {.name = "negative", .value = -5, .lo = 0, .hi = 100, .expected = 0},
        {.name = "unsigned past int64",
         .value = std::numeric_limits<uint64_t>::max(),
         .lo = 0,
         .hi = 100,
         .expected = 100},
        {.name = "unsigned past int64, full range",
         .value = std::numeric_limits<uint64_t>::max(),
         .lo = kMin,
         .hi = kMax,
         .expected = kMax},
        {.name = "unsigned above a negative range", .value = uint64_t{7}, .lo = -10, .hi = -1, .expected = -1},
        {.name = "float truncates", .value = 99.9, .lo = 0, .hi = 100, .expected = 99},
        {.name = "negative float truncates toward zero", .value = -0.9, .lo = -5, .hi = 5, .expected = 0},
        {.name = "huge float", .value = 1e300, .lo = 0, .hi = 100, .expected = 100},
        {.name = "huge negative float", .value = -1e300, .lo = -3, .hi = 100, .expected = -3},
        {.name = "2^63 as float, full range", .value = 9223372036854775808.0, .lo = kMin, .hi = kMax, .expected = kMax},
        {.name = "-2^63 as float, full range",
         .value = -9223372036854775808.0,
         .lo = kMin,
         .hi = kMax,
         .expected = kMin},
        {.name = "-1e19 as float, full range", .value = -1e19, .lo = kMin, .hi = kMax, .expected = kMin},
        {.name = "nan", .value = kNan, .lo = 0, .hi = 100, .expected = -1},
        {.name = "inf", .value = kInf, .lo = 0, .hi = 100, .expected = -1},
        {.name = "-inf", .value = -kInf, .lo = 0, .hi = 100, .expected = -1},
        {.name = "bool", .value = true, .lo = 0, .hi = 100, .expected = 1},
        {.name = "numeric string", .value = "9223372036854775807", .lo = 0, .hi = 100, .expected = -1},
        {.name = "null", .value = nullptr, .lo = 0, .hi = 100, .expected = -1},
        {.name = "object", .value = Variant::object({{"a", 1}}), .lo = 0, .hi = 100, .expected = -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clamped_int(c.value, c.lo, c.hi, -1), c.expected) << c.name;
    }
}

TEST(Variant, SaturatingAddHoldsAtTheLimits) {
    // Signed overflow is undefined, so the limit has to be detected without relying on a wrapped
    // sum. Operands of opposite sign cannot overflow: kMin + kMax is exactly -1 and must not be
    // saturated.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    struct Case {
        const char* name;
        int64_t a;
        int64_t b;
        int64_t expected;
    };
    const Case cases[] = {
        {.name = "small", .a = 2, .b = 3, .expected = 5},
        {.name = "maximum plus one", .a = kMax, .b = 1, .expected = kMax},
        {.name = "maximum plus maximum", .a = kMax, .b = kMax, .expected = kMax},
        {.name = "minimum minus one", .a = kMin, .b = -1, .expected = kMin},
        {.name = "minimum plus maximum", .a = kMin, .b = kMax, .expected = -1},
        {.name = "maximum minus one", .a = kMax, .b = -1, .expected = kMax - 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(saturating_add(c.a, c.b), c.expected) << c.name;
    }
}

TEST(Variant, AddClampedReadsBoundsAndStores) {
    struct Case {
        const char* name;
        // Null here means that the field is left out of the record.
        Variant stored;
        int64_t amount;
        int64_t expected;
    };
    // The stored number is bounded before the amount is added: -50 becomes 0 and then 1, where
    // adding first would give -49 and end at 0. 7.5 reads as 7 and gives 8. The int64 maximum
    // becomes 1000, and adding 12 is held at 1000 again. With 10 stored, a huge amount ends at a
    // bound and does not wrap to the other side.
    const Case cases[] = {
        {.name = "counts up", .stored = 4, .amount = 1, .expected = 5},
        {.name = "missing starts at the low bound", .stored = nullptr, .amount = 12, .expected = 12},
        {.name = "int64 maximum stays at the high bound",
         .stored = std::numeric_limits<int64_t>::max(),
         .amount = 12,
         .expected = 1000},
        {.name = "negative starts at the low bound", .stored = -50, .amount = 1, .expected = 1},
        {.name = "float", .stored = 7.5, .amount = 1, .expected = 8},
        {.name = "infinity reads as missing", .stored = kInf, .amount = 1, .expected = 1},
        {.name = "text reads as missing", .stored = "999", .amount = 1, .expected = 1},
        {.name = "a huge amount stays at the high bound",
         .stored = 10,
         .amount = std::numeric_limits<int64_t>::max(),
         .expected = 1000},
        {.name = "a huge debt stays at the low bound",
         .stored = 10,
         .amount = std::numeric_limits<int64_t>::min(),
         .expected = 0},
    };
    for (const Case& c : cases) {
        Variant record = Variant::object();
        // Leaves the key absent, so the row tests a missing field and not one that holds null.
        if (!c.stored.is_null()) {
            record["n"] = c.stored;
        }
        EXPECT_EQ(add_clamped(record, "n", c.amount, 0, 1000), c.expected) << c.name;
        // The returned number and the stored one must agree, since a caller may use either.
        EXPECT_EQ(record["n"], Variant(c.expected)) << c.name;
    }
    // A value that is not an object is replaced by a new one holding just the field, so the
    // array's element is lost. The count starts at the low bound: 0 + 3 = 3.
    Variant not_object = Variant::array({1});
    EXPECT_EQ(add_clamped(not_object, "n", 3, 0, 10), 3);
    EXPECT_EQ(not_object, Variant({{"n", 3}}));
}

} // namespace
} // namespace engine
