// The real dedicated server started with --frame-stats on loopback: it prints a line of its frame times and
// ledger writes every few seconds, and a login's write is counted in it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "addons/network/v7_network.h"
#include "tests/e2e/local_server.h"

namespace {

constexpr auto STATS_LIMIT = std::chrono::seconds(30);
const std::string LINE = "SERVER_FRAME_STATS";

// The figure `key` of a stats line; -1 when it is missing.
long long figure(const std::string& line, const std::string& key) {
    const size_t at = line.find(" " + key + "=");
    return at == std::string::npos ? -1 : std::atoll(line.c_str() + at + key.size() + 2);
}

// The stats lines printed so far.
std::vector<std::string> stats_lines(const std::string& out) {
    std::vector<std::string> lines;
    for (size_t at = out.find(LINE); at != std::string::npos; at = out.find(LINE, at + 1)) {
        const size_t end = out.find('\n', at);
        if (end == std::string::npos) {
            break;
        }
        lines.push_back(out.substr(at, end - at));
    }
    return lines;
}

class ServerFrameStats : public testing_env::LocalServerTest {
protected:
    std::vector<std::string> extra_server_args() const override { return {"--frame-stats"}; }
};

TEST_F(ServerFrameStats, ALineCountsTheFramesAndTheLoginsLedgerWrite) {
    ASSERT_EQ(network->join_game("127.0.0.1:" + std::to_string(port)), V7Network::OK);
    auto* world = client.find<V9World>();
    ASSERT_TRUE(step_until([&] { return world->profile_ready; })) << server->err();

    const auto written = [](const std::string& out) {
        for (const std::string& line : stats_lines(out)) {
            if (figure(line, "persists") > 0) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(server->wait_for_output(written, STATS_LIMIT)) << server->out();
    for (const std::string& line : stats_lines(server->out())) {
        SCOPED_TRACE(line);
        EXPECT_GT(figure(line, "frames"), 0);
        EXPECT_LE(0, figure(line, "p50_us"));
        EXPECT_LE(figure(line, "p50_us"), figure(line, "p99_us"));
        EXPECT_LE(figure(line, "p99_us"), figure(line, "max_us"));
        EXPECT_LE(figure(line, "persist_frame_max_us"), figure(line, "persist_us"));
        if (figure(line, "persists") > 0) {
            EXPECT_GT(figure(line, "persist_frame_max_us"), 0) << "a write takes time";
        }
    }
    EXPECT_TRUE(server->running()) << server->err();
}

} // namespace
