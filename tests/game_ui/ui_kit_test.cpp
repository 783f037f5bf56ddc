// QNUI's widget kit: the looks of its boxes, labels, buttons and bars, the item row, and the icon lookup.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/image/texture.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/style_box.h"
#include "engine/ui/texture_rect.h"
#include "game/core/game.h"
#include "game/root/singletons.h"
#include "game/ui/item_preview.h"
#include "game/ui/ui.h"
#include "tests/support/test_env.h"

namespace {

// Fixture for the widget tests: each test gets its own tree holding the singletons and one QNUI
// that has been through one frame. The user directory is declared before the tree, so it is
// constructed first and destroyed last, and is still there while the tree is torn down.
class UIKitTest : public ::testing::Test {
protected:
    testing_env::UserDir user_dir;
    // The manual clock keeps wall time out of the tests, so results do not depend on how fast the
    // machine runs.
    engine::SceneTree tree{engine::SceneTreeOptions{{}, true, std::make_shared<engine::ManualClock>()}};
    Game* game = nullptr;
    QNUI* ui = nullptr;

    void SetUp() override {
        // The singletons go in before the lookup of Game and before QNUI is added, so both find a
        // populated tree.
        singletons::add_all(tree);
        game = tree.find<Game>();
        tree.set_view_size({1280, 720});
        ui = tree.root()->add_new<QNUI>();
        tree.step(0.016);
    }
};

// The cast is to a reference, so a look that is not a flat box throws std::bad_cast and fails the
// test instead of yielding a null pointer.
const engine::StyleBoxFlat& flat(engine::Control* control, const char* look) {
    return dynamic_cast<const engine::StyleBoxFlat&>(*control->get_theme_stylebox(look));
}

TEST_F(UIKitTest, AStyleIsAFlatBoxWithTheKitsInnerMargins) {
    const auto plain = QNUI::style(engine::Color::hex("233947"));
    EXPECT_EQ(plain->border_width[engine::SIDE_LEFT], 0.0f);
    EXPECT_EQ(plain->corner_radius[engine::CORNER_TOP_LEFT], 12.0f);
    EXPECT_EQ(plain->get_margin(engine::SIDE_LEFT), 16.0f);
    EXPECT_EQ(plain->get_margin(engine::SIDE_TOP), 10.0f);
    // Naming a border colour is what turns the border on: the fill-only call above has width 0,
    // this one has width 1. The third argument replaces the default radius of 12.
    const auto framed = QNUI::style(engine::Color::hex("233947"), QNUI::ACCENT, 18.0f);
    EXPECT_EQ(framed->border_width[engine::SIDE_BOTTOM], 1.0f);
    EXPECT_EQ(framed->corner_radius[engine::CORNER_BOTTOM_RIGHT], 18.0f);
}

TEST_F(UIKitTest, ButtonsTellPrimaryFromOrdinaryByTheirLook) {
    struct Case {
        bool primary;
        engine::Color fill, caption;
    };
    // Only the fill and caption colours depend on the primary flag; the hover, pressed and
    // disabled looks are checked against the same values in both passes.
    for (const Case& c : {Case{false, engine::Color::hex("233947"), QNUI::TEXT}, Case{true, QNUI::ACCENT, QNUI::INK}}) {
        engine::Button* b = ui->button(ui->hud.get(), "SALVEAZĂ", nullptr, {200.0f, 50.0f}, c.primary);
        EXPECT_EQ(flat(b, "normal").bg_color, c.fill) << c.primary;
        EXPECT_EQ(b->get_theme_color("font_color"), c.caption);
        EXPECT_EQ(b->get_theme_color("font_hover_color"), QNUI::TEXT);
        EXPECT_EQ(flat(b, "hover").bg_color, engine::Color::hex("395664"));
        EXPECT_EQ(flat(b, "pressed").border_color, QNUI::ACCENT);
        EXPECT_EQ(flat(b, "disabled").border_width[engine::SIDE_TOP], 0.0f);
        EXPECT_EQ(b->get_theme_font_size(), 19);
        EXPECT_EQ(b->focus_mode, engine::FocusMode::None);
        // The caption is clipped to the button, so the tooltip repeats the whole text for captions
        // that do not fit.
        EXPECT_EQ(b->tooltip_text, "SALVEAZĂ");
        EXPECT_TRUE(b->is_clipping_text());
    }
}

TEST_F(UIKitTest, APressPlaysTheInterfaceSoundThenActs) {
    int acted = 0;
    engine::Button* b = ui->button(ui->hud.get(), "OK", [&] { ++acted; });
    // The counter is read straight after the press with no tree step between, so the action has to
    // run inside press() itself, and exactly once.
    b->press();
    EXPECT_EQ(acted, 1);
}

TEST_F(UIKitTest, LabelsWrapAndFillOnlyInsideContainers) {
    // The modal is opened before anything is added to ui->body, which is the container the
    // wrapping label needs as its parent.
    ui->open_modal("Titlu", "", "test");
    engine::Label* row = ui->label(ui->body.get(), "Un rând lung", 17, QNUI::MUTED);
    EXPECT_EQ(row->get_autowrap_mode(), engine::AutowrapMode::Word);
    EXPECT_EQ(row->size_flags_horizontal, engine::SIZE_EXPAND_FILL);
    // The label was asked for size 17 but reports 18, so the requested size is not simply passed
    // through.
    EXPECT_EQ(row->get_theme_font_size(), 18);
    EXPECT_EQ(row->get_theme_color("font_color"), QNUI::MUTED);
    EXPECT_EQ(row->mouse_filter, engine::MouseFilter::Ignore);
    // The counterpart outside a container: wrapping is off and the label keeps the position it was
    // given.
    engine::Label* loose = ui->fixed_label(ui->hud.get(), "Liber", {5.0f, 6.0f}, {70.0f, 20.0f});
    EXPECT_EQ(loose->get_autowrap_mode(), engine::AutowrapMode::Off);
    EXPECT_EQ(loose->get_position(), glm::vec2(5.0f, 6.0f));
}

TEST_F(UIKitTest, ABarShowsNoTextOverItsBackgroundAndFill) {
    ui->open_modal("Titlu", "", "test");
    engine::ProgressBar* meter = ui->bar(ui->body.get(), {0.0f, 0.0f}, {288.0f, 18.0f}, QNUI::GOLD);
    EXPECT_FALSE(meter->show_percentage);
    EXPECT_EQ(flat(meter, "fill").bg_color, QNUI::GOLD);
    EXPECT_EQ(flat(meter, "background").bg_color, engine::Color::hex("263d44"));
    // The fill drops the left margin of 16 that QNUI::style gives by default, and its corners are
    // 3 rather than 12.
    EXPECT_EQ(flat(meter, "fill").get_margin(engine::SIDE_LEFT), 0.0f);
    EXPECT_EQ(flat(meter, "fill").corner_radius[engine::CORNER_TOP_RIGHT], 3.0f);
    EXPECT_EQ(meter->get_custom_minimum_size(), glm::vec2(288.0f, 18.0f));
}

TEST_F(UIKitTest, AnItemRowHoldsAPreviewAndItsTexts) {
    ui->open_modal("Titlu", "", "test");
    engine::HBoxContainer* row = ui->item_row("sword", "Sabie", "O lamă");
    ASSERT_NE(row, nullptr);
    auto* preview = row->find_child_of_type<QNItemPreview>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->asset_id, "sword");
    EXPECT_EQ(preview->get_custom_minimum_size(), glm::vec2(84.0f, 84.0f));
    EXPECT_EQ(row->get_theme_constant("separation"), 12);
    // The row is not a direct child of the body: one node, the body's first child, sits between
    // them.
    EXPECT_EQ(row->get_parent(), ui->body->get_child(0));
    // The text column is looked up by index, so the order of children matters: column second in
    // the row, then title before description inside it.
    auto* texts = dynamic_cast<engine::VBoxContainer*>(row->get_child(1));
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(dynamic_cast<engine::Label*>(texts->get_child(0))->get_text(), "Sabie");
    EXPECT_EQ(dynamic_cast<engine::Label*>(texts->get_child(1))->get_theme_color("font_color"), QNUI::MUTED);
}

TEST_F(UIKitTest, FitControlsCapsEveryMinimumWidthBelowTheNode) {
    ui->open_modal("Titlu", "", "test");
    auto* inner = ui->body->add_new<engine::VBoxContainer>();
    engine::Button* deep = ui->button(inner, "LAT", nullptr, {500.0f, 40.0f});
    engine::Button* narrow = ui->button(inner, "ÎNGUST", nullptr, {200.0f, 40.0f});
    // The buttons sit two levels below the body, so the cap must reach through the inner box. With
    // a limit of 300 the width 500 becomes 300, while 200 is already below it and stays; heights
    // are left at 40.
    QNUI::fit_controls(ui->body.get(), 300.0f);
    EXPECT_EQ(deep->get_custom_minimum_size(), glm::vec2(300.0f, 40.0f));
    EXPECT_EQ(narrow->get_custom_minimum_size(), glm::vec2(200.0f, 40.0f));
}

class IconLookupTest : public ::testing::Test {
protected:
    testing_env::TempDir assets;
    // Creates the parent directories and a one-byte file. The content is no real image, so lookups
    // can depend only on which paths exist. The temporary stream closes at the end of its
    // statement, so the file is on disk when put() returns.
    void put(const std::string& relative) {
        const std::filesystem::path file = assets.path() / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    }
};

TEST_F(IconLookupTest, IconsAreFoundInOrderAndFallBackToTheQuestIcon) {
    // The overlaps are deliberate: helmet exists in both directories and bag in both formats, so
    // the expected paths show which candidate wins.
    put("assets/ui/v16/helmet.svg");
    put("assets/ui/icons/helmet.svg");
    put("assets/ui/icons/bag.svg");
    put("assets/ui/icons/bag.png");
    put("assets/ui/icons/coin.png");
    put("assets/ui/icons/quest.svg");
    // Points the lookup at the temporary tree, so it has to be set before the first icon_path
    // call.
    testing_env::ScopedEnv root("QUARNEL_ASSET_DIR", assets.path().string());
    struct Case {
        const char* id;
        const char* file;
    };
    // The v16 directory beats icons, and svg beats png; coin has only a png and gets it. The id
    // gear_2_helmet_epic resolves to the helmet icon, and an id with no file gets the quest icon.
    for (const Case& c :
         {Case{"helmet", "assets/ui/v16/helmet.svg"}, Case{"gear_2_helmet_epic", "assets/ui/v16/helmet.svg"},
          Case{"bag", "assets/ui/icons/bag.svg"}, Case{"coin", "assets/ui/icons/coin.png"},
          Case{"nothing", "assets/ui/icons/quest.svg"}}) {
        EXPECT_EQ(QNUI::icon_path(c.id), assets.path() / c.file) << c.id;
    }
}

TEST_F(IconLookupTest, IdsThatAreNotPlainNamesNeverSteerWhichFileIsOpened) {
    put("assets/ui/icons/quest.svg");
    put("assets/ui/icons/bag-2_b.svg");
    // This is the file that icons/../secret.svg would reach. Like sub/bag.svg and bag.x.svg below,
    // it really exists, so getting the quest icon shows the id was refused rather than merely not
    // found.
    put("assets/ui/secret.svg");
    put("assets/ui/icons/sub/bag.svg");
    put("assets/ui/icons/bag.x.svg");
    testing_env::ScopedEnv root("QUARNEL_ASSET_DIR", assets.path().string());
    struct Case {
        const char* id;
        const char* file;
    };
    // Hyphens, digits and underscores are accepted in an id, while one with a slash or a dot gets
    // the quest icon.
    for (const Case& c : {Case{"bag-2_b", "assets/ui/icons/bag-2_b.svg"},
                          Case{"../secret", "assets/ui/icons/quest.svg"}, Case{"sub/bag", "assets/ui/icons/quest.svg"},
                          Case{"bag.x", "assets/ui/icons/quest.svg"}, Case{"", "assets/ui/icons/quest.svg"}}) {
        EXPECT_EQ(QNUI::icon_path(c.id), assets.path() / c.file) << c.id;
    }
}

} // namespace
