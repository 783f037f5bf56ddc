// Off-screen views on SDL's offscreen driver (Mesa's software rasteriser): the title's six era figures
// redrawn into their 180×170 views (one turn step of the showcase), and one 256×256 still drawn and copied
// out, as a list's item picture is before it is kept.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_user_dir.h"
#include "bench/game_gl_tree.h"
#include "bench/render_setup.h"
#include "engine/core/scene_tree.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/offscreen_view.h"
#include "game/root/singletons.h"
#include "game/scenery/era_figures.h"
#include "game/ui/v30_menu.h"

namespace {

using namespace engine;

using render_setup::game_gl_tree;

// A null tree ends the benchmark before anything is built or timed.
void BM_ShowcaseRedraw(benchmark::State& state) {
    BenchUserDir dir{"showcase"};
    std::unique_ptr<SceneTree> tree = game_gl_tree(state);
    if (!tree) {
        return;
    }
    Renderer& renderer = tree->service<RenderScene>().renderer();
    // Parallel lists: holders[i] is the figure drawn by views[i], so both must be filled in the
    // same order.
    std::vector<OffscreenView*> views;
    std::vector<Node3D*> holders;
    for (const QNV30Menu::Era& era : QNV30Menu::ERAS) {
        auto* view = tree->root()->add_new<OffscreenView>();
        view->size = {180, 170};
        // With updates disabled, a view is drawn only by the explicit render_with calls, and the
        // loop controls exactly how often that happens.
        view->update_mode = OffscreenView::UpdateMode::Disabled;
        auto* holder = view->world()->add_new<Node3D>("Holder");
        QNEraFigures::build(*holder, era.figure);
        view->camera()->fov = 40.0f;
        view->camera()->look_at_from_position({0.0f, 0.15f, 4.1f}, {0.0f, 0.0f, 0.0f});
        views.push_back(view);
        holders.push_back(holder);
    }
    // Without this pass the first timed iteration would also pay for the uploads.
    for (OffscreenView* view : views) {
        view->render_with(renderer); // meshes and shaders up once
    }
    float yaw = 0.0f;
    for (auto _ : state) {
        // The angle grows by one redraw interval's turn per iteration, so each iteration draws a
        // new pose. The camera stays put and only the holder rotates. One iteration covers the
        // whole set of views, not a single one.
        yaw += QNV30Menu::TURN_RATE * static_cast<float>(QNV30Menu::REDRAW_INTERVAL);
        for (size_t i = 0; i < views.size(); ++i) {
            holders[i]->set_rotation({0.0f, yaw, 0.0f});
            views[i]->render_with(renderer);
        }
    }
    state.counters["views"] = static_cast<double>(views.size());
}
// Wall time is used because the library's default CPU time covers only the calling thread, and a
// software rasteriser may draw on threads of its own.
BENCHMARK(BM_ShowcaseRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OffscreenStill(benchmark::State& state) {
    std::unique_ptr<SceneTree> tree = game_gl_tree(state);
    if (!tree) {
        return;
    }
    Renderer& renderer = tree->service<RenderScene>().renderer();
    auto* view = tree->root()->add_new<OffscreenView>();
    view->size = {256, 256};
    view->update_mode = OffscreenView::UpdateMode::Disabled;
    auto* box = view->world()->add_new<MeshInstance3D>();
    box->mesh = Mesh::box();
    view->camera()->look_at_from_position({1.5f, 1.0f, 2.5f}, {0.0f, 0.0f, 0.0f});
    // An untimed first draw takes the one-time setup out of the loop.
    view->render_with(renderer);
    for (auto _ : state) {
        // Redrawing before each still makes an iteration the full cost of a new picture, not just
        // of the copy.
        view->render_with(renderer);
        benchmark::DoNotOptimize(view->still());
    }
}
BENCHMARK(BM_OffscreenStill)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
