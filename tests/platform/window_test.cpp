// The window on SDL's offscreen video driver: a GL 3.3 core context, a presented frame, SDL's events as the
// tree's input events, the app's trips to the background among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <SDL.h>
#include <epoxy/gl.h>

#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/platform/window.h"
#include "tests/support/offscreen_gl.h"
#include "tests/support/test_env.h"

namespace {

// Keeps a copy of each event handed to it, in order of arrival, so a case can step the tree first
// and look at the events afterwards.
class Recorder : public engine::Node {
public:
    Recorder() { set_process_input(true); }
    std::vector<engine::InputEvent> events;

protected:
    void _input(const engine::InputEvent& event) override { events.push_back(event); }
};

// Gives each case a window of its own and a tree that steps with it. A skip in SetUp keeps the
// case's body from running, but TearDown still runs, with both pointers null, which reset()
// accepts.
class OffscreenWindow : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        window = testing_env::open_offscreen_window({.title = "test", .width = 320, .height = 200}, &error);
        if (!window) {
            GTEST_SKIP() << error;
        }
        engine::SceneTreeOptions options;
        options.headless = false;
        tree = std::make_unique<engine::SceneTree>(std::move(options));
        input = tree->add_autoload(std::make_unique<engine::Input>());
        recorder = tree->root()->add_new<Recorder>();
        // The tree gets a plain pointer and does not own the window, which therefore has to
        // outlive it.
        tree->set_frame_hooks(window.get());
    }
    void TearDown() override {
        // The tree goes first because it was given the window's pointer; input and recorder point
        // at nodes it owns and dangle from here on.
        tree.reset();
        window.reset();
    }

    // Declared first and so destroyed last, after the window and the tree.
    testing_env::GlDriverLeaksIgnored ignore_gl_driver_leaks;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::SceneTree> tree;
    engine::Input* input = nullptr;
    Recorder* recorder = nullptr;
};

} // namespace

TEST_F(OffscreenWindow, OpensACoreContextAndPresentsFrames) {
    EXPECT_GE(epoxy_gl_version(), 33);
    EXPECT_EQ(window->size(), glm::ivec2(320, 200));
    tree->step(1.0 / 60.0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // An empty frame is the dark sky colour, not black.
    unsigned char px[4] = {};
    // The middle of the 320 by 200 window. The tolerance of 1 below leaves room for rounding to
    // eight bits.
    glReadPixels(160, 100, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_NEAR(px[0], 26, 1);
    EXPECT_NEAR(px[1], 36, 1);
    EXPECT_NEAR(px[2], 56, 1);
}

TEST_F(OffscreenWindow, SdlEventsBecomeInputEvents) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_W;
    key.key.keysym.sym = SDLK_w;
    SDL_PushEvent(&key);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 77;
    // SDL gives finger positions as fractions of the window: 0.5 of 320 and 0.25 of 200 make the
    // (160, 50) expected below.
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    SDL_PushEvent(&finger);
    SDL_Event back{};
    back.type = SDL_KEYDOWN;
    // The back button arrives as a key press too, yet it must come out as Back and not as a second
    // Key.
    back.key.keysym.sym = SDLK_AC_BACK;
    SDL_PushEvent(&back);
    tree->step(1.0 / 60.0);

    EXPECT_TRUE(input->is_key_pressed(engine::KEY_W));
    std::vector<engine::InputKind> kinds;
    for (const auto& e : recorder->events) {
        kinds.push_back(e.kind);
    }
    using K = engine::InputKind;
    // The window may add focus changes of its own; the pushed events keep their order.
    std::erase_if(kinds, [](K k) { return k == K::FocusGained || k == K::FocusLost; });
    // An assertion rather than an expectation: the search below dereferences its result, which is
    // valid only if a TouchDown is there.
    ASSERT_EQ(kinds, (std::vector<K>{K::Key, K::TouchDown, K::Back}));
    const auto& touch = *std::find_if(recorder->events.begin(), recorder->events.end(),
                                      [](const auto& e) { return e.kind == K::TouchDown; });
    // The finger's SDL id was 77; the event carries a small index instead, 0 for the first finger
    // down.
    EXPECT_EQ(touch.index, 0);
    EXPECT_EQ(touch.position, glm::vec2(160.0f, 50.0f));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    tree->step(1.0 / 60.0);
    // Nothing changed the tree's handling of close requests here, so SDL's quit event alone ends
    // it, with exit code 0.
    EXPECT_TRUE(tree->quit_requested());
    EXPECT_EQ(tree->exit_code(), 0);
}

TEST_F(OffscreenWindow, ACloseRequestTakenOverWaitsForItsTaker) {
    // With this off the request still reaches the nodes as a Quit event, but the tree does not
    // mark itself as quitting.
    tree->set_auto_accept_quit(false);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    tree->step(1.0 / 60.0);
    EXPECT_FALSE(tree->quit_requested());
    EXPECT_TRUE(std::any_of(recorder->events.begin(), recorder->events.end(),
                            [](const auto& e) { return e.kind == engine::InputKind::Quit; }));
}

TEST_F(OffscreenWindow, TheAppGoingToTheBackgroundIsHandledBeforeTheEventsAfterIt) {
    const auto push = [](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
    };
    push(SDL_APP_WILLENTERBACKGROUND);
    push(SDL_MOUSEWHEEL);
    push(SDL_APP_DIDENTERFOREGROUND);
    using K = engine::InputKind;
    // Empties the recorder as it reads, so each call returns only what came since the last one.
    // Focus changes are left out, as the window may add its own.
    const auto kinds = [&] {
        std::vector<K> seen;
        for (const auto& e : recorder->events) {
            if (e.kind != K::FocusGained && e.kind != K::FocusLost) {
                seen.push_back(e.kind);
            }
        }
        recorder->events.clear();
        return seen;
    };
    // A phone may stop the app inside SDL's next pump: the frame that reads the background event ends its
    // reading there, so the tree has acted on it first.
    tree->step(1.0 / 60.0);
    EXPECT_EQ(kinds(), std::vector<K>{K::AppBackground});
    tree->step(1.0 / 60.0);
    // The wheel and foreground events stayed queued during the first step; the second delivers
    // both, still in the order pushed.
    EXPECT_EQ(kinds(), (std::vector<K>{K::MouseWheel, K::AppForeground}));
}
