// The two magic builders of one era load, each into a fresh zone of era 0 in a started solo game: the magic
// world (six springs, three runes and two guards, 72 cluster draws with their wild animals, the icons over the
// entries already there) and then the campus (pavilion, 20 characters, 120 pickup points). Each builder runs as
// one slice of the load, so its longest iteration is its longest slice, beside the world root's 8 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "bench/bench_user_dir.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/creatures/academy.h"
#include "game/creatures/magic_world.h"
#include "game/root/singletons.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"

namespace {

struct Site {
    BenchUserDir dir{"academy"};
    engine::SceneTree tree;
    QNWorld* world = nullptr;

    Site() {
        singletons::add_all(tree);
        Game* game = tree.find<Game>();
        // The world root enters before the game starts, so it keeps its title zone instead of loading an era.
        world = tree.root()->add_new<QNWorld>();
        game->started = true;
        game->set_process(false);
        game->state["era"] = 0;
        tree.service<QNTerrainState>().water_era = 0;
    }
    // A zone with empty lists, as the load hands the builders.
    void fresh_zone() {
        if (engine::Node3D* old = world->zone.get()) {
            world->remove_child(old);
        }
        world->interactables.clear();
        world->mana_springs.clear();
        world->enemies.clear();
        world->locals.clear();
        world->spawn_registry = engine::Variant::object();
        world->zone = world->add_new<engine::Node3D>("Zone");
    }
};

template <typename Build> void run(benchmark::State& state, Site& site, Build build, bool magic_first) {
    double longest_ms = 0.0;
    size_t entries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        site.fresh_zone();
        if (magic_first) {
            QNMagicWorld::build(*site.world, 0);
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        build();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        longest_ms = std::max(longest_ms, ms);
        entries = site.world->interactables.size();
    }
    state.counters["longest_ms"] = longest_ms;
    state.counters["entries"] = static_cast<double>(entries);
}

void BM_MagicWorldBuild(benchmark::State& state) {
    Site site;
    run(
        state, site, [&] { QNMagicWorld::build(*site.world, 0); }, false);
}
BENCHMARK(BM_MagicWorldBuild)->Unit(benchmark::kMillisecond);

void BM_AcademyBuild(benchmark::State& state) {
    Site site;
    run(
        state, site, [&] { QNAcademy::build(*site.world, 0); }, true);
}
BENCHMARK(BM_AcademyBuild)->Unit(benchmark::kMillisecond);

} // namespace
