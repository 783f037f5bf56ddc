// The sector population's share of a frame: planning one sector, a refresh over the 9 x 9 block around the
// player, one materialisation pass (to hold within the balanced profile's pump_us), and the activity pass over
// 200 creatures.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_user_dir.h"
#include "engine/core/random.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/creatures/creature.h"
#include "game/geometry/v151_performance.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/world/population.h"
#include "game/world/world.h"

namespace {

// A started solo game on era 0's ground with an idle world root, a prepared grid and a population.
struct Site {
    BenchUserDir dir{"population"};
    engine::SceneTree tree;
    Game* game = nullptr;
    QNWorld* world = nullptr;
    QNPopulation* population = nullptr;

    Site() {
        singletons::add_all(tree);
        game = tree.find<Game>();
        // The world root enters an idle title zone; the game starts afterwards.
        game->started = false;
        world = tree.root()->add_new<QNWorld>();
        game->started = true;
        world->player->set_physics_process(false);
        world->reset_nav(true);
        population = world->zone->add_new<QNPopulation>();
        population->w = world;
        population->era = 0;
    }
    void stand_at(const glm::vec3& p) { world->player->set_global_position(p); }
};

void BM_PlanOneSector(benchmark::State& state) {
    Site site;
    int64_t x = -8;
    size_t entries = 0;
    for (auto _ : state) {
        site.population->plans.clear();
        entries = site.population->plan({x, 2}).size();
        x = x < 8 ? x + 1 : -8;
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_PlanOneSector);

// Plans are made on first use; the timed refreshes step the player between two points 40 m apart, so that each
// one unloads and loads a few sectors from their cached plans.
void BM_RefreshBlock(benchmark::State& state) {
    Site site;
    const glm::vec3 a{-70.0f, 1.0f, -100.0f};
    const glm::vec3 b{-30.0f, 1.0f, -100.0f};
    for (const glm::vec3& p : {a, b}) {
        site.stand_at(p);
        site.population->refresh();
    }
    bool at_a = true;
    for (auto _ : state) {
        site.stand_at(at_a ? a : b);
        at_a = !at_a;
        site.population->refresh();
        site.population->pending.clear();
    }
    state.counters["chunks"] = static_cast<double>(site.population->chunks.size());
}
BENCHMARK(BM_RefreshBlock);

// One pass of two entries from a freshly queued sector block; the queue is refilled outside the timing.
void BM_PumpAgainstBudget(benchmark::State& state) {
    Site site;
    const glm::vec3 a{-70.0f, 1.0f, -100.0f};
    const glm::vec3 far{300.0f, 1.0f, 280.0f};
    site.stand_at(a);
    site.population->refresh();
    for (auto _ : state) {
        if (site.population->pending.size() < 2) {
            state.PauseTiming();
            site.stand_at(far);
            site.population->refresh();
            site.tree.step(1.0 / 60.0);
            site.stand_at(a);
            site.population->refresh();
            state.ResumeTiming();
        }
        site.population->pump(2);
    }
    state.counters["pump_us_budget"] = QNV151Performance::PROFILES[QNV151Performance::BALANCED].pump_us;
}
BENCHMARK(BM_PumpAgainstBudget)->Unit(benchmark::kMicrosecond);

void BM_ActivityPass200Creatures(benchmark::State& state) {
    Site site;
    site.stand_at({0.0f, 1.0f, 0.0f});
    engine::Rng rng(7);
    for (int i = 0; i < 200; ++i) {
        auto made = std::make_unique<QNCreature>();
        made->kind = "raptor";
        made->id = (i % 10 == 0 ? "arena_" : "wild_") + std::to_string(i);
        made->set_position({static_cast<float>(rng.range_float(-120.0, 120.0)), 0.0f,
                            static_cast<float>(rng.range_float(-120.0, 120.0))});
        QNCreature* creature = site.world->zone->add(std::move(made));
        creature->aggro = i % 7 == 0;
        site.world->enemies.emplace_back(creature);
    }
    for (auto _ : state) {
        site.population->update_activity();
        benchmark::DoNotOptimize(site.population->active_ai);
    }
    state.counters["awake"] = site.population->active_ai;
}
BENCHMARK(BM_ActivityPass200Creatures)->Unit(benchmark::kMicrosecond);

} // namespace
