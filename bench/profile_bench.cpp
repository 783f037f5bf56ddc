// The profile push on a busy server: building one profile of a full inventory while 100 players are bound
// (the course roster scan reads every one of them), and one frame of the deferred-profile dispatcher.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/crypto.h"
#include "engine/core/variant.h"
#include "game/online/v9_world.h"

namespace {

using engine::Variant;

// A played account on the lava course: a full inventory, gear and the run records the roster reads.
Variant account(int index) {
    Variant inventory = Variant::object();
    for (int item = 0; item < 80; ++item) {
        inventory["item_" + std::to_string(item)] = (index * 31 + item) % 500;
    }
    Variant gear = Variant::object();
    for (const char* slot : {"helmet", "chest", "legs", "boots", "gloves", "ring"}) {
        gear[std::string(slot) + "_0_rare"] = Variant{{"level", index % 5}};
    }
    return Variant{{"player_id", engine::sha256_hex(std::to_string(index)).substr(0, 16)},
                   {"inventory", inventory},
                   {"gear", gear},
                   {"equipped", gear},
                   {"weapons", Variant::array({"sword", "bow", "spear"})},
                   {"weapon", "sword"},
                   {"coins", 1000 + index},
                   {"seq", index * 7},
                   {"xp", 1200 * index},
                   {"v47_reward_receipts", Variant{{"r" + std::to_string(index), 1}}},
                   {"v23_run", {{"version", 24}, {"status", "running"}, {"checkpoint", index % 9}}},
                   {"v23_best", 12.5},
                   {"v24_course_schema", 24},
                   {"v25_sky_run", Variant::object()},
                   {"v25_sky_best", 0},
                   {"v24_return", {{"id", index % 2 == 0 ? "obby" : ""}}}};
}

void fill(V9World& world, int players) {
    world.server_epoch = std::string(32, 'e');
    for (int peer = 2; peer < players + 2; ++peer) {
        const std::string id = engine::sha256_hex("account " + std::to_string(peer));
        world.accounts[id] = account(peer);
        world.peer_accounts[peer] = id;
    }
}

void BM_SendProfileWithPlayersBound(benchmark::State& st) {
    V9World world;
    fill(world, static_cast<int>(st.range(0)));
    for (auto _ : st) {
        world._send_profile(2);
    }
    st.counters["profiles"] = benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SendProfileWithPlayersBound)->Arg(100)->Unit(benchmark::kMicrosecond);

// One server frame of the dispatcher over a batch of 100 deferred peers, on the real clock.
void BM_DispatcherFrame(benchmark::State& st) {
    V9World world;
    fill(world, 100);
    std::vector<int> peers;
    for (int peer = 2; peer < 102; ++peer) {
        peers.push_back(peer);
    }
    const auto now_us = [] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    for (auto _ : st) {
        if (world.profile_dispatcher.empty()) {
            world.profile_dispatcher.begin(peers);
        }
        benchmark::DoNotOptimize(
            world.profile_dispatcher.drain([&world](int peer) { world._send_profile(peer); }, now_us));
    }
    const Variant metrics = world.profile_dispatcher.metrics();
    st.counters["max_frame_ms"] = engine::float_field(metrics, "max_frame_ms");
}
BENCHMARK(BM_DispatcherFrame)->Unit(benchmark::kMicrosecond);

} // namespace
