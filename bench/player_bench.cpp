// One physics step of the real local player walking round a 12 m ring at 4.8 m/s, steered through its stick
// and look heading: on a 64 m triangle-mesh terrain patch of rolling hills, and on a floor among 200 static
// boxes (the fixtures of character_bench.cpp). The step is the tree's with every service of the game and a
// started solo game, so it holds the player's whole step: gates, timers, the liquid sample, speeds, the kerb
// tests, the move, bounds, the figure's pose and the camera's two probes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <glm/geometric.hpp>

#include "bench/bench_user_dir.h"
#include "engine/core/random.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "game/core/game.h"
#include "game/core/singletons.h"
#include "game/player/player.h"

namespace {

using namespace engine;

constexpr double STEP = 1.0 / SceneTree::PHYSICS_TICKS_PER_SECOND;
constexpr int PATCH = 64;
constexpr int BOXES = 200;
constexpr float RING = 12.0f;

// Turns the player's look heading along the ring (steering back to it when pushed off) before its step.
class Steer : public Node {
public:
    explicit Steer(QNPlayer* player) : Node("Steer"), player_(player) {
        set_physics_process(true);
        set_process_priority(-1);
    }

protected:
    void _physics_process(double /*delta*/) override {
        const glm::vec3 at_flat(player_->position().x, 0, player_->position().z);
        const float radius = std::max(glm::length(at_flat), 0.1f);
        const glm::vec3 out = at_flat / radius;
        const glm::vec3 direction =
            glm::normalize(glm::vec3(-out.z, 0, out.x) - out * std::clamp((radius - RING) / 4.0f, -1.0f, 1.0f));
        player_->yaw = std::atan2(-direction.x, -direction.z);
        player_->touch_move = {0.0f, -1.0f};
    }

private:
    QNPlayer* player_;
};

float hill(float x, float z) {
    return 1.5f * std::sin(x * 0.21f) * std::cos(z * 0.17f) + 0.4f * std::sin(x * 0.9f + z * 0.7f);
}

void add_static(Node* parent, std::shared_ptr<Shape3D> shape, glm::vec3 at) {
    auto* body = parent->add_new<StaticBody3D>();
    body->set_position(at);
    body->add_new<CollisionShape3D>("Shape", std::move(shape));
}

void add_terrain(Node* parent) {
    std::vector<glm::vec3> faces;
    const float half = PATCH / 2.0f;
    for (int i = 0; i < PATCH; ++i) {
        for (int j = 0; j < PATCH; ++j) {
            const float x0 = static_cast<float>(i) - half, z0 = static_cast<float>(j) - half;
            const glm::vec3 a(x0, hill(x0, z0), z0), b(x0, hill(x0, z0 + 1), z0 + 1);
            const glm::vec3 c(x0 + 1, hill(x0 + 1, z0 + 1), z0 + 1), d(x0 + 1, hill(x0 + 1, z0), z0);
            faces.insert(faces.end(), {a, b, c, a, c, d});
        }
    }
    add_static(parent, std::make_shared<ConcavePolygonShape3D>(std::move(faces)), {});
}

// Boxes of 0.5 to 2 m a side within 20 m of the origin, clear of a corridor along the ring.
void add_boxes(Node* parent) {
    add_static(parent, std::make_shared<BoxShape3D>(glm::vec3(200, 1, 200)), {0, -0.5f, 0});
    Rng rng(2026);
    for (int placed = 0; placed < BOXES;) {
        const glm::vec3 size(static_cast<float>(rng.range_float(0.5, 2.0)),
                             static_cast<float>(rng.range_float(0.2, 2.0)),
                             static_cast<float>(rng.range_float(0.5, 2.0)));
        const glm::vec3 at(static_cast<float>(rng.range_float(-20, 20)), size.y / 2,
                           static_cast<float>(rng.range_float(-20, 20)));
        if (std::fabs(std::hypot(at.x, at.z) - RING) < 1.0f + 0.75f * std::max(size.x, size.z)) {
            continue;
        }
        add_static(parent, std::make_shared<BoxShape3D>(size), at);
        ++placed;
    }
}

void run_steps(benchmark::State& state, void (*build)(Node*), glm::vec3 start) {
    BenchUserDir dir{"player"};
    SceneTree tree;
    singletons::add_all(tree);
    Game* game = tree.autoload<Game>();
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
    run_steps(state, add_terrain, {12, 4, 0});
}
BENCHMARK(BM_PlayerStepTerrain);

void BM_PlayerStepAmongBoxes(benchmark::State& state) {
    run_steps(state, add_boxes, {12, 2.5f, 0});
}
BENCHMARK(BM_PlayerStepAmongBoxes);

} // namespace

BENCHMARK_MAIN();
