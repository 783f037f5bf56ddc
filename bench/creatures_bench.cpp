// One physics step of 18 awake creatures (the most any quality profile keeps thinking) chasing the player round
// a 12 m ring on the 64 m hill patch of walk_scenes.h, in a started solo game with every service: their sight
// rays (one per 0.18 to 0.228 s each), routes on the open world's grid (one per 0.65 to 0.85 s), wall probes
// while they move, the move itself, poses and labels. Their reach is cut to nothing so every step is a chase.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/bench_user_dir.h"
#include "bench/walk_scenes.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/creatures/creature.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/world/world.h"

namespace {

using namespace engine;

constexpr double STEP = 1.0 / SceneTree::PHYSICS_TICKS_PER_SECOND;
constexpr int CREATURES = 18;
constexpr const char* KINDS[] = {"raptor", "wolf", "tiger", "raider", "bear", "boar"};

void BM_CreaturesChaseStep(benchmark::State& state) {
    BenchUserDir dir{"creatures"};
    SceneTree tree;
    singletons::add_all(tree);
    Game* game = tree.find<Game>();
    // The world root enters before the game starts, so it keeps its title zone instead of loading an era.
    auto* world = tree.root()->add_new<QNWorld>();
    game->started = true;
    game->set_process(false);
    world->reset_nav(true);
    walk_scenes::add_terrain(world->zone.get());
    QNPlayer* player = world->player.get();
    player->set_physics_process(false);
    std::vector<QNCreature*> creatures;
    for (int i = 0; i < CREATURES; ++i) {
        const double a = 6.2831853 * i / CREATURES;
        const glm::vec3 at(static_cast<float>(20.0 * std::cos(a)), 3.0f, static_cast<float>(20.0 * std::sin(a)));
        auto* c = dynamic_cast<QNCreature*>(
            world->spawn_creature(KINDS[i % std::size(KINDS)], "bench_" + std::to_string(i), at, -1, true));
        if (c == nullptr) {
            state.SkipWithError("no creature");
            return;
        }
        c->defn["range"] = 0.0;
        c->aggro = true;
        c->home = glm::vec3(0.0f);
        creatures.push_back(c);
    }
    double t = 0.0;
    auto move_player = [&] {
        t += STEP;
        const float x = static_cast<float>(walk_scenes::RING * std::cos(t * 0.4));
        const float z = static_cast<float>(walk_scenes::RING * std::sin(t * 0.4));
        player->set_global_position({x, walk_scenes::hill(x, z), z});
    };
    for (int i = 0; i < 120; ++i) {
        move_player();
        tree.step(STEP);
    }
    int64_t sight = 0, probes = 0, chasing = 0;
    for (const QNCreature* c : creatures) {
        sight -= c->sight_rays;
        probes -= c->wall_probes;
    }
    for (auto _ : state) {
        move_player();
        tree.step(STEP);
    }
    for (const QNCreature* c : creatures) {
        sight += c->sight_rays;
        probes += c->wall_probes;
        chasing += c->mode == "Chase" ? 1 : 0;
    }
    state.counters["sight_rays_per_step"] =
        benchmark::Counter(static_cast<double>(sight), benchmark::Counter::kAvgIterations);
    state.counters["probes_per_step"] =
        benchmark::Counter(static_cast<double>(probes), benchmark::Counter::kAvgIterations);
    state.counters["chasing"] = static_cast<double>(chasing);
}
BENCHMARK(BM_CreaturesChaseStep);

} // namespace
