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

#include "engine/core/random.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/character_body_3d.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/physics_space.h"
#include "engine/physics/static_body_3d.h"

namespace {

using namespace engine;

constexpr double STEP = 1.0 / SceneTree::PHYSICS_TICKS_PER_SECOND;
constexpr int PATCH = 64;
constexpr int BOXES = 200;
constexpr float SPEED = 4.8f;
constexpr float RING = 12.0f;

// Walks round a 12 m ring about the origin (steering back to it when pushed off), as the player walks.
class Walker : public Node {
public:
    explicit Walker(CharacterBody3D* body) : Node("Walker"), body_(body) { set_physics_process(true); }

protected:
    void _physics_process(double delta) override {
        const glm::vec3 at_flat(body_->position().x, 0, body_->position().z);
        const float radius = std::max(glm::length(at_flat), 0.1f);
        const glm::vec3 out = at_flat / radius;
        const glm::vec3 direction =
            glm::normalize(glm::vec3(-out.z, 0, out.x) - out * std::clamp((radius - RING) / 4.0f, -1.0f, 1.0f));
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

float hill(float x, float z) {
    return 1.5f * std::sin(x * 0.21f) * std::cos(z * 0.17f) + 0.4f * std::sin(x * 0.9f + z * 0.7f);
}

void add_static(SceneTree& tree, std::shared_ptr<Shape3D> shape, glm::vec3 at) {
    auto* body = tree.root()->add_new<StaticBody3D>();
    body->set_position(at);
    body->add_new<CollisionShape3D>("Shape", std::move(shape));
}

void add_terrain(SceneTree& tree) {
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
    add_static(tree, std::make_shared<ConcavePolygonShape3D>(std::move(faces)), {});
}

// Boxes of 0.5 to 2 m a side within 20 m of the origin, clear of a corridor along the ring the walker follows
// (a box on its path would hold it still).
void add_boxes(SceneTree& tree) {
    add_static(tree, std::make_shared<BoxShape3D>(glm::vec3(200, 1, 200)), {0, -0.5f, 0});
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
        add_static(tree, std::make_shared<BoxShape3D>(size), at);
        ++placed;
    }
}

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
    add_terrain(tree);
    run_steps(state, tree, add_body(tree, {12, 4, 0}));
}
BENCHMARK(BM_CharacterStepTerrain);

void BM_CharacterStepAmongBoxes(benchmark::State& state) {
    SceneTree tree;
    add_boxes(tree);
    run_steps(state, tree, add_body(tree, {12, 2.5f, 0}));
}
BENCHMARK(BM_CharacterStepAmongBoxes);

// The camera probe: a 0.22 m sphere from above the body's head to 4 m behind it, across the boxes.
void BM_CameraSphereCast(benchmark::State& state) {
    SceneTree tree;
    add_boxes(tree);
    PhysicsSpace& space = PhysicsSpace::of(tree);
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

BENCHMARK_MAIN();
