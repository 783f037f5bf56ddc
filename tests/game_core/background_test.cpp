// Game on SDL's offscreen video driver: the app going to the background saves the game and pauses its music,
// coming back resumes it.
#include <gtest/gtest.h>

#include <memory>

#include <SDL.h>

#include "engine/audio/audio.h"
#include "engine/core/scene_tree.h"
#include "engine/platform/window.h"
#include "game/core/game.h"
#include "game/root/singletons.h"
#include "tests/support/offscreen_gl.h"
#include "tests/support/test_env.h"

TEST(OffscreenGame, TheGameSavesWhenTheAppGoesToTheBackgroundAndResumesItsMusicOnReturn) {
    testing_env::GlDriverLeaksIgnored ignore_gl_driver_leaks;
    testing_env::UserDir user_dir;
    std::string error;
    auto window = testing_env::open_offscreen_window({.title = "test", .width = 320, .height = 200}, &error);
    if (!window) {
        GTEST_SKIP() << error;
    }
    engine::SceneTreeOptions options;
    options.headless = false;
    auto tree = std::make_unique<engine::SceneTree>(std::move(options));
    singletons::add_all(*tree);
    Game* game = tree->find<Game>();
    tree->set_frame_hooks(window.get());
    ASSERT_TRUE(game->new_game());
    ASSERT_FALSE(game->has_save());
    ASSERT_TRUE(game->music);
    ASSERT_TRUE(game->music->playing());

    SDL_Event away{};
    away.type = SDL_APP_WILLENTERBACKGROUND;
    SDL_PushEvent(&away);
    tree->step(1.0 / 60.0);
    EXPECT_TRUE(game->has_save());
    EXPECT_TRUE(game->music->paused());

    SDL_Event back{};
    back.type = SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&back);
    // SDL first hands out what was left of the frame that stopped at the background event.
    for (int frame = 0; frame < 3 && game->music->paused(); ++frame) {
        tree->step(1.0 / 60.0);
    }
    EXPECT_FALSE(game->music->paused());
    tree.reset(); // its GL renderer goes while the context still exists
}
