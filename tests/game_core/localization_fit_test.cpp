// A caption fitted by the translator keeps fitting the room the layout gives it: a width that comes after the
// text, and a font size someone else puts back, are fitted again.
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "engine/text/font.h"
#include "engine/ui/button.h"
#include "engine/ui/style_box.h"
#include "game/core/localization.h"
#include "tests/support/test_env.h"

using engine::Variant;

namespace {

class LocalizationFit : public ::testing::Test {
protected:
    testing_env::UserDir user_dir;
    testing_env::TempDir assets;
    std::unique_ptr<engine::SceneTree> tree;
    Localization* loc = nullptr;
    engine::Button* button = nullptr;
    float margins = 0.0f;
    // As wide as the translation needs at size 16.
    float width = 0.0f;

    void SetUp() override {
        if (!engine::default_font()) {
            GTEST_SKIP() << "no system font";
        }
        std::filesystem::create_directories(assets.path() / "data");
        std::ofstream(assets.path() / "data/localization_v44.json")
            << engine::to_json(Variant{{"Sfat: apasă E", {{"en", "Tip: press E"}}}});
        tree = std::make_unique<engine::SceneTree>(engine::SceneTreeOptions{{}, false, {}});
        auto service = std::make_unique<Localization>();
        service->data_root = assets.path();
        loc = tree->add_autoload(std::move(service));
        button = tree->root()->add_new<engine::Button>();
        button->set_clip_text(true);
        button->add_theme_font_size_override("font_size", 20);
        margins = button->get_theme_stylebox("normal")->get_minimum_size().x;
        width = engine::default_font()->get_string_size("Tip: press E", 16).x + margins;
    }
};

TEST_F(LocalizationFit, EachWidthTheLayoutGivesLaterIsFittedTo) {
    button->set_size({margins + 4.0f, 40.0f});
    loc->set_text(button, "Sfat: apasă E");
    EXPECT_EQ(button->get_theme_font_size("font_size"), 12);
    // Each new width is laid out (as drawing the frame does) without the translator being asked.
    button->set_size({width, 40.0f});
    button->get_size();
    EXPECT_EQ(button->get_theme_font_size("font_size"), 16);
    button->set_size({width + 1000.0f, 40.0f});
    button->get_size();
    EXPECT_EQ(button->get_theme_font_size("font_size"), 20);
}

TEST_F(LocalizationFit, ASizePutBackElsewhereIsFittedAgainWithTheSameTextAndWidth) {
    button->set_size({width, 40.0f});
    loc->set_text(button, "Sfat: apasă E");
    ASSERT_EQ(button->get_theme_font_size("font_size"), 16);
    button->add_theme_font_size_override("font_size", 20);
    loc->fit_text(button);
    EXPECT_EQ(button->get_theme_font_size("font_size"), 16);
}

} // namespace
