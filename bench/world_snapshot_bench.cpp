// The world snapshot of a full world (240 buildings, a third of them storing items): encoding the call once
// (its size is a counter), encoding it for 100 peers, and a client taking it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "engine/net/multiplayer.h"
#include "game/core/singletons.h"
#include "game/online/v9_world.h"

namespace {

using engine::Variant;

const std::string OWNER(64, 'a');

Variant full_world() {
    Variant rows = Variant::object();
    for (int i = 0; i < 240; ++i) {
        const std::string uid = "v18_" + OWNER.substr(0, 16) + "_" + std::to_string(i + 1);
        Variant storage = Variant::object();
        if (i % 3 == 0) {
            storage = Variant{{"wood", 120}, {"stone", 40}, {"food", 9}};
        }
        rows[uid] = Variant{{"uid", uid},         {"id", i % 3 == 0 ? "chest" : "wall"},
                            {"era", i % 6},       {"pos", Variant::array({1.5 * i, 2.25, -0.75 * i})},
                            {"rotation", i % 4},  {"cost", Variant{{"wood", 8}}},
                            {"owner", OWNER},     {"hp", 300.0},
                            {"max_hp", 300.0},    {"open", false},
                            {"storage", storage}, {"v29_height", true}};
    }
    return rows;
}

Variant snapshot_args(const Variant& rows) {
    return Variant::array({12345, rows, Variant::object(), Variant::object(), 7});
}

void BM_SnapshotEncode(benchmark::State& state) {
    const Variant args = snapshot_args(full_world());
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = engine::net::encode_call("V9World", "_snapshot", args).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SnapshotEncode);

void BM_SnapshotTo100Peers(benchmark::State& state) {
    const Variant args = snapshot_args(full_world());
    for (auto _ : state) {
        for (int peer = 0; peer < 100; ++peer) {
            benchmark::DoNotOptimize(engine::net::encode_call("V9World", "_snapshot", args));
        }
    }
}
BENCHMARK(BM_SnapshotTo100Peers)->Unit(benchmark::kMillisecond);

void BM_ClientTakesSnapshot(benchmark::State& state) {
    auto tree = std::make_unique<engine::SceneTree>(
        engine::SceneTreeOptions{{}, true, std::make_shared<engine::ManualClock>()});
    singletons::add_all(*tree);
    auto* world = tree->autoload<V9World>();
    const Variant rows = full_world();
    int64_t revision = 0;
    for (auto _ : state) {
        world->_snapshot(12345, rows, Variant::object(), Variant::object(), ++revision);
    }
}
BENCHMARK(BM_ClientTakesSnapshot);

} // namespace

BENCHMARK_MAIN();
