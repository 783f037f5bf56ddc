// The rules the expedition sites lay on the whole world, alone: the levelled courts inside every terrain height
// sample and the kept-free boxes inside every placement test, at points spread over the map of each era.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include <glm/vec3.hpp>

#include "game/quests/v18_content.h"
#include "game/world/terrain.h"

namespace {

// Points spread over the mesh's area, the same for every run.
std::vector<glm::vec3> map_points(size_t count) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> x(-QNTerrain::MESH_X, QNTerrain::MESH_X);
    std::uniform_real_distribution<float> z(-QNTerrain::MESH_Z, QNTerrain::MESH_Z);
    std::vector<glm::vec3> points(count);
    for (auto& p : points) {
        p = {x(rng), 0.0f, z(rng)};
    }
    return points;
}

void BM_LevelGround(benchmark::State& state) {
    const auto era = static_cast<int>(state.range(0));
    const auto points = map_points(4096);
    size_t i = 0;
    for (auto _ : state) {
        const glm::vec3& p = points[i++ % points.size()];
        benchmark::DoNotOptimize(QNV18Content::level_ground(era, p.x, p.z, 2.5));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LevelGround)->Arg(0)->Arg(1)->Arg(3)->Arg(4);

void BM_Reserved(benchmark::State& state) {
    const int64_t era = state.range(0);
    const auto points = map_points(4096);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QNV18Content::reserved(points[i++ % points.size()], era));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Reserved)->Arg(0)->Arg(1)->Arg(3)->Arg(4);

} // namespace
