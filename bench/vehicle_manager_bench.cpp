// The present era's vehicle manager: one online frame with every era-4 vehicle driven by another player (their
// rows received, each following its rows 0.28 s behind, pitch refreshed, shown or hidden, the civilian drivers)
// and 8 remote peers' seats looked up in the rows; and one ride step of the local driver in a car on a floor.
// Counters: the vehicles followed and the peers seated.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_user_dir.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "game/core/game.h"
#include "game/online/v33_social_standin.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/vehicles/v33_present.h"
#include "game/vehicles/v48_vehicle_sync.h"
#include "game/world/world.h"

namespace {

using engine::Variant;

constexpr int REMOTES = 8;

struct Stage {
    engine::SceneTree tree;
    QNWorld* world = nullptr;
    QNPlayer* player = nullptr;
    QNV33Present* manager = nullptr;

    Stage() {
        singletons::add_all(tree);
        auto* game = tree.find<Game>();
        game->set_process(false);
        game->started = false;
        world = tree.root()->add_new<QNWorld>();
        game->started = true;
        game->state["era"] = 4;
        auto* zone = world->add_new<engine::Node3D>("Zone");
        world->zone = zone;
        auto* floor = zone->add_new<engine::StaticBody3D>("Floor");
        floor->add_new<engine::CollisionShape3D>("Shape",
                                                 std::make_shared<engine::BoxShape3D>(glm::vec3(400.0f, 1.0f, 400.0f)));
        floor->set_position({0.0f, -0.5f, 0.0f});
        player = zone->add_new<QNPlayer>();
        player->set_physics_process(false);
        world->player = player;
        tree.step(0.0);
        manager = QNV33Present::create(*world, 4);
        manager->set_process(false);
    }
};

// Rows of every vehicle at stamp ms, each driven by peer 100 + its index with one passenger of its peers.
Variant rows(const QNV33Present& manager, int64_t stamp) {
    Variant out = Variant::object();
    int i = 0;
    for (const auto& [id, ref] : manager.vehicles) {
        const glm::vec3 p = ref->global_position();
        const double x = p.x + static_cast<double>(stamp % 4000) / 1000.0;
        out[id] = Variant::array({x, p.y, p.z, 0.0, 100 + i, 0.0, Variant::array({110 + i, 0, 0}), stamp});
        ++i;
    }
    return out;
}

void BM_VehicleManagerOnlineFrame(benchmark::State& state) {
    BenchUserDir dir{"vehicle_manager"};
    Stage stage;
    auto* social = stage.tree.find<V33Social>();
    int64_t stamp = 1000;
    double now = 1.0;
    int seated = 0;
    for (auto _ : state) {
        stamp += 50;
        now += 0.05;
        social->receive_vehicles(rows(*stage.manager, stamp), stamp);
        stage.manager->follow(social->vehicle_states, now, 0.0, 0.05);
        stage.manager->show_vehicles(social->vehicle_states);
        seated = 0;
        for (int peer = 0; peer < REMOTES; ++peer) {
            seated += QNV48VehicleSync::occupant(106 + peer, stage.manager).empty() ? 0 : 1;
        }
    }
    state.counters["vehicles"] = static_cast<double>(stage.manager->vehicles.size());
    state.counters["seated"] = static_cast<double>(seated);
}
BENCHMARK(BM_VehicleManagerOnlineFrame)->Unit(benchmark::kMicrosecond);

void BM_VehicleRideTick(benchmark::State& state) {
    BenchUserDir dir{"vehicle_manager"};
    Stage stage;
    QNV33Vehicle* car = stage.manager->vehicle("meridian_car");
    car->set_global_position({0.0f, 0.02f, 0.0f});
    stage.manager->apply_mount("meridian_car");
    stage.player->touch_move = {0.3f, -0.6f};
    int steps = 0;
    for (auto _ : state) {
        if (++steps % 600 == 0) {
            state.PauseTiming();
            car->set_global_position({0.0f, 0.02f, 0.0f});
            state.ResumeTiming();
        }
        stage.manager->ride_tick(*stage.player, 1.0 / 60.0);
    }
    state.counters["speed"] = static_cast<double>(car->speed);
}
BENCHMARK(BM_VehicleRideTick)->Unit(benchmark::kMicrosecond);

} // namespace
