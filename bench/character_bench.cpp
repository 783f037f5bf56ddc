// One physics step of a walking capsule body (1.85 m, radius 0.34): on a 64 m triangle-mesh terrain patch of
// rolling hills, and on a floor among 200 static boxes; the step is the tree's, with the body's walk as the
// player's (gravity off the floor, the two motion tests of the kerb step-up, move_and_slide). Also the
// camera's sphere cast among the boxes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <glm/geometric.hpp>

#include "bench/walk_scenes.h"
#include "engine/core/random.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/character_body_3d.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/physics_space.h"
#include "engine/physics/static_body_3d.h"

namespace {

using namespace engine;

constexpr double STEP = 1.0 / SceneTree::PHYSICS_TICKS_PER_SECOND;
constexpr float SPEED = 4.8f;

// Walks round a 12 m ring about the origin (steering back to it when pushed off), as the player walks.
class Walker : public Node {
public:
    explicit Walker(CharacterBody3D* body) : Node("Walker"), body_(body) { set_physics_process(true); }

protected:
    void _physics_process(double delta) override {
        const glm::vec3 direction = walk_scenes::ring_direction(body_->position());
        body_->velocity.x = direction.x * SPEED;
        body_->velocity.z = direction.z * SPEED;
        if (!body_->is_on_floor()) {
            body_->velocity.y -= 29.0f * static_cast<float>(delta);
        }
        const Transform3D& at = body_->global_transform();
        if (body_->is_on_floor() && body_->test_move(at, direction * 0.48f)) {
            benchmark::DoNotOptimize(body_->test_move(Transform3D::translated({0, 0.32f, 0}) * at, direction * 0.48f));
        }
        body_->move_and_slide();
    }

private:
    CharacterBody3D* body_;
};

CharacterBody3D* add_body(SceneTree& tree, glm::vec3 at) {
    auto* body = tree.root()->add_new<CharacterBody3D>("Body");
    body->set_position(at);
    body->add_new<CollisionShape3D>("Capsule", std::make_shared<CapsuleShape3D>(0.34f, 1.85f))
        ->set_position({0, 0.96f, 0});
    body->set_collision_layer(2);
    body->set_collision_mask(13);
    body->floor_snap_length = 0.38f;
    body->floor_max_angle = glm::radians(48.0f);
    tree.root()->add_new<Walker>(body);
    return body;
}

void run_steps(benchmark::State& state, SceneTree& tree, CharacterBody3D* body) {
    // Lands first, so every measured step is a walk.
    for (int i = 0; i < 120; ++i) {
        tree.step(STEP);
    }
    int64_t on_floor = 0;
    double travelled = 0.0;
    for (auto _ : state) {
        tree.step(STEP);
        on_floor += body->is_on_floor() ? 1 : 0;
        const glm::vec3 moved = body->get_position_delta();
        travelled += std::hypot(moved.x, moved.z);
    }
    // The share of the walking speed the body kept, against what it met.
    state.counters["speed_share"] = benchmark::Counter(travelled / (SPEED * STEP), benchmark::Counter::kAvgIterations);
    state.counters["floor_share"] =
        benchmark::Counter(static_cast<double>(on_floor), benchmark::Counter::kAvgIterations);
}

void BM_CharacterStepTerrain(benchmark::State& state) {
    SceneTree tree;
    walk_scenes::add_terrain(tree.root());
    run_steps(state, tree, add_body(tree, {12, 4, 0}));
}
BENCHMARK(BM_CharacterStepTerrain);

void BM_CharacterStepAmongBoxes(benchmark::State& state) {
    SceneTree tree;
    walk_scenes::add_boxes(tree.root());
    run_steps(state, tree, add_body(tree, {12, 2.5f, 0}));
}
BENCHMARK(BM_CharacterStepAmongBoxes);

// The camera probe: a 0.22 m sphere from above the body's head to 4 m behind it, across the boxes.
void BM_CameraSphereCast(benchmark::State& state) {
    SceneTree tree;
    walk_scenes::add_boxes(tree.root());
    PhysicsSpace& space = tree.service<PhysicsSpace>();
    Rng rng(7);
    std::vector<glm::vec3> anchors;
    for (int i = 0; i < 256; ++i) {
        anchors.emplace_back(rng.range_float(-18, 18), 1.55, rng.range_float(-18, 18));
    }
    size_t next = 0, hits = 0, casts = 0;
    for (auto _ : state) {
        const glm::vec3 anchor = anchors[next++ % anchors.size()];
        const MotionHit hit = space.cast_sphere(anchor, 0.22f, {3.2f, 0.9f, 2.4f}, 1);
        hits += hit ? 1 : 0;
        ++casts;
        benchmark::DoNotOptimize(hit.safe_fraction);
    }
    state.counters["hit_share"] = casts > 0 ? static_cast<double>(hits) / static_cast<double>(casts) : 0.0;
}
BENCHMARK(BM_CameraSphereCast);

} // namespace
