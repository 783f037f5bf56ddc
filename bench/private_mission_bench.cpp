// Private runs on a dedicated server: one 0.2 s update with 100 players each in a run of its own outside a room
// (the enemies' turn and a profile per player), and one accepted weapon attack with its ledger write and profile.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "addons/network/v7_network.h"
#include "bench/bench_user_dir.h"
#include "bench/ledger_accounts.h"
#include "engine/core/clock.h"
#include "engine/core/crypto.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "game/online/v9_world.h"
#include "game/quests/v43_mission.h"
#include "game/quests/v43_missions.h"
#include "game/raids/v18_raid_standin.h"
#include "game/root/singletons.h"

namespace {

using engine::Variant;

constexpr int PLAYERS = 100;

// The same index gives the same digest, so the account table and the peer binding below meet on
// one key.
std::string id_of(int index) {
    return engine::sha256_hex("mission account " + std::to_string(index));
}

// The members are destroyed in reverse order, so the tree goes before the clock handle and the
// user directory it was built over. The three raw pointers are borrowed from the tree and last
// only as long as it does.
struct Server {
    BenchUserDir dir{"private_mission"};
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::SceneTree> tree;
    V9World* world = nullptr;
    V7Network* network = nullptr;
    V43Missions* missions = nullptr;

    Server() {
        tree = std::make_unique<engine::SceneTree>(engine::SceneTreeOptions{{}, true, clock});
        singletons::add_all(*tree);
        network = tree->find<V7Network>();
        // Each try picks a port from 20000 to 59999, so a port already in use costs one attempt;
        // the loop ends as soon as the network is active.
        for (int attempt = 0; attempt < 50 && !network->active(); ++attempt) {
            ::setenv("VMN_SERVER_PORT", std::to_string(20000 + std::rand() % 40000).c_str(), 1);
            network->host_game(true);
        }
        if (!network->active()) {
            std::abort();
        }
        world = tree->find<V9World>();
        missions = &tree->service<V43Missions>();
        const auto sword = std::find(network->WEAPONS.begin(), network->WEAPONS.end(), "sword");
        for (int i = 0; i < PLAYERS; ++i) {
            Variant account = bench_ledger::account(i);
            account["hp"] = 100.0;
            account["weapons"] = Variant::array({"sword"});
            // The remainder spreads the 100 accounts over 0 to 5: 17 each for 0 to 3, 16 each for
            // 4 and 5. This runs before the account is moved into the world's table.
            QNV43Mission::enter(account, i % 6, glm::dvec3(0.0));
            world->accounts[id_of(i)] = std::move(account);
            // Peers run from 2 to 101, so peer 2 holds account 0.
            const int peer = 2 + i;
            world->peer_accounts[peer] = id_of(i);
            // Between the guards: some close in, none within striking reach.
            network->players[peer] = Variant{{"position", Variant::array({0.0, 0.17, 4.0})},
                                             {"weapon", static_cast<int64_t>(sword - network->WEAPONS.begin())}};
        }
    }
};

void BM_PrivateMissionTick(benchmark::State& state) {
    Server s;
    for (auto _ : state) {
        // The manual clock moves by the same 0.2 s that the tick is given, so both measures of
        // time agree.
        s.clock->advance_usec(200'000);
        s.missions->tick(0.2);
    }
    state.counters["players"] = PLAYERS;
}
BENCHMARK(BM_PrivateMissionTick)->Unit(benchmark::kMillisecond);

void BM_PrivateMissionAttack(benchmark::State& state) {
    Server s;
    auto& raid = s.tree->service<V18Raid>();
    const int peer = 2;
    s.network->players[peer]["position"] = Variant::array({-6.0, 0.17, -3.0});
    // One metre along x and one metre above the player's position, about 1.41 m away.
    const glm::vec3 chest(-7.0f, 1.17f, -3.0f);
    for (auto _ : state) {
        // Stamina and the first enemy's health are put back on each pass, so repeated hits don't
        // wear either down and every attack starts from 100 and 85.
        s.clock->advance_usec(1'000'000);
        raid.combat[peer]["stamina"] = 100.0;
        s.world->account(peer)->operator[]("v43_mission")["enemies"][0]["hp"] = 85.0;
        s.missions->attack(peer, "sword", chest);
    }
}
BENCHMARK(BM_PrivateMissionAttack)->Unit(benchmark::kMillisecond);

} // namespace
