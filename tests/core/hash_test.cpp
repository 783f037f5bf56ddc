// djb2 over code points and the UTF-8 helpers under it.
#include "engine/core/hash.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

TEST(Djb2, HashesCodePointsNotBytes) {
    struct Case {
        const char* text;
        uint32_t hash;
    };
    const Case cases[] = {
        {"", 5381u},
        {"a", 177670u},
        {"abc", 193485963u},
        {"enemy_7", 1785891353u},
        {"ăîșțâ", 450461580u},
        {"țară", 2105953302u},   // over its UTF-8 bytes it would be 3851601954
        {"Ștefan", 4070068587u}, // past 2^31: read as non-negative
    };
    for (const Case& c : cases) {
        EXPECT_EQ(djb2(c.text), c.hash) << c.text;
    }
}

TEST(Utf8, CountsCodePoints) {
    struct Case {
        std::string text;
        size_t length;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"țară", 4},
        {"\xF0\x9F\x98\x80", 1},
        {"a\xFF"
         "b",
         3},
        {"\xE2\x82", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8_length(c.text), c.length) << c.text;
    }
}

TEST(Utf8, DecodesAndReplacesIllFormedSequences) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string code_points;
    };
    const Case cases[] = {
        {"romanian", "Ște", U"Ște"},
        {"four-byte", "\xF0\x9F\x98\x80!", U"\U0001F600!"},
        {"stray byte",
         "a\xFF"
         "b",
         U"a\uFFFDb"},
        {"lone continuation",
         "\x80"
         "a",
         U"\uFFFDa"},
        {"truncated at end", "a\xE2\x82", U"a\uFFFD"},
        {"truncated before ASCII",
         "\xE2\x82"
         "A",
         U"\uFFFDA"},
        {"overlong", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"overlong three-byte", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"highest", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8_to_code_points(c.bytes), c.code_points) << c.name;
        EXPECT_EQ(utf8_length(c.bytes), c.code_points.size()) << c.name;
    }
}

TEST(Utf8, EncodesAndRoundTrips) {
    const std::string text = "Ați găsit 3 chei ✓ \U0001F511";
    EXPECT_EQ(code_points_to_utf8(utf8_to_code_points(text)), text);
    const char32_t bad[] = {U'a', 0xD800, 0x110000, U'b'};
    EXPECT_EQ(code_points_to_utf8(std::u32string_view(bad, 4)), "a\xEF\xBF\xBD\xEF\xBF\xBD"
                                                                "b");
    EXPECT_EQ(code_points_to_utf8(U"\u007F\u0080\u07FF\u0800\uFFFF\U00010000"),
              "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80");
}

} // namespace
} // namespace engine
