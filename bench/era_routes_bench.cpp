// The caves' interiors, the Castle of the Watch with the Medieval road, and the Future road each build inside
// one step of the era load without yielding: each build's time against the load's 8 ms frame slice, and the
// nodes and meshes it adds to the zone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

#include "bench/world_site.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/scenery/v11_caves.h"
#include "game/scenery/v56_world.h"
#include "game/scenery/v57_world.h"
#include "game/world/terrain_state.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double SLICE_MS = 8.0;

void count(const engine::Node& node, size_t& nodes, size_t& meshes) {
    nodes += 1;
    meshes += node.is<engine::MeshInstance3D>();
    for (const auto& child : node.get_children()) {
        count(*child, nodes, meshes);
    }
}

// A fresh zone of the era with empty lists and lattice, as a load leaves it for its builders.
void fresh_zone(WorldSite& site, int era) {
    site.game->state["era"] = era;
    site.game->state["loot"] = engine::Variant::array();
    QNTerrainState& terrain = site.tree.service<QNTerrainState>();
    terrain.water_era = era;
    terrain.lattice_cache.clear();
    if (engine::Node3D* old = site.world->zone.get()) {
        old->queue_free();
    }
    site.world->zone = site.world->add_new<engine::Node3D>("Zone");
    site.world->interactables.clear();
    site.world->obstacles.clear();
    site.world->enemies.clear();
    site.world->spawn_registry = engine::Variant::object();
    site.world->reset_nav(true);
    site.tree.step(1.0 / 60.0);
}

void measure(benchmark::State& state, int era, const std::function<void(QNWorld&)>& build) {
    static WorldSite site("era_routes");
    double build_ms = 0.0;
    size_t nodes = 0;
    size_t meshes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fresh_zone(site, era);
        state.ResumeTiming();
        const auto start = Clock::now();
        build(*site.world);
        build_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        state.PauseTiming();
        nodes = 0;
        meshes = 0;
        count(*site.world->zone.get(), nodes, meshes);
        state.ResumeTiming();
    }
    state.counters["build_ms"] = build_ms;
    state.counters["share_of_8ms_slice"] = build_ms / SLICE_MS;
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["meshes"] = static_cast<double>(meshes);
}

void BM_CaveInterior(benchmark::State& state) {
    const int index = static_cast<int>(state.range(0));
    measure(state, 0, [index](QNWorld& w) { QNV11Caves::build(w, index, 0); });
}
BENCHMARK(BM_CaveInterior)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CastleAndMedievalRoad(benchmark::State& state) {
    measure(state, 1, [](QNWorld& w) { QNV56World::build(w); });
}
BENCHMARK(BM_CastleAndMedievalRoad)->Unit(benchmark::kMillisecond);

void BM_FutureRoad(benchmark::State& state) {
    measure(state, 2, [](QNWorld& w) { QNV57World::build(w, 2); });
}
BENCHMARK(BM_FutureRoad)->Unit(benchmark::kMillisecond);

} // namespace
