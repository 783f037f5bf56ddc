// The ambient streaming and the infighting brain in a started solo game on era 0's ground: one pass of the
// ambient population over 200 filed spawn descriptors and 60 lazy local characters while the player walks
// between two points 60 m apart (so creatures come and go and a figure is built or freed), and one scan round
// of the brain: `target` asked for each of 60 streamed creatures, 0.65 s after the previous round.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_user_dir.h"
#include "engine/core/random.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/creatures/creature.h"
#include "game/creatures/v56_population.h"
#include "game/creatures/v59_creature_brain.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/scenery/detail.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"

namespace {

constexpr int SPAWNS = 200;
constexpr int LOCALS = 60;
constexpr int FIGHTERS = 60;
constexpr const char* KINDS[] = {"wolf", "raider", "raptor", "bear", "elite", "boar"};
// Outside the first era's village, where the cap is the profile's whole creature count.
constexpr glm::vec3 FIELD{0.0f, 1.0f, -100.0f};

// A started solo game with an idle world root on era 0's ground and a prepared grid.
struct Site {
    BenchUserDir dir{"creature_streaming"};
    engine::SceneTree tree;
    Game* game = nullptr;
    QNWorld* world = nullptr;

    Site() {
        singletons::add_all(tree);
        game = tree.find<Game>();
        // The world root enters an idle title zone; the game starts afterwards.
        game->started = false;
        world = tree.root()->add_new<QNWorld>();
        game->started = true;
        game->set_process(false);
        world->player->set_physics_process(false);
        world->reset_nav(true);
        tree.service<QNTerrainState>().water_era = 0;
        game->state["era"] = 0;
    }
    void stand_at(const glm::vec3& p) { world->player->set_global_position(p); }
};

void BM_AmbientPass200Spawns60Locals(benchmark::State& state) {
    Site site;
    auto* population = site.world->zone->add_new<QNV56Population>();
    population->setup(*site.world);
    site.world->v56_population.reset(population);
    engine::Rng rng;
    rng.seed(56);
    for (int i = 0; i < SPAWNS; ++i) {
        const glm::vec3 at = FIELD + glm::vec3(static_cast<float>(rng.range_float(-100.0, 100.0)), 0.0f,
                                               static_cast<float>(rng.range_float(-100.0, 100.0)));
        site.world->v56_spawns["j_wolf_" + std::to_string(i)] =
            engine::Variant{{"kind", KINDS[i % 4]}, {"pos", engine::from_vec3(at)}};
    }
    for (int i = 0; i < LOCALS; ++i) {
        const glm::vec3 at = FIELD + glm::vec3(static_cast<float>(rng.range_float(-60.0, 60.0)), 0.0f,
                                               static_cast<float>(rng.range_float(-60.0, 60.0)));
        QNDetail::local_npc(*site.world, "Local " + std::to_string(i), at, "Salut.", i % 2 == 0);
    }
    const glm::vec3 a = FIELD + glm::vec3(-30.0f, 0.0f, 0.0f);
    const glm::vec3 b = FIELD + glm::vec3(30.0f, 0.0f, 0.0f);
    int pass = 0;
    for (auto _ : state) {
        // Ten passes at each end, so the creatures and figures there settle before the walk back.
        site.stand_at((pass++ / 10) % 2 == 0 ? a : b);
        population->refresh();
        // The creatures taken away are freed by the tree's frame, paused so that nothing else runs.
        state.PauseTiming();
        site.game->paused = true;
        site.tree.step(1.0 / 60.0);
        site.game->paused = false;
        state.ResumeTiming();
    }
    state.counters["active"] = population->active_count();
    state.counters["enemies"] = static_cast<double>(site.world->enemies.size());
}
BENCHMARK(BM_AmbientPass200Spawns60Locals);

void BM_TargetScanRound60Creatures(benchmark::State& state) {
    Site site;
    site.stand_at(FIELD + glm::vec3(0.0f, 0.0f, 45.0f));
    engine::Rng rng;
    rng.seed(59);
    std::vector<QNCreature*> fighters;
    for (int i = 0; i < FIGHTERS; ++i) {
        const glm::vec3 at = FIELD + glm::vec3(static_cast<float>(rng.range_float(-20.0, 20.0)), 0.0f,
                                               static_cast<float>(rng.range_float(-20.0, 20.0)));
        auto* c = dynamic_cast<QNCreature*>(
            site.world->spawn_creature(KINDS[i % std::size(KINDS)], "v81_0_bench_" + std::to_string(i), at, -1, true));
        if (c == nullptr) {
            state.SkipWithError("no creature");
            return;
        }
        c->set_meta("streamed", true);
        c->set_physics_process(false);
        fighters.push_back(c);
    }
    site.tree.step(1.0 / 60.0);
    const QNPlayer& player = *site.world->player.get();
    double now = 1'000'000.0;
    int64_t chosen = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        now += QNV59CreatureBrain::SCAN_PERIOD;
        for (QNCreature* c : fighters) {
            chosen += QNV59CreatureBrain::target(*c, player, now) != nullptr ? 1 : 0;
        }
        ++rounds;
    }
    state.counters["opponents_per_round"] = rounds > 0 ? static_cast<double>(chosen) / rounds : 0.0;
}
BENCHMARK(BM_TargetScanRound60Creatures);

} // namespace
