// The solo economy's per-load and per-redraw work in a started solo game: the Medieval fairs built into a fresh
// zone (three stalls on open ground, the archivist, five relic markers, each position searched on the terrain),
// and one redraw of the radar among 300 interactables and 40 enemies, which runs five times a second.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_user_dir.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/creatures/creature.h"
#include "game/items/economy.h"
#include "game/player/player.h"
#include "game/quests/v8_world.h"
#include "game/root/singletons.h"
#include "game/ui/v8_hud.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"

namespace {

// Times building the fairs into an empty zone and collecting the radar's marks in a filled one.
// Both benchmarks stand on the same rig: the constructor brings up the services and a world root
// in era 1, and fresh_zone() then swaps in a bare zone. Call fresh_zone() before adding anything
// to the zone, since it drops the old zone with its contents.
struct Fair {
    BenchUserDir dir{"v8_fairs"};
    engine::SceneTree tree;
    QNWorld* world = nullptr;

    Fair() {
        singletons::add_all(tree);
        Game* game = tree.find<Game>();
        world = tree.root()->add_new<QNWorld>();
        // Set only after the world root has entered: one that enters a started game asks for a
        // transfer of its own.
        game->started = true;
        game->set_process(false);
        game->state["era"] = 1;
        tree.service<QNTerrainState>().water_era = 1;
    }
    void fresh_zone() {
        if (engine::Node3D* old = world->zone.get()) {
            world->remove_child(old);
        }
        // These lists describe what stood in the old zone, so they are emptied with it; otherwise
        // entries would pile up from one iteration to the next.
        world->interactables.clear();
        world->enemies.clear();
        world->locals.clear();
        world->spawn_registry = engine::Variant::object();
        world->zone = world->add_new<engine::Node3D>("Zone");
    }
};

void BM_V8FairsSetup(benchmark::State& state) {
    Fair fair;
    for (auto _ : state) {
        state.PauseTiming();
        fair.fresh_zone();
        state.ResumeTiming();
        auto* fairs = fair.world->zone->add_new<QNV8World>();
        fairs->setup(*fair.world, 1);
        benchmark::DoNotOptimize(fairs->relics.size());
    }
}
BENCHMARK(BM_V8FairsSetup)->Unit(benchmark::kMillisecond);

void BM_V8RadarRedraw(benchmark::State& state) {
    Fair fair;
    fair.fresh_zone();
    auto* player = fair.world->zone->add_new<QNPlayer>();
    player->set_physics_process(false);
    fair.world->player = player;
    const char* types[] = {"v8_shop", "resource", "mana_spring", "local", "v8_relic", "rift"};
    // Rows of 40, 3 m apart along x and 9 m apart along z: entry 0 lies at (-60, -30) and entry
    // 299 at (-3, 33), so the eighth row is half full. The six types take turns, 50 entries each.
    for (int i = 0; i < 300; ++i) {
        auto* node = fair.world->zone->add_new<engine::Node3D>("Entry");
        node->set_position(
            {static_cast<float>(i % 40) * 3.0f - 60.0f, 0.0f, static_cast<float>(i / 40) * 9.0f - 30.0f});
        fair.world->interactables.push_back(
            {engine::NodeRef<engine::Node3D>(node), engine::Variant{{"type", types[i % 6]}}});
    }
    for (int i = 0; i < 40; ++i) {
        auto* creature = fair.world->zone->add_new<QNCreature>();
        creature->set_physics_process(false);
        fair.world->enemies.emplace_back(creature);
    }
    auto* radar = fair.tree.root()->add_new<QNV8Radar>();
    for (auto _ : state) {
        // Called directly, so each iteration is one full redraw whatever the radar's own timing.
        radar->collect();
        benchmark::DoNotOptimize(radar->marks.size());
    }
}
BENCHMARK(BM_V8RadarRedraw)->Unit(benchmark::kMicrosecond);

} // namespace
