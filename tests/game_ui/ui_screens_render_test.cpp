// The pause screen drawn by the GL back end on the offscreen driver, in a landscape and a portrait window:
// the panel with its heading and the rows, kept as PNG artefacts for review.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/render/gl_renderer.h"
#include "engine/scene3d/render_scene.h"
#include "engine/text/font.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/gui.h"
#include "engine/ui/panel.h"
#include "game/core/game.h"
#include "game/core/localization.h"
#include "game/root/singletons.h"
#include "game/ui/ui.h"
#include "tests/support/offscreen_gl.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_env.h"

namespace {

// One test parameter. Both windows keep the aspect ratio of their logical screen (320/960 =
// 240/720 = 1/3), which lets the test use a single scale for both axes.
struct Orientation {
    const char* name;
    glm::ivec2 window;
    // The logical screen: its shorter side is 720 units.
    glm::ivec2 logical;
};

// Members are destroyed in reverse order, so the user directory and the environment guards outlive
// the window and the tree even where SetUp returned early.
class PauseRender : public ::testing::TestWithParam<Orientation> {
protected:
    testing_env::UserDir user_dir;
    testing_env::ScopedEnv no_sound{"SDL_AUDIODRIVER", "dummy"};
    testing_env::GlDriverLeaksIgnored ignore_gl_driver_leaks;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::SceneTree> tree;
    // Borrowed: the render scene owns the renderer after SetUp, so this dangles once `tree` is
    // reset.
    engine::GLRenderer* gl = nullptr;

    void SetUp() override {
        if (!engine::default_font()) {
            GTEST_SKIP() << "no system font";
        }
        const Orientation& o = GetParam();
        std::string error;
        window = testing_env::open_offscreen_window(
            {.title = "pause render", .width = o.window.x, .height = o.window.y, .resizable = false, .vsync = false},
            &error);
        if (!window) {
            // TearDown still runs after a skip. `tree` and `window` are null then, and resetting
            // them does nothing.
            GTEST_SKIP() << error;
        }
        engine::SceneTreeOptions options;
        options.headless = false;
        tree = std::make_unique<engine::SceneTree>(std::move(options));
        auto renderer = engine::GLRenderer::create(&error);
        ASSERT_TRUE(renderer) << error;
        // Taken before the move below, which leaves `renderer` empty.
        gl = renderer.get();
        tree->service<engine::RenderScene>().set_renderer(std::move(renderer));
        tree->set_view_size(window->size());
    }
    void TearDown() override {
        tree.reset(); // its GL renderer goes while the context still exists
        window.reset();
    }

    engine::Image render(const std::string& name) {
        tree->service<engine::RenderScene>().draw();
        engine::Image frame = gl->capture();
        // save_png answers with an error text, "" on success. An EXPECT records a failed write
        // without stopping the test, so the frame is still returned and measured.
        EXPECT_EQ(frame.save_png(render_test::artefact_dir() / (name + ".png")), "");
        return frame;
    }
};

// Pixels whose channels add up to more than a bright grey.
int light_pixels(const engine::Image& frame, const engine::Rect2& area) {
    int count = 0;
    // The edges are cut to whole pixels and clipped to the frame, the far edge excluded, so an
    // area partly outside counts just its visible part and one with no height counts 0.
    for (int y = std::max(0, static_cast<int>(area.position.y));
         y < std::min(frame.height, static_cast<int>(area.position.y + area.size.y)); ++y) {
        for (int x = std::max(0, static_cast<int>(area.position.x));
             x < std::min(frame.width, static_cast<int>(area.position.x + area.size.x)); ++x) {
            const engine::Color c = frame.pixel(x, y);
            // Strictly above 2 out of 3: a grey of 0.7 sums to 2.1 and counts, while a grey of 0.6
            // gives 1.8 and a full yellow exactly 2.0, and neither does.
            count += c.r + c.g + c.b > 2.0f ? 1 : 0;
        }
    }
    return count;
}

TEST_P(PauseRender, ThePauseMenuCoversTheGameWithItsRows) {
    const Orientation& o = GetParam();
    singletons::add_all(*tree);
    Game* game = tree->find<Game>();
    ASSERT_NE(game, nullptr);
    tree->service<engine::Gui>().set_content_scale_size(o.logical);
    auto* ui = tree->root()->add_new<QNUI>();
    // show_pause opens nothing until the game counts as started, so this has to come first.
    game->started = true;
    ui->start_play();
    ui->show_pause();
    ASSERT_EQ(ui->current_menu, "pause");
    const engine::Image frame = render(std::string("pause_menu_") + o.name);
    ASSERT_EQ(frame.width, o.window.x);
    ASSERT_EQ(frame.height, o.window.y);

    // Window pixels per logical unit.
    const float scale = static_cast<float>(o.window.x) / static_cast<float>(o.logical.x);
    // With the scale of 1/3, a control at logical (300, 600) sized 90 by 60 lies at pixel (100,
    // 200) and is 30 by 20 pixels large.
    const auto pixels_of = [scale](engine::Control* c) {
        const engine::Rect2 r = c->get_global_rect();
        return engine::Rect2(r.position * scale, r.size * scale);
    };
    Localization* loc = tree->find<Localization>();
    engine::Button* resume = engine::find_button_by_text(ui->body.get(), loc->t("CONTINUĂ"));
    ASSERT_NE(resume, nullptr);
    const engine::Rect2 row = pixels_of(resume);
    EXPECT_GE(row.position.x, 0.0f);
    EXPECT_GE(row.position.y, 0.0f);
    EXPECT_LE(row.position.x + row.size.x, static_cast<float>(o.window.x) + 0.5f) << "the first row fits across";
    EXPECT_LE(row.position.y + row.size.y, static_cast<float>(o.window.y) + 0.5f) << "the first row is on screen";
    EXPECT_GT(light_pixels(frame, row), 10) << "the caption is drawn";

    // The heading and the subtitle are drawn above the rows.
    const engine::Rect2 panel = pixels_of(ui->modal_panel.get());
    // Ends at the top edge of the first row, so the light pixels of the row captions can't satisfy
    // this check.
    const engine::Rect2 above_rows{panel.position, {panel.size.x, row.position.y - panel.position.y}};
    EXPECT_GT(light_pixels(frame, above_rows), 20) << "heading and subtitle";
}

// The name ends both the test's name and the PNG's, as in pause_menu_landscape, so each must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Orientations, PauseRender,
                         ::testing::Values(Orientation{"landscape", {320, 240}, {960, 720}},
                                           Orientation{"portrait", {240, 320}, {720, 960}}),
                         [](const ::testing::TestParamInfo<Orientation>& info) { return info.param.name; });

} // namespace
