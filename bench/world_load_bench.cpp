// The world root's era load (the Nexus map too), headless and with the GL back end on the offscreen driver: the
// wall time of a whole load under a transfer's ticket, the frames it took, and the longest main-thread work of one
// frame with the step it followed; with GL also the longest frame's work beyond drawing.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <epoxy/gl.h>

#include "bench/bench_user_dir.h"
#include "bench/render_setup.h"
#include "bench/world_start.h"
#include "engine/core/scene_tree.h"
#include "engine/core/task.h"
#include "engine/platform/window.h"
#include "game/core/game.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

namespace {

engine::Task<void> run_load(QNWorld& w, int era, int64_t ticket, std::optional<bool>& result) {
    result = co_await w.load_era(era, ticket);
}

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The window's frame hooks with the drawing timed; the rasteriser's work is finished inside the draw.
class TimedDraw final : public engine::FrameHooks {
public:
    explicit TimedDraw(engine::Window& window) : window_(window) {}
    void poll_input(engine::SceneTree& tree) override { window_.poll_input(tree); }
    void draw(engine::SceneTree& tree) override {
        const auto start = Clock::now();
        window_.draw(tree);
        glFinish();
        drawn_ms += ms_between(start, Clock::now());
    }
    // Drawing since the caller last cleared it.
    double drawn_ms = 0.0;

private:
    engine::Window& window_;
};

struct LoadFigures {
    double wall_ms = 0.0;
    size_t frames = 0;
    double longest_ms = 0.0;
    std::string longest_after;
    // With a display: all drawing, and the longest frame's work beyond it with the step it followed.
    double drawing_ms = 0.0;
    double longest_work_ms = 0.0;
    std::string longest_work_after;
    bool loaded = false;
};

engine::SceneTreeOptions tree_options(bool display) {
    engine::SceneTreeOptions options;
    options.headless = !display;
    return options;
}

// A client tree with every service, a started game in the era's save (standing on map when one is given), and a
// transfer under way; with a window, the tree draws every frame through it as the client does.
struct LoadScene {
    engine::SceneTree tree;
    QNWorld* world = nullptr;
    std::unique_ptr<TimedDraw> hooks;
    const char* map = nullptr;

    LoadScene(int era, engine::Window* window, const char* map) : tree(tree_options(window != nullptr)), map(map) {
        if (window != nullptr) {
            hooks = std::make_unique<TimedDraw>(*window);
            tree.set_frame_hooks(hooks.get());
        }
        singletons::add_all(tree);
        // The world root enters on its title zone (a started game's would ask for a transfer of its own).
        world = tree.root()->add_new<QNWorld>();
        begin_transfer(tree, era);
        if (map != nullptr) {
            Game* game = tree.find<Game>();
            game->state["v32_map"] = map;
            game->state["position"] = engine::Variant::array({0.0, 0.32, 22.0});
        }
    }

    LoadFigures load(int era) {
        LoadFigures figures;
        std::optional<bool> result;
        const auto start = Clock::now();
        auto frame_start = start;
        std::string shown = "(start)";
        // The first stretch runs inside spawn, up to the first step.
        engine::spawn(tree, world, run_load(*world, era, 1, result));
        const auto note = [&](Clock::time_point now) {
            const double ms = ms_between(frame_start, now);
            if (ms > figures.longest_ms) {
                figures.longest_ms = ms;
                figures.longest_after = shown;
            }
            if (hooks) {
                figures.drawing_ms += hooks->drawn_ms;
                if (ms - hooks->drawn_ms > figures.longest_work_ms) {
                    figures.longest_work_ms = ms - hooks->drawn_ms;
                    figures.longest_work_after = shown;
                }
                hooks->drawn_ms = 0.0;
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
        figures.wall_ms = ms_between(start, Clock::now());
        figures.loaded = result.value_or(false) && (map == nullptr || world->map_key == map);
        return figures;
    }
};

// Loads the era in a fresh scene each iteration and reports the iteration with the longest frame.
void era_loads(benchmark::State& state, engine::Window* window, const char* map = nullptr) {
    static BenchUserDir user_dir{"world-load"};
    const int era = static_cast<int>(state.range(0));
    LoadFigures worst;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<LoadScene>(era, window, map);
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
    std::string label = "longest after: " + worst.longest_after;
    if (window != nullptr) {
        state.counters["drawing_ms"] = worst.drawing_ms;
        state.counters["longest_work_ms"] = worst.longest_work_ms;
        label += "; longest beyond drawing after: " + worst.longest_work_after;
    }
    state.SetLabel(label);
}

void BM_EraLoad(benchmark::State& state) {
    era_loads(state, nullptr);
}
BENCHMARK(BM_EraLoad)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The Nexus hub, its divisions and houses, loaded as era 0's save standing on the Nexus map loads it.
void BM_NexusLoad(benchmark::State& state) {
    era_loads(state, nullptr, "nexus");
}
BENCHMARK(BM_NexusLoad)->Arg(0)->Unit(benchmark::kMillisecond);

// The same load drawn every frame by the GL back end in the client's 1280x720 window (the loading screen, then
// the zone as the warm-up shows it); the rasteriser runs apart from this thread, so the wall clock is timed.
void BM_EraLoadGL(benchmark::State& state) {
    std::string error;
    engine::Window* window = render_setup::offscreen_window(&error);
    if (window == nullptr) {
        state.SkipWithError(("no OpenGL 3.3 core context on the offscreen driver: " + error).c_str());
        return;
    }
    era_loads(state, window);
}
BENCHMARK(BM_EraLoadGL)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
