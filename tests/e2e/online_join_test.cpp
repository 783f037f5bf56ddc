// The real dedicated server and headless game clients in this process, on loopback: joining by address, by
// link and by invitation code, seeing each other's rows, and leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

#include "addons/network/v7_network.h"
#include "engine/core/crypto.h"
#include "engine/core/scene_tree.h"
#include "game/root/singletons.h"
#include "tests/support/ports.h"
#include "tests/support/process.h"
#include "tests/support/test_env.h"

using namespace std::chrono_literals;
using testing_env::Process;

namespace {

constexpr auto START_LIMIT = 30s;
// Wall-clock limit of a single step_until call, not of a whole test: a test with several waits may
// take several times as long.
constexpr auto DEADLINE = 20s;
constexpr double FRAME = 1.0 / 60.0;

// Both markers must have been printed, in either order, so SetUp does not go on between the two.
bool ready(const std::string& out) {
    return out.find("V10_SERVER_READY") != std::string::npos && out.find("V18_DATA_DIR") != std::string::npos;
}

// A headless game client with every service of the game, keeping what its add-on announced.
struct Client {
    engine::SceneTree tree;
    V7Network* network = nullptr;
    std::vector<bool> started;
    std::vector<int> joined;
    std::vector<std::string> ended;

    Client() {
        singletons::add_all(tree);
        network = tree.find<V7Network>();
        // The handlers capture this, so a Client has to stay at its address while its tree lives;
        // the tests hand it around by pointer.
        network->session_started.connect([this](bool host) { started.push_back(host); });
        network->player_joined.connect([this](int peer) { joined.push_back(peer); });
        network->session_ended.connect([this](const std::string& reason) { ended.push_back(reason); });
    }
    int id() const { return network->multiplayer.get_unique_id(); }
    // A started signal alone is not enough. The id must be above 1, which is the server's own peer
    // id, and this client must both hold its own row and have heard its own join announced. The
    // tests read rows and ids right after this turns true.
    bool in_session() const {
        return !started.empty() && id() > 1 && network->players.contains(id()) &&
               std::find(joined.begin(), joined.end(), id()) != joined.end();
    }
};

class OnlineJoin : public ::testing::Test {
protected:
    testing_env::UserDir user_dir;
    testing_env::TempDir server_dir;
    testing_env::TempDir work_dir;
    int port = testing_env::free_udp_port();
    // Declared after the folders, so it is destroyed before them and the process handle does not
    // outlive the directories the server was given.
    std::unique_ptr<Process> server;

    void SetUp() override {
        ASSERT_GT(port, 0);
        server = std::make_unique<Process>(std::vector<std::string>{QUARNEL_BINARY, "--server"},
                                           testing_env::clean_start_env(server_dir.path(), work_dir.path(), port));
        ASSERT_TRUE(server->started());
        ASSERT_TRUE(server->wait_for_output(ready, START_LIMIT)) << server->err();
        ASSERT_NE(server->out().find("port=" + std::to_string(port)), std::string::npos) << server->out();
    }

    // Steps the clients until done() holds; false when the deadline passed first.
    static bool step_until(const std::vector<Client*>& clients, const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + DEADLINE;
        // The condition is tested before the clock, so one that already holds returns true without
        // a step. A client missing from the list makes no progress here, since nothing else runs
        // its tree.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            for (Client* client : clients) {
                client->tree.step(FRAME);
            }
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }
};

TEST_F(OnlineJoin, EachWayOfNamingTheServerStartsASession) {
    const std::string address = "127.0.0.1:" + std::to_string(port);
    const std::string texts[] = {address, "vmn://localhost:" + std::to_string(port) + "?v=20",
                                 "VMN-" + engine::base64_encode(address)};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // A fresh installation each time, so no login waits for the server to see the previous one leave.
        testing_env::UserDir device;
        Client client;
        ASSERT_EQ(client.network->join_game(text), V7Network::OK) << client.network->connection_status;
        ASSERT_TRUE(step_until({&client}, [&] { return client.in_session(); }))
            << client.network->connection_status << " " << client.network->status_detail;
        // Exactly one announcement, with the host flag false: a second start or a start as host
        // would both fail the comparison.
        EXPECT_EQ(client.started, std::vector<bool>{false});

        client.network->leave_game();
        ASSERT_EQ(client.ended.size(), 1u) << "announced before leave_game returns";
        EXPECT_TRUE(client.ended[0].starts_with("Ai ieșit")) << client.ended[0];
        EXPECT_FALSE(client.network->active());
    }
    EXPECT_TRUE(server->running()) << server->err();
}

TEST_F(OnlineJoin, TwoClientsSeeEachOthersRows) {
    const std::string address = "127.0.0.1:" + std::to_string(port);
    Client first;
    ASSERT_EQ(first.network->join_game(address), V7Network::OK);
    ASSERT_TRUE(step_until({&first}, [&] { return first.in_session(); }));
    // Another installation, with its own device token: one account is online once at a time.
    testing_env::UserDir second_device;
    Client second;
    ASSERT_EQ(second.network->join_game(address), V7Network::OK);
    // Both directions are waited for, because the second client can be in its session before the
    // first one has received the new row.
    ASSERT_TRUE(step_until({&first, &second}, [&] {
        return second.in_session() && second.network->players.contains(first.id()) &&
               first.network->players.contains(second.id());
    }));
    EXPECT_NE(first.id(), second.id());
    // Taken before leaving, while the id still names the row that the first client holds.
    const int left = second.id();
    second.network->leave_game();
    // The second client is not stepped again, so its row has to go without any further frame from
    // the side that left.
    EXPECT_TRUE(step_until({&first}, [&] { return !first.network->players.contains(left); }))
        << "the leaver's row goes";
}

} // namespace
