// The interface drawn by the GL back end on the offscreen driver: a framed panel with a label (diacritics,
// symbols and a Chinese fallback glyph), blending, clipping, textures and the loading ring's 2D shader.
#include "tests/support/render_harness.h"

#include "engine/ui/canvas_layer.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/gui.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/texture_rect.h"

using namespace engine;
using render_test::color_near;

namespace {

// Renders small interface scenes to an image and checks single pixels or counts of bright ones.
// The fixture prepares the offscreen harness, takes the 3D camera away and adds one canvas layer;
// each test puts its controls there, calls render and reads the frame. Sample points follow from
// the positions and sizes the test sets, so moving a control means moving its samples too.
constexpr Color FILL(0.137f, 0.224f, 0.278f);   // 233947
constexpr Color BORDER(0.533f, 0.906f, 0.863f); // 88e7dc

class CanvasRender : public render_test::OffscreenRender {
protected:
    // The base runs first because it provides the scene and tree used here. A skip inside it only
    // leaves the base function, so it has to be checked again before either is touched.
    void SetUp() override {
        render_test::OffscreenRender::SetUp();
        if (IsSkipped()) {
            return;
        }
        scene->set_current_camera(nullptr);
        layer = tree->root()->add_new<CanvasLayer>("ui");
    }

    // The 4 pixel border and 16 pixel corners decide where tests may sample: 1 pixel in from an
    // edge is border, 10 pixels in is fill.
    Panel* panel(Rect2 rect) {
        auto* p = layer->add_new<Panel>("panel");
        auto style = std::make_shared<StyleBoxFlat>();
        style->bg_color = FILL;
        style->border_color = BORDER;
        style->set_border_width_all(4);
        style->set_corner_radius_all(16);
        p->add_theme_stylebox_override("panel", style);
        p->set_position(rect.position);
        p->set_size(rect.size);
        return p;
    }

    // Pixels inside the rectangle brighter than the threshold on every channel.
    static int bright(const Image& frame, Rect2 r, float threshold = 0.8f) {
        // Edges are cut to whole pixels and the end is excluded, so x 20 with width 40 reads
        // columns 20 to 59. White text passes 0.8 on all channels, while FILL (at most 0.278) and
        // BORDER (red 0.533) do not.
        int n = 0;
        for (int y = static_cast<int>(r.position.y); y < static_cast<int>(r.end().y); ++y) {
            for (int x = static_cast<int>(r.position.x); x < static_cast<int>(r.end().x); ++x) {
                const Color c = frame.pixel(x, y);
                n += c.r > threshold && c.g > threshold && c.b > threshold ? 1 : 0;
            }
        }
        return n;
    }

    CanvasLayer* layer = nullptr;
};

} // namespace

TEST_F(CanvasRender, PanelWithALabel) {
    Panel* p = panel(Rect2(20, 20, 280, 120));
    auto* label = p->add_new<Label>("title", "Țară ✓ ♥ 你好");
    label->add_theme_font_size_override("font_size", 28);
    label->set_position({20, 40});
    auto* half = layer->add_new<ColorRect>("half", Color(1, 1, 1, 0.5f));
    half->set_position({20, 180});
    half->set_size({40, 40});

    const Image frame = render("ui_panel_label");
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(color_near(frame.pixel(160, 30), FILL, 3)) << "fill";
    EXPECT_TRUE(color_near(frame.pixel(160, 21), BORDER, 3)) << "top border";
    EXPECT_TRUE(color_near(frame.pixel(21, 80), BORDER, 3)) << "left border";
    // The corner's circle is centred at (36, 36) with radius 16; this pixel is about 20 away, so
    // it lies outside the panel's shape.
    EXPECT_FALSE(color_near(frame.pixel(21, 21), BORDER, 8)) << "the rounded corner is cut away";
    EXPECT_FALSE(color_near(frame.pixel(21, 21), FILL, 8));

    // Text is drawn white inside the label's rectangle, the Chinese glyphs included.
    const Rect2 text = label->get_global_rect();
    EXPECT_GT(bright(frame, text), 100);
    // The width of the text before the Chinese characters tells where they start, so the next
    // count sees the fallback glyphs alone.
    const float cjk_left = text.position.x + label->get_theme_font()->get_string_size("Țară ✓ ♥ ", 28).x;
    EXPECT_GT(bright(frame, Rect2(cjk_left, text.position.y, text.end().x - cjk_left, text.size.y)), 40);
    // The strip covers rows 150 to 169, between the panel's end at 140 and the square's start at
    // 180.
    EXPECT_EQ(bright(frame, Rect2(20, 150, 280, 20)), 0) << "nothing below the panel";

    // Half-transparent white over the background lands halfway.
    const Color under = frame.pixel(10, 200);
    // Column 40 is inside the square (20 to 59) and column 10 is beside it on the same row, so the
    // second gives the colour underneath.
    const Color blended = frame.pixel(40, 200);
    EXPECT_NEAR(blended.r, (under.r + 1.0f) * 0.5f, 0.02f);
}

TEST_F(CanvasRender, ClippedLabelsAndTexturesStayInsideTheirRectangles) {
    auto* label = layer->add_new<Label>("clipped", "MMMMMMMMMMMMMMMMMMMMMMMM");
    label->add_theme_font_size_override("font_size", 24);
    // The text is far wider than the 100 pixel label, so without clipping it would run into the
    // area checked below.
    label->set_clip_text(true);
    label->set_position({10, 10});
    label->set_size({100, 30});
    auto* icon = layer->add_new<TextureRect>("icon");
    icon->set_texture(Texture2D::from_image(Image::filled(8, 4, Color(1, 0, 0)), false));
    icon->set_expand_mode(ExpandMode::IgnoreSize);
    icon->stretch_mode = StretchMode::KeepAspectCentered;
    icon->set_position({10, 100});
    icon->set_size({80, 80});
    const Image frame = render("ui_clip_texture");
    ASSERT_FALSE(frame.empty());
    EXPECT_GT(bright(frame, Rect2(10, 10, 100, 30)), 50);
    // Starts one pixel past the label's right edge at 110.
    EXPECT_EQ(bright(frame, Rect2(111, 0, 209, 60)), 0);
    // 8×4 kept in proportion in 80×80: 80×40, centred vertically.
    EXPECT_TRUE(color_near(frame.pixel(50, 140), Color(1, 0, 0), 2));
    // The picture fills rows 120 to 159, so row 110 is in the empty band above it.
    EXPECT_FALSE(color_near(frame.pixel(50, 110), Color(1, 0, 0), 60));
}

TEST_F(CanvasRender, LoadingRingShaderFollowsItsPhase) {
    auto* ring = layer->add_new<Control>("GreenLoadingRing");
    ring->set_position({100, 60});
    ring->set_size({120, 120});
    std::string error;
    auto shader = CanvasShader::load("canvas_ring.frag", &error);
    ASSERT_TRUE(shader) << error;
    ring->material = std::make_shared<CanvasShaderMaterial>(shader);
    // Each call renders again to pick up the current phase. The sample lies 0.33 × 120 = 39.6
    // pixels from the ring's centre at (160, 120), and angles turn clockwise because y grows
    // downwards.
    const auto green_at = [&](float angle) {
        const Image frame = render();
        const glm::vec2 p = glm::vec2(160, 120) + 0.33f * 120.0f * glm::vec2(std::cos(angle), std::sin(angle));
        return frame.pixel(static_cast<int>(p.x), static_cast<int>(p.y)).g;
    };
    // The arc runs from just past the phase to about nine tenths of a turn on; it moves with the phase.
    ring->material->set_shader_parameter("phase", 0.0f);
    // At phase 0 the arc ends near 0.9 of a turn, so 0.45 is in its middle and 0.95 in the gap.
    const float lit = green_at(0.45f * 6.2832f);
    const float dim = green_at(0.95f * 6.2832f);
    EXPECT_GT(lit, dim + 0.2f);
    // Half a turn further the arc runs from about 0.5 to 1.4 turns: 0.95 is now lit and 0.45 falls
    // in the gap, so the two samples swap.
    ring->material->set_shader_parameter("phase", 3.1416f);
    EXPECT_GT(green_at(0.95f * 6.2832f), dim + 0.2f);
    EXPECT_LT(green_at(0.45f * 6.2832f), lit - 0.2f);
    const Image frame = render("ui_loading_ring");
    EXPECT_LT(frame.pixel(160, 120).g, 0.3f) << "the centre stays dark";
}
