// Test helper: finding loopback ports that nothing listens on.
#pragma once

namespace testing_env {

// A UDP port that was free a moment ago (the kernel's choice), or 0.
int free_udp_port();
// Whether a UDP socket can bind this port on every address right now.
bool udp_port_free(int port);
// A TCP port on 127.0.0.1 that was free a moment ago, or 0.
int free_tcp_port();

} // namespace testing_env
