// The Industrial era's load and step work: the town and the aerodrome built into a fresh zone, the distinct
// materials and meshes that leaves (shared by kind and tint), and one physics step of the town's moving things
// (the train's pose, wheels and steam, and the balloon).
#include <benchmark/benchmark.h>

#include "bench/bench_user_dir.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/districts/v25_industrial_town.h"
#include "game/districts/v28_industrial_materials.h"
#include "game/districts/v29_content.h"
#include "game/geometry/visual.h"
#include "game/root/singletons.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"

namespace {

struct Town {
    BenchUserDir dir{"industrial"};
    engine::SceneTree tree;
    QNWorld* world = nullptr;

    Town() {
        singletons::add_all(tree);
        Game* game = tree.find<Game>();
        world = tree.root()->add_new<QNWorld>();
        game->started = true;
        game->set_process(false);
        game->state["era"] = 5;
        tree.service<QNTerrainState>().water_era = 5;
    }
    void fresh_zone() {
        if (engine::Node3D* old = world->zone.get()) {
            world->remove_child(old);
        }
        world->interactables.clear();
        world->zone = world->add_new<engine::Node3D>("Zone");
    }
    QNV25IndustrialLife* build() {
        QNV25IndustrialLife* life = QNV25Industrial::build(*world);
        QNV29Content::airport(*world);
        return life;
    }
};

void BM_IndustrialBuild(benchmark::State& state) {
    Town town;
    for (auto _ : state) {
        state.PauseTiming();
        town.fresh_zone();
        state.ResumeTiming();
        benchmark::DoNotOptimize(town.build());
    }
}
BENCHMARK(BM_IndustrialBuild)->Unit(benchmark::kMillisecond);

// Reports the distinct materials and meshes after one load as counters.
void BM_IndustrialSharedMaterials(benchmark::State& state) {
    Town town;
    for (auto _ : state) {
        state.PauseTiming();
        QNVisual::clear_cache();
        town.fresh_zone();
        state.ResumeTiming();
        benchmark::DoNotOptimize(town.build());
    }
    state.counters["materials"] = static_cast<double>(QNVisual::material_count());
    state.counters["meshes"] = static_cast<double>(QNVisual::mesh_count());
    state.counters["industrial"] = static_cast<double>(QNV28Industrial::material_count());
}
BENCHMARK(BM_IndustrialSharedMaterials)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_IndustrialStep(benchmark::State& state) {
    Town town;
    town.fresh_zone();
    QNV25IndustrialLife* life = town.build();
    double t = 14.0;
    for (auto _ : state) {
        life->animate(t);
        t += 1.0 / 60.0;
    }
}
BENCHMARK(BM_IndustrialStep)->Unit(benchmark::kMicrosecond);

} // namespace
