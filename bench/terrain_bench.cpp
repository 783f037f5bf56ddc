// The terrain: height queries per second, one era's whole build (mesh, normals, collision strips, walls,
// boulders) through its loading steps, and rays against the built collision.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/core/task.h"
#include "engine/physics/physics_space.h"
#include "game/world/terrain.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

namespace {

// Points spread over the mesh's area, the same for every run.
std::vector<glm::dvec2> map_points(size_t count) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> x(-QNTerrain::MESH_X, QNTerrain::MESH_X);
    std::uniform_real_distribution<double> z(-QNTerrain::MESH_Z, QNTerrain::MESH_Z);
    std::vector<glm::dvec2> points(count);
    for (auto& p : points) {
        // The second component holds the map's z, which is why callers pass p.y as z. Braces
        // evaluate left to right, so x is drawn first and the sequence does not depend on the
        // compiler.
        p = {x(rng), z(rng)};
    }
    return points;
}

void BM_HeightAt(benchmark::State& state) {
    QNTerrainState terrain(static_cast<int>(state.range(0)), false);
    terrain.preserved_buildings = {{-185.0f, 0.0f, -40.0f}, {40.0f, 0.0f, 200.0f}};
    const auto points = map_points(4096);
    size_t i = 0;
    for (auto _ : state) {
        const glm::dvec2 p = points[i++ % points.size()];
        benchmark::DoNotOptimize(QNTerrain::height_at(terrain, p.x, p.y));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeightAt)->Arg(0)->Arg(3)->Arg(4);

void BM_SurfaceHeightCached(benchmark::State& state) {
    QNTerrainState terrain(0, false);
    const auto points = map_points(4096);
    // Asks for every point once before timing. The loop then goes round the same 4096 points, so
    // it measures repeated queries and not first ones.
    for (const auto& p : points) {
        QNTerrain::surface_height(terrain, p.x, p.y);
    }
    size_t i = 0;
    for (auto _ : state) {
        const glm::dvec2 p = points[i++ % points.size()];
        benchmark::DoNotOptimize(QNTerrain::surface_height(terrain, p.x, p.y));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SurfaceHeightCached);

// Hands the build's bool to the frame loop, which steps the tree for as long as the optional is
// empty.
engine::Task<void> run_build(QNWorld& w, int era, std::optional<bool>& result) {
    result = co_await QNTerrain::build(w, era, 0);
}

// A world root with a zone and a prepared grid in a headless tree.
struct BuildScene {
    engine::SceneTree tree;
    QNWorld* world = nullptr;

    BuildScene() {
        tree.add_autoload(std::make_unique<V47Rifts>());
        world = tree.root()->add_new<QNWorld>();
        world->zone.reset(world->add_new<engine::Node3D>("Zone"));
        world->reset_nav(true);
    }

    // Runs the era's build to its end, a frame per loading step; the longest frame in milliseconds.
    double build(int era) {
        tree.service<QNTerrainState>().water_era = era;
        std::optional<bool> result;
        double longest = 0.0;
        const auto start = std::chrono::steady_clock::now();
        engine::spawn(tree, world, run_build(*world, era, result));
        // Starts from before the spawn, so work the build does before its first wait counts
        // towards the longest step as well.
        auto frame_start = start;
        while (!result) {
            // Each turn times the step made in the turn before. If the build ends in the third
            // step, the loop has recorded the spawn and two steps, and the measurement after the
            // loop adds the third.
            const auto now = std::chrono::steady_clock::now();
            longest = std::max(longest, std::chrono::duration<double, std::milli>(now - frame_start).count());
            frame_start = now;
            tree.step(1.0 / 60.0);
        }
        const auto end = std::chrono::steady_clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(end - frame_start).count());
        // Bullet builds the strips' trees on the first query.
        tree.service<engine::PhysicsSpace>().intersect_ray({0, 100, 0}, {0, -100, 0});
        // The end was taken before the ray, so the longest step leaves the first query out, while
        // the time of the whole call includes it.
        return longest;
    }
};

void BM_TerrainBuild(benchmark::State& state) {
    double longest = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        // Every pass builds into a new scene, and both making it and freeing it are kept out of
        // the time. Only the era's build and its first ray are measured.
        auto scene = std::make_unique<BuildScene>();
        state.ResumeTiming();
        longest = std::max(longest, scene->build(static_cast<int>(state.range(0))));
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["longest_step_ms"] = longest;
}
BENCHMARK(BM_TerrainBuild)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_TerrainRay(benchmark::State& state) {
    BuildScene scene;
    // The build already casts one ray, so the collision trees exist before the loop and no
    // measured ray pays for making them.
    scene.build(0);
    auto* space = &scene.tree.service<engine::PhysicsSpace>();
    const auto points = map_points(1024);
    size_t i = 0;
    for (auto _ : state) {
        const glm::dvec2 p = points[i++ % points.size()];
        const auto x = static_cast<float>(p.x);
        const auto z = static_cast<float>(p.y);
        // Straight down from 120 to -120 at a point within the mesh's area, so each ray crosses
        // the ground's whole height range there if the terrain lies between those bounds.
        benchmark::DoNotOptimize(space->intersect_ray({x, 120.0f, z}, {x, -120.0f, z}));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TerrainRay)->Unit(benchmark::kMicrosecond);

} // namespace
