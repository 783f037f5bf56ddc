// The backpack and the six tabs of the explorer profile drawn by the GL back end on the offscreen driver, in a
// landscape and a portrait window, kept as PNG artefacts for review.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/render/gl_renderer.h"
#include "engine/scene3d/render_scene.h"
#include "engine/text/font.h"
#include "engine/ui/box_container.h"
#include "engine/ui/gui.h"
#include "engine/ui/panel.h"
#include "game/core/game.h"
#include "game/root/singletons.h"
#include "game/ui/ui.h"
#include "game/ui/v16_profile.h"
#include "tests/game_ui/window_render.h"
#include "tests/support/offscreen_gl.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_env.h"

namespace {

using window_render::light_pixels;
using window_render::Orientation;

// Draws the backpack and the profile's tabs through the GL renderer and checks that their panel
// fits the window and holds visible content. A Screen names what to open, and the test combines it
// with an Orientation that gives the logical and the window size. The run opens the menu, steps
// the tree until the layout settles, draws, captures the frame, and then measures inside the
// panel's rectangle.
struct Screen {
    const char* name;
    // "" for the backpack, else the profile's tab.
    const char* tab;
};

class ProfileRender : public window_render::WindowRender<Screen> {
protected:
    void SetUp() override { open("profile render"); }
};

TEST_P(ProfileRender, TheScreenDrawsItsPanelWithItsRows) {
    const auto& [o, screen] = GetParam();
    Game* game = nullptr;
    QNUI* ui = play(game);
    ASSERT_NE(ui, nullptr);
    // The backpack is opened by the UI itself and has no tab, so it takes its own path and leaves
    // another menu name.
    if (screen.tab[0] == '\0') {
        ui->show_inventory();
        ASSERT_EQ(ui->current_menu, "inventory");
    } else {
        QNV16UI::profile(*ui, screen.tab);
        ASSERT_EQ(ui->current_menu, "v16_profile");
    }
    // Containers settle over the first frames.
    for (int frame = 0; frame < 3; ++frame) {
        tree->step(0.016);
    }
    tree->service<engine::RenderScene>().draw();
    const engine::Image frame = gl->capture();
    // save_png returns an error text, so an empty string means the file was written.
    EXPECT_EQ(
        frame.save_png(render_test::artefact_dir() / (std::string("profile_") + screen.name + "_" + o.name + ".png")),
        "");
    ASSERT_EQ(frame.width, o.window.x);

    // The panel's rectangle is in logical units but the frame is in window pixels. Landscape gives
    // 960 / 320 = 3, portrait 720 / 240 = 3.
    const float scale = static_cast<float>(o.window.x) / static_cast<float>(o.logical.x);
    const engine::Rect2 panel = ui->modal_panel->get_global_rect();
    const engine::Rect2 drawn{panel.position * scale, panel.size * scale};
    EXPECT_GE(drawn.position.x, 0.0f);
    // Half a pixel of slack absorbs rounding in the scaled rectangle.
    EXPECT_LE(drawn.position.x + drawn.size.x, static_cast<float>(o.window.x) + 0.5f) << "the panel fits across";
    EXPECT_GT(light_pixels(frame, drawn), 60) << "heading, subtitle and rows are drawn";
}

// Two orientations by seven screens give 14 runs. The name puts the screen first, as in
// "backpack_landscape", and has to stay unique across the pairs.
INSTANTIATE_TEST_SUITE_P(
    Screens, ProfileRender,
    ::testing::Combine(::testing::Values(Orientation{"landscape", {320, 240}, {960, 720}},
                                         Orientation{"portrait", {240, 320}, {720, 960}}),
                       ::testing::Values(Screen{"backpack", ""}, Screen{"equipment", "equipment"},
                                         Screen{"score", "score"}, Screen{"achievements", "achievements"},
                                         Screen{"companions", "companions"}, Screen{"skills", "skills"},
                                         Screen{"compare", "compare"})),
    [](const auto& info) { return std::string(std::get<1>(info.param).name) + "_" + std::get<0>(info.param).name; });

} // namespace
