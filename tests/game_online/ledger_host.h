// A personal host on an injected clock with every autoload of the game, restartable over the same data folder.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "engine/core/clock.h"
#include "engine/core/files.h"
#include "engine/core/scene_tree.h"
#include "game/arena/v15_leaderboard_standin.h"
#include "game/online/v44_rooms_standin.h"
#include "game/online/v71_durable.h"
#include "game/online/v9_world.h"
#include "game/online/v9_world_journal.h"
#include "game/root/singletons.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"

namespace testing_env {

inline const std::string ALICE(64, 'a');
inline const std::string BOB(64, 'b');

class LedgerTest : public ::testing::Test {
protected:
    testing_env::UserDir user_dir;
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::SceneTree> tree;
    V9World* world = nullptr;

    void SetUp() override { start(); }

    // A fresh process: a new tree over the same data folder, not yet hosting.
    void start() {
        world = nullptr;
        tree = std::make_unique<engine::SceneTree>(engine::SceneTreeOptions{{}, true, clock});
        singletons::add_all(*tree);
        tree->add_autoload(std::make_unique<V44Rooms>());
        tree->add_autoload(std::make_unique<V15Leaderboard>());
        world = tree->find<V9World>();
    }
    // Starts hosting, which prepares the ledger.
    void host() {
        auto* network = tree->find<V7Network>();
        for (int attempt = 0; attempt < 5 && !network->active(); ++attempt) {
            const int port = testing_env::free_udp_port();
            ASSERT_GT(port, 0);
            testing_env::ScopedEnv env("VMN_SERVER_PORT", std::to_string(port));
            network->host_game(true);
        }
        ASSERT_TRUE(network->active() && network->multiplayer.is_server());
    }
    std::filesystem::path main_file() const { return engine::user_path(V9World::LEDGER_FILE); }
    std::filesystem::path backup_file() const { return main_file().string() + ".bak"; }
    // What a restart would load from the file: the ledger file is its snapshot with the journal replayed.
    engine::Variant on_disk(const std::filesystem::path& file) const {
        engine::Variant ledger = V9World::read_candidate(file);
        if (file == main_file() && ledger.is_object()) {
            v9_journal::replay_file(V9World::journal_path(), ledger);
        }
        return ledger;
    }
};

// The same host, hosting from the start, with its durable commit queue and a frame after some milliseconds.
class HostedLedgerTest : public LedgerTest {
protected:
    V71Durable* durable = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LedgerTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(host());
        ASSERT_TRUE(world->prepared());
        durable = tree->find<V71Durable>();
        ASSERT_NE(durable, nullptr);
    }
    void frame_after(int64_t ms) {
        clock->advance_usec(ms * 1000);
        tree->step(0.0);
    }
};

} // namespace testing_env
