// The world root's era load, headless: the wall time of a whole load under a transfer's ticket, the frames it
// took, and the longest main-thread work of one frame with the step it followed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/scene_tree.h"
#include "engine/core/task.h"
#include "game/core/game.h"
#include "game/core/singletons.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

namespace {

// A private per-user folder for the whole run, so that the developer's own save is never touched.
struct BenchUserDir {
    std::filesystem::path path;
    BenchUserDir() {
        path = std::filesystem::temp_directory_path() / ("quarnel-world-load-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        ::setenv("QUARNEL_USER_DIR", path.c_str(), 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    ~BenchUserDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

engine::Task<void> run_load(QNWorld& w, int era, int64_t ticket, std::optional<bool>& result) {
    result = co_await w.load_era(era, ticket);
}

struct LoadFigures {
    double wall_ms = 0.0;
    size_t frames = 0;
    double longest_ms = 0.0;
    std::string longest_after;
    bool loaded = false;
};

// A client tree with every service, a started game in the era's save, and a transfer under way.
struct LoadScene {
    engine::SceneTree tree;
    QNWorld* world = nullptr;

    explicit LoadScene(int era) {
        singletons::add_all(tree);
        // The world root enters on its title zone (a started game's would ask for a transfer of its own).
        world = tree.root()->add_new<QNWorld>();
        auto* game = tree.autoload<Game>();
        game->started = true;
        game->state["era"] = era;
        auto* rifts = tree.autoload<V47Rifts>();
        rifts->transition_in_progress = true;
        rifts->generation = 1;
        rifts->started_ms = tree.clock().ticks_msec();
    }

    LoadFigures load(int era) {
        using Clock = std::chrono::steady_clock;
        LoadFigures figures;
        std::optional<bool> result;
        const auto start = Clock::now();
        auto frame_start = start;
        std::string shown = "(start)";
        // The first stretch runs inside spawn, up to the first step.
        engine::spawn(tree, world, run_load(*world, era, 1, result));
        const auto note = [&](Clock::time_point now) {
            const double ms = std::chrono::duration<double, std::milli>(now - frame_start).count();
            if (ms > figures.longest_ms) {
                figures.longest_ms = ms;
                figures.longest_after = shown;
            }
            frame_start = now;
            if (!world->step_labels.empty()) {
                shown = "step " + std::to_string(world->step_labels.size()) + " " + world->step_labels.back();
            }
        };
        note(Clock::now());
        while (!result && figures.frames < 100000) {
            tree.step(1.0 / 60.0);
            ++figures.frames;
            note(Clock::now());
        }
        figures.wall_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        figures.loaded = result.value_or(false);
        return figures;
    }
};

void BM_EraLoad(benchmark::State& state) {
    static BenchUserDir user_dir;
    const int era = static_cast<int>(state.range(0));
    LoadFigures worst;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<LoadScene>(era);
        state.ResumeTiming();
        const LoadFigures figures = scene->load(era);
        state.PauseTiming();
        if (!figures.loaded) {
            state.SkipWithError("the era did not load");
            break;
        }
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
BENCHMARK(BM_EraLoad)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
