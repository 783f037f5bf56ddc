// The loopback UDP relay: one thread waits on the clients' socket and every path's socket towards the server.
#include "tests/support/udp_relay.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>

namespace testing_env {

namespace {

// Forwards datagrams between clients and one server on a single thread. What arrives on the
// listening socket goes out through the sender's own path, and what the server answers on that
// path's socket goes back to the client from the listening socket. The path list is shared with
// cut(), so mutex_ guards it while the thread runs.
constexpr int WAIT_MS = 10;
// Above the largest UDP payload over IPv4 (65507 bytes), so no datagram is truncated.
constexpr size_t DATAGRAM_MAX = 65536;

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

int bound_socket(int port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    const sockaddr_in address = loopback(port);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool same(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

} // namespace

UdpRelay::UdpRelay(int server_port) : server_port_(server_port), listen_fd_(bound_socket(0)) {
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    if (listen_fd_ < 0 || ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return;
    }
    // Binding to port 0 let the kernel choose; getsockname tells which port it took.
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
}

UdpRelay::~UdpRelay() {
    // The thread uses these sockets, so it is joined before they are closed; it sees stop_ within
    // about one poll timeout.
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
    for (const Path& path : paths_) {
        ::close(path.upstream);
    }
    if (listen_fd_ >= 0) {
        ::close(listen_fd_);
    }
}

void UdpRelay::cut() {
    const std::lock_guard lock(mutex_);
    for (Path& path : paths_) {
        path.cut = true;
    }
}

void UdpRelay::run() {
    while (!stop_) {
        std::vector<pollfd> waits{{listen_fd_, POLLIN, 0}};
        {
            // Held only to copy the descriptors: poll runs unlocked, so cut() need not wait for
            // it.
            const std::lock_guard lock(mutex_);
            for (const Path& path : paths_) {
                waits.push_back({path.upstream, POLLIN, 0});
            }
        }
        if (::poll(waits.data(), waits.size(), WAIT_MS) <= 0) {
            continue;
        }
        // from_client() locks mutex_ itself, so it has to run before the lock below; std::mutex is
        // not recursive.
        if ((waits[0].revents & POLLIN) != 0) {
            from_client();
        }
        const std::lock_guard lock(mutex_);
        // Paths only grow, and a path added since the wait was not waited on.
        for (size_t i = 1; i < waits.size(); ++i) {
            // waits[0] is the listening socket, so waits[i] belongs to paths_[i - 1].
            if ((waits[i].revents & POLLIN) != 0) {
                from_server(paths_[i - 1]);
            }
        }
    }
}

// Call with mutex_ held; the pointer lasts only until the next path is added, which may move the
// vector's elements.
UdpRelay::Path* UdpRelay::path_of(const sockaddr_in& client) {
    for (Path& path : paths_) {
        if (same(path.client, client)) {
            return &path;
        }
    }
    const int upstream = bound_socket(0);
    const sockaddr_in server = loopback(server_port_);
    // Connecting lets send() go without an address and makes the socket receive from the server
    // only.
    if (upstream < 0 || ::connect(upstream, reinterpret_cast<const sockaddr*>(&server), sizeof(server)) != 0) {
        if (upstream >= 0) {
            ::close(upstream);
        }
        return nullptr;
    }
    paths_.push_back({client, upstream, false});
    return &paths_.back();
}

void UdpRelay::from_client() {
    std::array<char, DATAGRAM_MAX> datagram{};
    sockaddr_in client{};
    socklen_t length = sizeof(client);
    const ssize_t size =
        ::recvfrom(listen_fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&client), &length);
    if (size < 0) {
        return;
    }
    const std::lock_guard lock(mutex_);
    // A cut path stays in the list, so the same client address keeps finding it and stays silent;
    // a new port gets a new path.
    if (Path* path = path_of(client); path != nullptr && !path->cut) {
        ::send(path->upstream, datagram.data(), static_cast<size_t>(size), 0);
    }
}

void UdpRelay::from_server(Path& path) {
    std::array<char, DATAGRAM_MAX> datagram{};
    // A cut path is still read and its datagram dropped, or poll would report it again at once on
    // every round.
    const ssize_t size = ::recv(path.upstream, datagram.data(), datagram.size(), 0);
    if (size >= 0 && !path.cut) {
        ::sendto(listen_fd_, datagram.data(), static_cast<size_t>(size), 0,
                 reinterpret_cast<const sockaddr*>(&path.client), sizeof(path.client));
    }
}

} // namespace testing_env
