// Rasterising glyphs into atlas pages with shelf packing.
#include "engine/text/glyph_atlas.h"

#include <algorithm>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include "engine/text/font_face.h"

namespace engine {

namespace {

// Empty pixels between glyphs, so linear sampling never reads a neighbour.
constexpr int PADDING = 1;

// A glyph image held apart from FreeType's buffers, its rows packed without gaps. left and top
// lead from the pen to the top-left corner, with top counted upwards. A zero width or height means
// there is nothing to draw.
struct Coverage {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    std::vector<uint8_t> alpha;
};

Coverage copy_bitmap(const FT_Bitmap& bm, int left, int top) {
    Coverage c{static_cast<int>(bm.width), static_cast<int>(bm.rows), left, top, {}};
    c.alpha.resize(static_cast<size_t>(c.width) * static_cast<size_t>(c.height));
    for (int y = 0; y < c.height; ++y) {
        // Source rows lie pitch bytes apart, which can be more than the width, so each row is
        // copied on its own.
        const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        std::copy(row, row + c.width, c.alpha.begin() + static_cast<ptrdiff_t>(y) * c.width);
    }
    return c;
}

// The glyph's coverage at the face's current size; with an outline, the glyph grown by that many pixels.
Coverage rasterise(FT_Face face, uint32_t glyph_id, int outline) {
    // Embedded bitmaps are refused because the stroker below needs a vector outline.
    if (FT_Load_Glyph(face, glyph_id, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) {
        return {};
    }
    if (outline <= 0) {
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
            return {};
        }
        return copy_bitmap(face->glyph->bitmap, face->glyph->bitmap_left, face->glyph->bitmap_top);
    }
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0) {
        return {};
    }
    FT_Stroker stroker = nullptr;
    Coverage out;
    if (FT_Stroker_New(face->glyph->library, &stroker) == 0) {
        // The radius is in 1/64 pixel: an outline of 2 is passed as 128.
        FT_Stroker_Set(stroker, static_cast<FT_Fixed>(outline) * 64, FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
        // The 0 picks the outer border, and each 1 frees the glyph being replaced. Whichever step
        // fails, glyph still points to one live object, which the single FT_Done_Glyph below
        // releases.
        if (FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1) == 0 &&
            FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
            const auto* bitmap_glyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
            out = copy_bitmap(bitmap_glyph->bitmap, bitmap_glyph->left, bitmap_glyph->top);
        }
        FT_Stroker_Done(stroker);
    }
    FT_Done_Glyph(glyph);
    return out;
}

} // namespace

GlyphAtlas& GlyphAtlas::shared() {
    static GlyphAtlas atlas;
    return atlas;
}

const AtlasGlyph& GlyphAtlas::glyph(const FontFace& face, uint32_t glyph_id, int size, int outline) {
    // Negative outlines become 0 here, so they share the plain glyph's entry.
    const Key key{face.id(), glyph_id, size, std::max(0, outline)};
    if (const auto it = glyphs_.find(key); it != glyphs_.end()) {
        return it->second;
    }
    // rasterise works at the face's current size, which another caller may have changed since.
    face.use_size(size);
    const Coverage c = rasterise(face.ft(), glyph_id, outline);
    AtlasGlyph g;
    // The largest side accepted is 1023: placed at pixel 1 it ends exactly at 1024. Blank, failed
    // and larger glyphs skip this block and are stored with page -1, so they are not rasterised
    // again.
    if (c.width > 0 && c.height > 0 && c.width + PADDING <= PAGE_SIZE && c.height + PADDING <= PAGE_SIZE) {
        g = place(c.width, c.height);
        // Looked up only after place, which may append a page and move the others in memory.
        Page& page = pages_[static_cast<size_t>(g.page)];
        for (int y = 0; y < c.height; ++y) {
            const auto row = c.alpha.begin() + static_cast<ptrdiff_t>(y) * c.width;
            std::copy(row, row + c.width,
                      page.coverage.begin() +
                          static_cast<ptrdiff_t>(static_cast<size_t>(g.position.y + y) * PAGE_SIZE + g.position.x));
        }
        page.filled.push_back({g.position, g.size});
        // FreeType measures top upwards from the baseline while y grows down here, hence the sign
        // change.
        g.offset = {static_cast<float>(c.left), static_cast<float>(-c.top)};
    }
    // Map nodes do not move on insertion, so references returned earlier remain valid.
    return glyphs_.emplace(key, g).first->second;
}

// Reserves room on the last page only; earlier pages are not tried again. On a new page a 10x12
// glyph lands at (1, 1), leaving cursor_x 12 and shelf_height 13. An 8x20 glyph then lands at (12,
// 1) and raises the shelf to 21, so the next shelf starts at y 22.
AtlasGlyph GlyphAtlas::place(int width, int height) {
    const auto fits_on_shelf = [&](const Page& p) {
        return p.cursor_x + width + PADDING <= PAGE_SIZE &&
               p.shelf_y + std::max(p.shelf_height, height + PADDING) <= PAGE_SIZE;
    };
    const auto fits_below = [&](const Page& p) { return p.shelf_y + p.shelf_height + height + PADDING <= PAGE_SIZE; };
    if (pages_.empty() || (!fits_on_shelf(pages_.back()) && !fits_below(pages_.back()))) {
        Page page;
        page.coverage.assign(static_cast<size_t>(PAGE_SIZE) * PAGE_SIZE, 0);
        page.cursor_x = PADDING;
        page.shelf_y = PADDING;
        pages_.push_back(std::move(page));
    }
    Page& p = pages_.back();
    if (!fits_on_shelf(p)) {
        p.shelf_y += p.shelf_height;
        p.shelf_height = 0;
        p.cursor_x = PADDING;
    }
    AtlasGlyph g;
    g.page = static_cast<int>(pages_.size() - 1);
    g.position = {p.cursor_x, p.shelf_y};
    g.size = {width, height};
    p.cursor_x += width + PADDING;
    p.shelf_height = std::max(p.shelf_height, height + PADDING);
    return g;
}

} // namespace engine
