// The world snapshot of a full world (240 buildings, a third of them storing items): encoding the call once
// (its size is a counter), encoding it for 100 peers, and a client on the open world refreshing 240 rows of its
// era, first shown and then standing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "addons/network/v7_network.h"
#include "bench/world_site.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "engine/net/multiplayer.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/world/world.h"

namespace {

using engine::Variant;

const std::string OWNER(64, 'a');

// Rows of six eras, or all of era 0 on a 4.5 m grid east of the start.
Variant full_world(bool one_era = false) {
    Variant rows = Variant::object();
    for (int i = 0; i < 240; ++i) {
        const std::string uid = "v18_" + OWNER.substr(0, 16) + "_" + std::to_string(i + 1);
        Variant storage = Variant::object();
        if (i % 3 == 0) {
            storage = Variant{{"wood", 120}, {"stone", 40}, {"food", 9}};
        }
        rows[uid] = Variant{{"uid", uid},
                            {"id", i % 3 == 0 ? "chest" : "wall"},
                            {"era", one_era ? 0 : i % 6},
                            {"pos", one_era ? Variant::array({10.0 + 4.5 * (i % 16), 0.06, -30.0 + 4.5 * (i / 16)})
                                            : Variant::array({1.5 * i, 2.25, -0.75 * i})},
                            {"rotation", i % 4},
                            {"cost", Variant{{"wood", 8}}},
                            {"owner", OWNER},
                            {"hp", 300.0},
                            {"max_hp", 300.0},
                            {"open", false},
                            {"storage", storage},
                            {"v29_height", true}};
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

// A personal host's own client on the world root's own zone, treated as the open world of era 0.
struct ClientSite : WorldSite {
    V9World* ledger = nullptr;
    const Variant rows = full_world(true);
    int64_t revision = 0;

    ClientSite() : WorldSite("world_snapshot") {
        game->state["era"] = 0;
        world->map_key = "world";
        world->reset_nav(true);
        world->player->set_physics_process(false);
        ledger = tree.find<V9World>();
        auto* network = tree.find<V7Network>();
        for (int attempt = 0; attempt < 20 && !network->active(); ++attempt) {
            ::setenv("VMN_SERVER_PORT", std::to_string(32000 + attempt * 83 + ::getpid() % 83).c_str(), 1);
            network->host_game(false);
        }
    }
    bool online() { return tree.find<V7Network>()->active(); }
    void take(const Variant& table) {
        ledger->_snapshot(12345, table, Variant::object(), Variant::object(), ++revision);
    }
};

ClientSite& client_site() {
    static ClientSite instance;
    return instance;
}

void BM_ClientRefreshFirstShown(benchmark::State& state) {
    ClientSite& s = client_site();
    if (!s.online()) {
        state.SkipWithError("no port to host on");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        s.take(Variant::object());
        s.tree.step(0.0); // the nodes taken away are freed
        state.ResumeTiming();
        s.take(s.rows);
    }
    state.counters["shown"] = static_cast<double>(s.world->structures.size());
}
BENCHMARK(BM_ClientRefreshFirstShown)->Unit(benchmark::kMillisecond);

void BM_ClientRefreshStanding(benchmark::State& state) {
    ClientSite& s = client_site();
    if (!s.online()) {
        state.SkipWithError("no port to host on");
        return;
    }
    s.take(s.rows);
    for (auto _ : state) {
        s.take(s.rows);
    }
    state.counters["shown"] = static_cast<double>(s.world->structures.size());
}
BENCHMARK(BM_ClientRefreshStanding)->Unit(benchmark::kMillisecond);

} // namespace
