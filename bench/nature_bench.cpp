// The world map's nature: the northern ridge built a column per loading slice, each column's frame against
// the 8 ms slice of a frame, and the last frame that merges the mesh and adds its collision and blocks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/core/task.h"
#include "game/world/v17_nature.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

namespace {

// Every read of the time moves it on past a slice, so that the build yields after each column.
class EverySliceYields final : public engine::Clock {
public:
    int64_t ticks_usec() const override { return ticks_ += 9000; }
    int64_t unix_time_ms() const override { return 1'767'225'600'000; }
    void sleep_usec(int64_t usec) override { ticks_ += usec; }

private:
    mutable int64_t ticks_ = 0;
};

engine::Task<void> run_ridge(QNWorld& w, int64_t ticket, std::optional<bool>& result) {
    result = co_await QNV17Nature::build_ridge(w, 0, ticket);
}

// A world root with a zone and a prepared grid in a headless tree, inside a live transfer.
struct RidgeScene {
    engine::SceneTree tree{
        engine::SceneTreeOptions{.user_args = {}, .headless = true, .clock = std::make_shared<EverySliceYields>()}};
    QNWorld* world = nullptr;
    V47Rifts* rifts = nullptr;

    RidgeScene() {
        rifts = tree.add_autoload(std::make_unique<V47Rifts>());
        rifts->transition_in_progress = true;
        rifts->generation = 1;
        world = tree.root()->add_new<QNWorld>();
        world->zone.reset(world->add_new<engine::Node3D>("Zone"));
        world->reset_nav(true);
        tree.service<QNTerrainState>().water_era = 0;
    }

    // The milliseconds of each frame of the build, in order; the last one also finishes the ridge.
    std::vector<double> build() {
        std::optional<bool> result;
        std::vector<double> frames;
        engine::spawn(tree, world, run_ridge(*world, 1, result));
        while (!result) {
            const auto start = std::chrono::steady_clock::now();
            tree.step(1.0 / 60.0);
            frames.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        return frames;
    }
};

void BM_RidgeColumn(benchmark::State& state) {
    double longest = 0.0;
    double total = 0.0;
    double columns = 0.0;
    double finish = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<RidgeScene>();
        state.ResumeTiming();
        const std::vector<double> frames = scene->build();
        state.PauseTiming();
        if (frames.size() > 1) {
            for (size_t i = 0; i + 1 < frames.size(); ++i) {
                longest = std::max(longest, frames[i]);
                total += frames[i];
                columns += 1.0;
            }
            finish = std::max(finish, frames.back());
        }
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["column_ms"] = columns > 0.0 ? total / columns : 0.0;
    state.counters["longest_column_ms"] = longest;
    state.counters["last_column_and_finish_ms"] = finish;
    state.counters["slice_ms"] = static_cast<double>(V47Rifts::SLICE_US) / 1000.0;
}
BENCHMARK(BM_RidgeColumn)->Unit(benchmark::kMillisecond);

} // namespace
