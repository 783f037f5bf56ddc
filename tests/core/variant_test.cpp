// The safe readers: every malformed, missing or non-finite value gives the fallback, never a throw.
#include "engine/core/variant.h"

#include <gtest/gtest.h>

#include <limits>

namespace engine {
namespace {

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(Variant, ToInt) {
    struct Case {
        const char* name;
        Variant value;
        int64_t expected;
    };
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
    EXPECT_EQ(to_vec3(from_vec3(glm::vec3(0.5f, -1.0f, 8.0f))), glm::vec3(0.5f, -1.0f, 8.0f));
    const Variant bad[] = {
        Variant::parse("[1, 2]"),
        Variant::parse("[1, 2, 3, 4]"),
        Variant::parse("[1, \"2\", 3]"),
        Variant::array({1.0, kNan, 3.0}),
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
    EXPECT_EQ(int_field(record, "hp"), 12);
    EXPECT_EQ(text_field(record, "name"), "Ana");
    EXPECT_TRUE(bool_field(record, "alive"));
    EXPECT_EQ(float_field(record, "missing", 4.5), 4.5);
    EXPECT_EQ(int_field(field(record, "nested"), "x"), 1);
    EXPECT_TRUE(has_field(record, "hp"));
    EXPECT_FALSE(has_field(record, "missing"));
    EXPECT_TRUE(field(record, "missing").is_null());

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

} // namespace
} // namespace engine
