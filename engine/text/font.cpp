// Font chains: shaping with HarfBuzz run by run over the faces that have the characters, measuring and
// breaking lines.
#include "engine/text/font.h"

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include "engine/text/font_face.h"
#include "engine/text/utf8.h"

namespace engine {

namespace {

// Turns text into positioned glyphs using an ordered chain of faces, and splits it into lines that
// fit a width. Shaping decodes the text, groups neighbouring characters by the first face that has
// them, and runs HarfBuzz on each group with one pen moving across all of them. Results are cached
// per size and text behind a mutex. Line breaking shapes each paragraph whole and then adds up the
// advances per character, so it never shapes a candidate line again. The shared fonts at the end
// are loaded on first use.
constexpr const char* DEJAVU_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* NOTO_CJK_MEDIUM = "/usr/share/fonts/opentype/noto/NotoSansCJK-Medium.ttc";
constexpr const char* NOTO_CJK_SC = "Noto Sans CJK SC";
constexpr int MIN_SIZE = 1;
constexpr int MAX_SIZE = 1024;
constexpr size_t MAX_CACHED_LINES = 4096;

int clamp_size(int size) {
    return std::clamp(size, MIN_SIZE, MAX_SIZE);
}

// Marks and joiners stay with the character before them, so a run never splits a cluster.
bool joins_previous(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || c == 0x200D || c == 0x200C || (c >= 0xFE00 && c <= 0xFE0F);
}

// A half-open range [begin, end) of the decoded text, with an index into the font's face chain.
struct Run {
    size_t begin = 0; // code point indexes
    size_t end = 0;
    size_t face = 0;
};

} // namespace

Font::~Font() = default;

// The font starts with exactly one face; get_ascent and get_descent read the front of the chain
// without checking, so a font must never be handed out with none.
std::shared_ptr<Font> Font::load(const std::filesystem::path& path, int face_index, std::string* error) {
    auto face = FontFace::open(path, face_index, error);
    if (!face) {
        return nullptr;
    }
    std::shared_ptr<Font> font(new Font());
    font->faces_.push_back(std::move(face));
    return font;
}

std::shared_ptr<Font> Font::load_collection_face(const std::filesystem::path& path, std::string_view family,
                                                 std::string* error) {
    auto first = FontFace::open(path, 0, error);
    if (!first) {
        return nullptr;
    }
    const int count = first->face_count();
    for (int i = 0; i < count; ++i) {
        auto face = i == 0 ? first : FontFace::open(path, i, error);
        // A face that fails to open is passed over and the search goes on; if nothing matches, the
        // message below replaces any error left by such a face.
        if (face && face->family() == family) {
            std::shared_ptr<Font> font(new Font());
            font->faces_.push_back(std::move(face));
            return font;
        }
    }
    if (error != nullptr) {
        *error = "no face of the family " + std::string(family) + " in " + path.string();
    }
    return nullptr;
}

// Returns a new font instead of extending this one, whose cached shapes depend on its chain. Faces
// are shared between the two, and one already present, compared by pointer, keeps its earlier
// place.
std::shared_ptr<Font> Font::with_fallback(const std::shared_ptr<Font>& fallback) const {
    std::shared_ptr<Font> font(new Font());
    font->faces_ = faces_;
    if (fallback) {
        for (const auto& f : fallback->faces_) {
            if (std::find(font->faces_.begin(), font->faces_.end(), f) == font->faces_.end()) {
                font->faces_.push_back(f);
            }
        }
    }
    return font;
}

std::string Font::family_name() const {
    return faces_.empty() ? "" : faces_.front()->family();
}

bool Font::has_char(char32_t c) const {
    return std::any_of(faces_.begin(), faces_.end(), [c](const auto& f) { return f->glyph_index(c) != 0; });
}

// Line metrics come from the first face alone, so a line keeps its height when a fallback face
// draws part of it.
float Font::get_ascent(int size) const {
    return faces_.front()->ascent(clamp_size(size));
}
float Font::get_descent(int size) const {
    return faces_.front()->descent(clamp_size(size));
}
float Font::get_height(int size) const {
    return get_ascent(size) + get_descent(size);
}

ShapedText Font::shape(std::string_view text, int size) const {
    size = clamp_size(size);
    // The colon keeps size and text apart: without it, size 1 with "23" and size 12 with "3" would
    // share the key "123".
    std::string key = std::to_string(size) + ':';
    key.append(text);
    {
        std::lock_guard lock(cache_mutex_);
        if (const auto it = cache_.find(key); it != cache_.end()) {
            return it->second;
        }
    }
    ShapedText shaped = shape_uncached(text, size);
    std::lock_guard lock(cache_mutex_);
    if (cache_.size() >= MAX_CACHED_LINES) {
        // A full cache is emptied whole; there is no record of which lines were used last.
        cache_.clear();
    }
    cache_.emplace(std::move(key), shaped);
    return shaped;
}

ShapedText Font::shape_uncached(std::string_view text, int size) const {
    ShapedText out;
    out.size = size;
    out.ascent = get_ascent(size);
    out.descent = get_descent(size);
    const std::vector<utf8::CodePoint> cps = utf8::decode(text);
    if (cps.empty()) {
        return out;
    }

    // Runs of code points that one face draws: the first face of the chain that has the character, spaces
    // and marks staying in the run before them.
    std::vector<Run> runs;
    for (size_t i = 0; i < cps.size(); ++i) {
        const char32_t c = cps[i].value;
        // Stays 0 when no face has the character, so the first face draws its missing glyph.
        size_t face = 0;
        const bool neutral = utf8::is_space(c) || joins_previous(c);
        // A space or mark at the very start has no run to join and looks up a face of its own.
        // With Latin in face 0 and Chinese in face 1, "ab 中" gives the runs [0, 3) and [3, 4).
        if (neutral && !runs.empty()) {
            face = runs.back().face;
        } else {
            for (size_t f = 0; f < faces_.size(); ++f) {
                if (faces_[f]->glyph_index(c) != 0) {
                    face = f;
                    break;
                }
            }
        }
        if (!runs.empty() && runs.back().face == face) {
            runs.back().end = i + 1;
        } else {
            runs.push_back({i, i + 1, face});
        }
    }

    std::vector<uint32_t> codepoints(cps.size());
    std::transform(cps.begin(), cps.end(), codepoints.begin(), [](const auto& cp) { return cp.value; });
    hb_buffer_t* buffer = hb_buffer_create();
    float pen = 0.0f;
    for (const Run& run : runs) {
        const FontFace& face = *faces_[run.face];
        // Must come before hb_shape, as the advances are read at the size set on the face.
        face.use_size(size);
        hb_buffer_clear_contents(buffer);
        // The whole text is passed with the run's offset and length, so HarfBuzz sees the
        // neighbouring characters as context and its cluster values index the whole text, not the
        // run.
        hb_buffer_add_codepoints(buffer, codepoints.data(), static_cast<int>(codepoints.size()),
                                 static_cast<unsigned>(run.begin), static_cast<int>(run.end - run.begin));
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(face.hb(), buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
        for (unsigned g = 0; g < count; ++g) {
            ShapedGlyph sg;
            // A plain pointer: shaped text must not outlive the faces of the font that made it.
            sg.face = &face;
            sg.glyph = info[g].codepoint;
            sg.x = pen + static_cast<float>(pos[g].x_offset) / 64.0f;
            // Positions are in 64ths, so 640 means 10; y is negated because HarfBuzz counts
            // upwards.
            sg.y = -static_cast<float>(pos[g].y_offset) / 64.0f;
            sg.advance = static_cast<float>(pos[g].x_advance) / 64.0f;
            // Turns the code point index into a byte offset: in "éa" the second character has
            // index 1 but starts at byte 2.
            sg.cluster = cps[std::min<size_t>(info[g].cluster, cps.size() - 1)].byte;
            pen += sg.advance;
            out.glyphs.push_back(sg);
        }
    }
    hb_buffer_destroy(buffer);
    out.width = pen;
    return out;
}

glm::vec2 Font::get_string_size(std::string_view text, int size) const {
    return {shape(text, size).width, get_height(size)};
}

// Line offsets are bytes into the full text, not into the paragraph. Empty text gives one empty
// line, and a newline at the end gives an empty line after it.
std::vector<TextLine> Font::break_lines(std::string_view text, int size, float width, AutowrapMode mode) const {
    std::vector<TextLine> lines;
    size_t start = 0;
    while (true) {
        const size_t newline = text.find('\n', start);
        const size_t stop = newline == std::string_view::npos ? text.size() : newline;
        const std::string_view paragraph = text.substr(start, stop - start);
        const ShapedText shaped = shape(paragraph, size);
        const std::vector<utf8::CodePoint> cps = utf8::decode(paragraph);
        // Advance of each code point: the glyphs of a cluster count for its first code point.
        std::vector<float> advance(cps.size() + 1, 0.0f);
        for (const ShapedGlyph& g : shaped.glyphs) {
            const auto it = std::lower_bound(cps.begin(), cps.end(), g.cluster,
                                             [](const utf8::CodePoint& cp, uint32_t b) { return cp.byte < b; });
            // A ligature of "fi" puts its whole advance on the f and leaves the i at 0. The extra
            // last slot takes a cluster that lies past every code point.
            advance[static_cast<size_t>(it - cps.begin())] += g.advance;
        }
        const auto add_line = [&](size_t from, size_t to) {
            // Trailing spaces neither count nor show.
            size_t visible = to;
            while (visible > from && utf8::is_space(cps[visible - 1].value)) {
                --visible;
            }
            float w = 0.0f;
            for (size_t i = from; i < visible; ++i) {
                w += advance[i];
            }
            const size_t b = from < cps.size() ? cps[from].byte : paragraph.size();
            const size_t e = visible < cps.size() ? cps[visible].byte : paragraph.size();
            lines.push_back({start + b, start + std::max(b, e), w});
        };
        if (mode == AutowrapMode::Off || width <= 0.0f || cps.empty()) {
            add_line(0, cps.size());
        } else {
            size_t line_start = 0;
            size_t last_break = 0;   // a break opportunity after this many code points; 0 = none yet
            float line_width = 0.0f; // up to i, trailing spaces included
            for (size_t i = 0; i < cps.size(); ++i) {
                const char32_t c = cps[i].value;
                const bool space = utf8::is_space(c);
                const bool cjk = utf8::is_cjk(c);
                if (mode != AutowrapMode::Arbitrary && cjk && i > line_start) {
                    last_break = i;
                }
                // Spaces never force a break, so they may hang over the edge. Requiring i >
                // line_start gives each line at least one character, even when that character
                // alone is wider than the limit.
                if (!space && line_width + advance[i] > width && i > line_start) {
                    size_t cut = i;
                    // Breaks at the last opportunity on this line, or inside the word if there is
                    // none. With advances of 10 and width 50, "aaa bbb" overflows at the second b
                    // and is cut after the space, leaving a first line of width 30.
                    if (mode != AutowrapMode::Arbitrary && last_break > line_start) {
                        cut = last_break;
                    }
                    add_line(line_start, cut);
                    line_start = cut;
                    while (line_start < i && utf8::is_space(cps[line_start].value)) {
                        ++line_start;
                    }
                    // Characters between the cut and i were already measured and now belong to the
                    // new line, so their widths are summed again.
                    line_width = 0.0f;
                    for (size_t k = line_start; k < i; ++k) {
                        line_width += advance[k];
                    }
                    // Equal to line_start means no opportunity yet, as the test above asks for a
                    // later one.
                    last_break = line_start;
                }
                line_width += advance[i];
                if (space || (cjk && mode != AutowrapMode::Arbitrary)) {
                    last_break = i + 1;
                }
            }
            add_line(line_start, cps.size());
        }
        if (newline == std::string_view::npos) {
            break;
        }
        start = newline + 1;
    }
    return lines;
}

// Loaded on the first call and kept, including a null result: a failed load is not tried again.
std::shared_ptr<Font> cjk_font() {
    static const std::shared_ptr<Font> font = Font::load_collection_face(NOTO_CJK_MEDIUM, NOTO_CJK_SC);
    return font;
}

std::shared_ptr<Font> default_font() {
    // The CJK font stands in when the base font fails to load, so the result is null only if both
    // are missing. Otherwise the base face comes first and sets the line metrics.
    static const std::shared_ptr<Font> font = [] {
        auto base = Font::load(DEJAVU_SANS);
        if (!base) {
            return cjk_font();
        }
        return cjk_font() ? base->with_fallback(cjk_font()) : base;
    }();
    return font;
}

} // namespace engine
