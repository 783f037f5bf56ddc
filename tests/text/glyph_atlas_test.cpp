// Glyph atlas: rasterised once per glyph, size and outline, packed without overlap.
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/text/font.h"
#include "engine/text/font_face.h"
#include "engine/text/glyph_atlas.h"

using namespace engine;

namespace {

// Requests glyphs from an atlas and then reads its bookkeeping and its pixels back, to show that
// repeats cost nothing, rectangles stay apart and ink stays inside them. Pixels are counted by
// covered_pixels, which walks a glyph's rectangle on its page and takes coverage above 127 of 255
// as ink. It indexes the page directly, so it may only be given a glyph whose page is not -1.
int covered_pixels(const GlyphAtlas& atlas, const AtlasGlyph& g) {
    int n = 0;
    for (int y = 0; y < g.size.y; ++y) {
        for (int x = 0; x < g.size.x; ++x) {
            n += atlas.coverage(static_cast<size_t>(g.page), g.position.x + x, g.position.y + y) > 127 ? 1 : 0;
        }
    }
    return n;
}

} // namespace

TEST(GlyphAtlas, RasterisesEachGlyphOnceAndOutlinesAreLarger) {
    const auto f = default_font();
    ASSERT_TRUE(f);
    GlyphAtlas atlas;
    const ShapedText s = f->shape("Ș ♥", 32);
    ASSERT_EQ(s.glyphs.size(), 3u);
    const FontFace& face = *s.glyphs[0].face;
    const AtlasGlyph first = atlas.glyph(face, s.glyphs[0].glyph, 32);
    ASSERT_EQ(first.page, 0);
    // Both are read after the first request, so a repeat that rasterised or stored the glyph again
    // would change one of them.
    const uint64_t version = atlas.page_version(0);
    const size_t count = atlas.glyph_count();
    const AtlasGlyph again = atlas.glyph(face, s.glyphs[0].glyph, 32);
    EXPECT_EQ(again.position, first.position);
    EXPECT_EQ(atlas.glyph_count(), count);
    EXPECT_EQ(atlas.page_version(0), version);

    EXPECT_EQ(atlas.glyph(face, s.glyphs[1].glyph, 32).page, -1); // a space draws nothing
    // The outline width is part of what identifies an entry: the same glyph at the same size gets
    // a second, larger image.
    const AtlasGlyph outlined = atlas.glyph(face, s.glyphs[0].glyph, 32, 3);
    EXPECT_GT(outlined.size.x, first.size.x);
    EXPECT_GT(outlined.size.y, first.size.y);
    EXPECT_GT(covered_pixels(atlas, outlined), covered_pixels(atlas, first));
    EXPECT_GT(covered_pixels(atlas, first), 50);
    // The S with comma below reaches under the baseline and rises above it.
    EXPECT_LT(first.offset.y, 0.0f);
    // The offset is the top edge measured from the baseline with y growing downwards, so offset
    // plus height is the bottom edge.
    EXPECT_GT(first.offset.y + static_cast<float>(first.size.y), 0.0f);
}

TEST(GlyphAtlas, PacksManyGlyphsWithoutOverlapAndOpensNewPages) {
    const auto f = default_font();
    ASSERT_TRUE(f);
    GlyphAtlas atlas;
    const ShapedText s = f->shape("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 16);
    std::vector<AtlasGlyph> placed;
    // Eleven sizes (40, 48, up to 120) of 62 characters make 682 images, which must spill onto a
    // second page. The text is shaped once at 16 because only the glyph numbers are used; the size
    // given to the atlas decides the image.
    for (int size = 40; size <= 120; size += 8) {
        for (const ShapedGlyph& g : s.glyphs) {
            placed.push_back(atlas.glyph(*g.face, g.glyph, size));
        }
    }
    EXPECT_GT(atlas.page_count(), 1u);
    for (size_t i = 0; i < placed.size(); ++i) {
        const AtlasGlyph& a = placed[i];
        ASSERT_GE(a.page, 0);
        EXPECT_LE(a.position.x + a.size.x, GlyphAtlas::PAGE_SIZE);
        EXPECT_LE(a.position.y + a.size.y, GlyphAtlas::PAGE_SIZE);
        for (size_t j = i + 1; j < placed.size(); ++j) {
            const AtlasGlyph& b = placed[j];
            // Glyphs on different pages may share coordinates.
            if (a.page != b.page) {
                continue;
            }
            // Two rectangles are apart if one ends where the other begins, or earlier, on either
            // axis. Touching edges count as apart: 0-10 and 10-20 share no pixel.
            const bool apart = a.position.x + a.size.x <= b.position.x || b.position.x + b.size.x <= a.position.x ||
                               a.position.y + a.size.y <= b.position.y || b.position.y + b.size.y <= a.position.y;
            ASSERT_TRUE(apart) << i << " overlaps " << j;
        }
    }
}

TEST(GlyphAtlas, EachNewGlyphAddsTheRectangleItFilledAndNothingElse) {
    const auto f = default_font();
    ASSERT_TRUE(f);
    GlyphAtlas atlas;
    const ShapedText s = f->shape("Wg Wg", 30);
    std::vector<AtlasGlyph> added;
    for (const ShapedGlyph& g : s.glyphs) {
        // The atlas may have no page yet, so page 0 is only asked for its rectangles once it
        // exists.
        const size_t before = atlas.page_count() > 0 ? atlas.filled(0).size() : 0;
        const size_t known = atlas.glyph_count();
        const AtlasGlyph a = atlas.glyph(*g.face, g.glyph, 30);
        const size_t after = atlas.page_count() > 0 ? atlas.filled(0).size() : 0;
        // A higher glyph count is not enough, since a space can be a new entry with page -1 and no
        // rectangle.
        const bool new_with_pixels = atlas.glyph_count() > known && a.page >= 0;
        ASSERT_EQ(after, before + (new_with_pixels ? 1 : 0));
        if (new_with_pixels) {
            EXPECT_EQ(atlas.filled(0).back().position, a.position);
            EXPECT_EQ(atlas.filled(0).back().size, a.size);
            added.push_back(a);
        }
    }
    ASSERT_EQ(added.size(), 2u) << "W and g once each; the space and repeats add nothing";
    // The version rises once for each image written, here W and g.
    EXPECT_EQ(atlas.page_version(0), 2u);
    // Coverage lies only inside the filled rectangles: every other pixel of the page stays empty.
    int outside = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < GlyphAtlas::PAGE_SIZE; ++x) {
            const bool inside = std::any_of(added.begin(), added.end(), [&](const AtlasGlyph& a) {
                return x >= a.position.x && x < a.position.x + a.size.x && y >= a.position.y &&
                       y < a.position.y + a.size.y;
            });
            // Adds 1 only for a pixel that is both outside the rectangles and not empty.
            outside += !inside && atlas.coverage(0, x, y) != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(outside, 0);
    // Guards against a blank page, which would pass the check above.
    EXPECT_GT(covered_pixels(atlas, added[0]), 50);
}
