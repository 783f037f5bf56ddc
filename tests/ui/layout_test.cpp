// Control layout: anchors and offsets, minimum sizes, the containers, wrapped labels and resize signals.
#include <gtest/gtest.h>

#include "engine/ui/box_container.h"
#include "engine/ui/center_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scroll_container.h"
#include "ui_fixture.h"

using namespace engine;

namespace {

// Builds small control trees on the fixture's 800×600 canvas and compares the rectangles they end
// up with against values worked out by hand. The tests add controls under the tree's root, set
// sizes, flags or anchors, then read a rectangle or minimum size back, with no frame stepped in
// between, so the getters must answer with the layout already up to date. The raw pointers the
// tests hold belong to controls living in the tree, which the fixture creates anew for each test.
// The helper here makes plain children with a given minimum size and size flags for the containers
// to arrange.
class Layout : public ui_test::UiTest {
protected:
    Control* sized(Node* parent, const std::string& name, glm::vec2 min, int hflags = SIZE_FILL,
                   int vflags = SIZE_FILL) {
        auto* c = parent->add_new<Control>(name);
        c->set_custom_minimum_size(min);
        c->set_h_size_flags(hflags);
        c->set_v_size_flags(vflags);
        return c;
    }
};

} // namespace

TEST_F(Layout, AnchorPresetsPlaceTopLevelControlsInTheCanvas) {
    struct Case {
        LayoutPreset preset;
        Rect2 rect;
    };
    // Edges come from the canvas less the 100×50 minimum: BottomRight starts at (800 - 100, 600 -
    // 50), Center at half of that, and the Wide presets stretch along one axis and keep the
    // minimum on the other.
    const std::vector<Case> cases = {
        {LayoutPreset::FullRect, Rect2(0, 0, 800, 600)},       {LayoutPreset::TopLeft, Rect2(0, 0, 100, 50)},
        {LayoutPreset::BottomRight, Rect2(700, 550, 100, 50)}, {LayoutPreset::Center, Rect2(350, 275, 100, 50)},
        {LayoutPreset::TopWide, Rect2(0, 0, 800, 50)},         {LayoutPreset::RightWide, Rect2(700, 0, 100, 600)},
    };
    for (const Case& c : cases) {
        auto* control = tree.root()->add_new<Control>("c");
        // The minimum comes before the preset, because the preset places the rectangle by it. A
        // minimum raised afterwards grows right and down, as the corner control in the next test
        // shows.
        control->set_custom_minimum_size({100, 50});
        control->set_anchors_and_offsets_preset(c.preset);
        EXPECT_EQ(control->get_rect(), c.rect) << static_cast<int>(c.preset);
        tree.root()->remove_child(control);
    }
}

TEST_F(Layout, AnchoredControlsFollowTheCanvasAndNeverShrinkBelowTheirMinimum) {
    // Anchors set before the control enters the tree keep the offsets; set in the tree, the edges stay put.
    auto made = std::make_unique<Control>("root");
    made->set_anchors_preset(LayoutPreset::FullRect);
    auto* root = tree.root()->add(std::move(made));
    auto* late = tree.root()->add_new<Control>("late");
    late->set_anchors_preset(LayoutPreset::FullRect);
    // The edges stay at zero although the right and bottom anchors are now at the far side of the
    // canvas; the offsets absorb the difference.
    EXPECT_EQ(late->get_rect(), Rect2(0, 0, 0, 0));
    auto* corner = root->add_new<Control>("corner");
    corner->set_anchors_preset(LayoutPreset::BottomRight, true);
    // Offsets count from the bottom right corner here, so the negative ones reach inwards: left
    // 800 - 120 = 680, top 600 - 40 = 560, right 780 and bottom 590, which gives 100×30.
    corner->set_offset(SIDE_LEFT, -120);
    corner->set_offset(SIDE_TOP, -40);
    corner->set_offset(SIDE_RIGHT, -20);
    corner->set_offset(SIDE_BOTTOM, -10);
    EXPECT_EQ(corner->get_rect(), Rect2(680, 560, 100, 30));
    EXPECT_EQ(corner->get_global_position(), glm::vec2(680, 560));

    gui.set_content_scale_size({720, 1600});
    EXPECT_EQ(root->get_size(), glm::vec2(720, 1600));
    // The offsets are unchanged and only the corner moved: 720 - 120 = 600 and 1600 - 40 = 1560.
    EXPECT_EQ(corner->get_rect(), Rect2(600, 1560, 100, 30));

    corner->set_custom_minimum_size({150, 60});
    EXPECT_EQ(corner->get_rect(), Rect2(600, 1560, 150, 60)); // grows to the right and down
}

TEST_F(Layout, SetPositionAndSizeKeepTheOtherOne) {
    auto* c = tree.root()->add_new<Control>("c");
    c->set_position({18, 18});
    c->set_size({320, 168});
    EXPECT_EQ(c->get_rect(), Rect2(18, 18, 320, 168));
    c->set_position({40, 10});
    EXPECT_EQ(c->get_rect(), Rect2(40, 10, 320, 168));
    auto* child = c->add_new<Control>("child");
    child->set_global_position({50, 30});
    // Positions are relative to the parent at (40, 10), so global (50, 30) becomes (10, 20).
    EXPECT_EQ(child->get_position(), glm::vec2(10, 20));
}

TEST_F(Layout, BoxesStackWithSeparationAndShareSpareRoomByRatio) {
    auto* box = tree.root()->add_new<VBoxContainer>("box");
    box->add_theme_constant_override("separation", 13);
    box->set_size({200, 300});
    Control* a = sized(box, "a", {50, 40});
    Control* b = sized(box, "b", {80, 20}, SIZE_SHRINK_CENTER);
    Control* hidden = sized(box, "hidden", {10, 500});
    hidden->hide();
    // The hidden child adds neither its 500 nor a separation: the height is 40 + 13 + 20 = 73, and
    // the width is that of the widest shown child.
    EXPECT_EQ(box->get_combined_minimum_size(), glm::vec2(80, 73));
    EXPECT_EQ(a->get_rect(), Rect2(0, 0, 200, 40));
    // Shrink-center keeps the minimum width and centres it, (200 - 80) / 2 = 60, while the filling
    // child above takes the full 200. Without an expand flag neither takes the spare height.
    EXPECT_EQ(b->get_rect(), Rect2(60, 53, 80, 20));

    auto* row = tree.root()->add_new<HBoxContainer>("row");
    row->add_theme_constant_override("separation", 10);
    row->set_size({420, 30});
    Control* fixed = sized(row, "fixed", {100, 10});
    Control* one = sized(row, "one", {0, 10}, SIZE_EXPAND_FILL);
    Control* two = sized(row, "two", {0, 10}, SIZE_EXPAND_FILL);
    // The 420 wide row keeps 100 for the fixed child and 20 for two separations; the remaining 300
    // is split 1:2 into 100 and 200.
    two->size_flags_stretch_ratio = 2.0f;
    EXPECT_EQ(fixed->get_rect(), Rect2(0, 0, 100, 30));
    EXPECT_EQ(one->get_rect(), Rect2(110, 0, 100, 30));
    EXPECT_EQ(two->get_rect(), Rect2(220, 0, 200, 30));

    // An expanding child whose share is below its minimum keeps the minimum; the others share the rest.
    one->set_custom_minimum_size({250, 10});
    EXPECT_EQ(one->get_rect().size.x, 250);
    // The 300 to share loses the 250 that the first child insists on, leaving 50, which starts at
    // 100 + 10 + 250 + 10 = 370.
    EXPECT_EQ(two->get_rect(), Rect2(370, 0, 50, 30));
}

TEST_F(Layout, BoxAlignmentPlacesChildrenWhenNoneExpands) {
    auto* row = tree.root()->add_new<HBoxContainer>("row");
    row->add_theme_constant_override("separation", 0);
    row->set_size({300, 20});
    Control* a = sized(row, "a", {100, 20});
    row->alignment = BoxAlignment::Center;
    row->set_size({300, 20});
    // The child does not expand, so 200 of the row stays free: half of it goes before the child
    // when centred, all of it when aligned to the end.
    EXPECT_EQ(a->get_position().x, 100);
    row->alignment = BoxAlignment::End;
    row->set_size({300, 20});
    EXPECT_EQ(a->get_position().x, 200);
}

TEST_F(Layout, GridColumnsTakeTheirWidestChild) {
    auto* grid = tree.root()->add_new<GridContainer>("grid");
    grid->set_columns(2);
    grid->add_theme_constant_override("h_separation", 5);
    grid->add_theme_constant_override("v_separation", 7);
    Control* a = sized(grid, "a", {40, 10});
    Control* b = sized(grid, "b", {20, 30});
    Control* c = sized(grid, "c", {60, 15});
    // Columns are 60 and 20 wide and rows 30 and 15 high, each from its largest child, so the
    // minimum is 60 + 5 + 20 by 30 + 7 + 15. The grid gets no explicit size and is laid out at
    // this minimum.
    EXPECT_EQ(grid->get_combined_minimum_size(), glm::vec2(85, 52));
    EXPECT_EQ(a->get_rect(), Rect2(0, 0, 60, 30));
    EXPECT_EQ(b->get_rect(), Rect2(65, 0, 20, 30));
    EXPECT_EQ(c->get_rect(), Rect2(0, 37, 60, 15));
}

TEST_F(Layout, MarginCenterAndPanelContainersInsetTheirChildren) {
    auto* margin = tree.root()->add_new<MarginContainer>("margin");
    margin->set_margins(16, 12, 16, 12);
    margin->set_size({300, 200});
    Control* inner = sized(margin, "inner", {10, 10});
    // Margins go left, top, right, bottom: 300 - 32 = 268 and 200 - 24 = 176 remain. The minimum
    // below adds the same margins to the child's 10×10.
    EXPECT_EQ(inner->get_rect(), Rect2(16, 12, 268, 176));
    EXPECT_EQ(margin->get_combined_minimum_size(), glm::vec2(42, 34));

    auto* center = tree.root()->add_new<CenterContainer>("center");
    center->set_size({300, 200});
    Control* middle = sized(center, "middle", {100, 50});
    EXPECT_EQ(middle->get_rect(), Rect2(100, 75, 100, 50));

    auto* panel = tree.root()->add_new<PanelContainer>("panel");
    auto style = std::make_shared<StyleBoxFlat>();
    style->content_margin = {16, 10, 16, 10};
    panel->add_theme_stylebox_override("panel", style);
    Control* content = sized(panel, "content", {100, 40});
    EXPECT_EQ(panel->get_combined_minimum_size(), glm::vec2(132, 60));
    // The panel was given no size, so it takes its minimum of 132×60, and the content gets exactly
    // its own 100×40 inside the style's margins.
    EXPECT_EQ(content->get_rect(), Rect2(16, 10, 100, 40));
}

TEST_F(Layout, ScrollContainerFillsItsWidthAndClampsTheScroll) {
    auto* scroll = tree.root()->add_new<ScrollContainer>("scroll");
    scroll->horizontal_scroll_mode = ScrollMode::Disabled;
    scroll->set_size({300, 200});
    auto* body = scroll->add_new<VBoxContainer>("body");
    sized(body, "row1", {500, 300});
    Control* row2 = sized(body, "row2", {10, 300});
    // With horizontal scrolling disabled the widest row's 500 passes up to the container.
    EXPECT_EQ(scroll->get_combined_minimum_size(), glm::vec2(500, 0)); // no height: it scrolls
    scroll->set_custom_minimum_size({0, 0});
    scroll->set_size({300, 200});
    // Two rows of 300 and the box's default separation of 4; with a view 200 high, that leaves 404
    // to scroll.
    EXPECT_EQ(body->get_size().y, 604);
    EXPECT_EQ(scroll->get_max_scroll().y, 404);
    scroll->set_scroll_vertical(1000);
    EXPECT_EQ(scroll->get_scroll_vertical(), 404);
    EXPECT_EQ(body->get_position().y, -404);
    scroll->set_scroll_vertical(0);
    // A row taller than the view shows its top.
    scroll->ensure_control_visible(*row2);
    // The second row starts at 300 + 4 = 304, still below the limit of 404, so its top can reach
    // the top of the view.
    EXPECT_EQ(scroll->get_scroll_vertical(), 304);
}

TEST_F(Layout, WrappedLabelGrowsTallerWhenNarrower) {
    auto* box = tree.root()->add_new<VBoxContainer>("box");
    box->set_size({600, 10});
    auto* label = box->add_new<Label>("text", "Un text destul de lung care trebuie împărțit pe mai multe rânduri.");
    label->set_autowrap_mode(AutowrapMode::WordSmart);
    // Both heights are read before the box narrows, since the same getters answer for the new
    // width afterwards.
    const float line = label->get_line_height();
    const float wide = label->get_size().y;
    EXPECT_GE(wide, line);
    box->set_size({120, 10});
    EXPECT_GT(label->get_size().y, wide);
    EXPECT_EQ(label->get_size().y, line * static_cast<float>(label->get_line_count()));
    EXPECT_EQ(label->get_size().x, 120);
    // The box asked for a height of 10 but grows to its minimum, which follows the wrapped label's
    // height.
    EXPECT_EQ(box->get_size().y, label->get_size().y);
}

TEST_F(Layout, ResizedFiresOncePerChangeAndHandlersMayRelayout) {
    auto* root = tree.root()->add_new<Control>("root");
    root->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    auto* placed = root->add_new<Control>("placed");
    int resized = 0;
    // The handler moves a child while its parent's size change is being reported. That must
    // neither fire the parent's signal again nor lose the new position.
    root->resized.connect([&] {
        ++resized;
        placed->set_position({root->get_size().x - 100, 0});
    });
    EXPECT_EQ(root->get_size(), glm::vec2(800, 600));
    // The first size read brings the layout up to date and fires the signal once; the repeated
    // read further down changes nothing and must stay silent.
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(placed->get_position().x, 700);
    root->get_size();
    EXPECT_EQ(resized, 1);
    gui.set_content_scale_size({1600, 720});
    // Reading the child alone is enough: the root's resize is handled first, and its handler moves
    // the child to 1600 - 100.
    EXPECT_EQ(placed->get_position().x, 1500);
    EXPECT_EQ(resized, 2);
}
