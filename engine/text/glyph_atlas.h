// The glyph atlas: glyphs rasterised by FreeType into pages of coverage (one byte a pixel), keyed by face,
// glyph, pixel size and outline width. Each page lists the rectangles its glyphs filled, in the order they
// were added, so that a renderer uploads only the rectangles it has not seen yet.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

class FontFace;

// A rectangle of a page, in pixels.
struct PageRect {
    glm::ivec2 position{0};
    glm::ivec2 size{0};
};

struct AtlasGlyph {
    int page = -1;          // -1: nothing to draw (a space)
    glm::ivec2 position{0}; // top-left pixel in the page
    glm::ivec2 size{0};
    // From the pen position on the baseline to the bitmap's top-left corner (y grows down).
    glm::vec2 offset{0.0f};
};

class GlyphAtlas {
public:
    static constexpr int PAGE_SIZE = 1024;

    // The process's atlas: a cache of immutable glyph images, used from the main thread only.
    static GlyphAtlas& shared();

    GlyphAtlas() = default;
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // Rasterises the glyph on first use. An outline > 0 gives the glyph's stroked outline of that width.
    const AtlasGlyph& glyph(const FontFace& face, uint32_t glyph_id, int size, int outline = 0);

    size_t page_count() const { return pages_.size(); }
    // PAGE_SIZE × PAGE_SIZE coverage bytes, rows from the top; the pixels around glyphs are 0.
    const std::vector<uint8_t>& coverage(size_t index) const { return pages_.at(index).coverage; }
    uint8_t coverage(size_t index, int x, int y) const {
        return coverage(index)[static_cast<size_t>(y) * PAGE_SIZE + static_cast<size_t>(x)];
    }
    // The rectangles filled so far, oldest first.
    const std::vector<PageRect>& filled(size_t index) const { return pages_.at(index).filled; }
    // Grows each time a glyph is added to the page.
    uint64_t page_version(size_t index) const { return pages_.at(index).filled.size(); }
    size_t glyph_count() const { return glyphs_.size(); }

private:
    struct Page {
        std::vector<uint8_t> coverage;
        std::vector<PageRect> filled;
        // Shelf packing: the current row's top, height and the next free x.
        int shelf_y = 0;
        int shelf_height = 0;
        int cursor_x = 0;
    };
    using Key = std::tuple<uint64_t, uint32_t, int, int>;

    AtlasGlyph place(int width, int height);

    std::vector<Page> pages_;
    std::map<Key, AtlasGlyph> glyphs_;
};

} // namespace engine
