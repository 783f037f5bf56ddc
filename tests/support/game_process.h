// Test helper: one whole game process in a tree of its own (every game service, and the network add-on they
// installed the game's rules on), for tests that put a server and clients on loopback in one test process.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "game/online/v9_world.h"
#include "game/root/singletons.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"

namespace testing_env {

struct GameProcess {
    engine::SceneTree tree;
    V7Network* network = nullptr;

    explicit GameProcess(std::vector<std::string> args = {})
        : tree(engine::SceneTreeOptions{std::move(args), true, {}}) {
        singletons::add_all(tree);
        network = tree.find<V7Network>();
    }
    int id() const { return network->multiplayer.get_unique_id(); }
    V9World& world() { return *tree.find<V9World>(); }
};

// Hosts a dedicated server (or a personal host) on a free loopback port, trying a few in case another process
// takes one first.
inline bool host_on_free_port(V7Network& network, bool dedicated = true) {
    for (int attempt = 0; attempt < 5 && !network.active(); ++attempt) {
        const int port = free_udp_port();
        if (port > 0) {
            ScopedEnv env("VMN_SERVER_PORT", std::to_string(port));
            network.host_game(dedicated);
        }
    }
    return network.active();
}

// Steps every tree one frame at a time, with a short real pause for the transport, until done holds; false when
// the deadline passes first.
inline bool step_trees_until(const std::vector<engine::SceneTree*>& trees, const std::function<bool()>& done,
                             double frame = 1.0 / 60.0, std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        for (engine::SceneTree* tree : trees) {
            tree->step(frame);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace testing_env
