// The title's era figures drawn by the GL back end on the offscreen driver: each card's off-screen view holds
// its figure, standing clear of a transparent background, and the title shows them in its cards; the
// pictures and the title are kept as PNG artefacts.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/render/gl_renderer.h"
#include "engine/scene3d/offscreen_view.h"
#include "engine/scene3d/render_scene.h"
#include "engine/text/font.h"
#include "engine/ui/texture_rect.h"
#include "game/root/singletons.h"
#include "game/scenery/era_figures.h"
#include "game/ui/ui.h"
#include "game/ui/v30_menu.h"
#include "tests/support/offscreen_gl.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_env.h"

namespace {

class EraFiguresRender : public ::testing::Test {
protected:
    testing_env::UserDir user_dir;
    testing_env::ScopedEnv no_sound{"SDL_AUDIODRIVER", "dummy"};
    testing_env::GlDriverLeaksIgnored ignore_gl_driver_leaks;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::SceneTree> tree;
    engine::GLRenderer* gl = nullptr;

    void SetUp() override {
        if (!engine::default_font()) {
            GTEST_SKIP() << "no system font";
        }
        std::string error;
        window = testing_env::open_offscreen_window(
            {.title = "era figures", .width = 1280, .height = 720, .resizable = false, .vsync = false}, &error);
        if (!window) {
            GTEST_SKIP() << error;
        }
        engine::SceneTreeOptions options;
        options.headless = false;
        tree = std::make_unique<engine::SceneTree>(std::move(options));
        auto renderer = engine::GLRenderer::create(&error);
        ASSERT_TRUE(renderer) << error;
        gl = renderer.get();
        tree->service<engine::RenderScene>().set_renderer(std::move(renderer));
        tree->set_view_size(window->size());
        QNV30Menu::build_figure = [](engine::Node3D& holder, const std::string& figure) {
            QNEraFigures::build(holder, figure);
        };
    }
    void TearDown() override {
        QNV30Menu::build_figure = nullptr;
        tree.reset(); // its GL renderer goes while the context still exists
        window.reset();
    }
};

// Pixels of the picture a surface covers fully, and those left clear.
struct Coverage {
    int solid = 0;
    int clear = 0;
};
Coverage coverage(const engine::Image& picture) {
    Coverage c;
    for (size_t i = 3; i < picture.pixels.size(); i += 4) {
        c.solid += picture.pixels[i] == 255 ? 1 : 0;
        c.clear += picture.pixels[i] == 0 ? 1 : 0;
    }
    return c;
}

TEST_F(EraFiguresRender, EachCardShowsItsFigureOverAClearBackground) {
    singletons::add_all(*tree);
    auto* ui = tree->root()->add_new<QNUI>();
    tree->step(1.0 / 60.0);
    ui->show_title();
    for (int i = 0; i < 3; ++i) {
        tree->step(1.0 / 60.0);
    }
    auto* backdrop = dynamic_cast<QNV30Menu*>(ui->title->find_child(QNV30Menu::NODE_NAME));
    ASSERT_NE(backdrop, nullptr);
    ASSERT_EQ(backdrop->showcases.size(), QNV30Menu::ERAS.size());
    for (size_t i = 0; i < backdrop->showcases.size(); ++i) {
        const QNV30Menu::Showcase& showcase = backdrop->showcases[i];
        const std::string figure = QNV30Menu::ERAS[i].figure;
        SCOPED_TRACE(figure);
        const engine::Image picture = showcase.view->still();
        ASSERT_EQ(picture.width, 180);
        ASSERT_EQ(picture.height, 170);
        EXPECT_EQ(picture.save_png(render_test::artefact_dir() / ("era_figure_" + figure + ".png")), "");
        const Coverage c = coverage(picture);
        const int all = picture.width * picture.height;
        // A figure of some size, framed inside the picture: its corners stay clear.
        EXPECT_GT(c.solid, all / 20);
        EXPECT_GT(c.clear, all / 3);
        EXPECT_EQ(picture.pixels[3], 0);
        EXPECT_EQ(showcase.picture->get_texture(), showcase.view->texture());
    }
    tree->service<engine::RenderScene>().draw();
    EXPECT_EQ(gl->capture().save_png(render_test::artefact_dir() / "title_era_figures.png"), "");
}

} // namespace
