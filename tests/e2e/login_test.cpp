// The real dedicated server and a headless game client on loopback: the client's first login makes its account
// under the digest of its device token, on the Nexus, in the server's ledger file; the client then holds its
// profile and keeps the resume secret for that server.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "addons/network/v7_network.h"
#include "engine/core/config_file.h"
#include "engine/core/crypto.h"
#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "game/online/v9_world.h"
#include "game/root/singletons.h"
#include "tests/e2e/local_server.h"
#include "tests/support/process.h"
#include "tests/support/test_env.h"

using namespace std::chrono_literals;
using engine::Variant;

namespace {

using Login = testing_env::LocalServerTest;

TEST_F(Login, AFirstLoginWritesAFreshAccountOnTheNexus) {
    ASSERT_EQ(network->join_game("127.0.0.1:" + std::to_string(port)), V7Network::OK);
    const std::string id = engine::sha256_hex(V9World::token());
    Variant account;
    ASSERT_TRUE(step_until([&] {
        const Variant written = ledger();
        account = engine::field(engine::field(written, "accounts"), id);
        return account.is_object();
    })) << server->err();

    EXPECT_EQ(account["coins"], 200);
    EXPECT_EQ(account["weapon"], "sword");
    EXPECT_EQ(account["last_message"], "Profil online pregătit.");
    EXPECT_EQ(account["v32_map"], "nexus");
    EXPECT_EQ(account["era"], 0);
    EXPECT_EQ(account["v32_last_world"], (Variant{{"era", 0}, {"position", Variant::array({-21, 1, 15})}}));
    const std::string secret = engine::text_field(account, "v42_resume_secret");
    EXPECT_EQ(secret.size(), 64u);
    EXPECT_EQ(secret.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_TRUE(network->active()) << "the session goes on after the login";

    auto* world = client.find<V9World>();
    ASSERT_TRUE(step_until([&] { return world->profile_ready; })) << server->err();
    EXPECT_EQ(world->profile["coins"], 200);
    EXPECT_EQ(engine::text_field(world->profile, "v42_server_epoch").size(), 32u);
    for (const char* receipt : {"v60_arena_receipts", "v55_bot_receipts", "v47_reward_receipts", "v49_loss_receipts"}) {
        EXPECT_FALSE(world->profile.contains(receipt)) << receipt;
    }
    engine::ConfigFile store;
    ASSERT_EQ(store.load(engine::user_path(V9World::RESUME_FILE)), "");
    const std::string key = "127.0.0.1:" + std::to_string(port) + ":" + id;
    EXPECT_EQ(store.get_value("sessions", key), secret) << "kept for this server and device";

    network->leave_game();
    EXPECT_TRUE(server->running()) << server->err();
}

} // namespace
