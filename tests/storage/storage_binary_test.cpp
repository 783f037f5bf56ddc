// The quarnel-storage executable: its start-up gates, the operator's maintenance command, a restart on the
// same database, and a token that never reaches its output.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "engine/core/json.h"
#include "tests/support/ports.h"
#include "tests/support/process.h"
#include "tests/support/storage_service.h"
#include "tests/support/test_env.h"

using engine::Variant;
using namespace std::chrono_literals;
using testing_env::EnvChanges;
using testing_env::Process;
using testing_env::StorageServiceProcess;

namespace {

// Starts the storage executable as a child process and judges it from outside, by its exit code,
// its output, the files it leaves and its HTTP answers. run() is for starts that should end by
// themselves, StorageServiceProcess for a service that keeps serving, and two tests launch it on
// their own to set its environment or catch its output in files. The exit codes told apart are 0
// for an ordered stop or a finished command, 1 for a taken port, 2 for a missing token and 3 for a
// bad command line. A reply that is not JSON becomes null here, so the comparison fails.
Variant json(const testing_env::StorageReply& reply) {
    return engine::parse_json_or(reply.body, Variant());
}

// Runs the binary to its end with the given arguments and environment.
std::unique_ptr<Process> run(const std::vector<std::string>& args, const EnvChanges& env) {
    std::vector<std::string> argv = {StorageServiceProcess::binary().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    auto process = std::make_unique<Process>(argv, env);
    // An ASSERT cannot be used in a function that returns a value, so a process still running
    // after 10 s is reported and handed back all the same; callers check the exit code themselves.
    EXPECT_TRUE(process->wait_exit(10s));
    return process;
}

TEST(StorageBinary, RefusesToStartWithoutAToken) {
    testing_env::TempDir dir;
    const int port = testing_env::free_tcp_port();
    // No value takes the variable out of the child's environment, empty text sets it to nothing.
    // Both must count as having no token.
    for (const std::optional<std::string>& token : {std::optional<std::string>(), std::optional<std::string>("")}) {
        SCOPED_TRACE(token ? "empty" : "unset");
        const auto process = run({"--port", std::to_string(port), "--data-dir", dir.path().string()},
                                 {{"VMN_STORAGE_TOKEN", token}, {"VMN_DATA_DIR", std::nullopt}});
        EXPECT_EQ(process->exit_code(), 2);
        EXPECT_NE(process->err().find("VMN_STORAGE_TOKEN"), std::string::npos);
        EXPECT_EQ(process->out().find("STORAGE_READY"), std::string::npos);
    }
    // The token is checked before the store is opened, so a refused start leaves no database
    // behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "storage.sqlite3"));
}

TEST(StorageBinary, ABadCommandLineExitsWithItsOwnCode) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        EnvChanges env;
    };
    // Each case has one fault. "80a" begins with digits, so a reader that stops at the first
    // letter would take it as 80; 70000 is above 65535, the highest port.
    const Case cases[] = {
        {"unknown option", {"--verbose"}, {{"VMN_DATA_DIR", "/tmp"}}},
        {"port not a number", {"--port", "80a", "--data-dir", "/tmp"}, {}},
        {"port out of range", {"--port", "70000", "--data-dir", "/tmp"}, {}},
        {"no data folder", {"--port", "18745"}, {{"VMN_DATA_DIR", std::nullopt}}},
        {"maintenance without a state", {"maintenance", "--data-dir", "/tmp"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnvChanges env = c.env;
        // With a token set, the missing-token exit, code 2, cannot hide the one tested here.
        env["VMN_STORAGE_TOKEN"] = "x";
        // Clears a port inherited from the environment the tests run in, but would keep one that a
        // case sets itself.
        env.try_emplace("VMN_STORAGE_PORT", std::nullopt);
        EXPECT_EQ(run(c.args, env)->exit_code(), 3);
    }
}

TEST(StorageBinary, ServesTheLedgerAcrossAKillAndARestart) {
    testing_env::TempDir dir;
    std::string token;
    {
        StorageServiceProcess service(dir.path());
        ASSERT_TRUE(service.ready());
        token = service.token();
        EXPECT_EQ(json(service.get("/health")), (Variant{{"ok", true}}));
        // Without an Authorization header even the health check is refused.
        EXPECT_EQ(testing_env::storage_request(service.port(), std::nullopt, "/health").status, 401);
        const Variant ledger = {{"seed", 4}, {"accounts", {{"a", {{"seq", 3}}}}}};
        // An empty store is at generation 0, so the first save names 0 and moves it to 1.
        const Variant request = {{"data", ledger}, {"generation", 0}, {"commit_id", "k1"}};
        ASSERT_EQ(json(service.post("/save", engine::to_json(request)))["ok"], true);
        // The bearer a caller sent, right or wrong, is never written out.
        testing_env::storage_request(service.port(), "Bearer " + token + "0", "/load");
        // The service gets no orderly stop after it answered the save, so what the restart loads
        // must have been stored by then.
        service.process().kill();
        // This search also catches the wrong bearer sent above, because that one is the token with
        // a character added.
        EXPECT_EQ(service.process().out().find(token), std::string::npos);
        EXPECT_EQ(service.process().err().find(token), std::string::npos);
        struct stat info {};
        ASSERT_EQ(::stat(service.database().c_str(), &info), 0);
        // The mask drops the file type bits; what is left must be read and write for the owner
        // alone.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    // Starts after the block above has destroyed the first service, so two never share the folder.
    StorageServiceProcess again(dir.path());
    ASSERT_TRUE(again.ready());
    const Variant loaded = json(again.get("/load"));
    EXPECT_EQ(loaded["generation"], 1);
    EXPECT_EQ(loaded["commit_id"], "k1");
    EXPECT_EQ(loaded["data"]["accounts"]["a"]["seq"], 3);
}

TEST(StorageBinary, TheOperatorCommandSwitchesMaintenance) {
    StorageServiceProcess service;
    ASSERT_TRUE(service.ready());
    // The command gets no token and finds the store by --data-dir alone.
    const EnvChanges env = {{"VMN_STORAGE_TOKEN", std::nullopt}, {"VMN_DATA_DIR", std::nullopt}};
    EXPECT_EQ(json(service.get("/maintenance")), (Variant{{"maintenance", false}}));
    // On, off and on again: the switch must work in both directions and more than once.
    for (const bool on : {true, false, true}) {
        SCOPED_TRACE(on);
        const auto command = run({"maintenance", on ? "on" : "off", "--data-dir", service.data_dir().string()}, env);
        EXPECT_EQ(command->exit_code(), 0);
        // Asked of the service that has been running all along, so the change must reach it
        // without a restart.
        EXPECT_EQ(json(service.get("/maintenance")), (Variant{{"maintenance", on}}));
    }
}

TEST(StorageBinary, ThePortComesFromTheEnvironmentWhenNoOptionGivesIt) {
    testing_env::TempDir dir;
    const int port = testing_env::free_tcp_port();
    Process process({StorageServiceProcess::binary().string()}, {{"VMN_STORAGE_TOKEN", "env-token"},
                                                                 {"VMN_STORAGE_PORT", std::to_string(port)},
                                                                 {"VMN_DATA_DIR", dir.path().string()}});
    const std::string ready = "STORAGE_READY port=" + std::to_string(port);
    ASSERT_TRUE(
        process.wait_for_output([&](const std::string& out) { return out.find(ready) != std::string::npos; }, 10s));
    EXPECT_EQ(testing_env::storage_request(port, "Bearer env-token", "/health").status, 200);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "storage.sqlite3"));
}

// Gives empty text when the file cannot be opened, so a caller may poll for a file that does not
// exist yet.
std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A supervisor stopping the service: SIGTERM or SIGINT ends it in order with code 0.
TEST(StorageBinary, AStopSignalEndsItCleanly) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        testing_env::TempDir dir;
        const std::filesystem::path out = dir.path() / "out.txt";
        const std::filesystem::path err = dir.path() / "err.txt";
        const int port = testing_env::free_tcp_port();
        // exec puts the service in the shell's place under the same process id, so the signal sent
        // to pid reaches the service and not a shell waiting for it. The quotes keep a path with
        // spaces in one piece.
        const std::string command = "VMN_STORAGE_TOKEN=sig-token exec '" + StorageServiceProcess::binary().string() +
                                    "' --port " + std::to_string(port) + " --data-dir '" + dir.path().string() +
                                    "' >'" + out.string() + "' 2>'" + err.string() + "'";
        std::vector<char*> argv = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"),
                                   const_cast<char*>(command.c_str()), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv.data(), environ), 0);
        // Polls for up to 1000 * 10 ms = 10 s. The signal must not go out before the service is
        // up, or it could arrive before there is anything to handle it.
        for (int i = 0; i < 1000 && file_text(out).find("STORAGE_READY") == std::string::npos; ++i) {
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_EQ(testing_env::storage_request(port, "Bearer sig-token", "/health").status, 200);
        ::kill(pid, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // False if the signal itself ended the process, which tells a handled stop from the
        // default one.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_NE(file_text(err).find("stopped"), std::string::npos);
    }
}

TEST(StorageBinary, ATakenPortExitsWithOne) {
    StorageServiceProcess first;
    ASSERT_TRUE(first.ready());
    testing_env::TempDir dir;
    // The second service has its own folder and a token, so the port is all that is in its way.
    const auto second =
        run({"--port", std::to_string(first.port()), "--data-dir", dir.path().string()}, {{"VMN_STORAGE_TOKEN", "x"}});
    EXPECT_EQ(second->exit_code(), 1);
}

// The game server's start-up check against the real service, sharing its data folder as operations.md says.
TEST(StorageBinary, AProductionServerStartsOnlyWithTheServicesToken) {
    StorageServiceProcess service;
    ASSERT_TRUE(service.ready());
    testing_env::TempDir user_dir;
    const std::filesystem::path config = user_dir.path() / "production.json";
    for (const bool right_token : {true, false}) {
        SCOPED_TRACE(right_token);
        const int game_port = testing_env::free_udp_port();
        // The configuration's game port is exported over the environment's.
        std::ofstream(config) << R"({"storage_port": )" << service.port() << R"(, "port": )" << game_port << "}";
        EnvChanges env = testing_env::clean_start_env(user_dir.path(), service.data_dir(), game_port);
        env["VMN_CONFIG"] = config.string();
        // One character too many: the beginning matches, so only a comparison of the whole token
        // refuses it.
        env["VMN_STORAGE_TOKEN"] = right_token ? service.token() : service.token() + "0";
        Process server({QUARNEL_BINARY, "--server", "--production"}, env);
        if (right_token) {
            const std::string ready = "V10_SERVER_READY port=" + std::to_string(game_port);
            EXPECT_TRUE(server.wait_for_output(
                [&](const std::string& out) { return out.find(ready) != std::string::npos; }, 30s))
                << server.err();
        } else {
            ASSERT_TRUE(server.wait_exit(30s));
            EXPECT_EQ(server.exit_code(), 2) << server.err();
        }
    }
    // The service must still answer after serving one game server and turning another away.
    EXPECT_EQ(json(service.get("/health")), (Variant{{"ok", true}}));
}

} // namespace
