// Test helper: a UDP relay on loopback between game clients and a server, for tests that lose a connection on
// the way. Each client address gets its own socket towards the server, so the server sees every client as it
// would directly; cut() silences every path open so far, both ways, and clients that come later get new ones.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace testing_env {

class UdpRelay {
public:
    explicit UdpRelay(int server_port);
    ~UdpRelay();
    UdpRelay(const UdpRelay&) = delete;
    UdpRelay& operator=(const UdpRelay&) = delete;

    // The loopback port clients join instead of the server's; 0 when the relay could not start.
    int port() const { return port_; }
    // Every path open now carries nothing more either way.
    void cut();

private:
    struct Path {
        sockaddr_in client{};
        int upstream = -1;
        bool cut = false;
    };
    void run();
    void from_client();
    void from_server(Path& path);
    Path* path_of(const sockaddr_in& client);

    int server_port_ = 0;
    int listen_fd_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::vector<Path> paths_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace testing_env
