// Human figures: 30 explorers made by QNAvatar::create (male and female in turn) walking, each frame posed by
// animate (which synchronises their skeletons) with the frame's draw list as the NullRenderer builds it, so
// the skinning palettes of 30 figures are rebuilt every frame; and the cost of making one figure once the
// bodies are cached. Counters: draw calls, skinned nodes, palette matrices.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/render_setup.h"
#include "game/player/avatar.h"

namespace {

using namespace engine;

constexpr int FIGURES = 30;

// The figures on a 6 × 5 grid 1.5 m apart, in front of the shared camera; false when a body did not load.
bool populate(SceneTree& tree, std::vector<AvatarModel>& crowd) {
    for (int i = 0; i < FIGURES; ++i) {
        crowd.push_back(QNAvatar::create(tree.root(), false, i % 2 == 1));
        if (crowd.back().skeleton.get() == nullptr) {
            return false;
        }
        crowd.back().rig->set_position({static_cast<float>(i % 6 - 3) * 1.5f, 0, static_cast<float>(i / 6 - 2) * 1.5f});
    }
    render_setup::light_and_view(tree, 10.0f);
    return true;
}

// Every figure one step further along its walk.
void walk(std::vector<AvatarModel>& crowd, float& clock) {
    clock += 1.0f / 60.0f;
    for (size_t f = 0; f < crowd.size(); ++f) {
        QNAvatar::animate(crowd[f], clock * 6.0f + static_cast<float>(f), 1.0f);
    }
}

void BM_AnimateCrowd(benchmark::State& state) {
    SceneTree tree;
    std::vector<AvatarModel> crowd;
    if (!populate(tree, crowd)) {
        state.SkipWithError("the explorer's body did not load");
        return;
    }
    float clock = 0.0f;
    for (auto _ : state) {
        walk(crowd, clock);
        benchmark::DoNotOptimize(crowd.back().skeleton->pose_version());
    }
}
BENCHMARK(BM_AnimateCrowd)->Unit(benchmark::kMicrosecond);

void BM_AnimatedCrowdListNull(benchmark::State& state) {
    SceneTree tree;
    std::vector<AvatarModel> crowd;
    if (!populate(tree, crowd)) {
        state.SkipWithError("the explorer's body did not load");
        return;
    }
    RenderScene& scene = tree.service<RenderScene>();
    tree.set_view_size({render_setup::WIDTH, render_setup::HEIGHT});
    float clock = 0.0f;
    for (auto _ : state) {
        walk(crowd, clock);
        benchmark::DoNotOptimize(scene.draw().draw_calls);
    }
    const RenderStats& stats = scene.renderer().stats();
    render_setup::report(state, stats);
    state.counters["skinned"] = stats.skinned_instances;
    state.counters["matrices"] = stats.skin_matrices;
}
BENCHMARK(BM_AnimatedCrowdListNull)->Unit(benchmark::kMicrosecond);

void BM_CreateFigure(benchmark::State& state) {
    SceneTree tree;
    Node3D* holder = tree.root()->add_new<Node3D>("holder");
    QNAvatar::create(holder); // fills the body cache
    for (auto _ : state) {
        AvatarModel m = QNAvatar::create(holder);
        benchmark::DoNotOptimize(m.rig.get());
        state.PauseTiming();
        holder->remove_child(m.rig.get());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateFigure)->Unit(benchmark::kMicrosecond);

} // namespace
