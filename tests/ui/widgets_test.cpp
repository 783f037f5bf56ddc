// Option lists, ranges and progress bars, image placement and theme lookups.
#include <gtest/gtest.h>

#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/option_button.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/texture_rect.h"
#include "ui_fixture.h"

using namespace engine;

namespace {

// Drives controls hung under the root of the fixture's scene tree and checks the values they
// report, not a drawn picture. Signals are gathered into vectors, so the number and order of
// emissions count as well as the final state. Only the popup test steps the tree and sends a
// click; the others call methods and read the answer straight after. Within a test, later checks
// build on the state earlier lines left, so moving a line can change the expected numbers.
class Widgets : public ui_test::UiTest {};

::testing::AssertionResult rect_near(const Rect2& got, const Rect2& want) {
    // Position and size go into one vector, so a single tolerance of a thousandth covers all four
    // numbers.
    const glm::vec4 d = glm::abs(glm::vec4(got.position, got.size) - glm::vec4(want.position, want.size));
    if (d.x > 1e-3f || d.y > 1e-3f || d.z > 1e-3f || d.w > 1e-3f) {
        return ::testing::AssertionFailure() << "got (" << got.position.x << ", " << got.position.y << ", "
                                             << got.size.x << ", " << got.size.y << ")";
    }
    return ::testing::AssertionSuccess();
}

// Gives a list with en at index 0, ro at 1 and zh_CN at 2; the tests below rely on that order.
OptionButton* languages(Node* parent) {
    auto* list = parent->add_new<OptionButton>("languages");
    for (const char* code : {"en", "ro", "zh_CN"}) {
        list->add_item(std::string("Language ") + code);
        // The item just added is the last, so its index is the count less one.
        list->set_item_metadata(list->get_item_count() - 1, code);
    }
    return list;
}

} // namespace

TEST_F(Widgets, OptionListsKeepItemsMetadataAndTheSelection) {
    OptionButton* list = languages(tree.root());
    EXPECT_EQ(list->get_item_count(), 3);
    EXPECT_EQ(list->get_selected(), 0); // the first item is selected when added
    EXPECT_EQ(list->get_text(), "Language en");
    EXPECT_EQ(list->get_item_metadata(2), "zh_CN");
    // An index past the end, here 7 of 3 items, reads as null metadata.
    EXPECT_TRUE(list->get_item_metadata(7).is_null());
    // Items added without an id of their own get their index as id.
    EXPECT_EQ(list->get_item_id(1), 1);

    std::vector<int> picked;
    list->item_selected.connect([&](int i) { picked.push_back(i); });
    list->select(1);
    EXPECT_EQ(list->get_selected_metadata(), "ro");
    EXPECT_EQ(list->get_text(), "Language ro");
    // Renaming the selected item must change the button's caption too.
    list->set_item_text(1, "Română");
    EXPECT_EQ(list->get_text(), "Română");
    // Removing an item before the selected one shifts the selection from 1 to 0, so it stays on
    // ro.
    list->remove_item(0);
    EXPECT_EQ(list->get_selected(), 0);
    EXPECT_EQ(list->get_selected_metadata(), "ro");
    EXPECT_TRUE(picked.empty()); // select() is quiet
    list->clear();
    EXPECT_EQ(list->get_selected(), -1);
    EXPECT_EQ(list->get_text(), "");
}

TEST_F(Widgets, PressingAnOptionListOpensItsItemsAndAPickSelects) {
    OptionButton* list = languages(tree.root());
    list->set_position({100, 100});
    list->set_size({200, 40});
    std::vector<int> picked;
    list->item_selected.connect([&](int i) { picked.push_back(i); });
    list->press();
    ASSERT_TRUE(list->is_popup_open());
    Button* item = find_button_by_text(list->get_popup(), "Language zh_CN");
    ASSERT_NE(item, nullptr);
    // The list starts at y 100 and is 40 high, so its popup may begin no higher than 140.
    EXPECT_GE(list->get_popup()->get_global_position().y, 140);
    item->press();
    EXPECT_FALSE(list->is_popup_open());
    // A pick by the user is signalled exactly once, with the item's index, unlike select().
    EXPECT_EQ(picked, std::vector<int>{2});
    EXPECT_EQ(list->get_selected_metadata(), "zh_CN");

    // A disabled item cannot be picked; a click beside the list closes it.
    list->set_item_disabled(0, true);
    list->press();
    tree.step(1.0 / 60.0);
    // The list covers 100 to 300 across and 100 to 140 down, so this point is well outside it.
    click({700, 500});
    tree.step(1.0 / 60.0);
    EXPECT_FALSE(list->is_popup_open());
    // Item 0 is disabled, so the selection stays on 2 from the earlier pick.
    list->pick(0);
    EXPECT_EQ(list->get_selected(), 2);
}

TEST_F(Widgets, RangesClampAndSnapTheirValue) {
    auto* bar = tree.root()->add_new<ProgressBar>("bar");
    bar->set_step(1.0);
    std::vector<double> values;
    bar->value_changed.connect([&](double v) { values.push_back(v); });
    bar->set_value(42.4);
    bar->set_value(42.0);
    bar->set_value(250);
    bar->set_value(std::nan(""));
    // Four calls give three signals: 42.4 snaps to 42, setting 42 again is no change, 250 clamps
    // to the maximum of 100, and a NaN turns into 0.
    EXPECT_EQ(values, (std::vector<double>{42, 100, 0}));
    bar->set_max(80);
    bar->set_value(20);
    EXPECT_DOUBLE_EQ(bar->get_as_ratio(), 0.25);
    bar->show_percentage = false;
    bar->set_size({200, 18});
    // A quarter of the 200 pixel width is filled: 20 of 80 gives 0.25, and 0.25 * 200 = 50.
    EXPECT_EQ(bar->fill_rect(), Rect2(0, 0, 50, 18));
    // Minimum and maximum are now both 80; the ratio of such an empty range must read 0, not the
    // result of dividing by zero.
    bar->set_min(80);
    EXPECT_DOUBLE_EQ(bar->get_as_ratio(), 0.0);
}

TEST_F(Widgets, TextureRectKeepsTheAspectCentred) {
    auto* icon = tree.root()->add_new<TextureRect>("icon");
    icon->set_texture(Texture2D::from_image(Image::filled(744, 372, Color::white()), false));
    EXPECT_EQ(icon->get_combined_minimum_size(), glm::vec2(744, 372));
    // Without this the texture's own 744 by 372 stays the minimum, which is more than the 100 by
    // 100 set below.
    icon->set_expand_mode(ExpandMode::IgnoreSize);
    icon->stretch_mode = StretchMode::KeepAspectCentered;
    icon->set_size({100, 100});
    // The picture is twice as wide as high, so at 100 wide it is 50 high, and the 50 left over is
    // split into 25 above and 25 below.
    EXPECT_TRUE(rect_near(icon->draw_rect(), Rect2(0, 25, 100, 50)));
    icon->stretch_mode = StretchMode::KeepAspectCovered;
    Rect2 uv;
    EXPECT_TRUE(rect_near(icon->draw_rect(&uv), Rect2(0, 0, 100, 100)));
    // To cover a height of 100 the picture becomes 200 wide, so only half its width shows,
    // starting a quarter in.
    EXPECT_FLOAT_EQ(uv.size.x, 0.5f);
    EXPECT_FLOAT_EQ(uv.position.x, 0.25f);
}

TEST_F(Widgets, ThemeLookupPrefersOverridesThenTheNearestThemeThenTheDefault) {
    auto theme = std::make_shared<Theme>();
    theme->default_font_size = 20;
    theme->set_color("font_color", "Label", Color::hex("f2ce8d"));
    auto* root = tree.root()->add_new<Control>("root");
    root->theme = theme;
    auto* inner = root->add_new<Control>("inner");
    auto* label = inner->add_new<Label>("label", "OBIECTIV");
    // Neither the label nor inner has a theme, so the lookup climbs to root's.
    EXPECT_EQ(label->get_theme_font_size(), 20);
    EXPECT_EQ(label->get_theme_color("font_color"), Color::hex("f2ce8d"));
    label->add_theme_font_size_override("font_size", 13);
    EXPECT_EQ(label->get_theme_font_size(), 13);
    // The nearest theme sets no font, so this one value falls through to the engine's default.
    EXPECT_EQ(label->get_theme_font(), Theme::engine_default()->default_font);
    // This label is a sibling of root, not below it, so the theme's 20 does not reach it.
    EXPECT_EQ(tree.root()->add_new<Label>("plain")->get_theme_font_size(), 16);
    // A missing style reads as an empty box.
    EXPECT_EQ(label->get_theme_stylebox("nothing")->get_minimum_size(), glm::vec2(0, 0));

    // A bigger font makes a bigger label.
    const glm::vec2 small = label->get_combined_minimum_size();
    label->add_theme_font_size_override("font_size", 26);
    // The size doubles from 13 to 26; asking for only 1.5 times leaves room for rounding of glyph
    // widths.
    EXPECT_GT(label->get_combined_minimum_size().x, small.x * 1.5f);
}

TEST_F(Widgets, LabelsClipAndButtonsSizeToTheirCaption) {
    auto* label = tree.root()->add_new<Label>("era", "JURASSIC AGE");
    const float natural = label->get_combined_minimum_size().x;
    EXPECT_GT(natural, 50);
    label->set_clip_text(true);
    EXPECT_EQ(label->get_combined_minimum_size().x, 0);

    auto* b = tree.root()->add_new<Button>("b", "CONSTRUIRE");
    auto style = std::make_shared<StyleBoxFlat>();
    style->content_margin = {7, 4, 5, 4};
    b->add_theme_stylebox_override("normal", style);
    const auto font = b->get_theme_font();
    // The width is the caption's, rounded up to a whole pixel, plus the side margins 7 + 5 = 12.
    EXPECT_FLOAT_EQ(b->get_combined_minimum_size().x,
                    std::ceil(font->get_string_size("CONSTRUIRE", b->get_theme_font_size()).x) + 12);
    b->set_clip_text(true);
    // Clipping drops the caption from the minimum but keeps the margins.
    EXPECT_EQ(b->get_combined_minimum_size().x, 12);
}

TEST_F(Widgets, LineEditShowsPlaceholderOnlyWhileEmptyAndLimitsTyping) {
    auto* edit = tree.root()->add_new<LineEdit>("edit");
    edit->set_placeholder("Numele tău");
    edit->max_length = 3;
    edit->set_text("Ana Maria");
    EXPECT_EQ(edit->get_text(), "Ana");
    edit->set_caret_column(1);
    // The caret stands inside the text, yet the insert is refused whole: nothing is pushed off the
    // end to make room.
    edit->insert_text_at_caret("x");
    EXPECT_EQ(edit->get_text(), "Ana"); // full
    edit->clear();
    edit->insert_text_at_caret("a\nb\tc");
    // The newline and tab are dropped and do not use up the limit of 3, so all three letters fit.
    EXPECT_EQ(edit->get_text(), "abc");
}
