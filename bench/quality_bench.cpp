// The quality controller's share of a frame: the frame time added to the window, and once a second the sort
// and the switching rule.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_user_dir.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/core/v73_platform.h"
#include "game/geometry/v151_performance.h"
#include "game/root/singletons.h"

namespace {

// The controller's frame, called directly so that nothing else of the tree's frame is timed.
class Probe : public QNV151Performance {
public:
    using QNV151Performance::_process;
};

void BM_QualityControllerFrame(benchmark::State& state) {
    BenchUserDir dir{"quality"};
    // A display, so that the controller measures; no sound is loaded for it.
    engine::SceneTree tree(engine::SceneTreeOptions{.user_args = {"--server"}, .headless = false, .clock = {}});
    tree.add_autoload(std::make_unique<V73Platform>(PlatformFacts{.os = "linux"}));
    Game* game = tree.add_autoload(std::make_unique<Game>(singletons::game_hooks()));
    game->started = true;
    auto* probe = tree.root()->add_new<Probe>();
    // Calm 60 Hz frames: every 60th closes a window; after 22 s the profile steps up once, to the richest,
    // with no world root to apply it to.
    constexpr double FRAME = 1.0 / 60.0;
    for (auto _ : state) {
        probe->_process(FRAME);
    }
    benchmark::DoNotOptimize(probe->frame_p90_ms);
    state.counters["p90_ms"] = probe->frame_p90_ms;
}
BENCHMARK(BM_QualityControllerFrame);

} // namespace
