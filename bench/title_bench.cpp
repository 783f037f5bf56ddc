// The title backdrop: one frame of the title with its looping menu video playing (24 frames a second, so about
// one decode in three frames at 60), building the whole title screen, and decoding one video frame alone.
// Headless (NullRenderer): the cost is the decoding, the upload copy and the layout, not the drawing.
#include <benchmark/benchmark.h>

#include "bench/bench_user_dir.h"
#include "engine/core/assets.h"
#include "engine/core/scene_tree.h"
#include "engine/video/theora_stream.h"
#include "game/root/singletons.h"
#include "game/ui/ui.h"

namespace {

using engine::SceneTree;

constexpr double FRAME = 1.0 / 60.0;

QNUI* title_tree(SceneTree& tree) {
    singletons::add_all(tree);
    tree.set_view_size({1280, 720});
    auto* ui = tree.root()->add_new<QNUI>();
    tree.step(FRAME);
    ui->show_title();
    tree.step(FRAME);
    return ui;
}

void BM_TitleFrame(benchmark::State& state) {
    BenchUserDir dir{"title"};
    SceneTree tree;
    title_tree(tree);
    for (auto _ : state) {
        tree.step(FRAME);
    }
}
BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMicrosecond);

void BM_TitleBuild(benchmark::State& state) {
    BenchUserDir dir{"title_build"};
    SceneTree tree;
    QNUI* ui = title_tree(tree);
    for (auto _ : state) {
        ui->show_title();
        tree.step(FRAME);
    }
}
BENCHMARK(BM_TitleBuild)->Unit(benchmark::kMillisecond);

void BM_MenuVideoFrame(benchmark::State& state) {
    auto video = engine::TheoraStream::open(engine::asset_path("assets/video/menu_v29.ogv"));
    if (!video) {
        state.SkipWithError("the menu video does not open");
        return;
    }
    engine::Image frame;
    for (auto _ : state) {
        if (!video->next_frame(frame)) {
            video->rewind();
            video->next_frame(frame);
        }
        benchmark::DoNotOptimize(frame.pixels.data());
    }
}
BENCHMARK(BM_MenuVideoFrame)->Unit(benchmark::kMicrosecond);

} // namespace
