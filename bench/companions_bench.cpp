// The companions' cost: one physics step of the pet and the gunslinger fighting beside a player among 18 creatures
// held still (the prey and target scans over `enemies`, the route requests, the bites, shots and punches, the
// poses), and the build of one era's companion keeper with its two striped previews.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "bench/bench_user_dir.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/creatures/companion.h"
#include "game/creatures/creature.h"
#include "game/creatures/v28_companion.h"
#include "game/creatures/v50_companions.h"
#include "game/player/player.h"
#include "game/quests/expansion.h"
#include "game/root/singletons.h"
#include "game/world/world.h"

namespace {

using namespace engine;

constexpr double STEP = 1.0 / SceneTree::PHYSICS_TICKS_PER_SECOND;
constexpr int CREATURES = 18;

// A started solo game on a flat floor with the player still at the origin.
QNWorld* solo_world(SceneTree& tree) {
    singletons::add_all(tree);
    Game* game = tree.find<Game>();
    auto* world = tree.root()->add_new<QNWorld>();
    game->started = true;
    game->set_process(false);
    world->reset_nav(true);
    world->solid({0.0f, -0.5f, 0.0f}, {200.0f, 1.0f, 200.0f}, Color::hex("707070"), false);
    world->player->set_physics_process(false);
    world->player->set_global_position({0.0f, 0.0f, 0.0f});
    return world;
}

void BM_CompanionsFightStep(benchmark::State& state) {
    BenchUserDir dir{"companions"};
    SceneTree tree;
    QNWorld* world = solo_world(tree);
    Game* game = tree.find<Game>();
    for (int i = 0; i < CREATURES; ++i) {
        const double a = 6.2831853 * i / CREATURES;
        const glm::vec3 at(static_cast<float>(7.0 * std::cos(a)), 0.0f, static_cast<float>(7.0 * std::sin(a)));
        auto* c = dynamic_cast<QNCreature*>(world->spawn_creature("bear", "bench_" + std::to_string(i), at, -1, true));
        if (c == nullptr) {
            state.SkipWithError("no creature");
            return;
        }
        c->set_physics_process(false);
        c->hp = 1.0e9;
    }
    game->state["companion"] = "tiger";
    QNExpansion::spawn_companion(*world);
    // The gunslinger takes no slot here: he is a second body beside the pet, stepping the same way.
    auto* matei = world->zone->add_new<QNV28Companion>();
    matei->set_global_position({1.5f, 0.0f, 1.5f});
    for (int i = 0; i < 60; ++i) {
        tree.step(STEP);
    }
    for (auto _ : state) {
        tree.step(STEP);
    }
}
BENCHMARK(BM_CompanionsFightStep);

void BM_KeeperBuild(benchmark::State& state) {
    BenchUserDir dir{"keeper"};
    SceneTree tree;
    QNWorld* world = solo_world(tree);
    int era = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* name : {"V50CompanionKeeper", "V50CompanionPreview_0", "V50CompanionPreview_1"}) {
            if (Node* old = world->zone->find_child(name, false)) {
                world->zone->remove_child(old);
            }
        }
        world->interactables.clear();
        world->locals.clear();
        state.ResumeTiming();
        QNV50Companions::build(*world, era);
        era = (era + 1) % 5;
    }
}
BENCHMARK(BM_KeeperBuild)->Unit(benchmark::kMillisecond);

} // namespace
