// Dressed and armed figures: a weapon and armour switch on one figure (outfit then weapon, as the player's
// refresh does, alternating a knight with a sword and a dragon armour with a bow), and the local player's posing
// of one physics step (animate, look turn, aim and accents, eased joints, the weapon hold, sync) with a sword
// swing, a rifle aimed and a bow drawn.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_user_dir.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/player/avatar.h"
#include "game/player/player.h"
#include "game/root/singletons.h"

namespace {

using namespace engine;

constexpr double STEP = 1.0 / SceneTree::PHYSICS_TICKS_PER_SECOND;

void BM_OutfitAndWeaponSwitch(benchmark::State& state) {
    SceneTree tree;
    AvatarModel m = QNAvatar::create(tree.root());
    if (m.skeleton.get() == nullptr) {
        state.SkipWithError("the explorer's body did not load");
        return;
    }
    bool dragon = false;
    for (auto _ : state) {
        dragon = !dragon;
        QNAvatar::outfit(m, dragon ? "dragon_armor" : "knight", !dragon);
        QNAvatar::weapon(m, dragon ? "bow" : "sword");
        benchmark::DoNotOptimize(m.socket->get_child_count());
    }
}
BENCHMARK(BM_OutfitAndWeaponSwitch)->Unit(benchmark::kMicrosecond);

void run_posing(benchmark::State& state, const char* weapon, bool attacking, bool aiming) {
    BenchUserDir dir{"figures"};
    SceneTree tree;
    singletons::add_all(tree);
    Game* game = tree.find<Game>();
    game->started = true;
    game->set_process(false);
    game->state["weapon"] = weapon;
    auto* player = tree.root()->add_new<QNPlayer>();
    if (player->model.skeleton.get() == nullptr) {
        state.SkipWithError("the explorer's body did not load");
        return;
    }
    player->refresh_cosmetics();
    player->aiming = aiming;
    player->attack_duration = 0.53f;
    for (auto _ : state) {
        if (attacking) {
            // Sweeps the whole swing over and over.
            player->attack_elapsed = player->attack_elapsed >= 0.5f ? 0.0f : player->attack_elapsed + 0.01f;
            player->attack_timer = player->attack_duration - player->attack_elapsed;
        }
        player->anim += 0.05f;
        player->pose_model(STEP);
        benchmark::DoNotOptimize(player->model.skeleton->pose_version());
    }
}

void BM_PosingSwordSwing(benchmark::State& state) {
    run_posing(state, "sword", true, false);
}
BENCHMARK(BM_PosingSwordSwing)->Unit(benchmark::kMicrosecond);

void BM_PosingRifleAimed(benchmark::State& state) {
    run_posing(state, "rifle", false, true);
}
BENCHMARK(BM_PosingRifleAimed)->Unit(benchmark::kMicrosecond);

void BM_PosingBowDrawn(benchmark::State& state) {
    run_posing(state, "bow", true, true);
}
BENCHMARK(BM_PosingBowDrawn)->Unit(benchmark::kMicrosecond);

} // namespace
