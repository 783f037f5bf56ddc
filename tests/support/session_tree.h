// Test helper: a scene tree with the network add-on playing solo, hosting for an online client's session, or
// hosting as the dedicated server, for tests that compare the sides of one game in one process.
#pragma once

#include <memory>
#include <string>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"

namespace testing_env {

enum class Session { Solo, Online, Dedicated };

struct SessionTree {
    engine::SceneTree tree;
    V7Network* network = nullptr;

    explicit SessionTree(Session session) {
        network = tree.add_autoload(std::make_unique<V7Network>());
        if (session == Session::Solo) {
            return;
        }
        // Another process may take a free port before the host binds it, so a few are tried.
        for (int attempt = 0; attempt < 5 && !network->active(); ++attempt) {
            ScopedEnv env("VMN_SERVER_PORT", std::to_string(free_udp_port()));
            network->host_game(session == Session::Dedicated);
        }
    }
};

} // namespace testing_env
