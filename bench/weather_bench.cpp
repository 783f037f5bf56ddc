// The day cycle's and the atmosphere's frame costs, headless: one frame of each (a stormy one with rain and its
// slow update on every frame, in a forest during a dust devil, so every pool is full), and placing the water
// reflection probe once (the cover ray, the water search and the placement).
#include <benchmark/benchmark.h>

#include "bench/world_site.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "game/core/game.h"
#include "game/geometry/v151_performance.h"
#include "game/player/player.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/v16_atmosphere.h"
#include "game/world/weather.h"
#include "game/world/world.h"

namespace {

// A world time in a storm (the morning one) with wind enough for leaves, and one in a dust devil.
constexpr double STORM = 700.0;
constexpr double DUST_DEVIL = 35.0;

struct Site : WorldSite {
    QNWeather* weather = nullptr;
    QNV16Atmosphere* air = nullptr;
    Site() : WorldSite("weather") {
        game->started = true;
        game->state["era"] = 0;
        tree.service<QNTerrainState>().water_era = 0;
        QNV151Performance::set_current(tree, 3);
        world->player->set_physics_process(false);
        // Beside the river: the probe has water to stand over.
        const float x = static_cast<float>(QNTerrain::river_x(0.0)) + 14.0f;
        world->player->set_global_position({x, 1.0f, 0.0f});
        engine::Variant trees = engine::Variant::array();
        for (int i = 0; i < 40; ++i) {
            trees.push_back({x + 30.0 + i * 2.0, 0.0, -20.0 + i});
        }
        trees.push_back({x + 5.0, 0.0, 5.0});
        world->zone->set_meta("v16_trees", trees);
        weather = world->zone->add_new<QNWeather>();
        air = world->zone->add_new<QNV16Atmosphere>();
        air->setup(*world);
    }
};

void BM_WeatherFrame(benchmark::State& state) {
    Site site;
    site.game->state["world_time"] = STORM;
    for (auto _ : state) {
        // Every frame long enough for the slow update: the roof ray, the rain switch and the lightning timer.
        site.weather->advance(QNWeather::SLOW_PERIOD);
    }
    state.counters["raining"] = site.weather->raining ? 1.0 : 0.0;
}
BENCHMARK(BM_WeatherFrame);

void BM_AtmosphereFrame(benchmark::State& state) {
    Site site;
    site.game->state["world_time"] = DUST_DEVIL;
    for (auto _ : state) {
        // The slow update on every frame too: cover, fog, water search and the probe's rule.
        site.air->tick = 0.0;
        site.air->advance(1.0 / 60.0);
    }
    state.counters["leaves"] = site.air->leaves->multimesh->drawn_count();
    state.counters["dust"] = site.air->dust->multimesh->drawn_count();
}
BENCHMARK(BM_AtmosphereFrame);

void BM_PlaceProbeOnce(benchmark::State& state) {
    Site site;
    site.game->state["world_time"] = STORM;
    for (auto _ : state) {
        // Hidden again, so the next slow update places it.
        site.air->probe->hide();
        site.air->tick = 0.0;
        site.air->advance(0.0);
    }
    state.counters["placed"] = static_cast<double>(site.air->probe->placed_count());
}
BENCHMARK(BM_PlaceProbeOnce);

} // namespace
