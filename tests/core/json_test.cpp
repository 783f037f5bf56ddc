// Compact and canonical JSON text, and the bounded parser for outside input.
#include "engine/core/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace engine {
namespace {

// These tests pin the JSON layer from both ends: the compact text that keeps insertion order, the
// canonical text that gives equal values equal bytes, and a parser that reports failure through
// its return value. Expected strings are written out byte for byte, so a change in number
// formatting or key order shows up at once. This helper feeds the round-trip and acceptance tests;
// a refused text is recorded as a failure with the text itself, and the test carries on with the
// null value that the parser leaves.
Variant parsed(std::string_view text) {
    Variant v;
    EXPECT_TRUE(parse_json(text, v)) << text;
    return v;
}

TEST(ToJson, CompactInInsertionOrderWithUtf8Kept) {
    Variant v = Variant::object();
    v["zeta"] = 1;
    v["alfa"] = "țară \"x\"\n";
    v["list"] = Variant::array({true, nullptr, 2.5});
    // "zeta" stays ahead of "alfa" because this form follows insertion; the canonical form would
    // swap them.
    EXPECT_EQ(to_json(v), "{\"zeta\":1,\"alfa\":\"țară \\\"x\\\"\\n\",\"list\":[true,null,2.5]}");
}

TEST(ToJson, InvalidUtf8IsReplacedNotThrown) {
    // The literal is split because a hex escape takes in every hex digit after it, and 'b' is one.
    // The bytes EF BF BD are U+FFFD, the replacement character.
    EXPECT_EQ(to_json(Variant("a\xFF"
                              "b")),
              "\"a\xEF\xBF\xBD"
              "b\"");
    EXPECT_EQ(canonical_json(Variant("a\xFF"
                                     "b")),
              "\"a\xEF\xBF\xBD"
              "b\"");
}

TEST(CanonicalJson, OneTextPerValue) {
    struct Case {
        const char* name;
        Variant value;
        const char* text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Numbers are compared as doubles, so 3 and 3.0 share a text, and so do the integer and the
    // float 1e16. The largest uint64, 2^64 - 1, has no exact double; it rounds to 2^64, hence an
    // ending of 616 where the literal has 615.
    const Case cases[] = {
        {"integral float", 3.0, "3"},
        {"integer", 3, "3"},
        {"negative zero", -0.0, "0"},
        {"negative integral float", -42.0, "-42"},
        {"just below 2^53", 9007199254740991.0, "9007199254740991"},
        {"2^53 as float", 9007199254740992.0, "9007199254740992"},
        {"large float", 1e300, "1e+300"},
        {"fraction", 0.1, "0.1"},
        {"negative fraction", -2.5, "-2.5"},
        {"small", 1.5e-7, "1.5e-07"},
        {"nan", nan, "null"},
        {"infinity", -inf, "null"},
        {"float from 2^53 on", 1e16, "1e+16"},
        {"integer from 2^53 on, as its double", int64_t{10000000000000000}, "1e+16"},
        {"unsigned, as its double", uint64_t{18446744073709551615u}, "18446744073709551616"},
        {"bool", false, "false"},
        {"null", nullptr, "null"},
        {"text", "Ș \"q\"", "\"Ș \\\"q\\\"\""},
        {"keys sorted by UTF-8 bytes", Variant::parse(R"({"ș":1,"b":2,"B":3,"a":{"y":1,"x":[2.0,{"d":1,"c":2}]}})"),
         R"({"B":3,"a":{"x":[2,{"c":2,"d":1}],"y":1},"b":2,"ș":1})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(canonical_json(c.value), c.text) << c.name;
    }
}

TEST(CanonicalJson, SurvivesAJsonRoundTrip) {
    Variant record = Variant::object();
    record["coins"] = 1250;
    record["id"] = "enemy_7";
    record["pos"] = Variant::array({12, -3.75, 0.1});
    // The seed lies above 2^53, so its double is a rounded neighbour, 123456789012345680. The
    // texts can agree below because the canonical form writes integers by their double too.
    record["stats"] = {{"hp", 100}, {"speed", 4.2}, {"ratio", 1.0 / 3.0}, {"seed", int64_t{123456789012345678}}};
    const std::string canonical = canonical_json(record);

    // Integers come back as floats when the record travels through a float-only JSON reader.
    Variant as_floats = record;
    as_floats["coins"] = 1250.0;
    as_floats["pos"][0] = 12.0;
    as_floats["stats"]["hp"] = 100.0;
    as_floats["stats"]["seed"] = 123456789012345678.0;
    EXPECT_EQ(canonical_json(as_floats), canonical);
    EXPECT_EQ(canonical_json(parsed(to_json(as_floats))), canonical);
    // Canonical text is a fixed point: reading it and writing it again changes nothing.
    EXPECT_EQ(canonical_json(parsed(canonical)), canonical);
}

TEST(ParseJson, AcceptsValidText) {
    const Variant v = parsed(R"({"nume":"Ștefan","n":[1,2.5,true,null]})");
    EXPECT_EQ(text_field(v, "nume"), "Ștefan");
    EXPECT_EQ(v["n"].size(), 4u);
    EXPECT_EQ(parsed("  7 ").get<int>(), 7);
}

TEST(ParseJson, RefusesBadInputWithoutThrowing) {
    struct Case {
        const char* name;
        std::string text;
        // The first limit is the text's size in bytes, the second its nesting depth.
        ParseLimits limits;
    };
    // "[1, 2, 3]" is 9 bytes against a limit of 8, and "[[[1]]]" is 3 deep against 2. The 100000
    // brackets fit in 1 << 20 bytes, so depth is what refuses them.
    const Case cases[] = {
        {"empty", "", {}},
        {"malformed", "{\"a\":", {}},
        {"trailing garbage", "[1] x", {}},
        {"single quotes", "{'a':1}", {}},
        {"invalid UTF-8 in a string", "\"a\xFF\"", {}},
        {"invalid UTF-8 outside strings", "[1,\xC3]", {}},
        {"too large", "[1, 2, 3]", {8, 64}},
        {"too deep", "[[[1]]]", {1024, 2}},
        {"too deep object", R"({"a":{"b":{}}})", {1024, 1}},
        {"very deep", std::string(100000, '['), {1 << 20, 64}},
    };
    for (const Case& c : cases) {
        // Starts as a non-null value, so the null check below proves that a refusal clears the
        // output.
        Variant out = "previous";
        std::string error;
        EXPECT_FALSE(parse_json(c.text, out, c.limits, &error)) << c.name;
        EXPECT_TRUE(out.is_null()) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(ParseJson, DepthLimitCountsOnlyRealNesting) {
    Variant out;
    EXPECT_TRUE(parse_json("[[1]]", out, {1024, 2}));
    // The deepest path is the outer array, then [3,[]], then the empty array: exactly 3, so an
    // empty container counts as a level.
    EXPECT_TRUE(parse_json("[1,[2],[3,[]]]", out, {1024, 3}));
    // Brackets inside strings, also after an escaped quote, are text.
    EXPECT_TRUE(parse_json(R"(["[[[[", "\"{{{{", "\\"])", out, {1024, 1}));
    EXPECT_EQ(out[1], "\"{{{{");
    // The text is exactly 9 bytes, so the size limit is inclusive.
    EXPECT_TRUE(parse_json("[1,2,3,4]", out, {9, 64}));
}

TEST(ParseJson, OrGivesTheFallback) {
    EXPECT_EQ(parse_json_or("{\"a\":1}", Variant::object()), Variant::parse("{\"a\":1}"));
    EXPECT_EQ(parse_json_or("{oops", Variant::array({1})), Variant::array({1}));
    EXPECT_EQ(parse_json_or("[[[]]]", "deep", {1024, 2}), "deep");
}

} // namespace
} // namespace engine
