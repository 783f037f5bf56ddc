// The game in the languages a player picks, drawn by the GL back end on the offscreen driver and kept as PNG
// artefacts: every caption on screen has its glyphs in the display font (no empty boxes, Cyrillic and Chinese
// included) and fits its button; and choosing a language through the pause screen's settings shows the title,
// the HUD with its objective line and the pause menu in it.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/core/utf8.h"
#include "engine/render/gl_renderer.h"
#include "engine/scene3d/render_scene.h"
#include "engine/text/font.h"
#include "engine/text/font_face.h"
#include "engine/ui/button.h"
#include "engine/ui/gui.h"
#include "engine/ui/label.h"
#include "engine/ui/option_button.h"
#include "engine/ui/style_box.h"
#include "game/core/game.h"
#include "game/core/localization.h"
#include "game/root/singletons.h"
#include "game/ui/ui.h"
#include "tests/support/offscreen_gl.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_env.h"

namespace {

class LanguageRender : public ::testing::Test {
protected:
    static constexpr int WIDTH = 960;
    static constexpr int HEIGHT = 540;

    testing_env::UserDir user_dir;
    testing_env::ScopedEnv no_sound{"SDL_AUDIODRIVER", "dummy"};
    testing_env::GlDriverLeaksIgnored ignore_gl_driver_leaks;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::SceneTree> tree;
    engine::GLRenderer* gl = nullptr;
    Game* game = nullptr;
    Localization* loc = nullptr;
    QNUI* ui = nullptr;

    void SetUp() override {
        if (!engine::default_font()) {
            GTEST_SKIP() << "no system font";
        }
        std::string error;
        window = testing_env::open_offscreen_window(
            {.title = "language render", .width = WIDTH, .height = HEIGHT, .resizable = false, .vsync = false}, &error);
        if (!window) {
            GTEST_SKIP() << error;
        }
        engine::SceneTreeOptions options;
        options.headless = false;
        options.clock = std::make_shared<engine::ManualClock>();
        tree = std::make_unique<engine::SceneTree>(std::move(options));
        auto renderer = engine::GLRenderer::create(&error);
        ASSERT_TRUE(renderer) << error;
        gl = renderer.get();
        tree->service<engine::RenderScene>().set_renderer(std::move(renderer));
        tree->set_view_size(window->size());
        singletons::add_all(*tree);
        game = tree->find<Game>();
        loc = tree->find<Localization>();
        ASSERT_NE(game, nullptr);
        ASSERT_NE(loc, nullptr);
        ui = tree->root()->add_new<QNUI>();
        tree->step(0.016);
    }
    void TearDown() override {
        tree.reset(); // its GL renderer goes while the context still exists
        window.reset();
    }

    engine::Image render(const std::string& name) {
        tree->step(0.016);
        tree->service<engine::RenderScene>().draw();
        engine::Image frame = gl->capture();
        EXPECT_EQ(frame.save_png(render_test::artefact_dir() / (name + ".png")), "");
        return frame;
    }
    void play() {
        game->started = true;
        ui->start_play();
        tree->step(0.016);
    }
    // Presses the first visible button showing the translation of a source text.
    void press(const std::string& source) {
        engine::Button* button = engine::find_button_by_text(ui, loc->t(source));
        ASSERT_NE(button, nullptr) << source << " in " << loc->locale;
        button->press();
        tree->step(0.016);
    }
};

// Every visible caption's characters that no face of its font has, and every button or clipping label whose
// caption is wider than the room it has at the size it is drawn at.
std::vector<std::string> caption_faults(engine::Node* node) {
    std::vector<std::string> faults;
    auto* control = dynamic_cast<engine::Control*>(node);
    if (control != nullptr && !control->is_visible_in_tree()) {
        return faults;
    }
    auto* button = dynamic_cast<engine::Button*>(node);
    auto* label = dynamic_cast<engine::Label*>(node);
    if ((button != nullptr || label != nullptr) && control != nullptr) {
        const std::string text = button != nullptr ? button->get_text() : label->get_text();
        const std::shared_ptr<const engine::Font> font = control->get_theme_font("font");
        for (const engine::utf8::CodePoint& c : engine::utf8::decode(text)) {
            if (c.value > U' ' && font != nullptr && !font->has_char(c.value)) {
                faults.push_back("no glyph for U+" + std::to_string(static_cast<uint32_t>(c.value)) + " in \"" + text +
                                 "\"");
            }
        }
        const bool caption =
            (button != nullptr && !node->is<engine::OptionButton>()) ||
            (label != nullptr && label->is_clipping_text() && label->get_autowrap_mode() == engine::AutowrapMode::Off);
        if (caption && font != nullptr && !text.empty() && control->get_size().x > 0.0f) {
            const float margins = button != nullptr ? control->get_theme_stylebox("normal")->get_minimum_size().x +
                                                          (button->get_icon() != nullptr ? 26.0f : 0.0f)
                                                    : 2.0f;
            const float room = control->get_size().x - margins;
            const float width = font->get_string_size(text, control->get_theme_font_size("font_size")).x;
            if (width > room + 1.0f) {
                faults.push_back("clipped \"" + text + "\": " + std::to_string(width) + " px in " +
                                 std::to_string(room));
            }
        }
    }
    for (const auto& child : node->get_children()) {
        const std::vector<std::string> below = caption_faults(child.get());
        faults.insert(faults.end(), below.begin(), below.end());
    }
    return faults;
}

bool has_code_point_in(const std::string& text, char32_t from, char32_t to) {
    for (const engine::utf8::CodePoint& c : engine::utf8::decode(text)) {
        if (c.value >= from && c.value <= to) {
            return true;
        }
    }
    return false;
}

// The visible captions at or below a node.
std::vector<std::string> captions(engine::Node* node) {
    std::vector<std::string> found;
    if (auto* control = dynamic_cast<engine::Control*>(node); control != nullptr && !control->is_visible_in_tree()) {
        return found;
    }
    if (auto* button = dynamic_cast<engine::Button*>(node)) {
        found.push_back(button->get_text());
    } else if (auto* label = dynamic_cast<engine::Label*>(node)) {
        found.push_back(label->get_text());
    }
    for (const auto& child : node->get_children()) {
        const std::vector<std::string> below = captions(child.get());
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}

// The family of the first face of the font's chain that draws the code point.
std::string face_drawing(const engine::Font& font, char32_t c) {
    for (const auto& face : font.faces()) {
        if (face->glyph_index(c) != 0) {
            return face->family();
        }
    }
    return "";
}

struct Script {
    const char* language;
    // The range of code points the language's own captions use (Latin for English).
    char32_t from;
    char32_t to;
    // The face that draws them: the default font itself, or the Chinese fallback.
    const char* family;
};

// One screen per script: the pause menu over the HUD, in English, Russian (Cyrillic in the default font) and
// Chinese (the fallback face).
TEST_F(LanguageRender, ThePauseMenuShowsEveryCaptionWholeInEachScript) {
    play();
    const std::shared_ptr<const engine::Font> font = loc->display_font;
    ASSERT_NE(font, nullptr);
    const std::string latin = font->faces().front()->family();
    for (const Script& script : {Script{"en", U'A', U'Z', latin.c_str()}, Script{"ru", 0x0400, 0x04FF, latin.c_str()},
                                 Script{"zh_CN", 0x4E00, 0x9FFF, "Noto Sans CJK SC"}}) {
        ASSERT_TRUE(loc->set_locale(script.language));
        ui->show_pause();
        ASSERT_EQ(ui->current_menu, "pause");
        const engine::Image frame = render(std::string("language_pause_") + script.language);
        ASSERT_EQ(frame.width, WIDTH);
        const std::string resume = loc->t("CONTINUĂ");
        EXPECT_TRUE(has_code_point_in(resume, script.from, script.to)) << script.language << ": " << resume;
        EXPECT_NE(engine::find_button_by_text(ui, resume), nullptr) << script.language;
        for (const std::string& fault : caption_faults(ui)) {
            ADD_FAILURE() << script.language << ": " << fault;
        }
        for (const std::string& caption : captions(ui)) {
            for (const engine::utf8::CodePoint& c : engine::utf8::decode(caption)) {
                if (c.value >= script.from && c.value <= script.to) {
                    EXPECT_EQ(face_drawing(*font, c.value), script.family) << script.language << ": " << caption;
                }
            }
        }
        ui->clear_modal();
    }
}

// The language chosen in the pause screen's settings, as a player does: the title, the HUD with the objective
// line and the pause menu are then shown in it, with no text missing from its catalogue rows.
TEST_F(LanguageRender, ALanguageChosenInThePauseSettingsShowsTheTitleHudAndPauseMenuInIt) {
    const struct {
        const char* code;
        const char* caption;
    } choices[] = {{"en", "English — Default"}, {"de", "Deutsch"}, {"zh_CN", "简体中文（普通话）"}};
    for (const auto& choice : choices) {
        Localization::clear_missing_texts();
        play();
        ui->show_pause();
        press("SETĂRI ȘI CONTROALE");
        press("LIMBĂ");
        ASSERT_EQ(ui->current_menu, "language");
        engine::Button* pick = engine::find_button_by_text(ui, choice.caption);
        if (pick == nullptr) {
            pick = engine::find_button_by_text(ui, std::string(choice.caption) + " ✓");
        }
        ASSERT_NE(pick, nullptr) << choice.caption;
        pick->press();
        tree->step(0.016);
        ASSERT_EQ(loc->locale, choice.code);

        ui->show_pause();
        render(std::string("language_") + choice.code + "_pause");
        for (const std::string& fault : caption_faults(ui)) {
            ADD_FAILURE() << choice.code << " pause: " << fault;
        }
        ui->clear_modal();
        ui->refresh_objective();
        render(std::string("language_") + choice.code + "_hud");
        ASSERT_NE(ui->objective.get(), nullptr);
        const std::string objective = loc->source_text(ui->objective.get());
        EXPECT_NE(ui->objective->get_text(), objective) << choice.code << ": the objective line stays Romanian";
        for (const std::string& fault : caption_faults(ui)) {
            ADD_FAILURE() << choice.code << " HUD: " << fault;
        }
        game->started = false;
        ui->show_title();
        render(std::string("language_") + choice.code + "_title");
        for (const std::string& fault : caption_faults(ui)) {
            ADD_FAILURE() << choice.code << " title: " << fault;
        }
        std::string missing;
        for (const std::string& text : Localization::missing_texts()) {
            missing += "\n  " + text;
        }
        EXPECT_TRUE(missing.empty()) << "texts without their " << choice.code << " row:" << missing;
    }
}

} // namespace
