// The remote-call path: encoding and decoding the arguments of a pose and of a 4 KB request, a server's
// receive path running them (header checks, bounded decode, handler), and a reliable round trip on loopback.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/variant.h"
#include "engine/net/multiplayer.h"

namespace {

using engine::Variant;
using engine::net::Authority;
using engine::net::CallConfig;
using engine::net::Multiplayer;

// Seven bare numbers, whole and fractional mixed, so both number forms go through the codec
// without any keys or strings.
Variant pose_args() {
    return Variant::array({12.5, 3.25, -40.75, 1.57, 17, 123456.5, 9001});
}

// The size comes from 45 values of 80 characters (3600 bytes) plus the keys "field_0" to
// "field_44" (350 bytes), near 4 KB before any encoding overhead. The fill letter wraps after 26
// fields, so field 26 holds 'a' again.
Variant request_args() {
    Variant fields = Variant::object();
    for (int i = 0; i < 45; ++i) {
        fields["field_" + std::to_string(i)] = std::string(80, static_cast<char>('a' + i % 26));
    }
    return Variant::array({"save_build", fields, 42});
}

CallConfig any_peer(size_t max_bytes, int channel) {
    CallConfig c;
    c.authority = Authority::any_peer;
    c.max_bytes = max_bytes;
    c.channel = channel;
    return c;
}

// Taking the payload as a function pointer lets one body serve both captures. The arguments are
// made before the loop, so only the encoding is timed.
void BM_Encode(benchmark::State& state, Variant (*make)()) {
    const Variant args = make();
    for (auto _ : state) {
        auto bytes = engine::net::encode_call("V7Network", "submit_pose", args);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(engine::net::encoded_size("V7Network", "submit_pose", args));
}

void BM_Decode(benchmark::State& state, Variant (*make)()) {
    // Only the arguments are encoded here, without the target and method names that the packet in
    // BM_Dispatch carries.
    const std::vector<uint8_t> bytes = engine::net::encode_args(make());
    for (auto _ : state) {
        auto args = engine::net::decode_args(bytes.data(), bytes.size());
        if (!args) {
            state.SkipWithError("the arguments did not decode");
            return;
        }
        benchmark::DoNotOptimize(args->size());
    }
}

// The packet is handed straight to deliver(), so no socket traffic enters the timing, although the
// server must be hosting first.
void BM_Dispatch(benchmark::State& state, Variant (*make)()) {
    Multiplayer server;
    if (server.host(0, 4) != engine::net::OK) {
        state.SkipWithError("no UDP port to host on");
        return;
    }
    // Sums the argument counts seen by the handler, 7 for a pose and 3 for a request. A total of
    // zero after the loop shows that the packet was refused each time, which would otherwise pass
    // as a very fast dispatch.
    size_t heard = 0;
    // The two names must equal those encoded in the packet, and the limit of 8192 bytes leaves
    // room for the 4 KB request.
    server.register_call("V7Network", "call", any_peer(8192, 0),
                         [&](int, const Variant& args) { heard += args.size(); });
    const std::vector<uint8_t> packet = engine::net::encode_call("V7Network", "call", make());
    for (auto _ : state) {
        server.deliver(2, 0, packet.data(), packet.size());
    }
    if (heard == 0) {
        state.SkipWithError("the call never ran");
    }
}

BENCHMARK_CAPTURE(BM_Encode, pose, pose_args);
BENCHMARK_CAPTURE(BM_Encode, request_4k, request_args);
BENCHMARK_CAPTURE(BM_Decode, pose, pose_args);
BENCHMARK_CAPTURE(BM_Decode, request_4k, request_args);
BENCHMARK_CAPTURE(BM_Dispatch, pose, pose_args);
BENCHMARK_CAPTURE(BM_Dispatch, request_4k, request_args);

// Polls both sides until the condition holds or a generous deadline passes.
bool pump(Multiplayer& a, Multiplayer& b, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tested before the deadline and before any polling, so one that already
    // holds returns true at once. The loop spins without sleeping, because a sleep would be
    // counted in the measured round trip.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        a.poll();
        b.poll();
    }
    return true;
}

void BM_ReliableRoundTrip(benchmark::State& state) {
    Multiplayer server;
    Multiplayer client;
    if (server.host(0, 4) != engine::net::OK || client.connect("127.0.0.1", server.local_port()) != engine::net::OK) {
        state.SkipWithError("no loopback connection");
        return;
    }
    // The serials start at 1, so -1 can't be taken for an answer.
    int64_t answered = -1;
    // Both sides register both names, but the ping handler answers through the server whichever
    // side it sits on. Pong keeps the default authority because it travels from the server to the
    // client, while ping comes from a client and needs any_peer.
    for (Multiplayer* side : {&server, &client}) {
        side->register_call("Bench", "ping", any_peer(256, 0),
                            [&server](int sender, const Variant& args) { server.call(sender, "Bench", "pong", args); });
        CallConfig pong;
        pong.max_bytes = 256;
        side->register_call("Bench", "pong", pong,
                            [&answered](int, const Variant& args) { answered = engine::to_int(args.at(0)); });
    }
    if (!pump(server, client, [&] { return client.is_active(); })) {
        state.SkipWithError("the client never connected");
        return;
    }
    int64_t serial = 0;
    for (auto _ : state) {
        ++serial;
        client.call(1, "Bench", "ping", Variant::array({serial}));
        // Waiting for this very serial keeps one ping in flight at a time, so an iteration is one
        // full round trip: the third sends 3 and ends when answered becomes 3.
        if (!pump(server, client, [&] { return answered == serial; })) {
            state.SkipWithError("a ping went unanswered");
            return;
        }
    }
}
BENCHMARK(BM_ReliableRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace
