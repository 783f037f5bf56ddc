// A client as the player runs it, for tests: a tree with a display on SDL's offscreen driver, the GL renderer
// the window puts in drawing every frame, all the game's services, frames driven one at a time on an injected
// clock, and the texts the game says. The per-user folder lasts for the whole test, so a second tree continues
// what the first one saved.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/packed/scene_loader.h"
#include "engine/platform/window.h"
#include "game/core/game.h"
#include "game/root/singletons.h"
#include "tests/support/offscreen_gl.h"
#include "tests/support/test_env.h"

namespace testing_env {

class ClientRun : public ::testing::Test {
protected:
    UserDir user_dir;
    GlDriverLeaksIgnored ignore_gl_driver_leaks;
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::SceneTree> tree;
    Game* game = nullptr;
    std::vector<std::string> said;

    // The window, or a skip when the offscreen driver cannot open one.
    void open_window(const char* title, int width, int height) {
        std::string error;
        window = open_offscreen_window(
            {.title = title, .width = width, .height = height, .resizable = false, .vsync = false}, &error);
        if (!window) {
            GTEST_SKIP() << error;
        }
    }
    // A fresh tree with every service, drawing through the window; the old tree goes first.
    void start_tree() {
        tree.reset();
        tree = std::make_unique<engine::SceneTree>(
            engine::SceneTreeOptions{.user_args = {}, .headless = false, .clock = clock});
        singletons::add_all(*tree);
        game = tree->find<Game>();
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(game->data_error.empty()) << game->data_error;
        tree->set_frame_hooks(window.get());
        game->notice.connect([this](const std::string& text, const std::string&) { said.push_back(text); });
    }
    // One frame of 16 ms. A scene read on the loader's worker is ready by the next frame, however busy the
    // machine is.
    void frame() {
        clock->advance_usec(16000);
        if (auto* loader = tree->find<engine::SceneLoader>()) {
            loader->wait_for_worker();
        }
        tree->step(1.0 / 60.0);
    }
    void TearDown() override {
        tree.reset(); // its GL renderer goes while the context still exists
        window.reset();
    }
};

} // namespace testing_env
