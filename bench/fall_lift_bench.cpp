// The server's per-pose fall rules: 100 signed-in peers at 20 poses a second, each pose through the fall check
// (half the peers walking on the present era's ground, half falling and landing), and the lift safety check of
// peers riding a lift. One iteration is one second of poses of every peer: µs per pose = time / 2000, and the
// share of one core = time / 1 s. Counter: the poses checked.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "addons/network/v7_network.h"
#include "bench/bench_user_dir.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "game/online/v9_world.h"
#include "game/root/singletons.h"
#include "game/vehicles/v33_lift.h"
#include "game/vehicles/v37_physics.h"
#include "game/vehicles/v46_elevator.h"

namespace {

using engine::Variant;

constexpr int PEERS = 100;
constexpr int POSES_PER_SECOND = 20;
constexpr int64_t POSE_USEC = 1'000'000 / POSES_PER_SECOND;

struct Server {
    BenchUserDir dir{"fall_lift"};
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::SceneTree> tree;
    V7Network* network = nullptr;

    Server() {
        tree = std::make_unique<engine::SceneTree>(engine::SceneTreeOptions{{}, true, clock});
        singletons::add_all(*tree);
        network = tree->find<V7Network>();
        for (int attempt = 0; attempt < 50 && !network->active(); ++attempt) {
            ::setenv("VMN_SERVER_PORT", std::to_string(20000 + std::rand() % 40000).c_str(), 1);
            network->host_game(true);
        }
        auto* world = tree->find<V9World>();
        if (!network->active() || !world->prepare_host()) {
            std::abort();
        }
        for (int peer = 1; peer <= PEERS; ++peer) {
            const std::string id(64, static_cast<char>('a' + peer % 26));
            world->peer_accounts[peer] = id + std::to_string(peer);
            world->accounts[id + std::to_string(peer)] = Variant{{"era", 4}, {"hp", 100.0}};
        }
    }

    glm::dvec3 pose(int peer, int tick) const {
        const double x = -60.0 + peer;
        if (peer % 2 == 0) {
            return {x, 2.0 + 0.01 * tick, -40.0 + 0.2 * tick};
        }
        // A 4 m hop every second: up, then down onto the ground.
        return {x, tick % POSES_PER_SECOND < 10 ? 6.0 : 2.0, -40.0};
    }
    void push(int peer, const glm::dvec3& p) {
        if (QNV37Physics::server_pose(*tree, peer, p)) {
            Variant& row = network->players[peer];
            row["position"] = Variant::array({p.x, p.y, p.z});
            row["last_pose_ms"] = clock->ticks_msec();
        }
    }
};

void BM_FallServerPose(benchmark::State& state) {
    Server server;
    int tick = 0;
    for (auto _ : state) {
        for (int i = 0; i < POSES_PER_SECOND; ++i, ++tick) {
            server.clock->advance_usec(POSE_USEC);
            for (int peer = 1; peer <= PEERS; ++peer) {
                server.push(peer, server.pose(peer, tick));
            }
        }
    }
    state.counters["poses"] = benchmark::Counter(static_cast<double>(PEERS * POSES_PER_SECOND));
}
BENCHMARK(BM_FallServerPose)->Unit(benchmark::kMicrosecond);

void BM_LiftServerSafe(benchmark::State& state) {
    Server server;
    auto& lifts = server.tree->service<QNV46ServerLifts>();
    const glm::dvec3 origin{24, 2.29, -19.4};
    for (auto _ : state) {
        for (int i = 0; i < POSES_PER_SECOND; ++i) {
            server.clock->advance_usec(POSE_USEC);
            for (int peer = 1; peer <= PEERS; ++peer) {
                if (!lifts.tickets.contains(peer)) {
                    lifts.tickets[peer] = {
                        "Skyscraper_16", origin, {24, 53.69, -19.4}, server.clock->unix_time() + QNV33Lift::TIME};
                }
                benchmark::DoNotOptimize(QNV46Elevator::server_safe(*server.tree, peer, origin));
            }
        }
    }
    state.counters["poses"] = benchmark::Counter(static_cast<double>(PEERS * POSES_PER_SECOND));
}
BENCHMARK(BM_LiftServerSafe)->Unit(benchmark::kMicrosecond);

} // namespace
