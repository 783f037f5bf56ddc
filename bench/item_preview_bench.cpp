// Item previews on SDL's offscreen driver (Mesa's software rasteriser): a list of 50 distinct items, each built,
// drawn once off screen at 256×256 and frozen into the cache, and the same list again from the cache.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_user_dir.h"
#include "bench/game_gl_tree.h"
#include "bench/render_setup.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/items/v15_equipment.h"
#include "game/root/singletons.h"
#include "game/ui/item_preview.h"

namespace {

using namespace engine;

// Times a list of item previews in two states: with an emptied picture cache, stepping frames
// until each item has its frozen image, and with a filled one, where the list is only created and
// removed. Both benchmarks take the same ids, put the previews under the tree's root and free them
// again. The cache is reached through QNItemPreview, not through a tree or a preview, so the first
// benchmark has to empty it every round.
constexpr size_t LIST = 50;

using render_setup::game_gl_tree;

// Gear of two tiers, the game's weapons, the resources and the pets: fifty different models.
std::vector<std::string> fifty_items(const Game& game) {
    std::vector<std::string> ids;
    for (int tier : {1, 2}) {
        for (std::string_view slot : QNV15Equipment::SLOTS) {
            ids.push_back(QNV15Equipment::item_id(tier, slot));
        }
    }
    for (const auto& [id, row] : game.data["weapons"].items()) {
        ids.push_back(id);
    }
    for (const char* id : {"bullion",   "wood",    "stone",      "metal",      "food",      "arrow",    "ammo",
                           "crystal",   "herb",    "petal",      "hide",       "venom",     "antidote", "shield",
                           "pet_tiger", "pet_dog", "pet_raptor", "pet_dragon", "pet_robot", "explorer", "knight"}) {
        ids.push_back(id);
    }
    // Only ever shortens: 60 collected ids would lose the last ten, which come from the literal
    // list above, while a total under 50 stays as it is. The items counter therefore reports
    // ids.size(), not LIST.
    ids.resize(std::min(ids.size(), LIST));
    return ids;
}

// The returned pointers do not own the previews, which hang under the tree's root; they must not
// be used once drop_list has run.
std::vector<QNItemPreview*> show_list(SceneTree& tree, const std::vector<std::string>& ids) {
    std::vector<QNItemPreview*> previews;
    for (const std::string& id : ids) {
        auto* preview = tree.root()->add_new<QNItemPreview>();
        preview->setup(id, 84.0f, false, true, true);
        previews.push_back(preview);
    }
    return previews;
}

void drop_list(SceneTree& tree, const std::vector<QNItemPreview*>& previews) {
    for (QNItemPreview* preview : previews) {
        preview->queue_free();
    }
    // queue_free only marks the previews, so this step is what lets them go; without it, old lists
    // would pile up under the root from round to round.
    tree.step(1.0 / 60.0);
}

void BM_ItemListFirstShow(benchmark::State& state) {
    BenchUserDir dir{"item_previews"};
    std::unique_ptr<SceneTree> tree = game_gl_tree(state);
    if (!tree) {
        return;
    }
    const std::vector<std::string> ids = fifty_items(*tree->find<Game>());
    // Not reset between rounds, so the limit of 1000000 in the wait covers the whole run. The
    // counter divides the total by the iterations: 12 frames over 4 rounds reads 3. The step in
    // drop_list is not included.
    int frames = 0;
    for (auto _ : state) {
        QNItemPreview::frozen_images().clear();
        const std::vector<QNItemPreview*> previews = show_list(*tree, ids);
        // Until every picture is frozen (a few frames), then the list goes.
        while (QNItemPreview::frozen_images().size() < ids.size() && frames < 1000000) {
            tree->step(1.0 / 60.0);
            ++frames;
        }
        drop_list(*tree, previews);
    }
    state.counters["items"] = static_cast<double>(ids.size());
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ItemListFirstShow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ItemListCached(benchmark::State& state) {
    BenchUserDir dir{"item_previews_cached"};
    std::unique_ptr<SceneTree> tree = game_gl_tree(state);
    if (!tree) {
        return;
    }
    const std::vector<std::string> ids = fifty_items(*tree->find<Game>());
    const std::vector<QNItemPreview*> first = show_list(*tree, ids);
    for (int frame = 0; frame < 10; ++frame) {
        tree->step(1.0 / 60.0);
    }
    drop_list(*tree, first);
    // Missing pictures would make the timed loop measure something other than the cache, so the
    // run ends with an error instead.
    if (QNItemPreview::frozen_images().size() < ids.size()) {
        state.SkipWithError("the list was not frozen");
        return;
    }
    for (auto _ : state) {
        drop_list(*tree, show_list(*tree, ids));
    }
    state.counters["items"] = static_cast<double>(ids.size());
}
BENCHMARK(BM_ItemListCached)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
