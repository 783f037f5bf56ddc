// Fuzzes a server's receive path: the input is a run of packets, each with the peer and channel it comes
// from, fed to a hosting Multiplayer with a few calls registered as the game registers them. Handlers read
// their arguments as game code does. Nothing may crash or throw, and no handler may see a call a client is
// not allowed to make or arguments over the call's limit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/variant.h"
#include "engine/net/multiplayer.h"

using engine::Variant;
using engine::net::Authority;
using engine::net::CallConfig;

namespace {

constexpr size_t POSE_BYTES = 96;
constexpr size_t REQUEST_BYTES = 4096;

engine::net::Multiplayer& server() {
    static std::unique_ptr<engine::net::Multiplayer> mp = [] {
        auto m = std::make_unique<engine::net::Multiplayer>();
        if (m->host(0, 8) != engine::net::OK) {
            std::abort();
        }
        const auto reader = [](size_t limit) {
            return [limit](int sender, const Variant& args) {
                if (sender < 2 || !args.is_array() || args.dump().size() > limit * 8 + 16) {
                    std::abort();
                }
                (void)engine::to_vec3(args.size() > 0 ? args[0] : Variant());
                (void)engine::to_int(args.size() > 1 ? args[1] : Variant());
                (void)engine::text_field(args.size() > 2 ? args[2] : Variant(), "name");
            };
        };
        CallConfig pose;
        pose.authority = Authority::any_peer;
        pose.channel = 1;
        pose.max_bytes = POSE_BYTES;
        m->register_call("V7Network", "submit_pose", pose, reader(POSE_BYTES));
        CallConfig request;
        request.authority = Authority::any_peer;
        request.max_bytes = REQUEST_BYTES;
        m->register_call("V7Network", "request_respawn", request, reader(REQUEST_BYTES));
        CallConfig only;
        only.authority = Authority::server;
        m->register_call("V7Network", "session_started", only, [](int, const Variant&) { std::abort(); });
        return m;
    }();
    return *mp;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::net::Multiplayer& mp = server();
    size_t at = 0;
    while (at < size) {
        const int peer = 2 + data[at] % 6; // clients the server never saw connect, too
        const int channel = static_cast<int>(at + 1 < size ? data[at + 1] % 6 : 0) - 1;
        const size_t length = at + 3 < size ? (static_cast<size_t>(data[at + 2]) << 8 | data[at + 3]) : 0;
        at = std::min(at + 4, size);
        const size_t take = std::min(length, size - at);
        // A copy of exactly the packet, so reading past it is caught.
        const std::vector<uint8_t> packet(data + at, data + at + take);
        at += take;
        mp.deliver(peer, channel, packet.data(), packet.size());
    }
    mp.poll();
    return 0;
}
