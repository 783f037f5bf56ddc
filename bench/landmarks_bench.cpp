// The landmark builders run inside the era load without yielding: each build's time against the load's 8 ms
// frame slice, and the nodes, meshes and static bodies of the colosseum, the hospital and "Skyscraper_16" as built,
// after the builder batching of their root (QNBatching) and after the era load's zone pass (QNV151Optimizer).
// The hospital's build is the whole civic quarter's, which one builder call makes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "bench/world_site.h"
#include "engine/core/task.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/geometry/batching.h"
#include "game/geometry/v14_architecture.h"
#include "game/geometry/v151_optimizer.h"
#include "game/geometry/v15_architecture.h"
#include "game/player/player.h"
#include "game/world/terrain_state.h"

namespace {

using Clock = std::chrono::steady_clock;

// Measures landmark builders one at a time in a world that is reused but given an empty zone
// before each build. The benchmarks at the end supply an era, the name of the landmark's root and
// a builder; measure times the build, counts the subtree under that root, batches it, counts
// again, then runs the zone pass over several frames and counts a third time. The order matters,
// since every census describes the tree as the step before left it.
constexpr double SLICE_MS = 8.0;

struct Census {
    size_t nodes = 0;
    size_t meshes = 0;
    size_t bodies = 0;
};

// Counts the node itself as well as everything below it, so a lone root gives nodes = 1. The is<>
// tests add 0 or 1.
void count(const engine::Node& node, Census& c) {
    c.nodes += 1;
    c.meshes += node.is<engine::MeshInstance3D>();
    c.bodies += node.is<engine::StaticBody3D>();
    for (const auto& child : node.get_children()) {
        count(*child, c);
    }
}

// A null node, as when the landmark's root is not found, gives all zeros.
Census census(const engine::Node* node) {
    Census c;
    if (node != nullptr) {
        count(*node, c);
    }
    return c;
}

// Turns the pass's return value into something a plain loop can poll: result stays empty until the
// pass has ended. It is held by reference, so the optional has to outlive this coroutine.
engine::Task<void> run(engine::Task<bool> pass, std::optional<bool>& result) {
    result = co_await std::move(pass);
}

struct Landmark {
    int era;
    const char* root;
    std::function<void(QNWorld&)> build;
};

// A fresh zone of the era with empty lists, as a load leaves it for its builders.
void fresh_zone(WorldSite& site, int era) {
    site.game->state["era"] = era;
    site.tree.service<QNTerrainState>().water_era = era;
    if (engine::Node3D* old = site.world->zone.get()) {
        old->queue_free();
    }
    site.world->zone = site.world->add_new<engine::Node3D>("Zone");
    site.world->interactables.clear();
    site.world->locals.clear();
    site.world->enemies.clear();
    site.world->home_points.clear();
    site.world->spawn_registry = engine::Variant::object();
    site.world->v56_spawns = engine::Variant::object();
    // Lets the old zone, so far only queued for freeing, go before the clock starts, so its
    // removal is not charged to the build.
    site.tree.step(1.0 / 60.0);
}

void measure(benchmark::State& state, const Landmark& l) {
    // Static, so the world is set up once and shared by all the benchmarks here; fresh_zone is
    // what keeps one build's leftovers out of the next.
    static WorldSite site("landmarks");
    // These times and the censuses below are overwritten each iteration, so the counters show the
    // last one, while the benchmark's own time averages them all.
    double build_ms = 0.0;
    double batch_ms = 0.0;
    Census built;
    Census batched;
    Census zoned;
    for (auto _ : state) {
        state.PauseTiming();
        fresh_zone(site, l.era);
        state.ResumeTiming();
        const auto start = Clock::now();
        l.build(*site.world);
        build_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        state.PauseTiming();
        engine::Node* root = site.world->zone->find_child(l.root, false);
        built = census(root);
        const auto batch_start = Clock::now();
        QNBatching::optimize_now(root);
        batch_ms = std::chrono::duration<double, std::milli>(Clock::now() - batch_start).count();
        batched = census(root);
        std::optional<bool> result;
        engine::spawn(site.tree, site.world, run(QNV151Optimizer::optimize(*site.world), result));
        // Waits for the pass to end, whether it returns true or false, since !result tests only
        // for presence. The limit of 3000 frames is 50 seconds of game time.
        for (int frame = 0; frame < 3000 && !result; ++frame) {
            site.tree.step(1.0 / 60.0);
        }
        // Looked up again by name instead of through root, as the zone pass has run over the tree
        // since.
        zoned = census(site.world->zone->find_child(l.root, false));
        state.ResumeTiming();
    }
    state.counters["build_ms"] = build_ms;
    // 1.0 means the build fills one slice exactly; a 12 ms build reads 1.5.
    state.counters["share_of_8ms_slice"] = build_ms / SLICE_MS;
    state.counters["batch_ms"] = batch_ms;
    state.counters["nodes_built"] = static_cast<double>(built.nodes);
    state.counters["meshes_built"] = static_cast<double>(built.meshes);
    state.counters["bodies_built"] = static_cast<double>(built.bodies);
    state.counters["nodes_batched"] = static_cast<double>(batched.nodes);
    state.counters["meshes_batched"] = static_cast<double>(batched.meshes);
    state.counters["bodies_batched"] = static_cast<double>(batched.bodies);
    state.counters["nodes_after_zone_pass"] = static_cast<double>(zoned.nodes);
    state.counters["meshes_after_zone_pass"] = static_cast<double>(zoned.meshes);
    state.counters["bodies_after_zone_pass"] = static_cast<double>(zoned.bodies);
}

void BM_Colosseum(benchmark::State& state) {
    measure(state, {3, "RomanColosseum", [](QNWorld& w) { QNV15Architecture::colosseum(w); }});
}
BENCHMARK(BM_Colosseum)->Unit(benchmark::kMillisecond);

void BM_CivicQuarterHospital(benchmark::State& state) {
    // The time covers all that present builds, but the node, mesh and body counts cover only the
    // subtree under "MeridianHospital".
    measure(state, {4, "MeridianHospital", [](QNWorld& w) { QNV15Architecture::present(w); }});
}
BENCHMARK(BM_CivicQuarterHospital)->Unit(benchmark::kMillisecond);

void BM_Skyscraper16(benchmark::State& state) {
    measure(state, {4, "Skyscraper_16", [](QNWorld& w) {
                        QNV14Architecture::tower(w, {0.0f, 2.13f, 0.0f}, 16, 11.0f);
                    }});
}
BENCHMARK(BM_Skyscraper16)->Unit(benchmark::kMillisecond);

} // namespace
