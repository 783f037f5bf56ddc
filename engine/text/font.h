// Fonts: FreeType faces shaped with HarfBuzz, with a chain of fallback faces for the characters a face lacks,
// measured and broken into lines. UTF-8 in, positioned glyphs out. Works without a display.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

class FontFace;

// One glyph placed on a line: pen position relative to the line's start on its baseline (y grows down).
struct ShapedGlyph {
    const FontFace* face = nullptr;
    uint32_t glyph = 0;
    float x = 0.0f;
    float y = 0.0f;
    float advance = 0.0f;
    // Byte offset of the glyph's cluster in the shaped text.
    uint32_t cluster = 0;
};

struct ShapedText {
    std::vector<ShapedGlyph> glyphs;
    int size = 0;
    float width = 0.0f;
    float ascent = 0.0f;  // above the baseline, positive
    float descent = 0.0f; // below the baseline, positive
    float height() const { return ascent + descent; }
};

// A line of a broken text: bytes [begin, end) of the text, trailing spaces excluded, and its width.
struct TextLine {
    size_t begin = 0;
    size_t end = 0;
    float width = 0.0f;
};

enum class AutowrapMode : uint8_t { Off, Arbitrary, Word, WordSmart };

class Font {
public:
    // The face (of a collection: the face_index-th) of a font file; null with the reason in error.
    static std::shared_ptr<Font> load(const std::filesystem::path& path, int face_index = 0,
                                      std::string* error = nullptr);
    // The face of a collection whose family name is `family` (for instance "Noto Sans CJK SC").
    static std::shared_ptr<Font> load_collection_face(const std::filesystem::path& path, std::string_view family,
                                                      std::string* error = nullptr);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // A new font that uses this one's faces and then `fallback`'s chain for characters missing here.
    std::shared_ptr<Font> with_fallback(const std::shared_ptr<Font>& fallback) const;
    // The faces tried in order for each character: this font's own face first.
    const std::vector<std::shared_ptr<FontFace>>& faces() const { return faces_; }
    std::string family_name() const;
    // Whether some face of the chain has a glyph for the code point.
    bool has_char(char32_t c) const;

    float get_ascent(int size) const;
    float get_descent(int size) const;
    // The line height: ascent plus descent of the primary face.
    float get_height(int size) const;

    // One line of text shaped at a size in pixels; invalid UTF-8 bytes show as U+FFFD.
    ShapedText shape(std::string_view text, int size) const;
    // Width and line height of the text as one line.
    glm::vec2 get_string_size(std::string_view text, int size) const;
    // Breaks the text at explicit newlines and, when a mode is set and width > 0, where the next word would
    // pass the width. A word longer than the width is broken between characters.
    std::vector<TextLine> break_lines(std::string_view text, int size, float width, AutowrapMode mode) const;

private:
    Font() = default;
    ShapedText shape_uncached(std::string_view text, int size) const;
    std::vector<std::shared_ptr<FontFace>> faces_;
    // The interface lays out and draws every frame: shaped lines are kept, the whole cache emptied when full.
    mutable std::mutex cache_mutex_;
    mutable std::unordered_map<std::string, ShapedText> cache_;
};

// The platform's default font: DejaVu Sans (Debian's fonts-dejavu-core) with the Simplified Chinese face as
// its fallback when that is installed. Loaded once and shared; null when no font file is found.
std::shared_ptr<Font> default_font();
// The Simplified Chinese face of Noto Sans CJK at weight 500, read from fonts-noto-cjk-extra's Medium
// collection; null when that package is not installed.
std::shared_ptr<Font> cjk_font();

} // namespace engine
