// A production server on an injected clock with every game service, hosting on loopback, whose storage is the
// in-process FakeStorage.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "game/arena/v15_leaderboard_standin.h"
#include "game/online/v44_rooms_standin.h"
#include "game/online/v71_durable.h"
#include "game/online/v9_world.h"
#include "game/root/singletons.h"
#include "game/server_ops/v45_production.h"
#include "tests/support/fake_storage.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"

namespace testing_env {

// Runs a production server in the test process, with time, storage and data folder all under the
// test's control. A test calls start, then host, and moves on with step_ms; calling start again
// acts as a restart that finds what the storage kept. The service pointers belong to the current
// tree and are looked up anew by each start. Members are destroyed in reverse order, so the tree
// goes before the storage, clock and folders declared above it.
class ProductionHost : public ::testing::Test {
protected:
    UserDir user_dir;
    TempDir data_dir;
    ScopedEnv data_env{"VMN_DATA_DIR", data_dir.path().string()};
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    std::shared_ptr<FakeStorage> storage = std::make_shared<FakeStorage>();
    std::unique_ptr<engine::SceneTree> tree;
    V45Production* production = nullptr;
    V9World* world = nullptr;
    V71Durable* durable = nullptr;
    V7Network* network = nullptr;

    // A fresh process over the same storage, not yet hosting.
    void start(const engine::Variant& config = engine::Variant::object()) {
        // Ends the old services before new ones are made; assigning alone would build the new tree
        // first.
        tree.reset();
        tree = std::make_unique<engine::SceneTree>(engine::SceneTreeOptions{{"--server"}, true, clock});
        singletons::add_all(*tree);
        tree->add_autoload(std::make_unique<V44Rooms>());
        tree->add_autoload(std::make_unique<V15Leaderboard>());
        production = tree->find<V45Production>();
        world = tree->find<V9World>();
        durable = tree->find<V71Durable>();
        network = tree->find<V7Network>();
        production->config = config;
        production->log_path = data_dir.path() / "events.jsonl";
        storage->attach(*production);
    }
    // Hosting loads the ledger from the storage.
    void host() {
        // A port found free may be taken before the server binds it, so up to five are tried.
        for (int attempt = 0; attempt < 5 && !network->active(); ++attempt) {
            const int port = free_udp_port();
            ASSERT_GT(port, 0);
            ScopedEnv env("VMN_SERVER_PORT", std::to_string(port));
            network->host_game(true);
        }
        ASSERT_TRUE(network->active() && network->multiplayer.is_server());
    }
    void step_ms(int64_t ms) {
        // The clock moves first, so the step already sees the new time: 250 ms is 250000
        // microseconds and a 0.25 s step.
        clock->advance_usec(ms * 1000);
        tree->step(static_cast<double>(ms) / 1000.0);
    }
    // Collects the running background save.
    void settle() { ASSERT_TRUE(production->finish_background_save(true)); }
};

} // namespace testing_env
