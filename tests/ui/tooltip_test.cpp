// Drawn tooltips: resting the mouse on a control with a tooltip shows a panel with its text after the delay
// on the tree's clock, above everything and inside the canvas; leaving or pressing takes it away.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/style_box.h"
#include "ui_fixture.h"

using namespace engine;

namespace {

class Tooltip : public ui_test::UiTest {
protected:
    Tooltip() {
        // A full-screen panel under the buttons: the pointer always rests on some control.
        auto* back = tree.root()->add_new<Panel>("Back");
        back->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        map = back->add_new<Button>("Map", "M");
        map->tooltip_text = "Harta lumii";
        map->set_position({20, 20});
        map->set_size({40, 40});
        corner = back->add_new<Button>("Corner", "C");
        corner->tooltip_text = "Un text de ajutor destul de lung";
        corner->set_position({760, 560});
        corner->set_size({40, 40});
        auto* inside = corner->add_new<Label>("Inside", "·");
        inside->mouse_filter = MouseFilter::Stop;
    }
    void move_to(glm::vec2 canvas_point) {
        InputEvent e;
        e.kind = InputKind::MouseMotion;
        e.position = pixel(canvas_point);
        tree.push_input(e);
        tree.step(1.0 / 60.0);
    }
    void wait(double seconds) {
        for (double t = 0.0; t < seconds; t += 0.05) {
            tree.step(0.05);
        }
    }
    // The commands recorded after the interface's own: the tooltip's panel and its line of text.
    std::vector<CanvasCommand> tooltip_commands() {
        Canvas plain;
        gui.set_tooltip_delay(1e9);
        gui.record(plain);
        gui.set_tooltip_delay(0.5);
        Canvas with;
        gui.record(with);
        return {with.commands().begin() + static_cast<std::ptrdiff_t>(plain.commands().size()), with.commands().end()};
    }

    Button* map = nullptr;
    Button* corner = nullptr;
};

bool inside_canvas(const Rect2& r) {
    return r.position.x >= 0.0f && r.position.y >= 0.0f && r.position.x + r.size.x <= 800.0f &&
           r.position.y + r.size.y <= 600.0f;
}

} // namespace

TEST_F(Tooltip, ShowsAfterTheDelayByThePointerAndGoesWhenThePointerLeaves) {
    move_to({30, 30});
    wait(0.3);
    EXPECT_EQ(gui.tooltip_control(), nullptr);
    EXPECT_TRUE(tooltip_commands().empty());

    wait(0.3);
    EXPECT_EQ(gui.tooltip_control(), map);
    const auto shown = tooltip_commands();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, CanvasCommand::Kind::RoundedBox);
    EXPECT_EQ(shown[1].kind, CanvasCommand::Kind::Text);
    // Below and right of the pointer, the text inside the panel.
    EXPECT_GT(shown[0].rect.position.x, 30.0f);
    EXPECT_GT(shown[0].rect.position.y, 30.0f);
    const Rect2 panel = shown[0].rect;
    const glm::vec2 pen = shown[1].rect.position; // the text's start on its baseline
    EXPECT_TRUE(panel.has_point(pen));
    EXPECT_LE(pen.x + shown[1].rect.size.x, panel.position.x + panel.size.x);
    EXPECT_EQ(shown[1].shaped.glyphs.size(), std::string("Harta lumii").size());

    move_to({400, 300}); // onto the panel behind, which has no tooltip
    wait(1.0);
    EXPECT_EQ(gui.tooltip_control(), nullptr);
    EXPECT_TRUE(tooltip_commands().empty());
}

TEST_F(Tooltip, APressTakesItAwayUntilThePointerRestsOnAnotherControl) {
    move_to({30, 30});
    wait(0.6);
    ASSERT_EQ(gui.tooltip_control(), map);
    tree.push_input(mouse({30, 30}, true));
    tree.step(1.0 / 60.0);
    wait(1.0);
    EXPECT_EQ(gui.tooltip_control(), nullptr);
    tree.push_input(mouse({30, 30}, false));
    move_to({400, 300});
    move_to({30, 30});
    wait(0.6);
    EXPECT_EQ(gui.tooltip_control(), map);
}

TEST_F(Tooltip, StaysInsideTheCanvasAtTheRightAndBottomEdges) {
    // On a child without a tooltip of its own: the button's shows.
    move_to({762, 570});
    ASSERT_EQ(gui.hovered()->name, "Inside");
    wait(0.6);
    EXPECT_EQ(gui.tooltip_control(), corner);
    const auto shown = tooltip_commands();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(inside_canvas(shown[0].rect)) << shown[0].rect.position.x << "," << shown[0].rect.position.y;
    // Moved above the pointer rather than over it.
    EXPECT_LT(shown[0].rect.position.y + shown[0].rect.size.y, 570.0f);
}

TEST_F(Tooltip, TakesItsLooksFromTheTheme) {
    auto theme = std::make_shared<Theme>();
    auto style = std::make_shared<StyleBoxFlat>();
    style->bg_color = Color(0.2f, 0.4f, 0.6f);
    style->set_content_margin_all(10.0f);
    theme->set_stylebox("panel", "TooltipPanel", style);
    theme->set_color("font_color", "TooltipLabel", Color(1.0f, 0.8f, 0.0f));
    dynamic_cast<Control*>(tree.root()->find_child("Back"))->theme = theme;
    move_to({30, 30});
    wait(0.6);
    const auto shown = tooltip_commands();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].color, Color(0.2f, 0.4f, 0.6f));
    EXPECT_EQ(shown[1].color, Color(1.0f, 0.8f, 0.0f));
    EXPECT_FLOAT_EQ(shown[1].rect.position.x - shown[0].rect.position.x, 10.0f);
}
