// Test helper for the game's suites: a fresh per-user folder and a scene tree with every autoload of the game.
// Header only, as the engine's suites link no game code.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/online/v9_world.h"
#include "game/root/singletons.h"
#include "game/world/world.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"

namespace testing_env {

// A world root on its title zone whatever the game's state, for tests of rules that need a world root but no
// era load: a started game's world root asks the rift service for the saved era as it enters the tree.
inline QNWorld* add_idle_world(engine::SceneTree& tree) {
    Game* game = tree.find<Game>();
    const bool started = game != nullptr && game->started;
    if (game != nullptr) {
        game->started = false;
    }
    auto* world = tree.root()->add_new<QNWorld>();
    if (game != nullptr) {
        game->started = started;
    }
    return world;
}

class GameTreeTest : public ::testing::Test {
protected:
    UserDir user_dir;
    engine::SceneTree tree;
    Game* game = nullptr;

    // Fixtures that build on this one call it first, through ASSERT_NO_FATAL_FAILURE.
    void SetUp() override {
        singletons::add_all(tree);
        game = tree.find<Game>();
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(game->data_error.empty()) << game->data_error;
    }

    // A personal host: the add-on's session is up, so the rules treat the player as online. A few ports are
    // tried, as another process may take a free one before the host binds it.
    void go_online(bool profile_ready = true) {
        auto* network = tree.find<V7Network>();
        for (int attempt = 0; attempt < 5 && !network->active(); ++attempt) {
            const int port = free_udp_port();
            ASSERT_GT(port, 0);
            ScopedEnv env("VMN_SERVER_PORT", std::to_string(port));
            network->host_game(false);
        }
        ASSERT_TRUE(network->active());
        tree.find<V9World>()->profile_ready = profile_ready;
    }
};

// A started game with an idle world root, keeping what the game says and how often its state changed.
class PlayingWorldTest : public GameTreeTest {
protected:
    QNWorld* world = nullptr;
    std::vector<std::string> notices;
    int changes = 0;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        game->started = true;
        world = add_idle_world(tree);
        game->notice.connect([this](const std::string& text, const std::string&) { notices.push_back(text); });
        game->changed.connect([this] { ++changes; });
    }

    std::string last_notice() const { return notices.empty() ? "" : notices.back(); }
};

} // namespace testing_env
