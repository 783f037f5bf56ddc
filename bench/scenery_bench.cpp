// The three small eras' scenery: the whole build (terrain included) under a live loading ticket, its frames and
// the longest of them (the forest yields every 8 ms); what the scenery lays over the terrain on its own; and
// whole GL frames at 1280×720 on the software rasteriser looking over each village from the spawn, with their
// draw calls; and the frontier's rings of era 0 (the landmarks' 13 × 13 pine cells and the outposts' 32 forest
// cells of 26 candidates each) laid over a built terrain, and a frame looking over them with their batches.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "bench/bench_user_dir.h"
#include "bench/render_setup.h"
#include "bench/world_site.h"
#include "bench/world_start.h"
#include "engine/core/task.h"
#include "engine/scene3d/camera_3d.h"
#include "game/player/player.h"
#include "game/scenery/frontier.h"
#include "game/scenery/release_world.h"
#include "game/scenery/scenery.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/v47_rifts.h"

namespace {

using Clock = std::chrono::steady_clock;

engine::Task<void> run(engine::Task<bool> pass, std::optional<bool>& result) {
    result = co_await std::move(pass);
}

// A fresh zone of the era with empty lists, as a load leaves it for the scenery.
void fresh_zone(engine::SceneTree& tree, QNWorld& world, Game& game, int era) {
    game.state["era"] = era;
    tree.service<QNTerrainState>().water_era = era;
    if (engine::Node3D* old = world.zone.get()) {
        old->queue_free();
    }
    world.zone = world.add_new<engine::Node3D>("Zone");
    world.interactables.clear();
    world.locals.clear();
    world.enemies.clear();
    world.spawn_registry = engine::Variant::object();
    world.v56_spawns = engine::Variant::object();
    world.step_labels.clear();
    world.reset_nav(true);
    tree.step(1.0 / 60.0);
}

// A ticket of a transfer in progress, as the rift service issues one.
int64_t live_ticket(engine::SceneTree& tree) {
    auto* rifts = tree.find<V47Rifts>();
    rifts->transition_in_progress = true;
    rifts->generation += 1;
    rifts->started_ms = tree.clock().ticks_msec();
    return rifts->generation;
}

void BM_SceneryBuild(benchmark::State& state) {
    static WorldSite site("scenery");
    const int era = static_cast<int>(state.range(0));
    double total_ms = 0.0, longest_ms = 0.0;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fresh_zone(site.tree, *site.world, *site.game, era);
        const int64_t ticket = live_ticket(site.tree);
        state.ResumeTiming();
        std::optional<bool> result;
        const auto start = Clock::now();
        engine::spawn(site.tree, site.world, run(QNScenery::build(*site.world, era, ticket), result));
        longest_ms = 0.0;
        frames = 0;
        while (!result && frames < 5000) {
            const auto frame_start = Clock::now();
            site.tree.step(1.0 / 60.0);
            longest_ms =
                std::max(longest_ms, std::chrono::duration<double, std::milli>(Clock::now() - frame_start).count());
            ++frames;
        }
        total_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (result != true) {
            state.SkipWithError("the build did not complete");
            return;
        }
    }
    site.tree.find<V47Rifts>()->transition_in_progress = false;
    state.counters["build_ms"] = total_ms;
    state.counters["frames"] = frames;
    state.counters["longest_slice_ms"] = longest_ms;
    state.counters["zone_children"] = static_cast<double>(site.world->zone->get_child_count());
}
BENCHMARK(BM_SceneryBuild)->ArgName("era")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the scenery itself lays over a built terrain, which runs within one frame: the tufts (eras 0 and 1) and
// the era's content, the callers' stand-ins (forest, caves, harbour, clusters) left out.
void BM_SceneryContent(benchmark::State& state) {
    static WorldSite site("scenery-content");
    const int era = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        fresh_zone(site.tree, *site.world, *site.game, era);
        std::optional<bool> result;
        engine::spawn(site.tree, site.world, run(QNTerrain::build(*site.world, era, 0), result));
        for (int frame = 0; frame < 5000 && !result; ++frame) {
            site.tree.step(1.0 / 60.0);
        }
        state.ResumeTiming();
        engine::Rng rng(QNScenery::SEED + static_cast<uint64_t>(era) * QNScenery::SEED_STEP);
        if (era == 0) {
            QNScenery::tufts(*site.world, rng);
            QNScenery::prehistoric(*site.world);
        } else if (era == 1) {
            QNScenery::tufts(*site.world, rng);
            QNScenery::medieval(*site.world);
        } else {
            QNScenery::future_era(*site.world, rng);
        }
    }
}
BENCHMARK(BM_SceneryContent)->ArgName("era")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);

// The village from the spawn, eye high, looking towards the square.
void BM_SceneryFrame(benchmark::State& state) {
    static BenchUserDir user_dir("scenery-frame");
    const int era = static_cast<int>(state.range(0));
    render_setup::gl_frames(state, true, [era](engine::SceneTree& tree) {
        const StartedWorld started = start_world(tree, "scenery-frame");
        fresh_zone(tree, *started.world, *started.game, era);
        std::optional<bool> result;
        engine::spawn(tree, started.world, run(QNScenery::build(*started.world, era, 0), result));
        for (int frame = 0; frame < 5000 && !result; ++frame) {
            tree.step(1.0 / 60.0);
        }
        render_setup::light_and_view(tree, 70.0f);
        auto* camera = tree.root()->find_child_of_type<engine::Camera3D>(false);
        const glm::vec3 eye = QNWorld::DEFAULT_START + glm::vec3(0.0f, 0.7f, 0.0f);
        camera->look_at_from_position(eye, {0.0f, 1.5f, 0.0f});
        camera->make_current();
    });
}
BENCHMARK(BM_SceneryFrame)->ArgName("era")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The terrain of the era built to the end, as the rings find it after the scenery.
void built_terrain(engine::SceneTree& tree, QNWorld& world, int era) {
    std::optional<bool> result;
    engine::spawn(tree, &world, run(QNTerrain::build(world, era, 0), result));
    for (int frame = 0; frame < 5000 && !result; ++frame) {
        tree.step(1.0 / 60.0);
    }
}

// Both rings run in one load step each; their sum is the longest slice they add to an era load.
void BM_FrontierRings(benchmark::State& state) {
    static WorldSite site("frontier-rings");
    double landmarks_ms = 0.0, forest_ms = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        fresh_zone(site.tree, *site.world, *site.game, 0);
        site.game->state["loot"] = engine::Variant::array();
        built_terrain(site.tree, *site.world, 0);
        state.ResumeTiming();
        const auto start = Clock::now();
        QNReleaseWorld::populate(*site.world, 0);
        const auto middle = Clock::now();
        QNFrontier::build(*site.world, 0);
        landmarks_ms = std::chrono::duration<double, std::milli>(middle - start).count();
        forest_ms = std::chrono::duration<double, std::milli>(Clock::now() - middle).count();
    }
    state.counters["landmarks_and_pines_ms"] = landmarks_ms;
    state.counters["outposts_and_forest_ms"] = forest_ms;
    state.counters["longest_slice_ms"] = std::max(landmarks_ms, forest_ms);
    state.counters["zone_children"] = static_cast<double>(site.world->zone->get_child_count());
}
BENCHMARK(BM_FrontierRings)->Unit(benchmark::kMillisecond)->Iterations(3);

// From the era-0 harbour's quay looking west along the southern band: pine cells, landmarks and forest cells.
void BM_FrontierFrame(benchmark::State& state) {
    static BenchUserDir user_dir("frontier-frame");
    render_setup::gl_frames(state, true, [](engine::SceneTree& tree) {
        const StartedWorld started = start_world(tree, "frontier-frame");
        fresh_zone(tree, *started.world, *started.game, 0);
        built_terrain(tree, *started.world, 0);
        QNReleaseWorld::populate(*started.world, 0);
        QNFrontier::build(*started.world, 0);
        render_setup::light_and_view(tree, 165.0f);
        auto* camera = tree.root()->find_child_of_type<engine::Camera3D>(false);
        camera->look_at_from_position({250.0f, 24.0f, 270.0f}, {150.0f, 8.0f, 200.0f});
        camera->make_current();
    });
}
BENCHMARK(BM_FrontierFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
