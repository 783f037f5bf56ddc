// The remote players' frame: QNOnline's per-frame update of 99 remote figures, a third in each distance band
// (about 20 m, 55 m and 110 m from the local player), walking in circles and fed 20 poses a second each, on an
// idle world root with every service of the game; and QNV42Sync's sample over full eight-sample buffers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "addons/network/v7_network.h"
#include "bench/bench_user_dir.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/scene3d/node3d.h"
#include "game/core/game.h"
#include "game/online/online.h"
#include "game/online/v42_sync.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/world/world.h"

namespace {

using engine::Variant;

constexpr double FRAME = 1.0 / 60.0;
constexpr int REMOTES = 99;
constexpr float BANDS[] = {20.0f, 55.0f, 110.0f};

glm::vec3 walk(int peer, double t) {
    const float radius = BANDS[peer % 3];
    const double angle = peer * 0.37 + t * 0.05;
    return {radius * static_cast<float>(std::cos(angle)), 0.0f, radius * static_cast<float>(std::sin(angle))};
}

void BM_RemoteFrame(benchmark::State& state) {
    BenchUserDir dir{"remote"};
    auto clock = std::make_shared<engine::ManualClock>();
    engine::SceneTree tree(engine::SceneTreeOptions{{}, true, clock});
    singletons::add_all(tree);
    Game* game = tree.find<Game>();
    auto* network = tree.find<V7Network>();
    game->set_process(false);
    // The world root on its title zone: no era loads under the measurement.
    auto* world = tree.root()->add_new<QNWorld>();
    world->player->set_physics_process(false);
    world->player->set_global_position({0, 0, 0});
    auto* online = tree.root()->add_new<QNOnline>();
    network->players[0] = Variant{{"position", Variant::array({0, 0, 0})}, {"map", "world"}, {"era", 0}};
    for (int peer = 1; peer <= REMOTES; ++peer) {
        const glm::vec3 at = walk(peer, 0.0);
        network->players[peer] = Variant{{"position", Variant::array({at.x, at.y, at.z})},
                                         {"map", "world"},
                                         {"era", 0},
                                         {"join_phase", "JOIN_COMPLETE"},
                                         {"data_ready", true},
                                         {"display_name", "Remote"},
                                         {"level", peer},
                                         {"hp", 100.0},
                                         {"weapon", peer % 4},
                                         {"appearance", Variant::object()}};
        online->_join(peer, at);
    }
    double t = 0.0;
    int64_t frame = 0;
    for (auto _ : state) {
        t += FRAME;
        clock->advance_usec(std::llround(FRAME * 1e6));
        // 20 poses a second each, spread over the frames as they would arrive.
        for (int peer = 1 + static_cast<int>(frame % 3); peer <= REMOTES; peer += 3) {
            network->players[peer]["pose_stamp"] = std::llround(t * 1000.0);
            online->_pose(peer, walk(peer, t), 0.05 * t);
        }
        online->update_remotes(*game, FRAME);
        ++frame;
    }
    int64_t shown = 0;
    for (const auto& [peer, row] : online->remotes) {
        shown += row.shown ? 1 : 0;
    }
    state.counters["remotes"] = static_cast<double>(online->remotes.size());
    state.counters["shown"] = static_cast<double>(shown);
}
BENCHMARK(BM_RemoteFrame)->Unit(benchmark::kMillisecond);

void BM_SampleFullBuffer(benchmark::State& state) {
    engine::Node3D node;
    QNV42Sync::Track track;
    for (int i = 0; i < static_cast<int>(QNV42Sync::MAX_SAMPLES); ++i) {
        QNV42Sync::receive(track, &node, {0.15 * i, 0, 0}, 0.1 * i, 1000 + 50 * i, 1.0 + 0.05 * i);
    }
    const double newest = track.samples.back().time;
    double at = newest - 0.3;
    double sum = 0.0;
    for (auto _ : state) {
        // Across the buffer and past its end, so every branch of the scan is taken.
        at = at > newest + 0.2 ? newest - 0.3 : at + 0.001;
        const auto shown = QNV42Sync::sample(track.samples, at);
        sum += shown->position.x;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SampleFullBuffer);

} // namespace
