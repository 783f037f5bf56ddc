// Free port lookup for tests that start servers.
#include "tests/support/ports.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_env {

namespace {

// Binds a fresh socket and returns the port it got, or 0.
int bind_port(int type, in_addr_t address, int port) {
    const int fd = ::socket(AF_INET, type, 0);
    if (fd < 0) {
        return 0;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(address);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t length = sizeof(addr);
    int bound = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0) {
        bound = ntohs(addr.sin_port);
    }
    ::close(fd);
    return bound;
}

} // namespace

int free_udp_port() {
    return bind_port(SOCK_DGRAM, INADDR_ANY, 0);
}

bool udp_port_free(int port) {
    return bind_port(SOCK_DGRAM, INADDR_ANY, port) == port;
}

int free_tcp_port() {
    return bind_port(SOCK_STREAM, INADDR_LOOPBACK, 0);
}

} // namespace testing_env
