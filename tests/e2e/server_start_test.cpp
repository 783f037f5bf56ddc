// The real executable's start: the dedicated server's two lines, a port already taken, the production gate
// and the game data file and the figure models, seen from outside as exit codes and output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "addons/network/v7_network.h"
#include "engine/core/assets.h"
#include "tests/support/ports.h"
#include "tests/support/process.h"
#include "tests/support/storage_service.h"
#include "tests/support/test_env.h"

using namespace std::chrono_literals;
using testing_env::EnvChanges;
using testing_env::Process;

namespace {

// Runs the built executable as a child process for each check and judges it from outside, by exit
// code, standard output and standard error. The fixture gives a test its own data folder, working
// folder and game port; env() turns these into environment changes, and launch() starts the
// process with them. A server that should come up goes through expect_serving(), which waits for
// its two lines and then checks that it stays alive. A start that should fail is waited for until
// it exits: 1 for a taken port, 2 for production without usable configuration or storage, 3 for
// broken game data or a broken figure model.
constexpr auto START_LIMIT = 30s;
constexpr const char* TOKEN = "e2e-token";

// The lines this start-up prints; other services may add lines of their own.
std::vector<std::string> role_lines(const std::string& out) {
    // getline also returns a last line that has no newline yet, so a line caught halfway through
    // printing is counted once its prefix is there. Callers that read a running process wait with
    // has_both_lines first.
    std::vector<std::string> lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) {
        if (line.starts_with("V10_SERVER_") || line.starts_with("V18_DATA_DIR")) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The closing newline shows that the second line is complete. Output ending in "V18_DATA_DIR /tm"
// already gives two role lines but is not accepted yet. A failed start can satisfy this too, since
// V10_SERVER_FAILED has the same prefix, so the caller still has to compare the lines themselves.
bool has_both_lines(const std::string& out) {
    return role_lines(out).size() >= 2 && out.ends_with("\n");
}

class ServerStart : public ::testing::Test {
protected:
    testing_env::TempDir user_dir;
    testing_env::TempDir work_dir;
    int port = testing_env::free_udp_port();

    // A fatal failure here keeps the test body from running, so no server is started with an empty
    // folder path or port 0.
    void SetUp() override {
        ASSERT_FALSE(user_dir.path().empty());
        ASSERT_FALSE(work_dir.path().empty());
        ASSERT_GT(port, 0);
    }

    // A clean start: this test's data folder and game port, no production settings from the caller's shell.
    EnvChanges env(EnvChanges extra = {}) const {
        // Entries in extra are applied last and win over the clean start's own. A nullopt is
        // copied like any other value, which is how a test takes away a variable such as
        // VMN_SERVER_PORT.
        EnvChanges changes = testing_env::clean_start_env(user_dir.path(), work_dir.path(), port);
        for (auto& [name, value] : extra) {
            changes[name] = value;
        }
        return changes;
    }
    std::unique_ptr<Process> launch(const std::vector<std::string>& args, const EnvChanges& changes) const {
        std::vector<std::string> argv;
        argv.reserve(args.size() + 1);
        argv.emplace_back(QUARNEL_BINARY);
        for (const auto& arg : args) {
            argv.push_back(arg);
        }
        auto process = std::make_unique<Process>(argv, changes);
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning
        // void. The caller gets the process object even when the start failed.
        EXPECT_TRUE(process->started());
        return process;
    }
    std::string ready_line(int p) const { return "V10_SERVER_READY port=" + std::to_string(p) + " capacity=100"; }
    std::string data_line() const { return "V18_DATA_DIR " + user_dir.path().string(); }
    // Each call overwrites the same production.json, so a test can have only one configuration
    // text in place at a time. The temporary stream closes at the end of its statement, so the
    // text is on disk before the path is returned.
    std::string write_config(const std::string& text) const {
        const auto path = work_dir.path() / "production.json";
        std::ofstream(path) << text;
        return path.string();
    }

    // Starts a server that should come up, checks its two lines and that it keeps running.
    void expect_serving(const std::vector<std::string>& args, const EnvChanges& changes, int expected_port) {
        auto server = launch(args, changes);
        ASSERT_TRUE(server->wait_for_output(has_both_lines, START_LIMIT)) << server->err();
        EXPECT_EQ(role_lines(server->out()), (std::vector<std::string>{ready_line(expected_port), data_line()}));
        // The comparison above ignores other services' lines; this one demands that nothing is
        // printed before or between the two.
        EXPECT_TRUE(server->out().starts_with(ready_line(expected_port) + "\n" + data_line() + "\n")) << server->out();
        // The wait is expected to run out: an exit within this second means the server printed its
        // lines and then ended.
        EXPECT_FALSE(server->wait_exit(1s)) << "ended with " << server->exit_code() << ": " << server->err();
        server->kill();
    }
};

} // namespace

TEST_F(ServerStart, PrintsTheReadyAndDataLinesAndKeepsRunning) {
    expect_serving({"--server"}, env(), port);
}

TEST_F(ServerStart, ListensOnTheDefaultPortWithoutAConfiguredOne) {
    if (!testing_env::udp_port_free(V7Network::DEFAULT_PORT)) {
        GTEST_SKIP() << "UDP port 7777 is in use on this machine";
    }
    expect_serving({"--server"}, env({{"VMN_SERVER_PORT", std::nullopt}}), V7Network::DEFAULT_PORT);
}

TEST_F(ServerStart, SecondServerOnTheSamePortFailsWithOne) {
    auto first = launch({"--server"}, env());
    ASSERT_TRUE(first->wait_for_output(has_both_lines, START_LIMIT)) << first->err();
    // Confirms that the first server really holds the port; without this, two failed starts could
    // look like the collision under test.
    ASSERT_EQ(role_lines(first->out()).front(), ready_line(port));

    auto second = launch({"--server"}, env());
    ASSERT_TRUE(second->wait_exit(START_LIMIT));
    EXPECT_EQ(second->exit_code(), 1) << second->err();
    const std::string failed = "V10_SERVER_FAILED " + std::to_string(V7Network::ERR_CANT_CREATE);
    // The data line follows the failure line as well, so a server that cannot bind still prints
    // two role lines before it exits.
    EXPECT_EQ(role_lines(second->out()), (std::vector<std::string>{failed, data_line()}));
    EXPECT_TRUE(first->running());
}

TEST_F(ServerStart, ProductionWithoutReadyStorageEndsWithTwoAndPrintsNeitherLine) {
    const int no_storage = testing_env::free_tcp_port();
    ASSERT_GT(no_storage, 0);
    struct Case {
        std::string label;
        std::optional<std::string> config_path;
        bool config_message;
    };
    const std::vector<Case> cases = {
        {"no configuration variable", std::nullopt, true},
        {"configuration file missing", (work_dir.path() / "absent.json").string(), true},
        {"configuration not an object", write_config("[\"storage_port\", 18745]"), true},
    };
    auto run = [&](const std::string& label, const std::string& config_path_or_empty, bool config_message) {
        SCOPED_TRACE(label);
        EnvChanges extra = {{"VMN_STORAGE_TOKEN", TOKEN}};
        // An empty path stands for the case without a configuration variable, since the loop below
        // turns a nullopt path into "".
        extra["VMN_CONFIG"] = config_path_or_empty.empty() ? std::nullopt : std::optional(config_path_or_empty);
        auto server = launch({"--server", "--production"}, env(extra));
        ASSERT_TRUE(server->wait_exit(START_LIMIT));
        EXPECT_EQ(server->exit_code(), 2) << server->err();
        EXPECT_TRUE(role_lines(server->out()).empty()) << server->out();
        // Checked both ways: the message must appear for a bad configuration and must be absent
        // when only the storage service cannot be reached.
        EXPECT_EQ(server->err().find("Production configuration is invalid") != std::string::npos, config_message)
            << server->err();
        EXPECT_EQ(server->err().find(TOKEN), std::string::npos);
    };
    for (const auto& c : cases) {
        run(c.label, c.config_path.value_or(""), c.config_message);
    }
    // Has to come after the loop: write_config replaces production.json, which the "not an object"
    // case reads when it runs.
    run("storage service down", write_config(R"({"storage_port": )" + std::to_string(no_storage) + "}"), false);
}

TEST_F(ServerStart, ProductionWithHealthyStorageServes) {
    testing_env::StorageServiceProcess storage;
    ASSERT_TRUE(storage.ready());
    // With storage on 18745 and a game port of 40000 the text is {"storage_port": 18745, "port":
    // 40000}.
    const std::string config = write_config(R"({"storage_port": )" + std::to_string(storage.port()) + R"(, "port": )" +
                                            std::to_string(port) + "}");
    expect_serving({"--server", "--production"}, env({{"VMN_CONFIG", config}, {"VMN_STORAGE_TOKEN", storage.token()}}),
                   port);
}

TEST_F(ServerStart, GameDataFileIsRequiredInBothRoles) {
    struct Case {
        std::string label;
        std::vector<std::string> args;
        std::optional<std::string> data; // nullopt: no data file at all
    };
    const std::vector<Case> cases = {
        {"server, missing", {"--server"}, std::nullopt},
        {"server, unparsable", {"--server"}, "{\"eras\": ["},
        {"client, missing", {}, std::nullopt},
        {"client, unparsable", {}, "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        testing_env::TempDir assets;
        const auto file = assets.path() / "data" / "game.json";
        // Without data the asset root stays an empty folder, so even the data directory is
        // missing.
        if (c.data) {
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file) << *c.data;
        }
        // The client finds no display here and carries on without a window.
        auto process = launch(c.args, env({{"QUARNEL_ASSET_DIR", assets.path().string()},
                                           {"SDL_VIDEODRIVER", "dummy"},
                                           {"DISPLAY", std::nullopt},
                                           {"WAYLAND_DISPLAY", std::nullopt}}));
        ASSERT_TRUE(process->wait_exit(START_LIMIT));
        EXPECT_EQ(process->exit_code(), 3) << process->err();
        EXPECT_NE(process->err().find(file.string()), std::string::npos) << process->err();
        EXPECT_TRUE(role_lines(process->out()).empty()) << process->out();
    }
}

TEST_F(ServerStart, AClientWithABrokenFigureModelEndsWithThreeNamingTheFile) {
    // An asset root with everything but a rig file that lost its closing part.
    testing_env::TempDir assets;
    const std::filesystem::path project = engine::asset_root();
    for (const char* folder : {"data", "shaders", "scenes"}) {
        std::filesystem::create_directory_symlink(project / folder, assets.path() / folder);
    }
    // The models folder is a real directory, not a link, because a file in it is overwritten
    // below; through a link that write would destroy the project's own model.
    std::filesystem::create_directories(assets.path() / "assets" / "models");
    for (const auto& entry : std::filesystem::directory_iterator(project / "assets")) {
        if (entry.path().filename() != "models") {
            std::filesystem::create_symlink(entry.path(), assets.path() / "assets" / entry.path().filename());
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(project / "assets" / "models")) {
        // copy_file throws on anything but a regular file, so a subfolder added to the project's
        // models would end this test here.
        std::filesystem::copy_file(entry.path(), assets.path() / "assets" / "models" / entry.path().filename());
    }
    std::ofstream(assets.path() / "assets" / "models" / "explorer_female_rig.json", std::ios::trunc) << "{\"names\": [";
    auto process = launch({}, env({{"QUARNEL_ASSET_DIR", assets.path().string()},
                                   {"SDL_VIDEODRIVER", "dummy"},
                                   {"DISPLAY", std::nullopt},
                                   {"WAYLAND_DISPLAY", std::nullopt}}));
    ASSERT_TRUE(process->wait_exit(START_LIMIT));
    EXPECT_EQ(process->exit_code(), 3) << process->err();
    // Exit code 3 is shared with a bad game data file, so the path in the message is what ties the
    // failure to the model.
    EXPECT_NE(process->err().find("assets/models/explorer_female_rig.json"), std::string::npos) << process->err();
}
