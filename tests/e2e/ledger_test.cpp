// The dedicated server's world ledger seen from outside: made in an empty data folder as hosting starts, and
// the same world after the process is killed and started again.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/core/files.h"
#include "engine/core/json.h"
#include "tests/support/ports.h"
#include "tests/support/process.h"
#include "tests/support/test_env.h"

using namespace std::chrono_literals;
using testing_env::EnvChanges;
using testing_env::Process;

namespace {

// Starts the server on an empty folder, reads the world file it leaves there, kills the process
// and starts another on the same folder. The fixture's folders outlive both processes, so the file
// is all that links the two runs.
constexpr auto START_LIMIT = 30s;

class LedgerStart : public ::testing::Test {
protected:
    testing_env::TempDir user_dir;
    testing_env::TempDir work_dir;

    // Each start takes a new free port but keeps the same folders. It uses EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    std::unique_ptr<Process> start_server() const {
        const int port = testing_env::free_udp_port();
        EXPECT_GT(port, 0);
        const EnvChanges changes = testing_env::clean_start_env(user_dir.path(), work_dir.path(), port);
        auto server = std::make_unique<Process>(std::vector<std::string>{QUARNEL_BINARY, "--server"}, changes);
        EXPECT_TRUE(server->started());
        const bool ready = server->wait_for_output(
            [](const std::string& out) { return out.find("V10_SERVER_READY") != std::string::npos; }, START_LIMIT);
        EXPECT_TRUE(ready) << server->err();
        return server;
    }
    engine::Variant ledger() const {
        std::string text;
        engine::Variant parsed;
        const auto file = user_dir.path() / "v18_online_world.json";
        // A file that cannot be read or parsed gives null, which the is_object check then reports.
        if (!engine::read_file(file, text) || !engine::parse_json(text, parsed, {size_t{64} << 20, 64})) {
            return nullptr;
        }
        return parsed;
    }
};

TEST_F(LedgerStart, AnEmptyFolderGetsAWorldThatSurvivesAKill) {
    auto first = start_server();
    const engine::Variant made = ledger();
    ASSERT_TRUE(made.is_object()) << "written as hosting starts";
    EXPECT_EQ(made["schema"], 450);
    const int64_t seed = engine::to_int(made["seed"]);
    EXPECT_GE(seed, 1);
    EXPECT_LE(seed, 2147483647);
    struct stat info {};
    ASSERT_EQ(::stat((user_dir.path() / "v18_online_world.json").c_str(), &info), 0);
    // The mask keeps just the permission bits; 0600 means read and write for the owner and nothing
    // for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    first->kill();

    auto second = start_server();
    // The seed tells a reloaded world from a newly made one.
    EXPECT_EQ(engine::to_int(ledger()["seed"]), seed);
    second->kill();
}

} // namespace
