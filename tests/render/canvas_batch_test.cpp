// The 2D pass on the offscreen driver: quads drawn in their recorded order however the states interleave, a
// screen of hundreds of controls in as few calls as it has states, new glyphs uploaded once, as the rectangles
// they fill, and the pixels of lines, discs and arcs, hard-edged or antialiased.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include "engine/image/texture.h"
#include "engine/render/canvas_renderer.h"
#include "engine/text/glyph_atlas.h"
#include "engine/ui/canvas.h"
#include "engine/ui/style_box.h"
#include "tests/support/offscreen_gl.h"
#include "tests/support/render_harness.h"

using namespace engine;
using render_test::color_near;

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;
constexpr Color RED(1, 0, 0);
constexpr Color GREEN(0, 1, 0);
constexpr Color BLUE(0, 0, 1);

class CanvasBatch : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        window = testing_env::open_offscreen_window(
            {.title = "canvas test", .width = WIDTH, .height = HEIGHT, .resizable = false, .vsync = false}, &error);
        if (!window) {
            GTEST_SKIP() << error;
        }
        renderer = CanvasRenderer::create(&error);
        ASSERT_TRUE(renderer) << error;
    }
    void TearDown() override {
        renderer.reset();
        window.reset();
    }

    // Draws the canvas over black and reads the frame back, rows from the top.
    Image draw(const Canvas& canvas) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer->draw(canvas, {WIDTH, HEIGHT}, {WIDTH, HEIGHT});
        Image frame;
        frame.width = WIDTH;
        frame.height = HEIGHT;
        frame.pixels.resize(static_cast<size_t>(WIDTH) * HEIGHT * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, frame.pixels.data());
        Image flipped = frame;
        const size_t row = static_cast<size_t>(WIDTH) * 4;
        for (int y = 0; y < HEIGHT; ++y) {
            std::copy_n(frame.pixels.begin() + static_cast<ptrdiff_t>((HEIGHT - 1 - y) * row), row,
                        flipped.pixels.begin() + static_cast<ptrdiff_t>(y * row));
        }
        return flipped;
    }

    // Pixels of the rectangle brighter than half on every channel.
    static int bright(const Image& frame, Rect2 r) {
        int n = 0;
        for (int y = static_cast<int>(r.position.y); y < static_cast<int>(r.end().y); ++y) {
            for (int x = static_cast<int>(r.position.x); x < static_cast<int>(r.end().x); ++x) {
                const Color c = frame.pixel(x, y);
                n += c.r > 0.5f && c.g > 0.5f && c.b > 0.5f ? 1 : 0;
            }
        }
        return n;
    }

    testing_env::GlDriverLeaksIgnored ignore_gl_driver_leaks;
    std::unique_ptr<Window> window;
    std::unique_ptr<CanvasRenderer> renderer;
};

} // namespace

TEST_F(CanvasBatch, QuadsKeepTheirOrderWhenStatesInterleave) {
    const auto red = Texture2D::from_image(Image::filled(4, 4, RED), false);
    const auto blue = Texture2D::from_image(Image::filled(4, 4, BLUE), false);
    Canvas canvas;
    canvas.draw_texture_rect(red, Rect2(10, 10, 40, 40), Color::white());
    canvas.draw_rect(Rect2(30, 10, 40, 40), GREEN); // needs no texture: joins the red's draw
    canvas.draw_texture_rect(blue, Rect2(60, 10, 40, 40), Color::white());
    // The red texture again, over the blue: it may not join the first draw, which comes before the blue.
    canvas.draw_texture_rect(red, Rect2(90, 10, 40, 40), Color::white());
    const Image frame = draw(canvas);
    EXPECT_TRUE(color_near(frame.pixel(20, 30), RED, 2));
    EXPECT_TRUE(color_near(frame.pixel(40, 30), GREEN, 2));
    EXPECT_TRUE(color_near(frame.pixel(65, 30), BLUE, 2));
    EXPECT_TRUE(color_near(frame.pixel(95, 30), RED, 2)) << "drawn after the blue";
    EXPECT_EQ(renderer->stats().draw_calls, 3);
    EXPECT_EQ(renderer->stats().states, 2);
}

TEST_F(CanvasBatch, ASteadyScreenOfManyControlsDrawsOncePerStateAndUploadsNoGlyphs) {
    const auto font = default_font();
    ASSERT_TRUE(font);
    StyleBoxFlat panel;
    panel.bg_color = Color(0.2f, 0.3f, 0.4f);
    panel.border_color = Color(0.5f, 0.9f, 0.8f);
    panel.set_border_width_all(2);
    panel.set_corner_radius_all(4);
    // Three scrolled areas of 300 controls each: panels, buttons with captions and labels, each area clipped
    // short of its last column.
    constexpr int AREAS = 3;
    constexpr float CLIPPED_WIDTH = 90.0f;
    Canvas canvas;
    for (int area = 0; area < AREAS; ++area) {
        const Rect2 clip(static_cast<float>(area) * 100.0f, 0.0f, CLIPPED_WIDTH, HEIGHT);
        canvas.push_clip(clip);
        for (int i = 0; i < 100; ++i) {
            const glm::vec2 at(clip.position.x + static_cast<float>(i % 4) * 25.0f, static_cast<float>(i / 4) * 10.0f);
            panel.draw(canvas, Rect2(at, {24, 9}));
            canvas.draw_rect(Rect2(at + glm::vec2(2, 2), {20, 5}), Color(0.1f, 0.1f, 0.1f));
            canvas.draw_string(font, at + glm::vec2(2, 8), "OK " + std::to_string(i), HorizontalAlignment::Left, -1, 8);
            canvas.draw_string(font, at + glm::vec2(12, 8), "Lbl", HorizontalAlignment::Left, -1, 8);
        }
        canvas.pop_clip();
    }
    draw(canvas);
    const Image frame = draw(canvas);
    const CanvasStats& stats = renderer->stats();
    EXPECT_EQ(stats.glyph_bytes, 0u);
    EXPECT_EQ(stats.glyph_uploads, 0);
    EXPECT_EQ(stats.texture_bytes, 0u);
    EXPECT_LE(stats.draw_calls, stats.states);
    // The clips split no draw: one state, unless the glyphs spread over more than one page of the atlas.
    EXPECT_GE(stats.states, 1);
    EXPECT_LE(stats.states, static_cast<int>(GlyphAtlas::shared().page_count()));
    for (int area = 0; area < AREAS; ++area) {
        const float left = static_cast<float>(area) * 100.0f;
        EXPECT_GT(bright(frame, Rect2(left, 0, CLIPPED_WIDTH, HEIGHT)), 100) << area;
        EXPECT_EQ(bright(frame, Rect2(left + CLIPPED_WIDTH, 0, 100 - CLIPPED_WIDTH, HEIGHT)), 0) << area;
        EXPECT_TRUE(color_near(frame.pixel(static_cast<int>(left + CLIPPED_WIDTH) + 1, 4), Color::black(), 1))
            << "the panels are clipped too";
    }
    EXPECT_GT(stats.quads, 900u);
}

TEST_F(CanvasBatch, NewGlyphsAreUploadedOnceAsTheRectanglesTheyFill) {
    const auto font = default_font();
    ASSERT_TRUE(font);
    // A size no other case uses, so these glyphs are new to the process's atlas.
    constexpr int SIZE = 43;
    Canvas warm;
    warm.draw_string(font, {10, 40}, "a", HorizontalAlignment::Left, -1, 12);
    draw(warm); // the atlas has a page on the GPU now

    Canvas first;
    first.draw_string(font, {10, 60}, "HX", HorizontalAlignment::Left, -1, SIZE);
    Image frame = draw(first);
    EXPECT_GT(bright(frame, Rect2(10, 20, 80, 45)), 100) << "the new glyphs reached the page on the GPU";
    EXPECT_GE(renderer->stats().glyph_uploads, 1);
    EXPECT_GT(renderer->stats().glyph_bytes, 0u);
    const size_t page_bytes = static_cast<size_t>(GlyphAtlas::PAGE_SIZE) * GlyphAtlas::PAGE_SIZE;
    EXPECT_LT(renderer->stats().glyph_bytes, page_bytes / 16) << "rectangles, not the page";

    draw(first);
    EXPECT_EQ(renderer->stats().glyph_bytes, 0u) << "nothing new, nothing uploaded";

    // More glyphs later, on the same page: they are uploaded too.
    Canvas second = first;
    second.draw_string(font, {10, 160}, "WM", HorizontalAlignment::Left, -1, SIZE);
    frame = draw(second);
    EXPECT_GT(bright(frame, Rect2(10, 120, 100, 45)), 100);
    EXPECT_GE(renderer->stats().glyph_uploads, 1);
}

// A horizontal line 3.4 px wide along y = 30 between x = 20 and x = 120. Hard-edged it covers the four rows
// whose centres lie within 1.7 px; antialiased the two inner rows fully and the outer two by 0.7 (their centres
// 0.2 px inside the edge). Either way the
// ends are cut square at the end points, and a clip cuts a line as it cuts a rectangle.
TEST_F(CanvasBatch, LinesCoverTheirWidthBetweenTheirEnds) {
    struct Row {
        int y;
        float hard;
        float smooth;
    };
    constexpr Row ROWS[] = {{27, 0, 0}, {28, 1, 0.7f}, {29, 1, 1}, {30, 1, 1}, {31, 1, 0.7f}, {32, 0, 0}};
    for (const bool antialiased : {false, true}) {
        SCOPED_TRACE(antialiased);
        Canvas canvas;
        canvas.draw_line({20, 30}, {120, 30}, Color::white(), 3.4f, antialiased);
        canvas.push_clip(Rect2(200, 0, 20, HEIGHT));
        canvas.draw_line({180, 100}, {300, 100}, Color::white(), 4.0f, antialiased);
        canvas.pop_clip();
        const Image frame = draw(canvas);
        for (const Row& row : ROWS) {
            EXPECT_NEAR(frame.pixel(70, row.y).r, antialiased ? row.smooth : row.hard, 0.03f) << row.y;
        }
        EXPECT_NEAR(frame.pixel(20, 30).r, 1.0f, 0.03f) << "the first end's pixel";
        EXPECT_NEAR(frame.pixel(19, 30).r, 0.0f, 0.03f);
        EXPECT_NEAR(frame.pixel(119, 30).r, 1.0f, 0.03f) << "the last end's pixel";
        EXPECT_NEAR(frame.pixel(120, 30).r, 0.0f, 0.03f);
        EXPECT_EQ(bright(frame, Rect2(170, 90, 30, 20)), 0) << "clipped before";
        EXPECT_GT(bright(frame, Rect2(200, 90, 20, 20)), 60);
        EXPECT_EQ(bright(frame, Rect2(220, 90, 100, 20)), 0) << "clipped after";
    }
}

// A diagonal antialiased line, a disc and a quarter arc in one draw with a rectangle: they need no texture, so
// they share its call.
TEST_F(CanvasBatch, DiagonalLinesDiscsAndArcsAreDrawnWhereTheyLie) {
    Canvas canvas;
    canvas.draw_rect(Rect2(0, 200, 10, 10), GREEN);
    canvas.draw_line({20, 60}, {100, 140}, RED, 4.0f, true);
    canvas.draw_circle({200.5f, 60.5f}, 20.0f, BLUE, true);
    // From +x turning a quarter clockwise on screen: the lower right quarter; given backwards, the same.
    canvas.draw_arc({220, 170}, 40.0f, 1.5708f, 0.0f, Color::white(), 6.0f, true);
    const Image frame = draw(canvas);
    EXPECT_EQ(renderer->stats().draw_calls, 1);
    EXPECT_TRUE(color_near(frame.pixel(5, 205), GREEN, 2));

    EXPECT_TRUE(color_near(frame.pixel(60, 100), RED, 3)) << "on the line";
    EXPECT_TRUE(color_near(frame.pixel(61, 99), RED, 3)) << "1.4 px across it";
    EXPECT_TRUE(color_near(frame.pixel(66, 94), Color::black(), 2)) << "beyond it";
    EXPECT_TRUE(color_near(frame.pixel(110, 150), Color::black(), 2)) << "past the end";

    EXPECT_TRUE(color_near(frame.pixel(200, 60), BLUE, 2));
    EXPECT_TRUE(color_near(frame.pixel(220, 60 - 8), Color::black(), 2));
    EXPECT_TRUE(color_near(frame.pixel(213, 73), BLUE, 2)) << "18.4 px out";
    EXPECT_TRUE(color_near(frame.pixel(216, 76), Color::black(), 2)) << "22.6 px out";
    const float rim = frame.pixel(220, 60).b; // its centre on the rim: half covered
    EXPECT_GT(rim, 0.25f);
    EXPECT_LT(rim, 0.75f);

    const auto at = [&](float angle, float radius) {
        const glm::vec2 p = glm::vec2(220.5f, 170.5f) + radius * glm::vec2(std::cos(angle), std::sin(angle));
        return frame.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    EXPECT_TRUE(color_near(at(0.785f, 40.0f), Color::white(), 3)) << "inside the quarter";
    EXPECT_TRUE(color_near(at(0.785f, 46.0f), Color::black(), 2)) << "outside the band";
    EXPECT_TRUE(color_near(at(0.785f, 30.0f), Color::black(), 2)) << "inside the circle";
    EXPECT_TRUE(color_near(at(-0.4f, 40.0f), Color::black(), 2)) << "before the start";
    EXPECT_TRUE(color_near(at(2.0f, 40.0f), Color::black(), 2)) << "past the end";
    EXPECT_TRUE(color_near(at(3.5f, 40.0f), Color::black(), 2)) << "across the circle";
}

// A full turn is a ring all round.
TEST_F(CanvasBatch, AnArcOfAFullTurnIsARing) {
    Canvas canvas;
    canvas.draw_arc({160, 120}, 30.0f, -1.0f, 10.0f, Color::white(), 4.0f, false);
    const Image frame = draw(canvas);
    for (int i = 0; i < 12; ++i) {
        const float angle = static_cast<float>(i) * 0.5236f;
        const glm::vec2 p = glm::vec2(160.5f, 120.5f) + 30.0f * glm::vec2(std::cos(angle), std::sin(angle));
        EXPECT_TRUE(color_near(frame.pixel(static_cast<int>(p.x), static_cast<int>(p.y)), Color::white(), 2)) << i;
    }
    EXPECT_TRUE(color_near(frame.pixel(160, 120), Color::black(), 2));
}
