// The world's effects and figures, headless: a frame with 30 rift portals of which 24 lie beyond 80 m of the
// player, a frame with 50 bursts in flight, and one local-NPC tick with 60 wandering figures.
#include <cmath>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/world_site.h"
#include "game/geometry/v151_performance.h"
#include "game/geometry/visual.h"
#include "game/player/player.h"
#include "game/world/rift.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"

namespace {

constexpr double FRAME = 1.0 / 60.0;

struct Site : WorldSite {
    Site() : WorldSite("effects") {
        game->started = true;
        world->player->set_physics_process(false);
        world->player->set_global_position({0.0f, 1.0f, 0.0f});
        world->reset_nav(true);
    }
};

void BM_FrameWith30PortalsMostFar(benchmark::State& state) {
    Site site;
    for (int i = 0; i < 30; ++i) {
        // Six within reach, the rest on a ring 120 to 300 m out.
        const float distance = i < 6 ? 10.0f + 8.0f * static_cast<float>(i) : 120.0f + 6.0f * static_cast<float>(i);
        const float angle = 0.7f * static_cast<float>(i);
        auto* rift = site.world->zone->add_new<QNRift>();
        rift->set_position({distance * std::cos(angle), 0.0f, distance * std::sin(angle)});
    }
    site.tree.step(FRAME);
    for (auto _ : state) {
        site.tree.step(FRAME);
    }
    state.counters["portals"] = 30;
}
BENCHMARK(BM_FrameWith30PortalsMostFar)->Unit(benchmark::kMicrosecond);

void BM_FrameWith50BurstsInFlight(benchmark::State& state) {
    Site site;
    QNV151Performance::set_current(site.tree, 3);
    int frame = 0;
    // Keeps 50 in flight: a burst lives 0.6 s (36 frames), so a new one every frame or so keeps the count.
    for (int i = 0; i < 50; ++i) {
        site.world->burst({static_cast<float>(i % 10), 1.0f, static_cast<float>(i / 10)}, engine::Color::white(), 16);
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (++frame % 36 == 0) {
            for (int i = 0; i < 50; ++i) {
                site.world->burst({static_cast<float>(i % 10), 1.0f, static_cast<float>(i / 10)},
                                  engine::Color::white(), 16);
            }
        }
        state.ResumeTiming();
        site.tree.step(FRAME);
    }
    state.counters["bursts"] = 50;
}
BENCHMARK(BM_FrameWith50BurstsInFlight)->Unit(benchmark::kMicrosecond);

void BM_UpdateLocals60Figures(benchmark::State& state) {
    Site site;
    QNTerrainState& terrain = site.tree.service<QNTerrainState>();
    for (int i = 0; i < 60; ++i) {
        // Most near enough to walk, some beyond 45 m and a few beyond 65 m.
        const float x = -30.0f + 4.0f * static_cast<float>(i % 20);
        const float z = 10.0f + 25.0f * static_cast<float>(i / 20);
        auto* node = site.world->zone->add_new<engine::Node3D>("Local");
        const glm::vec3 home{x, static_cast<float>(QNTerrain::surface_height(terrain, x, z) + QNTerrain::GROUND_LIFT),
                             z};
        node->set_global_position(home);
        LocalNpcRecord local;
        local.node = engine::NodeRef<engine::Node3D>(node);
        local.model = QNVisual::explorer(node, true);
        local.home = home;
        local.phase = 2.0 * i;
        local.seated = i % 15 == 0;
        site.world->locals.push_back(local);
    }
    for (auto _ : state) {
        site.world->clock += 1.0 / 15.0;
        site.world->update_locals(1.0 / 15.0);
    }
    state.counters["figures"] = 60;
}
BENCHMARK(BM_UpdateLocals60Figures)->Unit(benchmark::kMicrosecond);

} // namespace
