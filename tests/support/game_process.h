// Test helper: one whole game process in a tree of its own (every game service, and the network add-on they
// installed the game's rules on), for tests that put a server and clients on loopback in one test process.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "game/core/singletons.h"
#include "game/online/v9_world.h"

namespace testing_env {

struct GameProcess {
    engine::SceneTree tree;
    V7Network* network = nullptr;

    explicit GameProcess(std::vector<std::string> args = {})
        : tree(engine::SceneTreeOptions{std::move(args), true, {}}) {
        singletons::add_all(tree);
        network = tree.autoload<V7Network>();
    }
    int id() const { return network->multiplayer.get_unique_id(); }
    V9World& world() { return *tree.autoload<V9World>(); }
};

} // namespace testing_env
