// The coin strip and the radar drawn by the GL back end on the offscreen driver, on a phone with a notch held both
// ways, kept as artefacts for review: the radar's dark disc and the strip stand at their offsets from the safe
// area's edges.
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/image/color.h"
#include "engine/platform/window.h"
#include "engine/render/gl_renderer.h"
#include "engine/scene3d/render_scene.h"
#include "game/core/game.h"
#include "game/core/v73_platform.h"
#include "game/items/economy.h"
#include "game/root/singletons.h"
#include "game/ui/ui.h"
#include "game/ui/v8_hud.h"
#include "tests/support/offscreen_gl.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_env.h"

namespace {

struct Orientation {
    const char* name;
    glm::ivec2 window;
    float radar_down;
    float strip_down;
};
void PrintTo(const Orientation& o, std::ostream* out) {
    *out << o.name;
}

class V8HudRender : public ::testing::TestWithParam<Orientation> {
protected:
    testing_env::UserDir user_dir;
    testing_env::GlDriverLeaksIgnored ignore_gl_driver_leaks;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::SceneTree> tree;
    engine::RenderScene* scene = nullptr;
    engine::GLRenderer* gl = nullptr;

    void SetUp() override {
        std::string error;
        const glm::ivec2 size = GetParam().window;
        window = testing_env::open_offscreen_window(
            {.title = "v8 hud render", .width = size.x, .height = size.y, .resizable = false, .vsync = false}, &error);
        if (!window) {
            GTEST_SKIP() << error;
        }
        engine::SceneTreeOptions options;
        options.headless = false;
        options.clock = std::make_shared<engine::ManualClock>();
        tree = std::make_unique<engine::SceneTree>(std::move(options));
        scene = &tree->service<engine::RenderScene>();
        auto renderer = engine::GLRenderer::create(&error);
        ASSERT_TRUE(renderer) << error;
        gl = renderer.get();
        scene->set_renderer(std::move(renderer));
        tree->set_view_size(window->size());
        singletons::add_all(*tree);
    }
    void TearDown() override {
        tree.reset();
        window.reset();
    }
};

engine::Color pixel_at(const engine::Image& frame, glm::vec2 p) {
    return frame.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
}

TEST_P(V8HudRender, TheStripAndRadarStandAtTheirSafeAreaOffsets) {
    const glm::ivec2 size = GetParam().window;
    // A notch: 24 px kept free at the top and 16 px on each side.
    tree->find<V73Platform>()->facts =
        PlatformFacts{"android", true, true, {16, 24}, size - glm::ivec2(32, 24), {0, 0}};
    QNUI* ui = tree->root()->add_new<QNUI>();
    tree->step(0.016);
    ui->start_play();
    Game* game = tree->find<Game>();
    // Playing, as after the era's load.
    game->started = true;
    game->paused = false;
    game->state["coins"] = 420;
    QNEconomy::ensure(*game);
    game->state["v8"]["bullion"] = 3;
    tree->step(0.016);
    tree->step(0.25);
    scene->draw();
    const engine::Image frame = gl->capture();
    EXPECT_EQ(frame.save_png(render_test::artefact_dir() / (std::string("v8_hud_") + GetParam().name + ".png")), "");
    ASSERT_EQ(glm::ivec2(frame.width, frame.height), size);

    auto* hud = dynamic_cast<QNV8HUD*>(ui->root->find_child("QNV8HUD", false));
    ASSERT_NE(hud, nullptr);
    const engine::Rect2 safe = ui->safe_rect();
    const glm::vec2 scale = glm::vec2(size) / ui->root->get_size();
    const engine::Rect2 radar = hud->radar->get_global_rect();
    EXPECT_FLOAT_EQ(radar.position.x, safe.position.x + safe.size.x - 150.0f);
    EXPECT_FLOAT_EQ(radar.position.y, safe.position.y + GetParam().radar_down);
    const engine::Rect2 strip = hud->strip->get_global_rect();
    EXPECT_FLOAT_EQ(strip.position.x, safe.position.x + 18.0f);
    EXPECT_FLOAT_EQ(strip.position.y, safe.position.y + GetParam().strip_down);
    EXPECT_EQ(hud->strip->get_text(), "420             3");

    // The radar's disc is dark blue-green a little off its centre, and the frame outside its ring is not.
    const glm::vec2 centre = (radar.position + radar.size * 0.5f) * scale;
    const engine::Color disc = pixel_at(frame, centre + glm::vec2(20.0f, 20.0f) * scale);
    EXPECT_TRUE(render_test::color_near(disc, engine::Color(0.025f, 0.08f, 0.12f), 12.0f))
        << disc.r << " " << disc.g << " " << disc.b;
    // The strip's button is drawn where the layout put it: its fill differs from the radar's disc.
    const glm::vec2 inside = (strip.position + glm::vec2(100.0f, strip.size.y * 0.5f)) * scale;
    const engine::Color button = pixel_at(frame, inside);
    EXPECT_FALSE(render_test::color_near(button, disc, 2.0f)) << button.r << " " << button.g << " " << button.b;
}

INSTANTIATE_TEST_SUITE_P(Phone, V8HudRender,
                         ::testing::Values(Orientation{"landscape", {800, 360}, 115.0f, 190.0f},
                                           Orientation{"portrait", {360, 800}, 330.0f, 312.0f}),
                         [](const ::testing::TestParamInfo<Orientation>& info) { return info.param.name; });

} // namespace
