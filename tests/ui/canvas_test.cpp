// Recording the interface into a canvas: style boxes, text, layers, modulate, clipping, 2D shaders and shapes.
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "engine/ui/canvas_layer.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/scroll_container.h"
#include "ui_fixture.h"

using namespace engine;

namespace {

// Records controls into a list of drawing commands and checks the list, so no pixels are needed.
// Most tests build a tree under the root and call record, which clears the canvas, walks the
// interface and returns the canvas's own list by reference; a second call therefore replaces what
// an earlier result refers to. The last two tests skip the tree and draw straight into a Canvas,
// to check its transform arithmetic and the shapes it refuses.
class Recording : public ui_test::UiTest {
protected:
    const std::vector<CanvasCommand>& record() {
        canvas.clear();
        gui.record(canvas);
        return canvas.commands();
    }
    Canvas canvas;
};

// Makes a new style on each call, so a test can change its own, as the corner test does, without
// touching another's.
std::shared_ptr<StyleBoxFlat> hud_panel_style() {
    auto s = std::make_shared<StyleBoxFlat>();
    s->bg_color = Color(0.04f, 0.1f, 0.15f, 0.86f);
    s->border_color = Color(0.5f, 0.8f, 0.8f, 0.2f);
    s->set_border_width_all(1);
    // Has to follow set_border_width_all, which would set this side back to 1. The odd side also
    // shows whether sides get mixed up.
    s->border_width[SIDE_BOTTOM] = 3;
    s->set_corner_radius_all(12);
    s->shadow_size = 6;
    s->shadow_offset = {0, 2};
    return s;
}

} // namespace

TEST_F(Recording, PanelsRecordTheirFlatBoxAndLabelsTheirGlyphs) {
    auto* panel = tree.root()->add_new<Panel>("panel");
    panel->add_theme_stylebox_override("panel", hud_panel_style());
    panel->set_position({18, 18});
    panel->set_size({320, 168});
    auto* label = panel->add_new<Label>("era", "ERA • ✓");
    label->set_position({16, 7});
    label->add_theme_color_override("font_color", Color::hex("88e7dc"));

    const auto& cmds = record();
    // The parent's command comes before its child's, which puts the label on top. Fill, border and
    // shadow travel together in the one box command.
    ASSERT_EQ(cmds.size(), 2u);
    const CanvasCommand& box = cmds[0];
    EXPECT_EQ(box.kind, CanvasCommand::Kind::RoundedBox);
    // The rectangle is the panel's own; the shadow's size is kept apart and does not enlarge it.
    EXPECT_EQ(box.rect, Rect2(18, 18, 320, 168));
    EXPECT_EQ(box.radius[CORNER_TOP_LEFT], 12);
    EXPECT_EQ(box.border[SIDE_BOTTOM], 3);
    EXPECT_EQ(box.border[SIDE_LEFT], 1);
    EXPECT_EQ(box.shadow_size, 6);
    EXPECT_FLOAT_EQ(box.color.a, 0.86f);

    const CanvasCommand& text = cmds[1];
    EXPECT_EQ(text.kind, CanvasCommand::Kind::Text);
    EXPECT_EQ(text.color, Color::hex("88e7dc"));
    // Three letters, two spaces and two symbols: spaces keep their glyphs in the shaped text.
    EXPECT_EQ(text.shaped.glyphs.size(), 7u);
    EXPECT_EQ(text.rect.position.x, 34); // panel 18 + label 16
    EXPECT_GT(text.rect.position.y, 25); // on the baseline, below the label's top
}

TEST_F(Recording, CornerRadiiNeverPassHalfTheShorterSide) {
    auto* panel = tree.root()->add_new<Panel>("knob");
    auto style = hud_panel_style();
    style->set_corner_radius_all(60);
    panel->add_theme_stylebox_override("panel", style);
    panel->set_size({60, 40});
    // The box is 60 × 40, so the radius of 60 is cut to half of 40.
    EXPECT_EQ(record()[0].radius[CORNER_BOTTOM_RIGHT], 20);
}

TEST_F(Recording, LayersDrawInNumberOrderAndHiddenItemsNotAtAll) {
    auto* loading = tree.root()->add_new<CanvasLayer>("loading");
    // This layer is added first but must be drawn last, so order in the tree cannot explain the
    // result. The hud layer keeps its default number.
    loading->layer = 200;
    loading->add_new<ColorRect>("screen", Color::hex("07131c"))->set_size({10, 10});
    auto* hud = tree.root()->add_new<CanvasLayer>("hud");
    hud->add_new<ColorRect>("hud", Color::hex("ff0000"))->set_size({10, 10});
    auto* hidden = tree.root()->add_new<ColorRect>("hidden", Color::hex("00ff00"));
    hidden->set_size({10, 10});
    hidden->hide();
    const auto& cmds = record();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].color, Color::hex("ff0000"));
    EXPECT_EQ(cmds[1].color, Color::hex("07131c"));
    // Hiding a layer takes its children with it, which leaves the hud's rectangle alone.
    loading->visible = false;
    EXPECT_EQ(record().size(), 1u);
}

TEST_F(Recording, ModulateMultipliesDownTheTreeAndSelfModulateOnlyTheItem) {
    auto* parent = tree.root()->add_new<ColorRect>("flash", Color(0.95f, 0.69f, 0.35f, 1.0f));
    parent->set_size({10, 10});
    parent->modulate = Color(1, 1, 1, 0.5f);
    parent->self_modulate = Color(1, 1, 1, 0.5f);
    auto* child = parent->add_new<ColorRect>("child", Color::white());
    child->set_size({5, 5});
    const auto& cmds = record();
    ASSERT_EQ(cmds.size(), 2u);
    // The parent's alpha is 1 × 0.5 × 0.5 = 0.25. The child inherits only modulate, so it keeps 1
    // × 0.5 = 0.5.
    EXPECT_FLOAT_EQ(cmds[0].color.a, 0.25f);
    EXPECT_FLOAT_EQ(cmds[1].color.a, 0.5f);
}

TEST_F(Recording, ScrollViewsClipTheirChildren) {
    auto* scroll = tree.root()->add_new<ScrollContainer>("scroll");
    scroll->set_position({10, 20});
    scroll->set_size({100, 50});
    auto* rect = scroll->add_new<ColorRect>("row", Color::white());
    // The row is taller than the 50 unit view, which makes scrolling by 100 possible.
    rect->set_custom_minimum_size({100, 400});
    scroll->set_scroll_vertical(100);
    const auto& cmds = record();
    // Found by colour, so the test does not depend on what else the container records.
    const auto it =
        std::find_if(cmds.begin(), cmds.end(), [](const CanvasCommand& c) { return c.color == Color::white(); });
    ASSERT_NE(it, cmds.end());
    // The row starts at the view's top minus the scroll, 20 - 100 = -80. Its rectangle is not
    // trimmed; the clip stored beside it limits what shows.
    EXPECT_EQ(it->rect.position, glm::vec2(10, -80));
    EXPECT_EQ(it->clip, Rect2(10, 20, 100, 50));
}

TEST_F(Recording, ShaderControlsRecordTheirMaterialAndCustomDrawingFollows) {
    auto* ring = tree.root()->add_new<Control>("GreenLoadingRing");
    ring->set_position({100, 100});
    ring->set_size({96, 96});
    auto shader = CanvasShader::from_source("test", "vec4 canvas_fragment(vec2 uv, vec4 m) { return m; }");
    ring->material = std::make_shared<CanvasShaderMaterial>(shader);
    ring->material->set_shader_parameter("phase", 4.5f);
    // The handler draws in the control's own coordinates: (0, 120) lands at (100, 220), below the
    // ring. It runs during recording, after the control's own command, so its text comes second.
    ring->on_draw.connect([](Canvas& c) {
        c.draw_string(default_font(), {0, 120}, "Țară", HorizontalAlignment::Center, 96, 22);
    });
    const auto& cmds = record();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].kind, CanvasCommand::Kind::Shader);
    EXPECT_EQ(cmds[0].rect, Rect2(100, 100, 96, 96));
    // Checked first because the next line dereferences the pointer; std::get would also throw if
    // the value were not stored as a float.
    ASSERT_NE(cmds[0].material->get_shader_parameter("phase"), nullptr);
    EXPECT_EQ(std::get<float>(*cmds[0].material->get_shader_parameter("phase")), 4.5f);
    EXPECT_EQ(cmds[1].kind, CanvasCommand::Kind::Text);
    EXPECT_GT(cmds[1].rect.position.x, 100); // centred in the 96 units
    EXPECT_LT(cmds[1].rect.position.x + cmds[1].rect.size.x, 196);
}

// Lines, circles and arcs drawn by an item take its transform (a scaled item here) and its modulate; their
// rectangle bounds what they cover, and an arc given backwards is kept as a start and a positive turn.
TEST_F(Recording, ShapesTakeTheItemsTransformAndModulate) {
    Canvas c;
    // A point p lands at (10, 20) + 2p, and widths and radii double as well. So (30, 0) becomes
    // (70, 20) and a width of 4 becomes 8.
    c.set_transform({10, 20}, 2.0f);
    c.set_modulate(Color(1, 1, 1, 0.5f));
    c.draw_line({0, 0}, {30, 0}, Color::white(), 4.0f, true);
    c.draw_circle({5, 5}, 3.0f, Color::white());
    c.draw_arc({0, 0}, 10.0f, 1.0f, -0.5f, Color::white(), 2.0f);
    c.draw_arc({0, 0}, 10.0f, 0.0f, 20.0f, Color::white(), 2.0f);
    const auto& cmds = c.commands();
    ASSERT_EQ(cmds.size(), 4u);

    EXPECT_EQ(cmds[0].kind, CanvasCommand::Kind::Line);
    EXPECT_EQ(cmds[0].from, glm::vec2(10, 20));
    EXPECT_EQ(cmds[0].to, glm::vec2(70, 20));
    EXPECT_EQ(cmds[0].width, 8.0f);
    EXPECT_TRUE(cmds[0].antialiased);
    // The line from x 10 to 70 at y 20 grows by half its width, 4, on every side: 6 to 74 across
    // and 16 to 24 down.
    EXPECT_EQ(cmds[0].rect, Rect2(6, 16, 68, 8));
    EXPECT_FLOAT_EQ(cmds[0].color.a, 0.5f);

    EXPECT_EQ(cmds[1].kind, CanvasCommand::Kind::Circle);
    // (5, 5) maps to (10 + 10, 20 + 10), and the radius of 6 on each side gives the 12 × 12
    // rectangle.
    EXPECT_EQ(cmds[1].from, glm::vec2(20, 30));
    EXPECT_EQ(cmds[1].shape_radius, 6.0f);
    EXPECT_FALSE(cmds[1].antialiased);
    EXPECT_EQ(cmds[1].rect, Rect2(14, 24, 12, 12));

    EXPECT_EQ(cmds[2].kind, CanvasCommand::Kind::Arc);
    EXPECT_EQ(cmds[2].shape_radius, 20.0f);
    EXPECT_EQ(cmds[2].width, 4.0f);
    // The arc was given from 1.0 to -0.5, so it is stored as a start at -0.5 and a turn of 1.5.
    EXPECT_FLOAT_EQ(cmds[2].angles[0], -0.5f);
    EXPECT_FLOAT_EQ(cmds[2].angles[1], 1.5f);
    // Bounds the whole circle and not just the part swept: radius 20 plus half the width, 2, gives
    // 22 around (10, 20).
    EXPECT_EQ(cmds[2].rect, Rect2(-12, -2, 44, 44));
    EXPECT_FLOAT_EQ(cmds[3].angles[1], 6.2831853f) << "no more than a full turn";
}

// A shape whose numbers make no shape records nothing, so no renderer ever sees a NaN or an empty quad.
TEST_F(Recording, ShapesOfNoSizeOrWithoutFiniteNumbersRecordNothing) {
    // NaN needs cases of its own because every ordered comparison with it is false: a check such
    // as "width <= 0" would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // std::function lets one table hold lambdas with and without captures; those using nan or inf
    // capture them by reference, which is fine while the table lives in this test.
    struct Case {
        const char* name;
        std::function<void(Canvas&)> draw;
    };
    const Case cases[] = {
        {"line of no length",
         [](Canvas& c) {
             c.draw_line({4, 4}, {4, 4}, Color::white(), 2.0f);
         }},
        {"line of no width",
         [](Canvas& c) {
             c.draw_line({0, 0}, {4, 4}, Color::white(), 0.0f);
         }},
        {"line of infinite width",
         [&](Canvas& c) {
             c.draw_line({0, 0}, {4, 4}, Color::white(), inf);
         }},
        {"line to NaN",
         [&](Canvas& c) {
             c.draw_line({0, 0}, {nan, 4}, Color::white(), 2.0f);
         }},
        {"line from infinity",
         [&](Canvas& c) {
             c.draw_line({0, inf}, {4, 4}, Color::white(), 2.0f);
         }},
        {"circle of no radius",
         [](Canvas& c) {
             c.draw_circle({4, 4}, 0.0f, Color::white());
         }},
        {"circle of negative radius",
         [](Canvas& c) {
             c.draw_circle({4, 4}, -3.0f, Color::white());
         }},
        {"circle at NaN",
         [&](Canvas& c) {
             c.draw_circle({nan, 4}, 3.0f, Color::white());
         }},
        {"arc of no angle",
         [](Canvas& c) {
             // Equal angles mean no turn at all, not a full circle.
             c.draw_arc({4, 4}, 3.0f, 1.0f, 1.0f, Color::white());
         }},
        {"arc of NaN angle",
         [&](Canvas& c) {
             c.draw_arc({4, 4}, 3.0f, 0.0f, nan, Color::white());
         }},
        {"arc to infinity",
         [&](Canvas& c) {
             // A finite angle that is too large is cut to a full turn, but an infinite one must be
             // dropped, not cut.
             c.draw_arc({4, 4}, 3.0f, 0.0f, inf, Color::white());
         }},
        {"arc of no width",
         [](Canvas& c) {
             c.draw_arc({4, 4}, 3.0f, 0.0f, 1.0f, Color::white(), 0.0f);
         }},
        {"arc of NaN radius",
         [&](Canvas& c) {
             c.draw_arc({4, 4}, nan, 0.0f, 1.0f, Color::white());
         }},
    };
    for (const Case& k : cases) {
        // A new canvas for each case, so a command left by one cannot fail the next, and the name
        // tells which shape was recorded.
        Canvas c;
        k.draw(c);
        EXPECT_TRUE(c.commands().empty()) << k.name;
    }
}
