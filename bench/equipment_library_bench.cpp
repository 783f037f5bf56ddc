// The equipment library over the whole catalogue on SDL's offscreen driver: every filter change and search opens
// it again, building the filter, the detail card and a page of 12 thumbnails, then drawing a frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_user_dir.h"
#include "bench/game_gl_tree.h"
#include "bench/render_setup.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/root/singletons.h"
#include "game/ui/item_preview.h"
#include "game/ui/ui.h"
#include "game/ui/v19_ui.h"

namespace {

using namespace engine;

using render_setup::game_gl_tree;

// Opening over the whole catalogue, thumbnails served from the cache after the first opening.
void BM_LibraryOpenWholeCatalogue(benchmark::State& state) {
    BenchUserDir dir{"equipment_library"};
    std::unique_ptr<SceneTree> tree = game_gl_tree(state);
    if (!tree) {
        return;
    }
    tree->find<Game>()->started = true;
    auto* ui = tree->root()->add_new<QNUI>();
    tree->step(1.0 / 60.0);
    for (auto _ : state) {
        QNV19UI::library(*ui, "all", "all", false);
        tree->step(1.0 / 60.0);
    }
    state.counters["rows"] =
        static_cast<double>(QNV19UI::filtered(*tree->find<Game>(), "all", "all", false, "").size());
}
BENCHMARK(BM_LibraryOpenWholeCatalogue)->Unit(benchmark::kMillisecond)->UseRealTime();

// A search that changes every time, as typing does: the filter runs over every row each opening.
void BM_LibrarySearch(benchmark::State& state) {
    BenchUserDir dir{"equipment_library_search"};
    std::unique_ptr<SceneTree> tree = game_gl_tree(state);
    if (!tree) {
        return;
    }
    tree->find<Game>()->started = true;
    auto* ui = tree->root()->add_new<QNUI>();
    tree->step(1.0 / 60.0);
    const char* queries[] = {"rare", "leather", "sabie", "epic", ""};
    size_t i = 0;
    for (auto _ : state) {
        QNV19UI::library(*ui, "all", "all", false, queries[i++ % 5]);
        tree->step(1.0 / 60.0);
    }
}
BENCHMARK(BM_LibrarySearch)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
