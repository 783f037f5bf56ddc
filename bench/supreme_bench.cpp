// The supreme spells' two hot paths: the server's accepted cast on a hosted ledger of 100 played accounts (the
// checks, the price, the ledger written to its file, the mana broadcast, the profile and the effects), and one
// frame of the job loop with 32 live jobs over 30 creatures on a floor.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "addons/network/v7_network.h"
#include "bench/bench_user_dir.h"
#include "bench/ledger_accounts.h"
#include "engine/core/clock.h"
#include "engine/core/crypto.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "game/core/game.h"
#include "game/creatures/creature.h"
#include "game/creatures/v22_magic.h"
#include "game/online/v64_sessions.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/world/world.h"

namespace {

using engine::Variant;

// The account, the session and the player row are all filed under this one id, and the cast is
// made in its name.
constexpr int PEER = 7;

void BM_AcceptedServerCast(benchmark::State& state) {
    BenchUserDir dir{"supreme-cast"};
    auto clock = std::make_shared<engine::ManualClock>();
    engine::SceneTree tree(engine::SceneTreeOptions{{}, true, clock});
    singletons::add_all(tree);
    auto* network = tree.find<V7Network>();
    // Picks a port from 21000 to 50999 and tries again with another while the network is not
    // active, so a port already in use does not end the benchmark. After 20 attempts the check
    // below gives up.
    for (int attempt = 0; attempt < 20 && !network->active(); ++attempt) {
        ::setenv("VMN_SERVER_PORT", std::to_string(21000 + std::rand() % 30000).c_str(), 1);
        network->host_game(true);
    }
    auto* world = tree.find<V9World>();
    auto* magic = tree.find<V22Magic>();
    if (!network->active() || !world->prepared() || magic == nullptr) {
        state.SkipWithError("no server");
        return;
    }
    world->accounts = bench_ledger::ledger(100)["accounts"];
    const std::string caster = engine::sha256_hex("account 0");
    // A reference into the ledger, so the staff and the spell are written to the account the
    // server will look up, not to a copy. The spell has to be the one the loop casts.
    Variant& account = world->accounts[caster];
    account["weapon"] = "staff";
    account["v22_spells"] = Variant::array({"v22_meteor"});
    world->peer_accounts[PEER] = caster;
    tree.service<V64Sessions>().bind(PEER, caster, account);
    for (auto _ : state) {
        state.PauseTiming();
        // Every pass starts with 100 mana, no jobs and no clocks. Without this, what earlier casts
        // spent or left running could get a later one refused, and a refusal ends the benchmark.
        network->players[PEER] = Variant{{"position", Variant::array({0, 0, 0})}, {"mana", 100.0}, {"era", 0}};
        magic->jobs.clear();
        magic->clocks.clear();
        state.ResumeTiming();
        if (!magic->server_cast(PEER, "v22_meteor", {0.0f, 0.0f, -20.0f})) {
            state.SkipWithError("the cast was refused");
            return;
        }
    }
}
BENCHMARK(BM_AcceptedServerCast)->Unit(benchmark::kMicrosecond);

void BM_JobLoopFrame(benchmark::State& state) {
    BenchUserDir dir{"supreme-jobs"};
    auto clock = std::make_shared<engine::ManualClock>();
    engine::SceneTree tree(engine::SceneTreeOptions{{}, true, clock});
    singletons::add_all(tree);
    Game* game = tree.find<Game>();
    auto* world = tree.root()->add_new<QNWorld>();
    game->started = true;
    game->state["era"] = 0;
    engine::Node3D* zone = world->zone.get();
    auto* floor = zone->add_new<engine::StaticBody3D>();
    // The box is 1 m thick, so its centre at -0.5 puts the top at y 0, where the creatures are
    // spawned.
    floor->set_position({0.0f, -0.5f, 0.0f});
    floor->add_new<engine::CollisionShape3D>("Shape",
                                             std::make_shared<engine::BoxShape3D>(glm::vec3(200.0f, 1.0f, 200.0f)));
    if (QNPlayer* player = world->player.get()) {
        player->set_physics_process(false);
    }
    // Changed in the shared creature data before the spawns. Without speed or damage the raptors
    // hold their ring, and the huge health keeps them alive under repeated strikes, so each pass
    // meets the same 30 targets.
    Variant& row = game->data["creatures"]["raptor"];
    row["speed"] = 0.0;
    row["damage"] = 0.0;
    row["hp"] = 1.0e12;
    for (int i = 0; i < 30; ++i) {
        // Spaces the creatures 12 degrees apart on a circle of radius 4 round the point the jobs
        // are cast at: number 0 stands at x 4, number 15 at x -4.
        const float a = 6.2831853f * static_cast<float>(i) / 30.0f;
        world->spawn_creature("raptor", "bench_" + std::to_string(i), {4.0f * std::cos(a), 0.0f, 4.0f * std::sin(a)},
                              -1, true);
    }
    tree.step(1.0 / 60.0);
    auto* magic = tree.find<V22Magic>();
    const char* const ids[] = {"v22_tornado", "v22_wave", "v22_meteor", "v22_lightning", "v22_frost"};
    for (auto _ : state) {
        state.PauseTiming();
        // A frame between the measured ones lets the effects and rising texts free themselves.
        tree.step(1.0 / 60.0);
        magic->jobs.clear();
        // Refilled from empty to the limit on each pass. With 32 jobs over five spells the first
        // two come up seven times and the others six, a mix that stays the same between passes.
        for (size_t i = 0; i < V22Magic::MAX_JOBS; ++i) {
            magic->add_job(0, ids[i % std::size(ids)], {0.0f, 0.0f, 0.0f});
            magic->jobs.back().tick = 0.0; // every job strikes in this frame
        }
        state.ResumeTiming();
        // Called directly rather than through a tree step, so physics and the creatures' own frame
        // work stay out of the measured time.
        magic->run_jobs(1.0 / 60.0);
    }
}
BENCHMARK(BM_JobLoopFrame)->Unit(benchmark::kMicrosecond);

} // namespace
