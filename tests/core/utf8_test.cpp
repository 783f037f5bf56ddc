// The one UTF-8 decoder: valid text of every length, and one U+FFFD per maximal ill-formed subsequence.
#include "engine/core/utf8.h"

#include <gtest/gtest.h>

#include <cctype>
#include <numeric>
#include <string>
#include <vector>

#include "engine/core/hash.h"

namespace engine::utf8 {
namespace {

// Runs one table of byte strings through the decoder in three ways: splitting from the front,
// finding each code point from either end, and folding the result into a hash. A row gives the
// bytes, the expected code points and how many bytes each one covers, so a new row is checked by
// all three tests at once. The plain tests at the end cover a sequence cut by a boundary, and
// encoding back to bytes.
struct DecodeCase {
    const char* name;
    // Built from a plain literal, so a zero byte would end the string early; no row contains one.
    std::string bytes;
    std::u32string code_points;
    std::vector<size_t> lengths; // bytes of each code point, in order
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// members.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

// Stands for one rejected piece, not one rejected byte: E2 82 is a valid start cut short and gives
// a single R of length 2, while E0 80 80 gives three of length 1, because 80 cannot follow E0.
constexpr char32_t R = REPLACEMENT;

// Some literals are split in two because a hex escape swallows each hex digit after it, so an "A"
// or "b" straight after \x82 would join the escape. In the Unicode example F1 80 80 is cut off by
// E1 (length 3), E1 80 by C2 (length 2) and C2 by "b" (length 1), which makes three R in a row.
const DecodeCase DECODE_CASES[] = {
    {.name = "empty", .bytes = "", .code_points = U"", .lengths = {}},
    {.name = "one byte", .bytes = "A\x7F", .code_points = U"A\x7F", .lengths = {1, 1}},
    {.name = "two bytes", .bytes = "\xC2\x80\xC8\x99\xDF\xBF", .code_points = U"\u0080ș\u07FF", .lengths = {2, 2, 2}},
    {.name = "three bytes",
     .bytes = "\xE0\xA0\x80\xE2\x9C\x93\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF",
     .code_points = U"\u0800✓\uD7FF\uE000\uFFFF",
     .lengths = {3, 3, 3, 3, 3}},
    {.name = "four bytes",
     .bytes = "\xF0\x90\x80\x80\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF",
     .code_points = U"\U00010000\U0001F600\U0010FFFF",
     .lengths = {4, 4, 4}},
    {.name = "mixed", .bytes = "Ște ✓!", .code_points = U"Ște ✓!", .lengths = {2, 1, 1, 1, 3, 1}},
    {.name = "truncated two-byte at the end", .bytes = "a\xC3", .code_points = {U'a', R}, .lengths = {1, 1}},
    {.name = "truncated three-byte", .bytes = "\xE2\x82", .code_points = {R}, .lengths = {2}},
    {.name = "truncated three-byte before ASCII",
     .bytes = "\xE2\x82"
              "A",
     .code_points = {R, U'A'},
     .lengths = {2, 1}},
    {.name = "truncated four-byte",
     .bytes = "\xF0\x9F\x98"
              "!",
     .code_points = {R, U'!'},
     .lengths = {3, 1}},
    {.name = "truncated four-byte after its second byte", .bytes = "\xF0\x9F", .code_points = {R}, .lengths = {2}},
    {.name = "a lead cut off by another lead", .bytes = "\xE2\xC3\xA9", .code_points = {R, U'é'}, .lengths = {1, 2}},
    {.name = "overlong two-byte (C0)", .bytes = "\xC0\x80", .code_points = {R, R}, .lengths = {1, 1}},
    {.name = "overlong two-byte (C1)", .bytes = "\xC1\xBF", .code_points = {R, R}, .lengths = {1, 1}},
    {.name = "overlong three-byte", .bytes = "\xE0\x80\x80", .code_points = {R, R, R}, .lengths = {1, 1, 1}},
    {.name = "overlong three-byte slash", .bytes = "\xE0\x80\xAF", .code_points = {R, R, R}, .lengths = {1, 1, 1}},
    {.name = "overlong four-byte", .bytes = "\xF0\x80\x80\x80", .code_points = {R, R, R, R}, .lengths = {1, 1, 1, 1}},
    {.name = "high surrogate", .bytes = "\xED\xA0\x80", .code_points = {R, R, R}, .lengths = {1, 1, 1}},
    {.name = "low surrogate", .bytes = "\xED\xBF\xBF", .code_points = {R, R, R}, .lengths = {1, 1, 1}},
    {.name = "past U+10FFFF", .bytes = "\xF4\x90\x80\x80", .code_points = {R, R, R, R}, .lengths = {1, 1, 1, 1}},
    {.name = "lead past F4", .bytes = "\xF5\x80\x80\x80", .code_points = {R, R, R, R}, .lengths = {1, 1, 1, 1}},
    {.name = "bytes no sequence starts with", .bytes = "\xFE\xFF", .code_points = {R, R}, .lengths = {1, 1}},
    {.name = "stray continuation first",
     .bytes = "\x80"
              "a",
     .code_points = {R, U'a'},
     .lengths = {1, 1}},
    {.name = "stray continuations inside",
     .bytes = "a\xBF\x80"
              "b",
     .code_points = {U'a', R, R, U'b'},
     .lengths = {1, 1, 1, 1}},
    {.name = "continuation after a whole sequence", .bytes = "ș\x80", .code_points = {U'ș', R}, .lengths = {2, 1}},
    {.name = "continuation after a four-byte sequence",
     .bytes = "\xF0\x9F\x98\x80\x80",
     .code_points = {U'\U0001F600', R},
     .lengths = {4, 1}},
    {.name = "five continuations",
     .bytes = "\x80\x80\x80\x80\x80",
     .code_points = {R, R, R, R, R},
     .lengths = {1, 1, 1, 1, 1}},
    {.name = "stray byte between letters",
     .bytes = "a\xFF"
              "b",
     .code_points = {U'a', R, U'b'},
     .lengths = {1, 1, 1}},
    // The standard's own example of maximal subparts.
    {.name = "Unicode example",
     .bytes = "a\xF1\x80\x80\xE1\x80\xC2"
              "b\x80"
              "c\x80\xBF"
              "d",
     .code_points = {U'a', R, R, R, U'b', R, U'c', R, R, U'd'},
     .lengths = {1, 3, 2, 1, 1, 1, 1, 1, 1, 1}},
};

class Utf8Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, SplitsTheBytesIntoCodePoints) {
    const DecodeCase& c = GetParam();
    // These two checks test the row itself: every code point needs a length, and the lengths must
    // add up to the whole input, so a mistyped row stops here and is not blamed on the decoder.
    ASSERT_EQ(c.code_points.size(), c.lengths.size());
    ASSERT_EQ(std::accumulate(c.lengths.begin(), c.lengths.end(), size_t{0}), c.bytes.size());

    const std::vector<CodePoint> decoded = decode(c.bytes);
    // Must stop the test on a mismatch, since the loop indexes the expected values by the decoded
    // count.
    ASSERT_EQ(decoded.size(), c.code_points.size());
    size_t offset = 0;
    for (size_t i = 0; i < decoded.size(); ++i) {
        EXPECT_EQ(decoded[i].value, c.code_points[i]) << "code point " << i;
        EXPECT_EQ(decoded[i].byte, offset) << "code point " << i;
        EXPECT_EQ(decoded[i].length, c.lengths[i]) << "code point " << i;
        // Runs ahead by the expected length, not the decoded one; the "mixed" row gives offsets 0,
        // 2, 3, 4, 5 and 8.
        offset += c.lengths[i];
    }
    EXPECT_EQ(to_code_points(c.bytes), c.code_points);
    EXPECT_EQ(length(c.bytes), c.code_points.size());
}

TEST_P(Utf8Decode, FindsEachCodePointFromEitherEnd) {
    const DecodeCase& c = GetParam();
    size_t offset = 0;
    for (size_t i = 0; i < c.lengths.size(); ++i) {
        EXPECT_EQ(byte_of(c.bytes, i), offset) << "code point " << i;
        EXPECT_EQ(prefix(c.bytes, i), std::string_view(c.bytes).substr(0, offset)) << "code point " << i;
        const CodePoint forward = at(c.bytes, offset);
        offset += c.lengths[i];
        // The offset now sits just past code point i, so looking back from it must find the same
        // one that looking forward found. In F0 9F 98 80 80, looking back from 5 must give the
        // lone last byte at 4, not reach back to the F0.
        const CodePoint backward = before(c.bytes, offset);
        EXPECT_EQ(forward.value, c.code_points[i]) << "code point " << i;
        EXPECT_EQ(forward.length, c.lengths[i]) << "code point " << i;
        EXPECT_EQ(backward.value, c.code_points[i]) << "code point " << i;
        EXPECT_EQ(backward.byte, forward.byte) << "code point " << i;
        EXPECT_EQ(backward.length, c.lengths[i]) << "code point " << i;
    }
    // An index equal to the count gives the end of the text, and one past it is held there too.
    EXPECT_EQ(byte_of(c.bytes, c.lengths.size()), c.bytes.size());
    EXPECT_EQ(byte_of(c.bytes, c.lengths.size() + 5), c.bytes.size());
}

// The stable hash reads the text as the decoder does, so no two parts of the program hash one text apart.
TEST_P(Utf8Decode, TheHashFoldsTheDecodedCodePoints) {
    const DecodeCase& c = GetParam();
    // Unsigned arithmetic wraps modulo 2^32, so long texts are well defined. For "A\x7F" the fold
    // goes 5381 * 33 + 65 = 177638, then 177638 * 33 + 127 = 5862181. Ill-formed pieces enter as
    // the replacement value, so E2 82 and F0 9F hash alike.
    uint32_t expected = 5381;
    for (const char32_t cp : c.code_points) {
        expected = expected * 33U + static_cast<uint32_t>(cp);
    }
    EXPECT_EQ(djb2(c.bytes), expected);
}

// GoogleTest takes only letters, digits and underscores in these names, so other characters become
// underscores; row names must still differ after that.
INSTANTIATE_TEST_SUITE_P(Table, Utf8Decode, ::testing::ValuesIn(DECODE_CASES), [](const auto& info) {
    std::string name;
    for (const char ch : std::string(info.param.name)) {
        // The cast matters because isalnum is undefined for a negative char.
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    }
    return name;
});

TEST(Utf8, ABoundaryInsideASequenceEndsNoCodePoint) {
    // The continuation byte exists but lies beyond the boundary, so it must not complete the
    // sequence.
    const CodePoint cut = before("\xC8\x99", 1); // "ș" cut after its lead
    EXPECT_EQ(cut.value, REPLACEMENT);
    EXPECT_EQ(cut.byte, 0u);
    EXPECT_EQ(cut.length, 1u);
}

TEST(Utf8, EncodesEveryLengthAndReplacesWhatIsNoScalarValue) {
    EXPECT_EQ(from_code_points(U"\u007F\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF"),
              "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF");
    // Both ends of the surrogate range and the first value past U+10FFFF; each becomes the three
    // bytes EF BF BD. The view below is given its length because the array has no terminator.
    const char32_t bad[] = {U'a', 0xD800, 0xDFFF, 0x110000, U'b'};
    EXPECT_EQ(from_code_points(std::u32string_view(bad, 5)), "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
                                                             "b");
    std::string out = "x";
    // Adds to the text already there and does not replace it.
    append(out, U'♥');
    EXPECT_EQ(out, "x♥");
    const std::string text = "Ați găsit 3 chei ✓ \U0001F511";
    // The round trip gives the same bytes because this text is well formed; ill-formed input would
    // come back with replacements.
    EXPECT_EQ(from_code_points(to_code_points(text)), text);
}

} // namespace
} // namespace engine::utf8
