// Vehicles: one car body built cold (no paint or loft in the caches) and built again from the caches, and one
// drive step of a car meeting a 0.40 m curb (the step-up's five motion tests and one ray). Counters: triangles
// and mesh nodes of the car.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/vehicles/v33_vehicle.h"
#include "game/vehicles/v35_vehicle.h"

namespace {

// Measures building a car body and driving a car one step into a curb. The body benchmark builds a
// car under a zone, has count() walk its subtree with the clock stopped, and removes it again.
// count() adds to the totals it is given, so the caller zeroes them first. The curb benchmark puts
// the car back in the same starting state before each timed step.
void count(engine::Node* node, size_t& triangles, size_t& meshes) {
    if (auto* m = dynamic_cast<engine::MeshInstance3D*>(node); m != nullptr && m->mesh) {
        triangles += m->mesh->triangle_count();
        ++meshes;
    }
    for (const auto& child : node->get_children()) {
        count(child.get(), triangles, meshes);
    }
}

// range(0): 1 builds cold, 0 from the caches.
void BM_CarBody(benchmark::State& state) {
    const bool cold = state.range(0) == 1;
    engine::SceneTree tree;
    auto* zone = tree.root()->add_new<engine::Node3D>("zone");
    std::vector<QNV35Vehicle::Wheel> wheels;
    size_t triangles = 0;
    size_t meshes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Cleared before every cold build, not just the first, because each build fills the caches
        // again.
        if (cold) {
            QNV35Vehicle::clear_cache();
        }
        wheels.clear();
        auto* car = zone->add_new<engine::Node3D>("Car");
        state.ResumeTiming();
        QNV35Vehicle::car(car, wheels);
        state.PauseTiming();
        triangles = 0;
        meshes = 0;
        count(car, triangles, meshes);
        // Taken out again so the zone does not grow by a car per iteration.
        zone->remove_child(car);
        state.ResumeTiming();
    }
    state.SetLabel(cold ? "cold" : "cached");
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["meshes"] = static_cast<double>(meshes);
}
// The cold run goes first and ends on a build, which leaves the caches filled for the cached run.
BENCHMARK(BM_CarBody)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_CarCurbStep(benchmark::State& state) {
    engine::SceneTree tree;
    auto* zone = tree.root()->add_new<engine::Node3D>("zone");
    const auto add_box = [&](glm::vec3 size, glm::vec3 centre) {
        auto* body = zone->add_new<engine::StaticBody3D>("Box");
        body->add_new<engine::CollisionShape3D>("Shape", std::make_shared<engine::BoxShape3D>(size));
        body->set_position(centre);
    };
    // The floor's top lies at y = 0. The curb below spans y 0 to 0.40, and its near face stands at
    // z = -7.39 + 5.0 = -2.39.
    add_box({40.0f, 1.0f, 40.0f}, {0.0f, -0.5f, 0.0f});
    add_box({6.0f, 0.40f, 10.0f}, {0.0f, 0.20f, -2.35f - 0.04f - 5.0f});
    auto* car = zone->add_new<QNV33Vehicle>();
    car->build("meridian_car", "car");
    const auto settle = [&] {
        car->set_position({0.0f, 0.0f, 0.0f});
        car->set_rotation(glm::vec3(0.0f));
        car->velocity = glm::vec3(0.0f);
        car->speed = 0.0f;
        for (int i = 0; i < 3; ++i) {
            car->drive({0.0f, 0.0f}, false, 1.0f / 60.0f);
            tree.step(1.0 / 60.0);
        }
        // Given last, so the settling steps start from rest. At 5 m/s a 1/60 s step covers about
        // 0.083 m, more than the 0.04 m gap left in the curb's placing.
        car->speed = 5.0f;
    };
    int climbed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        settle();
        state.ResumeTiming();
        car->drive({0.0f, -5.0f / 17.0f}, false, 1.0f / 60.0f);
        state.PauseTiming();
        // The floor is at 0 and the curb's top at 0.40, so a height above 0.3 tells a climb from a
        // stop.
        climbed += car->global_position().y > 0.3f ? 1 : 0;
        state.ResumeTiming();
    }
    // Averaged over the iterations: 1.0 means every step climbed, 0.5 that half did.
    state.counters["climbed"] = benchmark::Counter(static_cast<double>(climbed), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CarCurbStep)->Unit(benchmark::kMicrosecond);

} // namespace
