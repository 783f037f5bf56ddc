// The townspeople's costs: dressing one civilian from its look index (a crowd's worth of figures shares the
// cached fabrics), and one fixed-rate step of the present-day city's population under the richest profile, with
// both walkers and both service characters streamed in around the player.
#include <benchmark/benchmark.h>

#include "bench/bench_user_dir.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/creatures/v35_population.h"
#include "game/geometry/v151_performance.h"
#include "game/player/avatar.h"
#include "game/player/player.h"
#include "game/player/v48_visual.h"
#include "game/root/singletons.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"

namespace {

struct Site {
    BenchUserDir dir{"civilians"};
    engine::SceneTree tree;
    Game* game = nullptr;
    QNWorld* world = nullptr;

    Site() {
        singletons::add_all(tree);
        game = tree.find<Game>();
        game->started = false;
        world = tree.root()->add_new<QNWorld>();
        game->started = true;
        game->state["era"] = 4;
        tree.service<QNTerrainState>().water_era = 4;
        world->player->set_physics_process(false);
    }
};

// The figure is built once; each pass dresses it with the next look.
void BM_DressOneCivilian(benchmark::State& state) {
    Site site;
    AvatarModel m = QNAvatar::create(site.world->zone.get(), true, false);
    int64_t index = 0;
    for (auto _ : state) {
        QNV48Visual::civilian(m, index++);
        benchmark::DoNotOptimize(m.torso.get());
    }
    state.counters["fabrics"] = static_cast<double>(QNV48Visual::fabric_count());
}
BENCHMARK(BM_DressOneCivilian);

// The player stands between the merchant, the quest giver and the walkers of the city's west square.
void BM_PresentPopulationStep(benchmark::State& state) {
    Site site;
    QNV151Performance::set_current(site.tree, QNV151Performance::COUNT - 1);
    QNV35Population* population = QNV35Population::build(*site.world);
    site.world->player->set_global_position({-30.0f, 0.2f, 25.0f});
    for (int i = 0; i < 12; ++i) {
        population->stream();
    }
    constexpr double STEP = 1.0 / 60.0;
    for (auto _ : state) {
        population->step(STEP);
    }
    state.counters["actors"] = static_cast<double>(population->active.size());
}
BENCHMARK(BM_PresentPopulationStep);

} // namespace
