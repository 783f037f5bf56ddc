// One physics step of the real local player walking round a 12 m ring at 4.8 m/s, steered through its stick
// and look heading: on a 64 m triangle-mesh terrain patch of rolling hills, and on a floor among 200 static
// boxes (the grounds of walk_scenes.h). The step is the tree's with every service of the game and a
// started solo game, so it holds the player's whole step: gates, timers, the liquid sample, speeds, the kerb
// tests, the move, bounds, the figure's pose and the camera's two probes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include <glm/geometric.hpp>

#include "bench/bench_user_dir.h"
#include "bench/walk_scenes.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/player/player.h"
#include "game/root/singletons.h"

namespace {

using namespace engine;

constexpr double STEP = 1.0 / SceneTree::PHYSICS_TICKS_PER_SECOND;

// Turns the player's look heading along the ring (steering back to it when pushed off) before its step.
class Steer : public Node {
public:
    explicit Steer(QNPlayer* player) : Node("Steer"), player_(player) {
        set_physics_process(true);
        set_process_priority(-1);
    }

protected:
    void _physics_process(double /*delta*/) override {
        const glm::vec3 direction = walk_scenes::ring_direction(player_->position());
        player_->yaw = std::atan2(-direction.x, -direction.z);
        player_->touch_move = {0.0f, -1.0f};
    }

private:
    QNPlayer* player_;
};

void run_steps(benchmark::State& state, void (*build)(Node*), glm::vec3 start) {
    BenchUserDir dir{"player"};
    SceneTree tree;
    singletons::add_all(tree);
    Game* game = tree.find<Game>();
    game->started = true;
    // No autosave in the middle of the measurement.
    game->set_process(false);
    build(tree.root());
    auto* player = tree.root()->add_new<QNPlayer>();
    player->set_position(start);
    tree.root()->add_new<Steer>(player);
    // Lands first, so every measured step is a walk.
    for (int i = 0; i < 120; ++i) {
        tree.step(STEP);
    }
    int64_t on_floor = 0;
    double travelled = 0.0;
    for (auto _ : state) {
        const glm::vec3 before = player->position();
        tree.step(STEP);
        on_floor += player->is_on_floor() ? 1 : 0;
        travelled += std::hypot(player->position().x - before.x, player->position().z - before.z);
    }
    state.counters["speed_share"] = benchmark::Counter(travelled / (4.8 * STEP), benchmark::Counter::kAvgIterations);
    state.counters["floor_share"] =
        benchmark::Counter(static_cast<double>(on_floor), benchmark::Counter::kAvgIterations);
}

void BM_PlayerStepTerrain(benchmark::State& state) {
    run_steps(state, walk_scenes::add_terrain, {12, 4, 0});
}
BENCHMARK(BM_PlayerStepTerrain);

void BM_PlayerStepAmongBoxes(benchmark::State& state) {
    run_steps(state, walk_scenes::add_boxes, {12, 2.5f, 0});
}
BENCHMARK(BM_PlayerStepAmongBoxes);

} // namespace
