// Astral gear: the first build of every design (slot × level × side × siege, 160 keys, each built once per
// process), a cached request, and 30 figures in full astral gear with a blade, as the NullRenderer lists
// their frame and as a whole GL frame on the offscreen driver, beside 30 explorers with swords. Counters:
// designs, triangles (all, largest, the largest of each slot), milliseconds per design.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/render_setup.h"
#include "game/player/avatar.h"
#include "game/player/v61_gear_visuals.h"

namespace {

namespace V = QNV61GearVisuals;
using namespace engine;

constexpr int FIGURES = 30;

void BM_AstralMakeEveryKey(benchmark::State& state) {
    for (auto _ : state) {
        double triangles = 0;
        double largest = 0;
        double designs = 0;
        const auto start = std::chrono::steady_clock::now();
        for (const std::string_view slot : V::SLOTS) {
            double slot_largest = 0;
            for (const int64_t level : V::LEVELS) {
                for (const int side : {-1, 1}) {
                    for (const bool siege : {false, true}) {
                        const auto mesh = V::make(slot, level, side, siege);
                        triangles += static_cast<double>(mesh->triangle_count());
                        largest = std::max(largest, static_cast<double>(mesh->triangle_count()));
                        slot_largest = std::max(slot_largest, static_cast<double>(mesh->triangle_count()));
                        designs += 1;
                    }
                }
            }
            state.counters[std::string(slot)] = slot_largest;
        }
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        state.counters["designs"] = designs;
        state.counters["triangles"] = triangles;
        state.counters["largest"] = largest;
        state.counters["ms_per_design"] = took.count() / designs;
    }
}
// The cache keeps every design after the first build, so one pass is all there is to time.
BENCHMARK(BM_AstralMakeEveryKey)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_AstralMakeCached(benchmark::State& state) {
    V::make("torso", 90);
    for (auto _ : state) {
        benchmark::DoNotOptimize(V::make("torso", 90).get());
    }
}
BENCHMARK(BM_AstralMakeCached)->Unit(benchmark::kNanosecond);

// 30 figures on a 6 × 5 grid 1.5 m apart, each in the full set of one tier with its blade when dressed, or in
// the explorer's clothes with a sword, to compare.
void populate(SceneTree& tree, bool dressed) {
    for (int i = 0; i < FIGURES; ++i) {
        AvatarModel m = QNAvatar::create(tree.root(), false, i % 2 == 1);
        m.rig->set_position({static_cast<float>(i % 6 - 3) * 1.5f, 0, static_cast<float>(i / 6 - 2) * 1.5f});
        const int64_t level = V::LEVELS[static_cast<size_t>(i) % V::LEVELS.size()];
        if (!dressed) {
            QNAvatar::weapon(m, "sword");
            continue;
        }
        const Variant row{{"required_level", level}, {"v83_siege", i % 2 == 1}};
        for (const char* slot : {"torso", "helmet", "shield", "pants", "boots", "elbows", "gloves"}) {
            V::apply_slot(m, slot, row);
        }
        QNAvatar::weapon(m, "v61_astral_blade_" + std::to_string(level));
    }
    render_setup::light_and_view(tree, 10.0f);
}

void BM_AstralCrowdListNull(benchmark::State& state) {
    render_setup::list_frames(state, [&](SceneTree& tree) { populate(tree, state.range(0) != 0); });
}
BENCHMARK(BM_AstralCrowdListNull)->ArgName("dressed")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_AstralCrowdFrameGL(benchmark::State& state) {
    render_setup::gl_frames(state, true, [&](SceneTree& tree) { populate(tree, state.range(0) != 0); });
}
BENCHMARK(BM_AstralCrowdFrameGL)->ArgName("dressed")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
