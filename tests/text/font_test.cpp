// Text engine: shaping with the CJK fallback, measurement and line breaking.
#include <gtest/gtest.h>

#include "engine/text/font.h"
#include "engine/text/font_face.h"

using namespace engine;

namespace {

// Checks shaping, measuring and line breaking against the fonts installed on the machine. The font
// helper only records a failure when the default font is missing and still returns the null
// pointer, so each test that uses it stops at its own ASSERT_TRUE before dereferencing. The line
// breaker reports byte ranges, which line_texts cuts back out of the source so that expected lines
// can be written as plain strings. Widths to break at are measured with the font under test, not
// written as pixel numbers.
std::shared_ptr<Font> font() {
    auto f = default_font();
    EXPECT_TRUE(f) << "the default font (fonts-dejavu-core) is not installed";
    return f;
}

// The ranges are byte offsets with the end excluded, so the text must be the string that was
// broken. For "alpha beta gamma", ranges 0-10 and 11-16 give "alpha beta" and "gamma", and the
// space at 10 is in neither.
std::vector<std::string> line_texts(std::string_view text, const std::vector<TextLine>& lines) {
    std::vector<std::string> out;
    for (const TextLine& l : lines) {
        out.emplace_back(text.substr(l.begin, l.end - l.begin));
    }
    return out;
}

} // namespace

TEST(Font, DisplayFontCoversRomanianAndSymbols) {
    const auto f = font();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->family_name(), "DejaVu Sans");
    // A char32_t literal gives one whole code point per step; the cast makes a failure print its
    // number.
    for (char32_t c : std::u32string(U"ăâîșțĂÂÎȘȚ•✓♥↻Ⅱ×‹›")) {
        EXPECT_TRUE(f->has_char(c)) << static_cast<uint32_t>(c);
    }
    const ShapedText s = f->shape("ȘTIRI • ✓ ♥", 20);
    for (const ShapedGlyph& g : s.glyphs) {
        // Glyph 0 is the font's missing-glyph box.
        EXPECT_NE(g.glyph, 0u) << "cluster " << g.cluster;
        // The symbols must come from the first face, not from a fallback that happens to have
        // them.
        EXPECT_EQ(g.face, f->faces().front().get());
    }
}

TEST(Font, ChineseComesFromTheNotoSansCjkScMediumFace) {
    const auto cjk = cjk_font();
    ASSERT_TRUE(cjk) << "fonts-noto-cjk-extra is not installed";
    EXPECT_EQ(cjk->family_name(), "Noto Sans CJK SC");
    const auto f = font();
    ASSERT_TRUE(f);
    const ShapedText s = f->shape("Ok 你好", 24);
    // Two letters, a space and two Chinese characters make five glyphs, so indices 3 and 4 are the
    // fallback ones.
    ASSERT_EQ(s.glyphs.size(), 5u);
    EXPECT_EQ(s.glyphs[0].face->family(), "DejaVu Sans");
    EXPECT_EQ(s.glyphs[3].face->family(), "Noto Sans CJK SC");
    EXPECT_EQ(s.glyphs[4].face->family(), "Noto Sans CJK SC");
    for (const ShapedGlyph& g : s.glyphs) {
        EXPECT_NE(g.glyph, 0u);
    }
    // Glyphs follow each other: every pen position is the one before plus its advance.
    for (size_t i = 1; i < s.glyphs.size(); ++i) {
        EXPECT_FLOAT_EQ(s.glyphs[i].x, s.glyphs[i - 1].x + s.glyphs[i - 1].advance);
    }
}

TEST(Font, LoadsOnlyExistingCollectionFaces) {
    std::string error;
    EXPECT_FALSE(Font::load("/nonexistent/font.ttf", 0, &error));
    EXPECT_NE(error, "");
    // Cleared so that the second check cannot pass on the first message.
    error.clear();
    EXPECT_FALSE(
        Font::load_collection_face("/usr/share/fonts/opentype/noto/NotoSansCJK-Medium.ttc", "No Such Family", &error));
    EXPECT_NE(error, "");
}

TEST(Font, WidthsAddUpAndScaleWithTheSize) {
    const auto f = font();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->get_string_size("", 16).x, 0.0f);
    const float a = f->get_string_size("Joc nou", 16).x;
    const float b = f->get_string_size("Joc nou salvat", 16).x;
    EXPECT_GT(a, 0.0f);
    EXPECT_GT(b, a);
    const float big = f->get_string_size("Joc nou", 32).x;
    EXPECT_NEAR(big / a, 2.0f, 0.1f);
    // The comma below must not widen the letter.
    EXPECT_NEAR(f->get_string_size("ș", 20).x, f->get_string_size("s", 20).x, 0.01f);
    EXPECT_GT(f->get_height(20), 20.0f * 0.9f);
    EXPECT_FLOAT_EQ(f->get_string_size("x", 20).y, f->get_height(20));
}

TEST(Font, InvalidUtf8ShapesAsReplacementCharacters) {
    const auto f = font();
    ASSERT_TRUE(f);
    // The literal is split because b is a hex digit: "\xffb" would read as a single escape.
    const ShapedText s = f->shape("a\xff"
                                  "b",
                                  16);
    ASSERT_EQ(s.glyphs.size(), 3u);
    // Clusters are byte offsets: the bad byte at 1 becomes one glyph and the b after it keeps
    // offset 2.
    EXPECT_EQ(s.glyphs[1].cluster, 1u);
    EXPECT_EQ(s.glyphs[2].cluster, 2u);
}

TEST(Font, BreaksLines) {
    const auto f = font();
    ASSERT_TRUE(f);
    const int size = 16;
    const float two_words = f->get_string_size("alpha beta", size).x;
    struct Case {
        std::string text;
        float width;
        AutowrapMode mode;
        std::vector<std::string> lines;
    };
    // A width of 0 means no limit even in Word mode, Off ignores the width, and a newline breaks
    // in both modes. All three spaces at a wrap are dropped.
    const std::vector<Case> cases = {
        {"alpha beta gamma", two_words + 1.0f, AutowrapMode::Word, {"alpha beta", "gamma"}},
        {"alpha beta gamma", two_words + 1.0f, AutowrapMode::Off, {"alpha beta gamma"}},
        {"alpha beta gamma", 0.0f, AutowrapMode::Word, {"alpha beta gamma"}},
        {"unu\ndoi", 1000.0f, AutowrapMode::Word, {"unu", "doi"}},
        {"unu\ndoi", 0.0f, AutowrapMode::Off, {"unu", "doi"}},
        {"alpha   beta", f->get_string_size("alpha", size).x + 1.0f, AutowrapMode::Word, {"alpha", "beta"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(line_texts(c.text, f->break_lines(c.text, size, c.width, c.mode)), c.lines) << c.text;
    }
}

TEST(Font, BreaksLongWordsAndChineseBetweenCharacters) {
    const auto f = font();
    ASSERT_TRUE(f);
    // Room for two characters, so five split 2 + 2 + 1 without any space to break at.
    const float w = f->get_string_size("你好", 20).x + 0.5f;
    EXPECT_EQ(line_texts("你好世界你", f->break_lines("你好世界你", 20, w, AutowrapMode::Word)),
              (std::vector<std::string>{"你好", "世界", "你"}));
    const std::string word = "supercalifragilistic";
    const auto lines = f->break_lines(word, 16, f->get_string_size("super", 16).x + 0.5f, AutowrapMode::Word);
    ASSERT_GT(lines.size(), 1u);
    std::string joined;
    for (const auto& l : line_texts(word, lines)) {
        joined += l;
    }
    // A word cut between characters must lose and repeat nothing.
    EXPECT_EQ(joined, word);
    for (const TextLine& l : lines) {
        EXPECT_LE(l.width, f->get_string_size("super", 16).x + 0.5f);
    }
}
