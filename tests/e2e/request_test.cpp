// The real dedicated server and a headless game client on loopback: one numbered request of the signed-in
// client is applied and written by the server, which sends the new profile and then the reply; the profile
// clears the client's request in flight.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "addons/network/v7_network.h"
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

class Request : public testing_env::LocalServerTest {
protected:
    V9World* world = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LocalServerTest::SetUp());
        world = client.find<V9World>();
    }

    // This client's account in the server's ledger file as it is now; null while it cannot be read.
    Variant written_account() const {
        return engine::field(engine::field(ledger(), "accounts"), engine::sha256_hex(V9World::token()));
    }
};

TEST_F(Request, ACosmeticIsWrittenThenProfiledThenConfirmed) {
    ASSERT_EQ(network->join_game("127.0.0.1:" + std::to_string(port)), V7Network::OK);
    ASSERT_TRUE(step_until([&] { return world->profile_ready; })) << server->err();
    const int64_t before = engine::int_field(world->profile, "seq");

    std::vector<std::string> order;
    world->profile_received.connect(
        world->life(), [&] { order.push_back("profile " + std::to_string(engine::int_field(world->profile, "seq"))); });
    world->operation_finished.connect(world->life(), [&](int64_t seq, bool ok, const std::string& message) {
        order.push_back("reply " + std::to_string(seq) + (ok ? " ok " : " refused ") + message);
    });
    ASSERT_TRUE(world->request("v46_cosmetic", {{"id", "chrono_emerald"}}));
    EXPECT_EQ(engine::int_field(world->pending, "seq"), before + 1);

    ASSERT_TRUE(step_until([&] { return order.size() >= 2; })) << server->err();
    const std::string seq = std::to_string(before + 1);
    EXPECT_EQ(order, (std::vector<std::string>{"profile " + seq, "reply " + seq + " ok " + V9World::CONFIRMED}));
    EXPECT_TRUE(world->pending.is_null()) << "the profile cleared it";
    EXPECT_EQ(world->profile["v46_cosmetic"], "chrono_emerald");

    const Variant account = written_account();
    EXPECT_EQ(account["seq"], before + 1);
    EXPECT_EQ(account["v46_cosmetic"], "chrono_emerald");
    EXPECT_EQ(account["last_message"], V9World::CONFIRMED);

    network->leave_game();
    EXPECT_TRUE(server->running()) << server->err();
}

} // namespace
