// One full draw of the map screen's view: every one of the 6970 cells explored, so each takes its terrain height
// and water level, with 40 shelters, 60 near enemies, crossed rifts and the player; the size changes every
// iteration so the picture is worked out anew, then it is recorded onto a canvas.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_user_dir.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/canvas.h"
#include "engine/ui/gui.h"
#include "game/core/game.h"
#include "game/creatures/creature.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/ui/map_view.h"
#include "game/world/world.h"

namespace {

using engine::Variant;

constexpr int SHELTERS = 40;
constexpr int ENEMIES = 60;

void BM_MapViewFullDraw(benchmark::State& state) {
    BenchUserDir dir{"map_view"};
    engine::SceneTree tree;
    singletons::add_all(tree);
    auto* game = tree.find<Game>();
    game->started = false;
    auto* world = tree.root()->add_new<QNWorld>();
    game->started = true;
    auto* player = world->add_new<QNPlayer>();
    world->player = player;
    Variant cells = Variant::array();
    for (int i = 0; i < 85 * 82; ++i) {
        cells.push_back(i);
    }
    game->state["era"] = 0;
    game->state["explored"] = Variant{{"0", cells}};
    game->state["v151_rifts"] =
        Variant{{"0", Variant::array({Variant{{"position", Variant::array({100, 2, 50})}, {"label", "JURASSIC"}}})}};
    for (int i = 0; i < SHELTERS; ++i) {
        auto* home = world->add_new<engine::Node3D>();
        home->set_global_position({-300.0f + 15.0f * static_cast<float>(i), 0.0f, 100.0f});
        world->home_points.push_back({engine::NodeRef<engine::Node3D>(home), Variant{{"uid", std::to_string(i)}}});
    }
    for (int i = 0; i < ENEMIES; ++i) {
        auto* body = world->add_new<QNCreature>();
        body->set_global_position({static_cast<float>(i % 10) - 5.0f, 0.0f, static_cast<float>(i / 10) - 3.0f});
        world->enemies.emplace_back(body);
    }
    auto* view = tree.root()->add_new<QNMapView>();
    tree.service<engine::Gui>().set_content_scale_size({1280, 720});
    tree.step(0.0);
    engine::Canvas canvas;
    float width = 600.0f;
    for (auto _ : state) {
        width = width > 600.5f ? 600.0f : 601.0f;
        view->set_size({width, 500.0f});
        canvas.clear();
        tree.service<engine::Gui>().record(canvas);
        benchmark::DoNotOptimize(canvas.commands().size());
    }
    state.counters["builds"] = static_cast<double>(view->builds());
}
BENCHMARK(BM_MapViewFullDraw)->Unit(benchmark::kMillisecond);

} // namespace
