// The server's check of Nexus poses: one pose per peer for 100 peers on the Nexus map, as 20 Hz of them arrive
// each 50 ms, walking the plaza, through the gates and along the fences.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/variant.h"
#include "game/scenery/v39_nexus.h"

namespace {

using engine::Variant;

constexpr int PEERS = 100;

struct Move {
    glm::dvec3 from;
    glm::dvec3 to;
};

std::vector<Move> moves() {
    std::vector<Move> out;
    for (int peer = 0; peer < PEERS; ++peer) {
        const auto& hub = QNV39Nexus::HUBS[static_cast<size_t>(peer) % QNV39Nexus::HUBS.size()];
        const glm::dvec3 gate(QNV39Nexus::rift(hub.era));
        const glm::dvec3 d(QNV39Nexus::direction(hub.era));
        switch (peer % 3) {
        case 0: // through the gate
            out.push_back({gate - d * 0.2, gate + d * 0.2});
            break;
        case 1: // inside, along the fence
            out.push_back({glm::dvec3(QNV39Nexus::fence_section(hub.era, peer).center) - d * 0.5,
                           glm::dvec3(QNV39Nexus::fence_section(hub.era, peer + 1).center) - d * 0.5});
            break;
        default: // on the plaza
            out.push_back({glm::dvec3(peer * 0.3, 0.3, 30.0), glm::dvec3(peer * 0.3 + 0.25, 0.3, 30.1)});
            break;
        }
    }
    return out;
}

void BM_PosesOfAHundredPeers(benchmark::State& state) {
    const std::vector<Move> all = moves();
    const Variant account{{"discovered_rifts", Variant::array({0, 3, 1, 5, 4, 2})}};
    int valid = 0;
    for (auto _ : state) {
        for (const Move& m : all) {
            valid += QNV39Nexus::pose_valid(account, m.from, m.to) ? 1 : 0;
        }
        benchmark::DoNotOptimize(valid);
    }
    state.counters["poses_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * PEERS, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PosesOfAHundredPeers);

} // namespace
