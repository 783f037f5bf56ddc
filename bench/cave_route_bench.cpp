// The terms every terrain lattice point of eras 0 to 2 evaluates: the cave mountains and doorway cuts, and the
// Medieval road's nearest point with its graded ground, at points spread over the map.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "game/scenery/v11_caves.h"
#include "game/scenery/v56_world.h"
#include "game/world/terrain.h"

namespace {

// Both axes are drawn uniformly across the whole mesh, from minus to plus its half extents, so a
// benchmark's average mixes points near and far from the features it measures.
std::vector<glm::dvec2> spread(size_t count) {
    // The constant seed gives every benchmark here the same points, which keeps their times
    // comparable between runs of one build.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> x(-QNTerrain::MESH_X, QNTerrain::MESH_X);
    std::uniform_real_distribution<double> z(-QNTerrain::MESH_Z, QNTerrain::MESH_Z);
    std::vector<glm::dvec2> points(count);
    for (auto& p : points) {
        // Braced initialisers evaluate left to right, so x takes its random number before z;
        // swapping them would change the whole set.
        p = {x(rng), z(rng)};
    }
    return points;
}

void BM_CaveMountainHeight(benchmark::State& state) {
    const int era = static_cast<int>(state.range(0));
    const auto points = spread(4096);
    size_t i = 0;
    for (auto _ : state) {
        // The index wraps, so with 4096 points pass 4096 reads point 0 again. The vector's y holds
        // the map's z.
        const glm::dvec2 p = points[i++ % points.size()];
        benchmark::DoNotOptimize(QNV11Caves::mountain_height(era, p.x, p.y, 2.0));
    }
    // Each pass evaluates one point, so the reported items per second are points per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CaveMountainHeight)->Arg(0)->Arg(2);

void BM_CaveCutFloor(benchmark::State& state) {
    const auto points = spread(4096);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QNV11Caves::cut_floor(0, points[i++ % points.size()]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CaveCutFloor);

void BM_RouteTrail(benchmark::State& state) {
    const auto points = spread(4096);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QNV56World::trail(points[i++ % points.size()]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RouteTrail);

void BM_RouteGround(benchmark::State& state) {
    const auto points = spread(4096);
    size_t i = 0;
    for (auto _ : state) {
        const glm::dvec2 p = points[i++ % points.size()];
        benchmark::DoNotOptimize(QNV56World::ground(1, p.x, p.y, 2.0));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RouteGround);

} // namespace
