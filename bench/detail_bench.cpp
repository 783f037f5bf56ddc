// The era detail's model makers: the village forest of era 0 (63 candidate trees, one log batch and one foliage
// batch of up to 15 876 cards, its slices never yielding without a ticket), one seeded tree (585 cards), and one
// foliage batch of n cards (the shuffle and the thinning). Counters: cards per build.
#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/core/task.h"
#include "engine/scene3d/multimesh.h"
#include "game/scenery/detail.h"
#include "game/world/terrain_state.h"

namespace {

// Runs the forest coroutine and leaves its answer in the caller's optional, which stays empty
// until `forest` has finished. Both references must outlive the coroutine; here they name the
// world and a local of BM_Forest's loop body.
engine::Task<void> run_forest(QNWorld& w, int era, std::optional<bool>& result) {
    // The seed depends on the era alone (era 0 gives 8129, era 2 gives 8229), so each iteration
    // starts from the same random state.
    engine::Rng rng(8129 + static_cast<uint64_t>(era) * 50);
    result = co_await QNDetail::forest(w, rng, era);
}

// Sums the instances of the batches directly under the node. Other kinds of children, and batches
// nested deeper, add nothing.
int cards_under(const engine::Node* node) {
    int n = 0;
    for (const auto& child : node->get_children()) {
        if (const auto* batch = dynamic_cast<const engine::MultiMeshInstance3D*>(child.get())) {
            n += batch->multimesh->instance_count();
        }
    }
    return n;
}

void BM_Forest(benchmark::State& state) {
    engine::SceneTree tree;
    auto* world = tree.root()->add_new<QNWorld>();
    tree.service<QNTerrainState>().water_era = 0;
    int cards = 0;
    for (auto _ : state) {
        // Each iteration grows its forest in a zone of its own, so `cards_under` counts one build
        // and not the sum of several.
        world->zone.reset(world->add_new<engine::Node3D>("Zone"));
        std::optional<bool> result;
        engine::spawn(tree, world, run_forest(*world, 0, result));
        // An empty optional also compares unequal to true, so this catches a coroutine still
        // suspended as well as one that answered false.
        if (result != true) {
            state.SkipWithError("the forest did not finish without a ticket");
            return;
        }
        state.PauseTiming();
        cards = cards_under(world->zone.get());
        world->remove_child(world->zone.get());
        state.ResumeTiming();
    }
    state.counters["cards"] = cards;
}
BENCHMARK(BM_Forest)->Unit(benchmark::kMillisecond);

void BM_Tree(benchmark::State& state) {
    engine::SceneTree tree;
    auto* parent = tree.root()->add_new<engine::Node3D>("Parent");
    uint32_t seed = 1;
    for (auto _ : state) {
        auto* node = parent->add_new<engine::Node3D>("Tree");
        // The seed moves on each time, so the result is an average over many different trees.
        QNDetail::tree(node, seed++);
        state.PauseTiming();
        parent->remove_child(node);
        state.ResumeTiming();
    }
    state.counters["cards"] = 585;
}
BENCHMARK(BM_Tree)->Unit(benchmark::kMicrosecond);

void BM_Foliage(benchmark::State& state) {
    engine::SceneTree tree;
    auto* parent = tree.root()->add_new<engine::Node3D>("Parent");
    const auto n = static_cast<int>(state.range(0));
    std::vector<engine::Transform3D> cards;
    for (int i = 0; i < n; ++i) {
        // Lays the cards out in rows of 100: card 1679 stands at x 79, z 16. The growing second
        // angle gives neighbours different orientations.
        cards.push_back(QNDetail::card({static_cast<float>(i % 100), 0.0f, static_cast<float>(i / 100)},
                                       {0.3f, 0.1f * static_cast<float>(i), 0.0f}, glm::vec3(1.5f)));
    }
    for (auto _ : state) {
        engine::MultiMeshInstance3D* batch = QNDetail::foliage(parent, cards);
        benchmark::DoNotOptimize(batch);
        state.PauseTiming();
        parent->remove_child(batch);
        state.ResumeTiming();
    }
    state.counters["cards"] = n;
}
BENCHMARK(BM_Foliage)->Arg(100)->Arg(1680)->Arg(15876)->Unit(benchmark::kMicrosecond);

} // namespace
