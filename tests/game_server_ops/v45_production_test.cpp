// Production start-up: the configuration gate and the storage health check against a loopback stub.
#include "game/server_ops/v45_production.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "tests/support/event_journal.h"
#include "tests/support/http_stub.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"

using namespace std::chrono_literals;
using testing_env::HttpStub;
using testing_env::ScopedEnv;

namespace {

// Used on both sides: StorageStub accepts only this bearer token, and ProductionStart puts it in
// VMN_STORAGE_TOKEN for the service to read.
constexpr const char* TOKEN = "sekret-123";

// A storage service whose /health answer each test sets, and which remembers what it was asked.
class StorageStub {
public:
    // The count covers all requests so far, while the text fields hold only the latest one.
    struct Seen {
        int requests = 0;
        std::string method, authorization, content_type;
    };

    StorageStub()
        : http_([this](httplib::Server& server) {
              server.Get("/health", [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
          }) {}

    // The answer stays in force for later requests until the next call. Leaving out stall turns an
    // earlier stall off again.
    void set_answer(int status, std::string body, bool stall = false) {
        std::lock_guard lock(mutex_);
        status_ = status;
        body_ = std::move(body);
        stall_ = stall;
    }
    // Returns a copy made under the lock, because the handler runs on the HTTP server's own
    // thread.
    Seen seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    int port() const { return http_.port(); }
    bool running() const { return http_.running(); }

private:
    // Records the request and picks the answer under one lock, so a test never sees a count
    // without its matching headers.
    void answer(const httplib::Request& req, httplib::Response& res) {
        bool stall = false;
        {
            std::lock_guard lock(mutex_);
            ++seen_.requests;
            seen_.method = req.method;
            seen_.authorization = req.get_header_value("Authorization");
            seen_.content_type = req.get_header_value("Content-Type");
            stall = stall_;
            // A wrong token is refused the way a real service would, with a body that would pass on its own.
            res.status = seen_.authorization == std::string("Bearer ") + TOKEN ? status_ : 401;
            res.set_content(body_, "application/json");
        }
        // Waits with the lock released; holding it would block seen() and set_answer() for as long
        // as the stall lasts.
        if (stall) {
            http_.stall(10s);
        }
    }

    std::mutex mutex_;
    int status_ = 200;
    std::string body_ = R"({"ok":true})";
    bool stall_ = false;
    Seen seen_;
    // Declared last, so the mutex and the answer exist before the server can call answer(), and
    // the server is destroyed before them.
    HttpStub http_;
};

} // namespace

TEST(StorageHealthCheck, ReadyOnlyForATwoHundredWithOkTrue) {
    StorageStub storage;
    ASSERT_TRUE(storage.running());
    // The defaults are the right token and a refusal, so a row spells out only what differs. Only
    // the first row is ready.
    struct Case {
        std::string label;
        int status;
        std::string body;
        std::string token = TOKEN;
        bool ready = false;
    };
    // The refused rows show that nothing is coerced or taken loosely: the number 1 and the text
    // "true" are not true, 201 is not 200, and an object inside an array does not count. An extra
    // field such as generation does no harm.
    const std::vector<Case> cases = {
        {"ok true", 200, R"({"ok":true,"generation":4})", TOKEN, true},
        {"empty object", 200, "{}"},
        {"ok false", 200, R"({"ok":false})"},
        {"ok as a number", 200, R"({"ok":1})"},
        {"ok as text", 200, R"({"ok":"true"})"},
        {"server error", 500, R"({"ok":true})"},
        {"accepted is not ok", 201, R"({"ok":true})"},
        {"not json", 200, "ok"},
        {"array", 200, R"([{"ok":true}])"},
        {"wrong token", 200, R"({"ok":true})", "altceva"},
        {"no token", 200, R"({"ok":true})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        storage.set_answer(c.status, c.body);
        EXPECT_EQ(V45Production::check_storage_health(storage.port(), c.token), c.ready);
    }
    const StorageStub::Seen seen = storage.seen();
    // Eleven rows give eleven requests: a refused answer is not retried, and an empty token does
    // not stop the request from being sent.
    EXPECT_EQ(seen.requests, static_cast<int>(cases.size()));
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.content_type, "application/json");
}

TEST(StorageHealthCheck, NotReadyWhenTheServiceIsSlowOrAbsent) {
    StorageStub storage;
    ASSERT_TRUE(storage.running());
    // The answer itself would pass, so the refusal below can only come from the limit of 300,
    // which runs out long before the stub's 10 seconds.
    storage.set_answer(200, R"({"ok":true})", true);
    EXPECT_FALSE(V45Production::check_storage_health(storage.port(), TOKEN, 300));
    // The port was free a moment ago, so nothing should be listening there and the connection
    // fails.
    const int closed = testing_env::free_tcp_port();
    ASSERT_GT(closed, 0);
    EXPECT_FALSE(V45Production::check_storage_health(closed, TOKEN));
}

namespace {

// Runs the service's start-up against a prepared environment. Write the configuration with
// write_config() or point_config_at() before start(), because the gate and the health check are
// decided while the service is being added to the tree.
class ProductionStart : public ::testing::Test {
protected:
    // A start that stops logs its reason: into this test's own folders.
    testing_env::UserDir user_dir;
    testing_env::TempDir dir;
    ScopedEnv token{"VMN_STORAGE_TOKEN", std::string(TOKEN)};
    // A start exports the game port and the server's names: kept to this test.
    ScopedEnv port_env{"VMN_SERVER_PORT", std::nullopt};
    ScopedEnv id_env{"VMN_SERVER_ID", std::nullopt};
    ScopedEnv host_env{"VMN_PUBLIC_HOST", std::nullopt};
    ScopedEnv directory_env{"VMN_DIRECTORY_URL", std::nullopt};
    ScopedEnv update_env{"VMN_UPDATE_URL", std::nullopt};
    // A pointer, so that one test can point VMN_CONFIG at several files in turn.
    std::unique_ptr<ScopedEnv> config_env;
    std::unique_ptr<engine::SceneTree> tree;
    V45Production* production = nullptr;

    void write_config(const std::string& text) {
        const auto path = dir.path() / "production.json";
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // start() reads it.
        std::ofstream(path) << text;
        point_config_at(path.string());
    }
    void point_config_at(const std::optional<std::string>& path) {
        // The old override must end before the new one is made. With a plain assignment the new
        // one would be built first, and the old one's destructor would then run over its value.
        config_env.reset();
        config_env = std::make_unique<ScopedEnv>("VMN_CONFIG", path);
    }
    // May be called repeatedly in one test. Assigning tree destroys the previous tree and its
    // service before the new service is added, and production then points at the new one.
    void start(std::vector<std::string> args = {"--server", "--production"}) {
        engine::SceneTreeOptions options;
        options.user_args = std::move(args);
        tree = std::make_unique<engine::SceneTree>(std::move(options));
        production = tree->add_autoload(std::make_unique<V45Production>());
    }
    // A refused start does not end the process: it leaves the service in place, not ready, and
    // asks the tree to quit with the exit code. The production flag stays set.
    void expect_stopped() {
        EXPECT_TRUE(production->production);
        EXPECT_FALSE(production->storage_ready());
        EXPECT_TRUE(tree->quit_requested());
        EXPECT_EQ(tree->exit_code(), V45Production::EXIT_STORAGE_NOT_READY);
    }
};

} // namespace

TEST_F(ProductionStart, WithoutTheSwitchStorageIsAlwaysReady) {
    point_config_at(std::nullopt);
    start({"--server"});
    EXPECT_FALSE(production->production);
    EXPECT_TRUE(production->storage_ready());
    EXPECT_FALSE(tree->quit_requested());
    // Without a configuration this is an empty object and not null, so fields can be looked up
    // without a check.
    EXPECT_TRUE(production->config.is_object());
    EXPECT_TRUE(production->config.empty());
}

TEST_F(ProductionStart, InvalidConfigurationStopsWithTwo) {
    struct Case {
        std::string label;
        std::optional<std::string> text; // nullopt: the file does not exist
    };
    // The array and the string are valid JSON, yet only an object at the top level is accepted,
    // even when the string's content looks like one.
    const std::vector<Case> cases = {
        {"missing file", std::nullopt}, {"array", "[1, 2]"}, {"malformed", "{\"port\": "}, {"empty file", ""},
        {"string", "\"{}\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.text) {
            write_config(*c.text);
        } else {
            point_config_at((dir.path() / "absent.json").string());
        }
        start();
        expect_stopped();
        EXPECT_TRUE(production->config.empty());
    }
}

TEST_F(ProductionStart, UnsetConfigurationVariableStopsWithTwo) {
    point_config_at(std::nullopt);
    start();
    expect_stopped();
}

TEST_F(ProductionStart, HealthyStorageOnTheConfiguredPortIsReady) {
    StorageStub storage;
    ASSERT_TRUE(storage.running());
    write_config(R"({"storage_port": )" + std::to_string(storage.port()) + R"(, "capacity": 40})");
    start();
    EXPECT_TRUE(production->storage_ready());
    EXPECT_FALSE(tree->quit_requested());
    EXPECT_EQ(engine::int_field(production->config, "capacity"), 40);
    // Shows that the token travelled from VMN_STORAGE_TOKEN into the request header.
    EXPECT_EQ(storage.seen().authorization, std::string("Bearer ") + TOKEN);
}

TEST_F(ProductionStart, UnhealthyStorageStopsWithTwo) {
    StorageStub storage;
    ASSERT_TRUE(storage.running());
    storage.set_answer(200, R"({"ok":false})");
    write_config(R"({"storage_port": )" + std::to_string(storage.port()) + "}");
    testing_env::TempDir data;
    // Set before start(), because the error checked below is logged during the start itself.
    ScopedEnv data_env("VMN_DATA_DIR", data.path().string());
    start();
    expect_stopped();
    // One failed check is enough to stop; it is not repeated.
    EXPECT_EQ(storage.seen().requests, 1);
    const auto errors = testing_env::logged_events(data.path() / "error.log");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].event, "database_unavailable");
    EXPECT_EQ(production->errors, 1);
}

// A storage_port that is not a whole number in range falls back to the default port instead of being read
// as some other number, so the stub on the written port is never asked.
TEST_F(ProductionStart, MalformedStoragePortIsNotCoerced) {
    StorageStub storage;
    ASSERT_TRUE(storage.running());
    const std::string port = std::to_string(storage.port());
    // For a stub on port 5000 the values would be "5000" in quotes, 5000.5, true and [5000]. A
    // lenient reader would turn the first, the second and the last into 5000 and reach the stub.
    for (const std::string& value :
         std::vector<std::string>{"\"" + port + "\"", port + ".5", "true", "[" + port + "]"}) {
        SCOPED_TRACE(value);
        write_config(R"({"storage_port": )" + value + "}");
        start();
        expect_stopped();
    }
    // The stops above also need that no healthy storage answers on the default port of the machine
    // running the test.
    EXPECT_EQ(storage.seen().requests, 0);
}

// A production server logs into VMN_DATA_DIR and keeps the newest public entries of the public kinds only.
TEST_F(ProductionStart, LogsInTheDataFolderAndKeepsTheNewestPublicEntries) {
    StorageStub storage;
    ASSERT_TRUE(storage.running());
    write_config(R"({"storage_port": )" + std::to_string(storage.port()) + "}");
    testing_env::TempDir data;
    ScopedEnv data_env("VMN_DATA_DIR", data.path().string());
    // Hides the fixture's member of the same name. Being new and empty, it shows at the end
    // whether this start wrote anything outside the data folder.
    testing_env::UserDir user_dir;
    start();
    ASSERT_TRUE(production->storage_ready());
    EXPECT_EQ(production->log_path, data.path() / "events.jsonl");

    production->log_event("server_start");
    auto* network = tree->add_autoload(std::make_unique<V7Network>());
    network->multiplayer.peer_connected.emit(9); // a production server logs each connection
    production->log_event("save_error", engine::Variant{{"generation", 3}}, true);
    // One event for each file: server_start in server.log, the connection of peer 9 in auth.log
    // and the failed save_error in error.log.
    for (const auto& name : {"server.log", "auth.log", "error.log"}) {
        EXPECT_EQ(testing_env::logged_events(data.path() / name).size(), 1u) << name;
    }
    EXPECT_EQ(testing_env::logged_events(data.path() / "auth.log").at(0).data, (engine::Variant{{"peer", 9}}));
    EXPECT_EQ(production->connected.count(9), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(user_dir.path())) << "nothing goes to the per-user folder";
    EXPECT_TRUE(production->public_activity.empty()) << "those kinds are not public";

    // With 64 kept, 6 + 63 + 1 public events make 70, so the six room_join entries fall out at the
    // front.
    for (int i = 0; i < 6; ++i) {
        production->log_event("room_join");
    }
    for (int i = 0; i < 63; ++i) {
        production->log_event("battle_start");
    }
    production->log_event("mission_start");
    // Logged last but not a public kind, so mission_start must still be the newest entry.
    production->log_event("battle_match_start");
    ASSERT_EQ(production->public_activity.size(), V45Production::PUBLIC_KEPT);
    EXPECT_EQ(engine::text_field(production->public_activity.front(), "event"), "battle_start")
        << "the six oldest went";
    EXPECT_EQ(engine::text_field(production->public_activity.back(), "event"), "mission_start");
    // An id is 32 lowercase hex digits and differs from one entry to the next.
    const std::string id = engine::text_field(production->public_activity.back(), "id");
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(id, engine::text_field(production->public_activity.front(), "id"));
    // Seconds counted from 1970 are well past 1.0e9, while seconds counted from the start of the
    // run would fall far short.
    EXPECT_GT(engine::float_field(production->public_activity.back(), "time"), 1.0e9);
}
