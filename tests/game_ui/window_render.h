// Screens drawn by the GL back end in an offscreen window of a given size, landscape or portrait: the window, a
// tree that draws into it, and a count of the light pixels of an area.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>

#include <glm/vec2.hpp>
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/render/gl_renderer.h"
#include "engine/scene3d/render_scene.h"
#include "engine/text/font.h"
#include "engine/ui/gui.h"
#include "game/core/game.h"
#include "game/root/singletons.h"
#include "game/ui/ui.h"
#include "tests/support/offscreen_gl.h"
#include "tests/support/test_env.h"

namespace window_render {

struct Orientation {
    const char* name;
    glm::ivec2 window;
    glm::ivec2 logical;
};

// Parameters: the orientation and the screen a test draws.
template <class Screen> class WindowRender : public ::testing::TestWithParam<std::tuple<Orientation, Screen>> {
protected:
    testing_env::UserDir user_dir;
    testing_env::ScopedEnv no_sound{"SDL_AUDIODRIVER", "dummy"};
    testing_env::GlDriverLeaksIgnored ignore_gl_driver_leaks;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::SceneTree> tree;
    engine::GLRenderer* gl = nullptr;

    // Skips the test without a font or an offscreen display.
    void open(const char* title) {
        if (!engine::default_font()) {
            GTEST_SKIP() << "no system font";
        }
        const Orientation& o = std::get<0>(this->GetParam());
        std::string error;
        window = testing_env::open_offscreen_window(
            {.title = title, .width = o.window.x, .height = o.window.y, .resizable = false, .vsync = false}, &error);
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
    }
    void TearDown() override {
        tree.reset();
        window.reset();
    }
    // A game in play at the orientation's interface size, holding a few goods for the screens to list.
    QNUI* play(Game*& game) {
        singletons::add_all(*tree);
        game = tree->find<Game>();
        EXPECT_NE(game, nullptr);
        if (game == nullptr) {
            return nullptr;
        }
        tree->service<engine::Gui>().set_content_scale_size(std::get<0>(this->GetParam()).logical);
        auto* ui = tree->root()->add_new<QNUI>();
        game->started = true;
        ui->start_play();
        game->state["inventory"]["wood"] = 12;
        game->state["inventory"]["herb"] = 2;
        return ui;
    }
};

// Pixels whose channels add up to more than a bright grey.
inline int light_pixels(const engine::Image& frame, const engine::Rect2& area) {
    int count = 0;
    for (int y = std::max(0, static_cast<int>(area.position.y));
         y < std::min(frame.height, static_cast<int>(area.position.y + area.size.y)); ++y) {
        for (int x = std::max(0, static_cast<int>(area.position.x));
             x < std::min(frame.width, static_cast<int>(area.position.x + area.size.x)); ++x) {
            const engine::Color c = frame.pixel(x, y);
            count += c.r + c.g + c.b > 2.0f ? 1 : 0;
        }
    }
    return count;
}

} // namespace window_render
