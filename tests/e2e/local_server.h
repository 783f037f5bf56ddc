// The real dedicated server started on a free loopback port in its own folders, and one headless game client in
// this process, stepped frame by frame until a condition holds.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "addons/network/v7_network.h"
#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "game/online/v9_world.h"
#include "game/online/v9_world_journal.h"
#include "game/root/singletons.h"
#include "tests/support/game_process.h"
#include "tests/support/ports.h"
#include "tests/support/process.h"
#include "tests/support/test_env.h"

namespace testing_env {

class LocalServerTest : public ::testing::Test {
protected:
    static constexpr std::chrono::seconds START_LIMIT{30};
    static constexpr std::chrono::seconds DEADLINE{20};
    static constexpr double FRAME = 1.0 / 60.0;

    UserDir user_dir;
    TempDir server_dir;
    TempDir work_dir;
    int port = free_udp_port();
    std::unique_ptr<Process> server;
    engine::SceneTree client;
    V7Network* network = nullptr;

    void SetUp() override {
        ASSERT_GT(port, 0);
        std::vector<std::string> args{QUARNEL_BINARY, "--server"};
        const std::vector<std::string> more = extra_server_args();
        args.insert(args.end(), more.begin(), more.end());
        server = std::make_unique<Process>(args, clean_start_env(server_dir.path(), work_dir.path(), port));
        ASSERT_TRUE(server->started());
        ASSERT_TRUE(server->wait_for_output(
            [](const std::string& out) { return out.find("V10_SERVER_READY") != std::string::npos; }, START_LIMIT))
            << server->err();
        singletons::add_all(client);
        network = client.find<V7Network>();
    }

    // Arguments a suite adds to the server's command line.
    virtual std::vector<std::string> extra_server_args() const { return {}; }

    // The server's ledger file as it is now, with its journal replayed as a restart would; null while it
    // cannot be read.
    engine::Variant ledger() const {
        std::string text;
        engine::Variant parsed;
        const std::filesystem::path file = server_dir.path() / V9World::LEDGER_FILE;
        if (!engine::read_file(file, text) || !engine::parse_json(text, parsed, {size_t{64} << 20, 64})) {
            return nullptr;
        }
        v9_journal::replay_file(file.string() + ".journal", parsed);
        return parsed;
    }
    bool step_until(const std::function<bool()>& done) { return step_trees_until({&client}, done, FRAME, DEADLINE); }
};

} // namespace testing_env
