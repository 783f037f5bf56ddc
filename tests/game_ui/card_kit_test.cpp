// The card and text kit: cost texts, the rarity colours, the card, text, icon and metric pieces, the modal's
// paragraph and the mode card with its colour rule.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/style_box.h"
#include "engine/ui/texture_rect.h"
#include "game/core/game.h"
#include "game/core/localization.h"
#include "game/root/singletons.h"
#include "game/ui/ui.h"
#include "game/ui/v15_ui.h"
#include "game/ui/v16_ui.h"
#include "game/ui/v51_menu.h"
#include "tests/support/test_env.h"

namespace {

using engine::Variant;

// Builds its own tree with the game's singletons and one QNUI, and no world. Members are destroyed
// in reverse order, so user_dir, declared first, outlives the tree.
class CardKitTest : public ::testing::Test {
protected:
    testing_env::UserDir user_dir;
    engine::SceneTree tree{engine::SceneTreeOptions{{}, true, std::make_shared<engine::ManualClock>()}};
    Game* game = nullptr;
    QNUI* ui = nullptr;

    void SetUp() override {
        // Has to come first: Game is looked up in the tree on the next line, and source() needs
        // Localization to be there.
        singletons::add_all(tree);
        game = tree.find<Game>();
        tree.set_view_size({1280, 720});
        ui = tree.root()->add_new<QNUI>();
        tree.step(0.016);
    }
    static std::string source(const engine::Node* node) { return engine::find<Localization>()->source_text(node); }
    // Gives null when the panel's style is not a flat box, so assert on the result before reading
    // its fields.
    static std::shared_ptr<const engine::StyleBoxFlat> look(engine::Control* control) {
        return std::dynamic_pointer_cast<const engine::StyleBoxFlat>(control->get_theme_stylebox("panel"));
    }
};

TEST_F(CardKitTest, CostTextNamesEachEntryInTheCostsOrder) {
    struct Case {
        const char* what;
        Variant cost;
        const char* text;
    };
    // Coins and known items get a Romanian name, an unknown item keeps its id, and anything but a
    // dictionary gives an empty text. Wood is written before coins in the last case and must stay
    // first, which shows that the entries are not sorted.
    const Case cases[] = {
        {"coins only", Variant{{"coins", 45}}, "45 monede"},
        {"empty", Variant::object(), ""},
        {"not a dictionary", Variant::array({1, 2}), ""},
        {"unknown item by its id", Variant{{"nothing_known", 2}}, "2 nothing_known"},
        {"in order", Variant{{"wood", 3}, {"coins", 5}}, "3 Lemn, 5 monede"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QNV15UI::cost_text(*game, c.cost), c.text) << c.what;
    }
}

TEST_F(CardKitTest, RarityColoursByName) {
    struct Case {
        const char* rarity;
        const char* hex;
    };
    for (const Case& c : {Case{"Common", "a7babd"}, Case{"Rare", "6eafff"}, Case{"Epic", "c29afa"},
                          Case{"Mythic", "ed857d"}, Case{"Legendary", "efc876"}}) {
        ASSERT_TRUE(QNV16UI::COLORS.contains(c.rarity)) << c.rarity;
        EXPECT_EQ(QNV16UI::COLORS.at(c.rarity), engine::Color::hex(c.hex)) << c.rarity;
    }
    // Catches a colour added to the table without a case above.
    EXPECT_EQ(QNV16UI::COLORS.size(), 5u);
}

// Content goes into the returned box, but size and style belong to its parent, the frame. Code
// that wants to resize a card has to go through get_parent().
TEST_F(CardKitTest, CardReturnsTheInnerBoxWhoseParentSizesTheWholeCard) {
    auto* holder = ui->root->add_new<engine::VBoxContainer>();
    engine::VBoxContainer* box = QNV16UI::card(*ui, holder, engine::Color::hex("ff0000"));
    auto* frame = dynamic_cast<engine::PanelContainer*>(box->get_parent());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->get_parent(), holder);
    EXPECT_EQ(frame->size_flags_horizontal, engine::SIZE_EXPAND_FILL);
    const auto style = look(frame);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->bg_color, engine::Color::hex("172f3c"));
    EXPECT_EQ(style->border_color, engine::Color::hex("ff0000"));
    EXPECT_EQ(style->corner_radius[0], 10.0f);
    EXPECT_EQ(style->content_margin, (std::array<float, 4>{10.0f, 6.0f, 10.0f, 6.0f}));
    EXPECT_EQ(box->get_theme_constant("separation"), 6);
    frame->set_custom_minimum_size({300.0f, 120.0f});
    // The box is empty, so the frame's margins need far less than 300 by 120 and the requested
    // size wins.
    EXPECT_EQ(frame->get_combined_minimum_size(), glm::vec2(300.0f, 120.0f));
    // Without a colour argument the border falls back to a default.
    EXPECT_EQ(look(dynamic_cast<engine::Control*>(QNV16UI::card(*ui, holder)->get_parent()))->border_color,
              engine::Color::hex("496775"));
}

TEST_F(CardKitTest, TextIconAndMetricPieces) {
    auto* holder = ui->root->add_new<engine::VBoxContainer>();
    engine::Label* line = QNV16UI::txt(*ui, holder, "Un rând lung");
    EXPECT_EQ(line->get_autowrap_mode(), engine::AutowrapMode::WordSmart);
    EXPECT_EQ(line->get_theme_font_size("font_size"), 18);
    EXPECT_EQ(line->get_theme_color("font_color"), engine::Color::hex("d5e2e1"));

    engine::TextureRect* image = QNV16UI::icon(*ui, holder, "coin", 48);
    EXPECT_EQ(image->get_custom_minimum_size(), glm::vec2(48.0f, 48.0f));
    EXPECT_EQ(image->stretch_mode, engine::StretchMode::KeepAspectCentered);
    EXPECT_EQ(image->get_texture(), ui->icon_texture("coin"));

    struct Case {
        Variant value;
        const char* shown;
    };
    // A whole number is shown without decimals, a fraction keeps them, and a string passes through
    // unchanged.
    for (const Case& c : {Case{Variant(12), "12"}, Case{Variant(2.5), "2.5"}, Case{Variant("7 / 10"), "7 / 10"}}) {
        // The holder keeps the pieces of earlier rounds, so the new one sits at the index equal to
        // the old child count.
        const size_t before = holder->get_child_count();
        QNV16UI::metric(*ui, holder, "level", "Nivel", c.value);
        ASSERT_EQ(holder->get_child_count(), before + 1);
        // Walks down from the outer piece to the tile inside it. The tile holds a row, whose
        // second child is the value, and below that row the title. Changing this nesting breaks
        // the lookups here.
        auto* tile = holder->get_child(before)->get_child(0);
        auto* row = dynamic_cast<engine::HBoxContainer*>(tile->get_child(0));
        ASSERT_NE(row, nullptr);
        auto* value = dynamic_cast<engine::Label*>(row->get_child(1));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(source(value), c.shown);
        EXPECT_EQ(value->get_theme_color("font_color"), QNUI::GOLD);
        EXPECT_EQ(value->get_theme_font_size("font_size"), 23);
        auto* title = dynamic_cast<engine::Label*>(tile->get_child(1));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(source(title), "Nivel");
        EXPECT_EQ(title->get_theme_color("font_color"), QNUI::MUTED);
    }
}

TEST_F(CardKitTest, ParagraphGoesIntoTheOpenModalOnly) {
    // No modal has been opened yet, so there is no body to add to and the call has to return null
    // instead of a label.
    EXPECT_EQ(QNV15UI::paragraph(*ui, "Fără fereastră"), nullptr);
    ui->open_modal("Titlu", "", "test");
    engine::Label* line = QNV15UI::paragraph(*ui, "Un paragraf", 20);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->get_parent(), ui->body.get());
    EXPECT_EQ(line->get_autowrap_mode(), engine::AutowrapMode::WordSmart);
    EXPECT_EQ(line->get_theme_color("font_color"), engine::Color::hex("d4e1de"));
}

// Needs no tree, because the colour is worked out from the two strings alone.
TEST(ModeCardColour, FollowsTheTitleThenTheImageNameFirstMatchWins) {
    struct Case {
        const char* title;
        const char* path;
        const char* hex;
    };
    // The title decides first, in either letter case and with or without the diacritic: "OBBY
    // ARENA" stays blue although its image is battle.png. "LUPTĂ" matches nothing, so the file
    // name is tried: battle_royale.png gives red, but battle/plain.png gives white because only
    // its folder contains the word.
    const Case cases[] = {
        {"OBBY", "", "46baff"},
        {"OBBY ARENA", "assets/ui/battle.png", "46baff"},
        {"obby sky", "", "46baff"},
        {"ESCAPE", "", "bc72ff"},
        {"ESCAPE ARENA", "", "bc72ff"},
        {"ARENA", "", "ff4968"},
        {"ARENĂ PVP", "", "ff4968"},
        {"arenă", "", "ff4968"},
        {"LUPTĂ", "assets/ui/modes/battle_royale.png", "ff4968"},
        {"LUPTĂ", "assets/ui/modes/v51_arena.svg", "ff4968"},
        {"LUPTĂ", "assets/ui/battle/plain.png", "ffffff"},
        {"FOTBAL", "assets/ui/modes/football.png", "ffffff"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QNV51Menu::card_color(c.title, c.path), engine::Color::hex(c.hex)) << c.title << " " << c.path;
    }
}

TEST_F(CardKitTest, AModeCardWithAMissingImageKeepsItsAreaAndAWorkingButton) {
    ui->open_modal("MODURI", "", "test");
    bool chosen = false;
    // The callback holds a reference to a local variable, so the button may be pressed only while
    // this test is running.
    QNV51Menu::card(*ui, "ARENĂ", "assets/ui/modes/missing_image.png", [&chosen] { chosen = true; });
    // The card is added at the end of the modal's body, after whatever open_modal put there, so it
    // is taken from the last place.
    auto* frame = dynamic_cast<engine::PanelContainer*>(ui->body->get_child(ui->body->get_child_count() - 1));
    ASSERT_NE(frame, nullptr);
    const auto style = look(frame);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->bg_color, engine::Color::hex("122a36"));
    // The border has the colour that the title "ARENĂ" gives; the image name contains none of the
    // matching words.
    EXPECT_EQ(style->border_color, engine::Color::hex("ff4968"));
    EXPECT_EQ(style->border_width[0], 3.0f);
    EXPECT_EQ(style->shadow_size, 6.0f);
    EXPECT_FLOAT_EQ(style->shadow_color.a, 0.23f);
    EXPECT_EQ(style->content_margin, (std::array<float, 4>{9.0f, 9.0f, 9.0f, 9.0f}));
    auto* column = dynamic_cast<engine::Control*>(frame->get_child(0));
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->get_custom_minimum_size(), glm::vec2(440.0f, 190.0f));
    auto* picture = dynamic_cast<engine::TextureRect*>(column->get_child(0));
    ASSERT_NE(picture, nullptr);
    // The missing file leaves the texture null, but the picture keeps its 440 by 160 area, so the
    // card does not collapse and the button stays below it.
    EXPECT_EQ(picture->get_texture(), nullptr);
    EXPECT_EQ(picture->get_custom_minimum_size(), glm::vec2(440.0f, 160.0f));
    // The picture ignores the mouse, so the button is the part of the card that answers a click.
    EXPECT_EQ(picture->mouse_filter, engine::MouseFilter::Ignore);
    auto* button = dynamic_cast<engine::Button*>(column->get_child(1));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(source(button), "ARENĂ");
    EXPECT_EQ(button->get_custom_minimum_size(), glm::vec2(460.0f, 56.0f));
    button->press();
    EXPECT_TRUE(chosen);
}

} // namespace
