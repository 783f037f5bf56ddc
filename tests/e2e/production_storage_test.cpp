// The real production server beside the real storage service on loopback: a login lands in the database and
// survives a kill -9, a request lands with its number, a service that is down or refuses the token stops the
// start with "database_unavailable", and the shutdown request and SIGTERM both end in order with code 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <thread>

#include "addons/network/v7_network.h"
#include "engine/core/crypto.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "game/online/v9_world.h"
#include "game/root/singletons.h"
#include "tests/support/event_journal.h"
#include "tests/support/ports.h"
#include "tests/support/process.h"
#include "tests/support/storage_service.h"
#include "tests/support/test_env.h"

using namespace std::chrono_literals;
using engine::Variant;
using testing_env::Process;
using testing_env::StorageServiceProcess;

namespace {

constexpr auto START_LIMIT = 30s;
constexpr auto DEADLINE = 20s;
constexpr double FRAME = 1.0 / 60.0;

// Three parties take part: the storage service and the game server as processes of their own, and
// clients stepped inside the test. SetUp starts just the storage service; a test starts the server
// itself, through start_serving when it should come up or launch when it should fail. The service
// and the folders stay while servers come and go, which is what lets a test restart the server on
// the same world.
class ProductionStorage : public ::testing::Test {
protected:
    testing_env::UserDir user_dir;
    testing_env::TempDir server_user_dir;
    testing_env::TempDir server_data;
    testing_env::TempDir work_dir;
    int port = testing_env::free_udp_port();
    std::unique_ptr<StorageServiceProcess> storage = std::make_unique<StorageServiceProcess>();
    std::unique_ptr<Process> server;

    void SetUp() override {
        ASSERT_GT(port, 0);
        ASSERT_TRUE(storage->ready());
    }
    // The whole line is matched, so a server that reports another port or capacity counts as not
    // ready and the wait runs out.
    std::string ready_line() const { return "V10_SERVER_READY port=" + std::to_string(port) + " capacity=100"; }
    testing_env::EnvChanges env(const std::string& token, int storage_port) const {
        const auto config = work_dir.path() / "production.json";
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before a process can read it. Each launch overwrites it, which lets a test point the
        // next server at another storage port.
        std::ofstream(config) << engine::to_json(Variant{{"storage_port", storage_port}, {"port", port}});
        testing_env::EnvChanges changes =
            testing_env::clean_start_env(server_user_dir.path(), server_data.path(), port);
        changes["VMN_CONFIG"] = config.string();
        changes["VMN_STORAGE_TOKEN"] = token;
        return changes;
    }
    void launch(const std::string& token, int storage_port) {
        // The new process is started before the assignment drops the old handle, so a previous
        // server must already have ended or the two would want the same port. Readiness is not
        // awaited here, since some tests expect the start to fail.
        server = std::make_unique<Process>(std::vector<std::string>{QUARNEL_BINARY, "--server", "--production"},
                                           env(token, storage_port));
        ASSERT_TRUE(server->started());
    }
    // A failed ASSERT leaves just this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    void start_serving() {
        launch(storage->token(), storage->port());
        ASSERT_TRUE(server->wait_for_output(
            [this](const std::string& out) { return out.find(ready_line()) != std::string::npos; }, START_LIMIT))
            << server->out() << server->err();
    }
    // Asks the storage service directly, not the game server, so it shows what was really saved.
    // The reply is an envelope: generation at the top, and the world with its accounts and seed
    // under data. Null when the service does not answer 200 or the body does not parse.
    Variant stored() const {
        Variant parsed;
        const testing_env::StorageReply reply = storage->get("/load");
        if (reply.status != 200 || !engine::parse_json(reply.body, parsed, {size_t{64} << 20, 66})) {
            return nullptr;
        }
        return parsed;
    }
    static bool step_until(engine::SceneTree& tree, const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + DEADLINE;
        // The deadline is checked between rounds, and done() may itself make a storage request, so
        // a slow answer can carry the wait past the limit.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            tree.step(FRAME);
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }
    // A new client (a device of its own) joins and logs in, and steps until done(its account id) or the time is
    // up; true when done.
    bool log_in_until(const std::function<bool(const std::string&)>& done) {
        testing_env::UserDir device;
        engine::SceneTree client;
        singletons::add_all(client);
        auto* network = client.find<V7Network>();
        if (network->join_game("127.0.0.1:" + std::to_string(port)) != V7Network::OK) {
            return false;
        }
        // The token belongs to the device folder made above, so the digest has to be taken while
        // that folder is in place.
        const std::string id = engine::sha256_hex(V9World::token());
        const bool seen = step_until(client, [&] { return done(id); });
        network->leave_game();
        return seen;
    }
    // The account id once the new client's account is in the store, else "".
    std::string log_in_and_see_it_stored() {
        std::string account;
        const bool seen = log_in_until([&](const std::string& id) {
            account = id;
            return engine::field(engine::field(engine::field(stored(), "data"), "accounts"), id).is_object();
        });
        // The callback fills account on its first call, stored or not, so the result of the wait
        // decides whether it is returned.
        return seen ? account : "";
    }
    std::vector<std::string> logged(const char* file) const {
        std::vector<std::string> names;
        for (const auto& line : testing_env::logged_events(server_data.path() / file)) {
            names.push_back(line.event);
        }
        return names;
    }
    static bool has(const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    // The status is kept by the storage service, so it can still be read after the game server has
    // exited.
    std::string offline_status() const {
        Variant parsed;
        engine::parse_json(storage->get("/status").body, parsed);
        return engine::text_field(engine::field(parsed, "status"), "server");
    }
};

} // namespace

TEST_F(ProductionStorage, ALoginLandsInTheStoreAndSurvivesAKill) {
    EXPECT_EQ(engine::int_field(stored(), "generation"), 0) << "an empty store";
    ASSERT_NO_FATAL_FAILURE(start_serving());
    // No client has joined yet, so this write comes from the start itself.
    EXPECT_GE(engine::int_field(stored(), "generation"), 1) << "a new world was written";
    const std::string id = log_in_and_see_it_stored();
    ASSERT_FALSE(id.empty()) << server->err();
    const Variant before = stored();
    // A kill leaves no chance for a last save, so whatever the next start finds had been stored
    // while the server was running.
    server->kill();

    ASSERT_NO_FATAL_FAILURE(start_serving());
    EXPECT_EQ(engine::field(before["data"]["accounts"], id), engine::field(stored()["data"]["accounts"], id));
    EXPECT_EQ(engine::int_field(before["data"], "seed"), engine::int_field(stored()["data"], "seed"))
        << "the restart loaded the stored world instead of making a new one";
    server->kill();
}

TEST_F(ProductionStorage, ARequestLandsInTheStoreWithItsNumber) {
    ASSERT_NO_FATAL_FAILURE(start_serving());
    testing_env::UserDir device;
    engine::SceneTree client;
    singletons::add_all(client);
    auto* network = client.find<V7Network>();
    auto* world = client.find<V9World>();
    ASSERT_EQ(network->join_game("127.0.0.1:" + std::to_string(port)), V7Network::OK);
    ASSERT_TRUE(step_until(client, [&] { return world->profile_ready; })) << server->err();
    // Read before the request is made, because the expected number is one more than the profile's:
    // with seq 0 the wait below looks for exactly 1.
    const int64_t seq = engine::int_field(world->profile, "seq") + 1;
    ASSERT_TRUE(world->request("v46_cosmetic", {{"id", "chrono_emerald"}}));

    const std::string id = engine::sha256_hex(V9World::token());
    const auto account = [&] { return engine::field(engine::field(engine::field(stored(), "data"), "accounts"), id); };
    // The client must keep being stepped while the store is polled; a true result from request
    // does not show that the change was saved.
    EXPECT_TRUE(step_until(client, [&] { return engine::int_field(account(), "seq") == seq; })) << server->err();
    EXPECT_EQ(account()["v46_cosmetic"], "chrono_emerald");
    network->leave_game();
    server->kill();
}

TEST_F(ProductionStorage, AStoreThatCannotBeReachedStopsTheStartWithTwo) {
    struct Case {
        const char* name;
        std::string token;
        int storage_port;
    };
    // A port that was free a moment ago has no listener, so it stands for a service that is down.
    const int closed = testing_env::free_tcp_port();
    const std::vector<Case> cases = {
        {"wrong token", "not-the-token", storage->port()},
        {"service down", storage->token(), closed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the second case could pass on the record left by the first.
        testing_env::clear_logged_events(server_data.path() / "error.log");
        launch(c.token, c.storage_port);
        ASSERT_TRUE(server->wait_exit(START_LIMIT));
        EXPECT_EQ(server->exit_code(), 2);
        EXPECT_EQ(server->out().find("V10_SERVER_READY"), std::string::npos);
        EXPECT_TRUE(has(logged("error.log"), "database_unavailable"));
    }
    EXPECT_EQ(engine::int_field(stored(), "generation"), 0) << "nothing was written";
}

TEST_F(ProductionStorage, TheShutdownRequestAndSigtermEndInOrder) {
    struct Case {
        const char* name;
        std::function<void()> ask;
    };
    // The actions capture this and look up server when called, so a signal goes to the process
    // started in that round; the pointer is still null when this table is built.
    const std::vector<Case> cases = {
        {"shutdown.request", [this] { std::ofstream(server_data.path() / "shutdown.request") << ""; }},
        {"SIGTERM", [this] { server->send_signal(SIGTERM); }},
        {"SIGINT", [this] { server->send_signal(SIGINT); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A request file left from an earlier round must not be waiting for the new server.
        std::filesystem::remove(server_data.path() / "shutdown.request");
        testing_env::clear_logged_events(server_data.path() / "server.log");
        // Set back to online in each round, so the offline status read at the end must come from
        // this stop and not from the previous one.
        ASSERT_TRUE(storage->post("/status", R"({"server":"SERVER ONLINE"})").status == 200);
        ASSERT_NO_FATAL_FAILURE(start_serving());
        ASSERT_FALSE(log_in_and_see_it_stored().empty()) << server->err();
        c.ask();
        ASSERT_TRUE(server->wait_exit(START_LIMIT)) << server->err();
        EXPECT_EQ(server->exit_code(), 0) << server->err();
        EXPECT_TRUE(has(logged("server.log"), "server_stop"));
        EXPECT_EQ(offline_status(), "SERVER OFFLINE");
    }
}

// Another writer moves the generation on: the server's next save is refused, logged, and the server ends with 2.
TEST_F(ProductionStorage, AGenerationMovedBehindItsBackEndsTheServerWithTwo) {
    ASSERT_NO_FATAL_FAILURE(start_serving());
    const Variant now = stored();
    // The save names the generation just read and is accepted, which moves the store on by one
    // while the server still counts from the old number. If the store was at 3, it is now at 4,
    // and the server's next save no longer fits.
    const Variant other{{"data", now["data"]},
                        {"generation", now["generation"]},
                        {"commit_id", engine::to_hex(engine::secure_random_bytes(16))}};
    ASSERT_EQ(storage->post("/save", engine::to_json(other)).status, 200);
    // A login writes its new account at once.
    EXPECT_TRUE(log_in_until([this](const std::string&) { return !server->running(); }));
    ASSERT_TRUE(server->wait_exit(START_LIMIT)) << server->err();
    EXPECT_EQ(server->exit_code(), 2);
    EXPECT_TRUE(has(logged("error.log"), "save_error"));
    EXPECT_EQ(engine::int_field(stored(), "generation"), engine::int_field(now, "generation") + 1)
        << "nothing of the stale writer reached the store";
}

// A second signal while the orderly stop waits on a storage service that no longer answers ends the server at
// once, by the signal.
TEST_F(ProductionStorage, ASecondSignalEndsTheServerAtOnce) {
    ASSERT_NO_FATAL_FAILURE(start_serving());
    // SIGSTOP freezes the service without closing its port, so a request to it hangs, where a
    // closed port would refuse at once. That holds the server in its orderly stop.
    storage->process().send_signal(SIGSTOP);
    server->send_signal(SIGTERM);
    // Gives the server time to take the first signal. Two SIGTERMs sent back to back could merge,
    // as a pending standard signal is not queued twice.
    std::this_thread::sleep_for(300ms);
    server->send_signal(SIGTERM);
    // Kept in a variable and asserted after SIGCONT, since a failing ASSERT here would leave the
    // test with the storage service still frozen.
    const bool ended = server->wait_exit(2s);
    storage->process().send_signal(SIGCONT);
    ASSERT_TRUE(ended) << "still in its stop";
    EXPECT_EQ(server->exit_code(), -1) << "ended by the signal, not by the stop";
}
