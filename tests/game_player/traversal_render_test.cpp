// The traversal run drawn by the GL back end on the offscreen driver with the interface on top: up a made ladder,
// a mantle onto a crate, a long jump over the gap, then a click on the power button casts the owned fury and the
// strikes are harder for 10 s. Each stage is kept as a PNG artefact.
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/light_3d.h"
#include "engine/ui/gui.h"
#include "game/core/game.h"
#include "game/creatures/v8_combat.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/ui/hud_layers_standin.h"
#include "game/ui/ui.h"
#include "game/world/world.h"
#include "tests/game_player/traversal_course.h"
#include "tests/support/game_tree.h"
#include "tests/support/input_events.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_env.h"

namespace {

using testing_env::TraversalCourse;

// Plays the course as one continuous scene and renders it between the stages, so that a stage has
// to show in the picture as well as in the player's fields. SetUp replaces the idle world's zone
// with a bare floor and starts the interface, stand_at_start then adds the player, and
// TraversalCourse moves it while calling back into steps() to advance this tree. The stages depend
// on their order, each starting where the last one left the player. The power is cast by mouse
// events that pass through the interface.
constexpr double STEP = 1.0 / engine::SceneTree::PHYSICS_TICKS_PER_SECOND;

class TraversalRender : public render_test::OffscreenRender {
protected:
    testing_env::UserDir user_dir;
    // As a member it is set before SetUp runs, so SDL takes its dummy audio driver and needs no
    // sound device.
    testing_env::ScopedEnv no_sound{"SDL_AUDIODRIVER", "dummy"};
    Game* game = nullptr;
    QNWorld* world = nullptr;
    engine::Node3D* zone = nullptr;
    QNPlayer* player = nullptr;
    QNUI* ui = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OffscreenRender::SetUp());
        // A skip in the base SetUp is not a fatal failure and returns from that function alone, so
        // it has to be asked for here before the tree is used.
        if (IsSkipped()) {
            return;
        }
        singletons::add_all(*tree);
        game = tree->find<Game>();
        ASSERT_TRUE(game->data_error.empty()) << game->data_error;
        plain_backdrop(engine::Color::hex("#d9d2c3"), engine::Color(0.45f, 0.45f, 0.45f));
        tree->root()->add_new<engine::DirectionalLight3D>()->set_rotation({-0.9f, 0.4f, 0.0f});
        world = testing_env::add_idle_world(*tree);
        if (engine::Node3D* title = world->zone.get()) {
            title->queue_free();
        }
        zone = world->add_new<engine::Node3D>("Zone");
        // The old zone is only queued for deletion, so the world is pointed at the new one at
        // once.
        world->zone = zone;
        // The box is 1 m thick and centred at −0.5, which puts its top at y = 0, the height of the
        // course's start.
        testing_env::add_static_box(*zone, {200.0f, 1.0f, 200.0f}, {0.0f, -0.5f, 0.0f});
        game->started = true;
        game->state["era"] = 0;
        ui = tree->root()->add_new<QNUI>();
        steps(1);
        ui->start_play();
    }

    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            tree->step(STEP);
        }
    }
    void stand_at_start() {
        player = zone->add_new<QNPlayer>();
        // The body starts 5 cm above the floor and the 20 steps let it settle, so the test begins
        // with is_on_floor true.
        player->set_position(TraversalCourse::START + glm::vec3(0.0f, 0.05f, 0.0f));
        // A fixed default sample stands in for the ground's surface, as this zone has a plain box
        // and no terrain.
        player->surface_sample = [](const QNPlayer&) { return QNV42Surface::Sample{}; };
        player->yaw = 0.0f;
        world->player = player;
        steps(20);
    }
    engine::Button* power_button() {
        // The result is null when the layer is absent or of another type, which the test checks
        // before it clicks.
        auto* layer = dynamic_cast<QNV8HUD*>(ui->root->find_child("QNV8HUD", false));
        return layer != nullptr ? layer->power.get() : nullptr;
    }
    // A left click at the control's centre, in window pixels as the platform reports it.
    void click(engine::Control& control) {
        engine::Gui& gui = tree->service<engine::Gui>();
        // The layout is brought up to date first, or the rectangle could be that of an earlier
        // frame. The centre is then scaled from canvas to window units: with a canvas twice as
        // wide as the window, x = 600 becomes 300.
        gui.update_layout();
        engine::InputEvent event = testing_env::mouse_button(engine::MOUSE_LEFT, true);
        event.position = control.get_global_rect().center() * glm::vec2(gui.window_size()) / gui.canvas_size();
        tree->push_input(event);
        steps(1);
        // Press and release are a step apart, so the interface handles them in separate frames.
        event.pressed = false;
        tree->push_input(event);
        steps(1);
    }
    // Pixels inside the control's rectangle that differ between two frames.
    int changed_within(engine::Control& control, const engine::Image& a, const engine::Image& b) {
        engine::Gui& gui = tree->service<engine::Gui>();
        const glm::vec2 scale = glm::vec2(gui.window_size()) / gui.canvas_size();
        const engine::Rect2 rect = control.get_global_rect();
        // The rectangle is clamped to the first image, so a control outside it yields 0. The
        // second image must be at least as large.
        const glm::ivec2 low = glm::max(glm::ivec2(rect.position * scale), glm::ivec2(0));
        const glm::ivec2 high =
            glm::min(glm::ivec2((rect.position + rect.size) * scale), glm::ivec2(a.width, a.height));
        int n = 0;
        for (int y = low.y; y < high.y; ++y) {
            for (int x = low.x; x < high.x; ++x) {
                const glm::vec3 d = glm::abs(a.pixel(x, y).rgb() - b.pixel(x, y).rgb());
                // A pixel counts once, when its most changed channel differs by more than 0.08,
                // which leaves out slight shading noise.
                n += std::max({d.r, d.g, d.b}) > 0.08f ? 1 : 0;
            }
        }
        return n;
    }
};

TEST_F(TraversalRender, ClimbsMantlesLongJumpsAndTheClickedPowerButtonGivesTenSecondsOfFury) {
    TraversalCourse course(*world, *zone, [this](int n) { steps(n); });
    stand_at_start();
    ASSERT_TRUE(player->is_on_floor());
    ASSERT_TRUE(player->camera->is_current());
    const engine::Image start = render("traversal_start");

    ASSERT_TRUE(course.climb(*player));
    ASSERT_NEAR(player->position().y, TraversalCourse::PLATFORM_TOP, 0.1f) << "on the platform";
    const engine::Image platform = render("traversal_platform");
    EXPECT_GT(changed(start, platform), WIDTH * HEIGHT / 20) << "the camera rose with the player";

    // The helper's ASSERTs return only from the helper, so this wrapper is what ends the test when
    // the player misses the crate.
    ASSERT_NO_FATAL_FAILURE(course.cross_crate_and_gap(*player));

    TraversalCourse::own_fury(*game);
    // own_fury only writes the saved state; the step gives the interface a chance to show the
    // power before its button is examined.
    steps(1);
    engine::Button* button = power_button();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->is_visible_in_tree());
    ASSERT_FALSE(button->is_disabled());
    const engine::Image ready = render("traversal_power_ready");
    const double plain = player->strike_damage();
    click(*button);
    // The click itself takes two steps, so the timer has already run down a little when it is
    // read; 0.1 s leaves room for that.
    EXPECT_GT(player->legendary->fury, QNV8Combat::FURY_TIME - 0.1) << "cast by the click";
    EXPECT_NEAR(player->strike_damage(), plain * QNV8Combat::FURY_DAMAGE, 1e-6);
    const engine::Image cooling = render("traversal_power_cooling");
    EXPECT_TRUE(button->is_disabled());
    EXPECT_GT(changed_within(*button, ready, cooling), 20) << "the button shows its cooldown";

    // The cast cuts a fraction off, so 10.0 / STEP may come out one tick short; the 2 extra ticks
    // carry the run past the end of the 10 s.
    steps(static_cast<int>(10.0 / STEP) + 2);
    EXPECT_EQ(player->legendary->fury, 0.0);
    EXPECT_NEAR(player->strike_damage(), plain, 1e-6) << "10 s later";
}

} // namespace
