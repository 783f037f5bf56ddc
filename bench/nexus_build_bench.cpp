// The Nexus map's load through the world root, headless: the wall time of the whole load under a transfer's
// ticket, the frames it took, and the longest main-thread work of one frame with the step it followed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "bench/bench_user_dir.h"
#include "engine/core/scene_tree.h"
#include "engine/core/task.h"
#include "game/core/game.h"
#include "game/core/singletons.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The optional stays empty while the load runs and then holds its outcome, which is how load()
// knows when to stop stepping. Both references must outlive the coroutine.
engine::Task<void> run_load(QNWorld& w, int64_t ticket, std::optional<bool>& result) {
    result = co_await w.load_era(0, ticket);
}

engine::SceneTreeOptions headless() {
    engine::SceneTreeOptions options;
    options.headless = true;
    return options;
}

// The figures of one load. They are kept together so that the frame count and the step label
// reported belong to the same run as the longest frame.
struct Figures {
    double wall_ms = 0.0;
    size_t frames = 0;
    double longest_ms = 0.0;
    std::string longest_after;
    bool loaded = false;
};

// A client tree with every service, a started game whose save stands on the Nexus, and a transfer under way.
struct NexusScene {
    engine::SceneTree tree{headless()};
    QNWorld* world = nullptr;

    NexusScene() {
        // The services have to be in the tree before autoload<Game>() and autoload<V47Rifts>()
        // below can return them.
        singletons::add_all(tree);
        world = tree.root()->add_new<QNWorld>();
        auto* game = tree.autoload<Game>();
        game->started = true;
        game->state["era"] = 0;
        game->state["v32_map"] = "nexus";
        game->state["position"] = engine::Variant::array({0.0, 0.32, 22.0});
        auto* rifts = tree.autoload<V47Rifts>();
        rifts->transition_in_progress = true;
        // Equal to the ticket 1 that load() passes to load_era, so the load belongs to the
        // transfer under way.
        rifts->generation = 1;
        rifts->started_ms = tree.clock().ticks_msec();
    }

    Figures load() {
        Figures figures;
        std::optional<bool> result;
        const auto start = Clock::now();
        auto frame_start = start;
        std::string shown = "(start)";
        engine::spawn(tree, world, run_load(*world, 1, result));
        // Closes a frame: its time is compared first, and the label is refreshed only afterwards.
        // A frame is therefore charged to the newest step known when it began: if a 40 ms frame
        // adds the third label, the 40 ms is recorded against the second.
        const auto note = [&](Clock::time_point now) {
            const double ms = ms_between(frame_start, now);
            if (ms > figures.longest_ms) {
                figures.longest_ms = ms;
                figures.longest_after = shown;
            }
            frame_start = now;
            if (!world->step_labels.empty()) {
                shown = "step " + std::to_string(world->step_labels.size()) + " " + world->step_labels.back();
            }
        };
        // Counts the work done inside spawn, before the first tree step, against "(start)".
        note(Clock::now());
        // The cap ends a load that never finishes. The optional is then still empty, so
        // value_or(false) below reports it as not loaded.
        while (!result && figures.frames < 100000) {
            tree.step(1.0 / 60.0);
            ++figures.frames;
            note(Clock::now());
        }
        figures.wall_ms = ms_between(start, Clock::now());
        figures.loaded = result.value_or(false) && world->map_key == "nexus";
        return figures;
    }
};

void BM_NexusLoad(benchmark::State& state) {
    // Static, because the library may call this function several times while it settles on an
    // iteration count, and all those calls share one directory.
    static BenchUserDir user_dir{"nexus-build"};
    Figures worst;
    for (auto _ : state) {
        // Building the scene and destroying it both happen with the timer paused, so only load()
        // is measured.
        state.PauseTiming();
        auto scene = std::make_unique<NexusScene>();
        state.ResumeTiming();
        const Figures figures = scene->load();
        state.PauseTiming();
        if (!figures.loaded) {
            state.SkipWithError("the Nexus did not load");
            break;
        }
        // With >= the first run replaces the empty figures even if its longest frame measured 0
        // ms.
        if (figures.longest_ms >= worst.longest_ms) {
            worst = figures;
        }
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = static_cast<double>(worst.frames);
    state.counters["longest_frame_ms"] = worst.longest_ms;
    state.SetLabel("longest after: " + worst.longest_after);
}
BENCHMARK(BM_NexusLoad)->Unit(benchmark::kMillisecond);

} // namespace

// Expands to main(), so a second one linked into the same program would clash.
BENCHMARK_MAIN();
