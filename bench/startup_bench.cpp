// Start-up costs: a fresh solo state, and the dedicated server from exec to its ready line.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/bench_user_dir.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/root/singletons.h"

namespace {

void BM_GameReset(benchmark::State& st) {
    // A reset reads (and on first use makes) the device credential: never the developer's own.
    BenchUserDir dir{"startup"};
    engine::SceneTree tree;
    singletons::add_all(tree);
    Game* game = tree.find<Game>();
    for (auto _ : st) {
        game->reset();
        benchmark::DoNotOptimize(game->state);
    }
}
BENCHMARK(BM_GameReset)->Unit(benchmark::kMicrosecond);

// A UDP port nobody listens on right now.
int free_udp_port() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Starts the server, reads its standard output until the ready line, then stops it.
bool start_server_until_ready(const std::string& user_dir) {
    int out[2];
    if (::pipe(out) != 0) {
        return false;
    }
    const std::string port = std::to_string(free_udp_port());
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::setenv("VMN_SERVER_PORT", port.c_str(), 1);
        ::setenv("QUARNEL_USER_DIR", user_dir.c_str(), 1);
        ::execl(QUARNEL_BINARY, QUARNEL_BINARY, "--server", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string seen;
    char buffer[256];
    bool ready = false;
    while (!ready) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        seen.append(buffer, static_cast<size_t>(n));
        ready = seen.find("V10_SERVER_READY") != std::string::npos;
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(out[0]);
    return ready;
}

void BM_ServerStartToReady(benchmark::State& st) {
    const auto dir = std::filesystem::temp_directory_path() / ("quarnel-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (auto _ : st) {
        if (!start_server_until_ready(dir.string())) {
            st.SkipWithError("the server did not become ready");
            break;
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ServerStartToReady)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
