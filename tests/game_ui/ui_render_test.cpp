// The HUD drawn by the GL back end on the offscreen driver, on a phone held both ways, kept as artefacts for
// review: the opaque top-row buttons, the tinted action cluster and the dark status panel where the layout put
// them.
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/image/color.h"
#include "engine/platform/window.h"
#include "engine/render/gl_renderer.h"
#include "engine/scene3d/render_scene.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "game/core/game.h"
#include "game/core/v73_platform.h"
#include "game/root/singletons.h"
#include "game/ui/ui.h"
#include "tests/support/offscreen_gl.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_env.h"

namespace {

struct Orientation {
    const char* name;
    glm::ivec2 window;
};
void PrintTo(const Orientation& o, std::ostream* out) {
    *out << o.name;
}

class HudRender : public ::testing::TestWithParam<Orientation> {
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
            {.title = "hud render", .width = size.x, .height = size.y, .resizable = false, .vsync = false}, &error);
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

// A control's rectangle in window pixels.
engine::Rect2 pixels_of(engine::Control* control, glm::vec2 scale) {
    const engine::Rect2 r = control->get_global_rect();
    return engine::Rect2(r.position * scale, r.size * scale);
}

engine::Color pixel_at(const engine::Image& frame, glm::vec2 p) {
    return frame.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
}

TEST_P(HudRender, TheHudDrawsWhereItIsLaidOut) {
    tree->find<V73Platform>()->facts = PlatformFacts{"android", true, true};
    QNUI* ui = tree->root()->add_new<QNUI>();
    tree->step(0.016);
    ui->start_play();
    ui->objective->set_text("Construiește: Fundație ○ • Perete ○");
    tree->step(0.016);
    scene->draw();
    const engine::Image frame = gl->capture();
    EXPECT_EQ(frame.save_png(render_test::artefact_dir() / (std::string("hud_") + GetParam().name + ".png")), "");
    ASSERT_EQ(glm::ivec2(frame.width, frame.height), GetParam().window);
    const glm::vec2 scale = glm::vec2(GetParam().window) / ui->root->get_size();

    // The top row's pause button is opaque: its own fill beside the caption.
    const engine::Rect2 pause = pixels_of(ui->controls["pause"].get(), scale);
    EXPECT_TRUE(render_test::color_near(pixel_at(frame, pause.position + glm::vec2(3.0f, pause.size.y / 2.0f)),
                                        engine::Color::hex("233947"), 8.0f));
    // The attack button is red, the interact button green, left of their glyphs and captions.
    const engine::Rect2 attack = pixels_of(ui->attack_button.get(), scale);
    const engine::Color red = pixel_at(frame, attack.position + glm::vec2(attack.size.x * 0.15f, attack.size.y * 0.5f));
    EXPECT_GT(red.r, red.g + 0.2f) << red.r << " " << red.g;
    const engine::Rect2 interact = pixels_of(ui->interact_button.get(), scale);
    const engine::Color green = pixel_at(frame, interact.position + glm::vec2(3.0f, interact.size.y - 3.0f));
    EXPECT_GT(green.g, green.r + 0.15f) << green.r << " " << green.g;
    // The status panel is near-opaque dark blue-green between its bars.
    const engine::Rect2 status = pixels_of(ui->status_panel.get(), scale);
    const engine::Color dark = pixel_at(frame, status.position + glm::vec2(status.size.x - 6.0f, status.size.y * 0.5f));
    EXPECT_LT(dark.r + dark.g + dark.b, 0.45f);
    EXPECT_GE(dark.b, dark.r);
    // The objective panel lies inside the screen in both orientations.
    const engine::Rect2 quest = pixels_of(ui->quest_panel.get(), scale);
    EXPECT_LE(quest.position.x + quest.size.x, static_cast<float>(frame.width) + 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Phone, HudRender,
                         ::testing::Values(Orientation{"landscape", {800, 360}}, Orientation{"portrait", {360, 800}}),
                         [](const ::testing::TestParamInfo<Orientation>& info) { return info.param.name; });

} // namespace
