// The equipment library, the 3D inspection, the arsenal and the storage dialog drawn by the GL back end on the
// offscreen driver, in a landscape and a portrait window, kept as PNG artefacts for review.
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
#include "game/ui/v19_ui.h"
#include "tests/game_ui/window_render.h"
#include "tests/support/offscreen_gl.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_env.h"

namespace {

using window_render::light_pixels;
using window_render::Orientation;

// Opens one of four screens for each pairing of an orientation with a Screen, steps the tree until
// the layout settles, then draws the scene and captures the frame. The Screen's name picks the
// call that opens it and its menu id confirms that the right one came up. The modal panel's
// logical rectangle is then scaled to window pixels, where its horizontal fit and its count of
// light pixels are checked.
struct Screen {
    const char* name;
    // The screen's menu id once opened.
    const char* menu;
};

class EquipmentRender : public window_render::WindowRender<Screen> {
protected:
    void SetUp() override { open("equipment render"); }
};

TEST_P(EquipmentRender, TheScreenDrawsItsPanelWithItsRows) {
    const auto& [o, screen] = GetParam();
    Game* game = nullptr;
    QNUI* ui = play(game);
    ASSERT_NE(ui, nullptr);
    const std::string name = screen.name;
    if (name == "library") {
        QNV19UI::library(*ui, "all", "all", false, "", 0, "sword");
    } else if (name == "inspection") {
        QNV19UI::inspect(*ui, "hero_male");
    } else if (name == "arsenal") {
        ui->show_arsenal();
    } else {
        // Any name not matched above lands here, so a new Screen needs its own branch.
        ui->show_storage("chest_1");
    }
    ASSERT_EQ(ui->current_menu, screen.menu);
    // Containers settle over the first frames.
    for (int frame = 0; frame < 3; ++frame) {
        tree->step(0.016);
    }
    tree->service<engine::RenderScene>().draw();
    const engine::Image frame = gl->capture();
    // save_png returns an error text, so an empty string means the picture was written.
    EXPECT_EQ(
        frame.save_png(render_test::artefact_dir() / (std::string("equipment_") + screen.name + "_" + o.name + ".png")),
        "");
    ASSERT_EQ(frame.width, o.window.x);

    // Converts logical units to captured pixels: 320 / 960 and 240 / 720 are both one third, so a
    // panel 600 units wide covers 200 pixels.
    const float scale = static_cast<float>(o.window.x) / static_cast<float>(o.logical.x);
    const engine::Rect2 panel = ui->modal_panel->get_global_rect();
    const engine::Rect2 drawn{panel.position * scale, panel.size * scale};
    EXPECT_GE(drawn.position.x, 0.0f);
    // Half a pixel of slack absorbs rounding in the scaled rectangle.
    EXPECT_LE(drawn.position.x + drawn.size.x, static_cast<float>(o.window.x) + 0.5f) << "the panel fits across";
    EXPECT_GT(light_pixels(frame, drawn), 60) << "heading, subtitle and rows are drawn";
}

// Two orientations times four screens give eight tests, named like library_landscape. The names
// must stay unique and free of spaces and dashes for GoogleTest to accept them.
INSTANTIATE_TEST_SUITE_P(
    Screens, EquipmentRender,
    ::testing::Combine(::testing::Values(Orientation{"landscape", {320, 240}, {960, 720}},
                                         Orientation{"portrait", {240, 320}, {720, 960}}),
                       ::testing::Values(Screen{"library", "v19_equipment"}, Screen{"inspection", "v21_preview"},
                                         Screen{"arsenal", "arsenal"}, Screen{"storage", "v27_storage"})),
    [](const auto& info) { return std::string(std::get<1>(info.param).name) + "_" + std::get<0>(info.param).name; });

} // namespace
