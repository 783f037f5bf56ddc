// The title screen drawn by the GL back end on the offscreen driver, in a landscape and a portrait window: the
// menu video under its shade, the era header with its cards and the panel in front, kept as PNG artefacts.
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
#include "engine/ui/video_player.h"
#include "game/core/game.h"
#include "game/core/localization.h"
#include "game/root/singletons.h"
#include "game/ui/ui.h"
#include "game/ui/v30_menu.h"
#include "tests/support/offscreen_gl.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_env.h"

namespace {

// Draws the title screen into a small offscreen window, reads the frame back and measures how
// bright it is inside the rectangles the layout reports. SetUp opens the window first, then builds
// the tree and hands the renderer to its RenderScene; the case adds the services and the UI, steps
// the tree and has render capture the frame. Control rectangles are in logical units and must be
// scaled to window pixels before they are compared with the image. Without a system font or an
// offscreen window the case is skipped.
struct Orientation {
    const char* name;
    glm::ivec2 window;
    // The logical screen: its shorter side is 720 units.
    glm::ivec2 logical;
};

class TitleRender : public ::testing::TestWithParam<Orientation> {
protected:
    testing_env::UserDir user_dir;
    testing_env::ScopedEnv no_sound{"SDL_AUDIODRIVER", "dummy"};
    testing_env::GlDriverLeaksIgnored ignore_gl_driver_leaks;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::SceneTree> tree;
    // Not owned: the RenderScene service holds the renderer, so this pointer is good only as long
    // as the tree.
    engine::GLRenderer* gl = nullptr;

    void SetUp() override {
        // GoogleTest still calls TearDown after a skip in SetUp; resetting the empty window and
        // tree pointers there does nothing.
        if (!engine::default_font()) {
            GTEST_SKIP() << "no system font";
        }
        const Orientation& o = GetParam();
        std::string error;
        window = testing_env::open_offscreen_window(
            {.title = "title render", .width = o.window.x, .height = o.window.y, .resizable = false, .vsync = false},
            &error);
        if (!window) {
            GTEST_SKIP() << error;
        }
        engine::SceneTreeOptions options;
        options.headless = false;
        tree = std::make_unique<engine::SceneTree>(std::move(options));
        auto renderer = engine::GLRenderer::create(&error);
        ASSERT_TRUE(renderer) << error;
        // The raw pointer is taken before the move below, which leaves the local unique_ptr empty.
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
        // save_png is expected to return an empty text. This is an EXPECT, so the frame is still
        // returned and measured if saving fails.
        EXPECT_EQ(frame.save_png(render_test::artefact_dir() / (name + ".png")), "");
        return frame;
    }
};

// Pixels whose channels add up to more than a bright grey.
int light_pixels(const engine::Image& frame, const engine::Rect2& area) {
    int count = 0;
    // The bounds are clamped to the frame, so a control that reaches past the window reads no
    // pixel outside the image, and one wholly outside counts 0.
    for (int y = std::max(0, static_cast<int>(area.position.y));
         y < std::min(frame.height, static_cast<int>(area.position.y + area.size.y)); ++y) {
        for (int x = std::max(0, static_cast<int>(area.position.x));
             x < std::min(frame.width, static_cast<int>(area.position.x + area.size.x)); ++x) {
            const engine::Color c = frame.pixel(x, y);
            // The sum runs from 0 to 3, so the limit is a mean of about 0.67 per channel: a grey
            // of 0.7 adds up to 2.1 and counts, one of 0.6 gives 1.8 and does not.
            count += c.r + c.g + c.b > 2.0f ? 1 : 0;
        }
    }
    return count;
}

// The mean brightness (r + g + b) of an area.
float brightness(const engine::Image& frame, const engine::Rect2& area) {
    double sum = 0.0;
    int count = 0;
    for (int y = std::max(0, static_cast<int>(area.position.y));
         y < std::min(frame.height, static_cast<int>(area.position.y + area.size.y)); ++y) {
        for (int x = std::max(0, static_cast<int>(area.position.x));
             x < std::min(frame.width, static_cast<int>(area.position.x + area.size.x)); ++x) {
            const engine::Color c = frame.pixel(x, y);
            sum += c.r + c.g + c.b;
            ++count;
        }
    }
    // An area that is empty after the clamping gives 0 instead of a division by zero; the strips
    // measured around the panel can be empty.
    return count > 0 ? static_cast<float>(sum / count) : 0.0f;
}

TEST_P(TitleRender, TheTitleShowsTheVideoTheEraHeaderAndThePanel) {
    const Orientation& o = GetParam();
    singletons::add_all(*tree);
    tree->service<engine::Gui>().set_content_scale_size(o.logical);
    auto* ui = tree->root()->add_new<QNUI>();
    tree->step(1.0 / 60.0);
    ui->show_title();
    for (int i = 0; i < 6; ++i) {
        tree->step(1.0 / 60.0);
    }
    auto* backdrop = dynamic_cast<QNV30Menu*>(ui->title->find_child(QNV30Menu::NODE_NAME));
    ASSERT_NE(backdrop, nullptr);
    ASSERT_NE(backdrop->video->get_texture(), nullptr) << "the menu video opened";
    const engine::Image frame = render(std::string("title_") + o.name);
    ASSERT_EQ(frame.width, o.window.x);
    ASSERT_EQ(frame.height, o.window.y);

    // One factor serves both axes because window and logical screen have the same proportions: 320
    // / 960 and 240 / 720 are both 1/3, so a control at logical 360 starts at pixel 120.
    const float scale = static_cast<float>(o.window.x) / static_cast<float>(o.logical.x);
    const auto pixels_of = [scale](engine::Control* c) {
        const engine::Rect2 r = c->get_global_rect();
        return engine::Rect2(r.position * scale, r.size * scale);
    };
    const engine::Rect2 panel = pixels_of(ui->title_panel.get());
    const engine::Rect2 header = pixels_of(backdrop->header.get());
    // Half a pixel of slack absorbs rounding in the scaled positions.
    EXPECT_GE(panel.position.y, header.position.y + header.size.y - 0.5f) << "the panel is below the header";
    EXPECT_GT(light_pixels(frame, panel), 20) << "the panel's texts are drawn";
    EXPECT_GT(light_pixels(frame, header), 10) << "the heading and the era titles are drawn";
    // Under the shade the video still shows: the screen below the panel is not black.
    const float below = panel.position.y + panel.size.y;
    // Two strips can show the video: the full width under the panel, and the space to its right at
    // the panel's height. Depending on the window's shape one of them may be small or empty, so
    // the brighter one decides.
    const engine::Rect2 rest{{0.0f, below}, {static_cast<float>(o.window.x), static_cast<float>(o.window.y) - below}};
    const engine::Rect2 side{{panel.position.x + panel.size.x, header.position.y + header.size.y},
                             {static_cast<float>(o.window.x) - panel.position.x - panel.size.x, panel.size.y}};
    EXPECT_GT(std::max(brightness(frame, rest), brightness(frame, side)), 0.08f) << "the video under the shade";
}

// The name becomes the suffix of the test's name, so it must be unique and made of letters, digits
// or underscores; it also goes into the PNG's file name, as in title_portrait.png.
INSTANTIATE_TEST_SUITE_P(Orientations, TitleRender,
                         ::testing::Values(Orientation{"landscape", {320, 240}, {960, 720}},
                                           Orientation{"portrait", {240, 320}, {720, 960}}),
                         [](const ::testing::TestParamInfo<Orientation>& info) { return info.param.name; });

} // namespace
