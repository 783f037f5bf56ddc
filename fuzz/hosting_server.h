// The fuzz targets' hosting server: every singleton in a headless tree on a manual clock, the rooms beside them,
// and the network add-on hosting on a free port, so that requests reach the ledger as a client's would.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "addons/network/v7_network.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "fuzz/user_folder.h"
#include "game/online/v44_rooms_standin.h"
#include "game/online/v9_world.h"
#include "game/root/singletons.h"

namespace fuzz_support {

struct HostingServer {
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::SceneTree> tree;
    V7Network* network = nullptr;
    V9World* world = nullptr;
    V44Rooms* rooms = nullptr;
    HostingServer() {
        user_folder();
        tree = std::make_unique<engine::SceneTree>(engine::SceneTreeOptions{{}, true, clock});
        singletons::add_all(*tree);
        rooms = tree->add_autoload(std::make_unique<V44Rooms>());
        network = tree->find<V7Network>();
        world = tree->find<V9World>();
        for (int attempt = 0; attempt < 50 && !network->active(); ++attempt) {
            ::setenv("VMN_SERVER_PORT", std::to_string(20000 + std::rand() % 40000).c_str(), 1);
            network->host_game(true);
        }
        if (!network->active()) {
            std::abort();
        }
    }
};

} // namespace fuzz_support
