// Building one furnished home as an era load builds a placed one: the shell, its door, its interior set and its
// registration, for the small homes and a large one, in the era whose interior set is the largest.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/world_site.h"
#include "engine/core/scene_tree.h"
#include "engine/scene3d/node3d.h"
#include "game/core/game.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/world/furnishing.h"
#include "game/world/world.h"

namespace {

struct Site : WorldSite {
    Site() : WorldSite("furnishing") {}
};

Site& site() {
    static Site instance;
    return instance;
}

void BM_BuildFurnishedHome(benchmark::State& state, const std::string& id, int era) {
    Site& s = site();
    s.game->state["era"] = era;
    for (auto _ : state) {
        auto* node = s.world->zone->add_new<engine::Node3D>(id);
        QNFurnishing::make(node, id, true);
        QNFurnishing::register_item(*s.world, node, id, "bench_home");
        benchmark::DoNotOptimize(node->get_child_count());
        state.PauseTiming();
        s.world->home_points.clear();
        s.world->interactables.clear();
        s.world->zone->remove_child(node);
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_BuildFurnishedHome, lodge, std::string("lodge"), 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildFurnishedHome, cavehome, std::string("cavehome"), 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildFurnishedHome, villa, std::string("villa"), 4)->Unit(benchmark::kMicrosecond);

} // namespace
