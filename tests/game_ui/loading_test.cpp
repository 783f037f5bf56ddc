// The loading screen: its show and hide rules, the connection wait's time-out, the ring's animation while
// the tree is paused, the forced redraws of era mode and the layout pass.
#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/scene3d/render_scene.h"
#include "engine/scene3d/renderer.h"
#include "engine/text/font.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/gui.h"
#include "game/core/game.h"
#include "game/online/v9_world.h"
#include "game/root/singletons.h"
#include "game/ui/v46_loading.h"
#include "game/world/v47_rifts.h"
#include "tests/support/test_env.h"

namespace {

// Builds a full scene tree with the game, the rifts, the ledger, the network and the loading
// screen as autoloads, and drives it by hand. Time comes from a manual clock that moves only when
// a test advances it, so a limit can be hit to the millisecond. Outside conditions are set
// straight on the other autoloads' flags.
class LoadingTest : public ::testing::Test {
protected:
    testing_env::UserDir user_dir;
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::SceneTree> tree;
    // These raw pointers belong to the current tree. start() replaces the tree and sets them
    // again, so one copied before a second start() would dangle.
    V46Loading* screen = nullptr;
    V47Rifts* rifts = nullptr;
    V7Network* network = nullptr;
    V9World* ledger = nullptr;
    std::vector<std::string> notices;

    void SetUp() override { start(true); }

    // Replaces the whole tree, which SetUp() has already built once as headless. The clock is
    // shared and carries on from where it was, so times must be compared as differences. The
    // collected notices are not cleared either.
    void start(bool headless, std::vector<std::string> args = {}) {
        tree = std::make_unique<engine::SceneTree>(engine::SceneTreeOptions{std::move(args), headless, clock});
        auto* game = tree->add_autoload(std::make_unique<Game>(singletons::game_hooks()));
        game->notice.connect([this](const std::string& text, const std::string&) { notices.push_back(text); });
        rifts = tree->add_autoload(std::make_unique<V47Rifts>());
        ledger = tree->add_autoload(std::make_unique<V9World>());
        network = tree->add_autoload(std::make_unique<V7Network>());
        screen = tree->add_autoload(std::make_unique<V46Loading>());
    }

    bool shown() const { return screen->root && screen->root->is_visible(); }
    int64_t now() const { return clock->ticks_msec(); }
    // Frames of ms milliseconds each, the clock moving with them.
    void run_ms(int64_t total, int64_t frame = 50) {
        // The clock moves before the step, so the frame already sees the new time. A total that is
        // no multiple of the frame is rounded up: 120 ms at 50 ms runs three frames, 150 ms. A
        // total of zero or less runs none.
        for (int64_t t = 0; t < total; t += frame) {
            clock->advance_usec(frame * 1000);
            tree->step(static_cast<double>(frame) / 1000.0);
        }
    }
    uint64_t forced_draws() { return tree->service<engine::RenderScene>().renderer().stats().frames; }
};

TEST_F(LoadingTest, ItIsALayerAboveTheInterfaceThatRunsFirstEvenWhilePaused) {
    EXPECT_EQ(screen->layer, 200);
    EXPECT_EQ(screen->get_process_priority(), -100);
    EXPECT_FALSE(shown());
    screen->begin("Loading era…", true);
    tree->paused = true;
    run_ms(1000);
    EXPECT_TRUE(screen->can_process());
    // 1000 ms at 0.0045 radians a millisecond give 4.5. That is below a full turn of about 6.28,
    // so the check does not depend on wrapping.
    EXPECT_NEAR(screen->ring_phase(), 4.5f, 1e-3f) << "4.5 radians a second, counted from the start";
    EXPECT_EQ(screen->caption->get_text(), "Loading era…");
    EXPECT_EQ(screen->get_node("V46LoadingRoot/Center/Column/GameIcon"), screen->icon.get());
    ASSERT_NE(screen->icon->get_texture(), nullptr);
    EXPECT_EQ(screen->icon->get_texture()->width(), 744);
    EXPECT_EQ(screen->icon->get_texture()->height(), 744);
    EXPECT_EQ(screen->ring->name, "GreenLoadingRing");
    EXPECT_EQ(screen->ring->get_custom_minimum_size(), glm::vec2(96.0f, 96.0f));
}

TEST_F(LoadingTest, TwoBeginsKeepTheFirstStartAndEraModeStaysOn) {
    clock->advance_usec(5'000'000);
    screen->begin("Loading era…", true);
    const int64_t first = screen->started_ms;
    clock->advance_usec(700'000);
    // This begin leaves out the era flag. It replaces the caption but must not switch era mode off
    // or restart the time.
    screen->begin("Connecting…");
    EXPECT_EQ(screen->started_ms, first);
    EXPECT_TRUE(screen->loading_era);
    EXPECT_EQ(screen->caption->get_text(), "Connecting…");
    EXPECT_NEAR(screen->ring_phase(), 700 * 0.0045f, 1e-3f) << "the ring does not jump back";
}

TEST_F(LoadingTest, EraModeTurnsThe3DViewOffUntilRestored) {
    auto& scene = tree->service<engine::RenderScene>();
    screen->begin("Loading era…", true);
    EXPECT_FALSE(scene.is_3d_enabled());
    // The view is already off at this second begin. If that were taken as the state to give back,
    // restore_3d() below would leave 3D off.
    screen->begin("Loading era…", true);
    screen->restore_3d();
    EXPECT_TRUE(scene.is_3d_enabled());
    EXPECT_TRUE(shown()) << "still opaque during the warm-up";
    // A view that was already off before stays off.
    screen->finish();
    scene.set_3d_enabled(false);
    screen->begin("Loading era…", true);
    screen->finish();
    EXPECT_FALSE(scene.is_3d_enabled());
}

TEST_F(LoadingTest, AFinishDuringARiftTransferIsIgnored) {
    screen->begin("Loading era…", true);
    // While this flag is set, finish() changes neither the visibility nor active, so the call has
    // to be made again after the transfer.
    rifts->transition_in_progress = true;
    screen->finish();
    EXPECT_TRUE(shown());
    EXPECT_TRUE(screen->active);
    rifts->transition_in_progress = false;
    screen->finish();
    EXPECT_FALSE(shown());
    EXPECT_FALSE(screen->active);
    EXPECT_FALSE(screen->loading_era);
}

TEST_F(LoadingTest, TheEndOfEraModeHidesAtTheNextIdleMoment) {
    screen->begin("Loading era…", true);
    // finish_era() does not hide the screen itself. With no connection pending the next tree step
    // does, even though the clock has not moved.
    screen->finish_era();
    EXPECT_TRUE(shown());
    tree->step(0.016);
    EXPECT_FALSE(shown());
}

TEST_F(LoadingTest, TheConnectionWaitEndsWithTheProfileOrTimesOutAfterTwentySeconds) {
    struct Case {
        const char* what;
        std::string sign_in_error;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"no sign-in failure", "", "Connection timed out. Please try again."},
        {"a failure during the era load", "Sign-in failed: account locked.", "Sign-in failed: account locked."},
    };
    for (const Case& c : cases) {
        notices.clear();
        // Still set when finish_era() is called, this turns the end of the era load into a wait
        // for the connection instead of a hide.
        network->connecting = true;
        screen->begin("Loading era…", true);
        const int64_t started = screen->started_ms;
        if (!c.sign_in_error.empty()) {
            // In era mode the failure is only stored. It comes back as the notice when the wait
            // times out, in place of the default text.
            screen->authentication_failed(c.sign_in_error);
            EXPECT_TRUE(shown()) << c.what << ": era mode keeps the screen";
        }
        run_ms(5000);
        screen->finish_era();
        run_ms(100);
        EXPECT_TRUE(shown()) << c.what << ": waiting for the connection";
        // After 5000 and 100 ms this runs 20000 - 5100 - 100 = 14800 ms, up to 19900 ms after the
        // start. The 200 ms below then cross the limit, and the frame at 20050 ms is the first one
        // past it.
        run_ms(20000 - (now() - started) - 100);
        EXPECT_TRUE(shown()) << c.what;
        EXPECT_TRUE(notices.empty()) << c.what;
        run_ms(200);
        EXPECT_FALSE(shown()) << c.what;
        EXPECT_EQ(notices, std::vector<std::string>{c.message}) << c.what;
        network->connecting = false;
    }
}

TEST_F(LoadingTest, TheArrivingProfileOrASignInFailureEndsTheWait) {
    network->connecting = true;
    screen->begin("Loading era…", true);
    screen->finish_era();
    run_ms(500);
    ASSERT_TRUE(shown());
    network->connecting = false;
    ledger->profile_ready = true;
    screen->finish(); // the online profile arrived
    EXPECT_FALSE(shown());

    screen->begin("Connecting…");
    // Without era mode a failure closes the screen at once and sends no notice. The 25 seconds
    // that follow show that a closed screen does not time out later.
    screen->authentication_failed("Sign-in failed.");
    EXPECT_FALSE(shown());
    run_ms(25000);
    EXPECT_TRUE(notices.empty()) << "only the time-out shows the stored failure";
    screen->begin("Connecting…");
    EXPECT_TRUE(screen->last_authentication_error.empty()) << "forgotten by a begin without the era flag";
}

TEST_F(LoadingTest, AnEraLoadNeverTimesOutButItsTimeCountsTowardsTheConnectionWait) {
    network->connecting = true;
    screen->begin("Loading era…", true);
    // The limit passes during the era load and is ignored there, but the start time is kept. The
    // first frame after finish_era() finds 30050 ms gone and times out.
    run_ms(30000);
    EXPECT_TRUE(shown()) << "a long era load keeps its screen";
    EXPECT_TRUE(notices.empty());
    screen->finish_era();
    EXPECT_TRUE(shown());
    run_ms(50);
    EXPECT_FALSE(shown()) << "the twenty seconds were used up by the era load";
    EXPECT_EQ(notices, std::vector<std::string>{V46Loading::TIMED_OUT});
}

TEST_F(LoadingTest, TheConnectionWaitLastsMoreThanTwentySecondsNotExactlyTwenty) {
    screen->begin("Connecting…");
    const int64_t started = screen->started_ms;
    // A tree step does not move the manual clock, so this frame runs at exactly 20000 ms and the
    // screen stays. One more millisecond closes it: the comparison is strictly greater.
    clock->advance_usec(20'000'000);
    tree->step(0.016);
    ASSERT_EQ(now() - started, 20000);
    EXPECT_TRUE(shown());
    clock->advance_usec(1'000);
    tree->step(0.016);
    EXPECT_FALSE(shown());
}

TEST_F(LoadingTest, ATimedOutWaitHeldByARiftTransferSaysItsMessageOnceWhenItCloses) {
    screen->begin("Connecting…");
    rifts->transition_in_progress = true;
    // The limit passes at 20 seconds, but the screen cannot close until the transfer ends. A
    // notice sent on every refused attempt would pile up over the last second, so it has to wait
    // for the close.
    run_ms(21000);
    EXPECT_TRUE(shown()) << "the transfer holds the screen";
    EXPECT_TRUE(notices.empty()) << "nothing is said while the screen cannot close";
    rifts->transition_in_progress = false;
    run_ms(500);
    EXPECT_FALSE(shown());
    EXPECT_EQ(notices, std::vector<std::string>{V46Loading::TIMED_OUT});
}

TEST_F(LoadingTest, TheShownScreenKeepsClicksFromTheGameBeneath) {
    engine::Gui& gui = tree->service<engine::Gui>();
    auto* button = tree->root()->add_new<engine::Button>("GameButton", "Play");
    button->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    int presses = 0;
    button->pressed.connect([&presses] { ++presses; });
    auto click = [&] {
        engine::InputEvent e;
        e.kind = engine::InputKind::MouseButton;
        e.index = engine::MOUSE_LEFT;
        e.position = glm::vec2(gui.window_size()) * 0.05f; // clear of the column: only the backdrop
        // A click is a press followed by a release, and the pair must count as one press of the
        // button.
        for (const bool pressed : {true, false}) {
            e.pressed = pressed;
            tree->push_input(e);
        }
        tree->step(0.016);
    };
    screen->begin("Connecting…");
    click();
    EXPECT_EQ(presses, 0);
    screen->finish();
    click();
    EXPECT_EQ(presses, 1) << "the hidden screen lets the click through";
}

TEST_F(LoadingTest, ThePulseRedrawsAtMostEveryHundredMillisecondsAndNeverHeadless) {
    for (const bool headless : {false, true}) {
        start(headless);
        screen->begin("Loading era…", true);
        const uint64_t before = forced_draws();
        // A hundred pulses 10 ms apart cover 1000 ms, and one draw per 100 ms makes 10. The tree
        // is not stepped here, so the counted frames come from pulse() alone.
        for (int i = 0; i < 100; ++i) {
            clock->advance_usec(10'000);
            screen->pulse();
        }
        EXPECT_EQ(forced_draws() - before, headless ? 0u : 10u) << "headless " << headless;
        // The clock has not moved since the last pulse, so passing true skips the 100 ms gap. It
        // does not override the headless rule.
        screen->pulse(true);
        EXPECT_EQ(forced_draws() - before, headless ? 0u : 11u) << "headless " << headless;
        screen->restore_3d();
        // 200 ms is twice the gap, so what holds this pulse back is the returned 3D view and not
        // the rate limit.
        clock->advance_usec(200'000);
        screen->pulse();
        EXPECT_EQ(forced_draws() - before, headless ? 0u : 11u) << "no forced draws once 3D is given back";
    }
}

TEST_F(LoadingTest, TheLayoutFollowsTheScreenSize) {
    struct Case {
        glm::ivec2 canvas;
        float icon;
        float caption;
        int separation;
    };
    // The rows fit an icon of the canvas height less 320, kept between 128 and 744: 720 gives 400,
    // 1200 gives 880 and so 744. The caption fits the width less 48, kept between 160 and 480: 400
    // gives 352, 150 gives 160.
    const std::vector<Case> cases = {
        {{1280, 720}, 400.0f, 480.0f, 24},
        {{1920, 1200}, 744.0f, 480.0f, 24},
        {{400, 500}, 180.0f, 352.0f, 12},
        {{150, 300}, 128.0f, 160.0f, 12},
    };
    for (const Case& c : cases) {
        tree->service<engine::Gui>().set_content_scale_size(c.canvas);
        screen->begin("Loading era…");
        // No frame runs between the rows and the screen stays open, so the layout is brought up to
        // date here before the sizes are read.
        screen->root->ensure_layout();
        EXPECT_EQ(screen->icon->get_custom_minimum_size(), glm::vec2(c.icon, c.icon)) << c.canvas.x;
        EXPECT_EQ(screen->caption->get_custom_minimum_size().x, c.caption) << c.canvas.x;
        EXPECT_EQ(screen->column->get_theme_constant("separation"), c.separation) << c.canvas.x;
    }
}

TEST_F(LoadingTest, TheDedicatedServerBuildsNothing) {
    // With this argument begin() must do nothing, not even turn 3D off, as there is no root to
    // show and no processing that could end the wait.
    start(true, {"--server"});
    EXPECT_FALSE(screen->root);
    EXPECT_FALSE(screen->is_processing());
    screen->begin("Loading era…", true);
    EXPECT_FALSE(screen->active);
    EXPECT_TRUE(tree->service<engine::RenderScene>().is_3d_enabled());
}

} // namespace

namespace {

// What the interface records for the screen: the opaque backdrop over the whole canvas, the icon, the ring's
// shader quad with its phase and the caption's text, all on layer 200 above a control of the game.
TEST_F(LoadingTest, TheScreenIsRecordedAboveTheGameWithIconRingAndCaption) {
    start(false);
    tree->root()->add_new<engine::ColorRect>("GameHud", engine::Color::hex("#ff0000"))->set_size({50.0f, 50.0f});
    screen->begin("Loading era…", true);
    clock->advance_usec(200'000);
    // No tree step runs before the recording, so this call has to bring the ring up to date: 200
    // ms at 0.0045 gives the phase 0.9 checked below.
    screen->pulse();
    engine::Canvas canvas;
    tree->service<engine::Gui>().record(canvas);
    const auto& commands = canvas.commands();
    // Finds the first matching command. The list is in drawing order, so comparing two results
    // tells which is painted later. They stay valid because the canvas is not recorded again.
    auto first = [&](engine::CanvasCommand::Kind kind, auto&& wanted) {
        return std::find_if(commands.begin(), commands.end(),
                            [&](const engine::CanvasCommand& c) { return c.kind == kind && wanted(c); });
    };
    const auto hud = first(engine::CanvasCommand::Kind::Rect,
                           [](const auto& c) { return c.color == engine::Color::hex("#ff0000"); });
    const auto backdrop = first(engine::CanvasCommand::Kind::Rect,
                                [](const auto& c) { return c.color == engine::Color::hex("#07131c"); });
    ASSERT_NE(hud, commands.end());
    ASSERT_NE(backdrop, commands.end());
    EXPECT_LT(hud, backdrop) << "the screen is drawn over the game's interface";
    EXPECT_EQ(backdrop->rect.size, tree->service<engine::Gui>().canvas_size());

    const auto icon = first(engine::CanvasCommand::Kind::Texture, [](const auto&) { return true; });
    ASSERT_NE(icon, commands.end());
    EXPECT_EQ(icon->rect.size.x, icon->rect.size.y) << "kept in proportion";
    const auto ring = first(engine::CanvasCommand::Kind::Shader, [](const auto&) { return true; });
    ASSERT_NE(ring, commands.end());
    EXPECT_EQ(ring->rect.size, glm::vec2(96.0f, 96.0f));
    const auto* phase = ring->material->get_shader_parameter("phase");
    ASSERT_NE(phase, nullptr);
    EXPECT_NEAR(std::get<float>(*phase), 0.9f, 1e-4f);
    EXPECT_GT(ring->rect.position.y, icon->rect.position.y);

    if (engine::default_font()) {
        // The title above the ring, the caption below it.
        std::vector<float> lines;
        for (const auto& c : commands) {
            if (c.kind == engine::CanvasCommand::Kind::Text) {
                lines.push_back(c.rect.position.y);
            }
        }
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_LT(lines[0], ring->rect.position.y);
        EXPECT_GT(lines[1], ring->rect.position.y);
    }
}

} // namespace
