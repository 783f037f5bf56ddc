// The aim assist's choice on a busy battle map: QNV50Aim::point for a player aiming a bow with 50 creatures and
// 20 other players inside the 6° cone, all in reach and in sight, so each of the 70 candidates costs its ray
// against the world. Played on a personal host, as the other players only count online; a ring of walls stands
// round the scene so the rays have geometry to test.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include <glm/geometric.hpp>

#include "addons/network/v7_network.h"
#include "bench/bench_user_dir.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/camera_3d.h"
#include "game/core/game.h"
#include "game/core/v26_maps.h"
#include "game/creatures/creature.h"
#include "game/creatures/v50_aim.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/world/world.h"

namespace {

using engine::Variant;

constexpr int CREATURES = 50;
constexpr int PLAYERS = 20;
constexpr glm::vec3 EYE{0.0f, 2.0f, 4.0f};

// A point at a distance from the eye, off the view (−z) by up to 4.5°, spread by index.
glm::vec3 in_cone(int i, int count, float distance) {
    const double turn = glm::radians(4.5) * (static_cast<double>(i) / count - 0.5) * 2.0;
    const double lift = glm::radians(1.5) * std::sin(i * 1.7);
    const glm::dvec3 dir = glm::normalize(glm::dvec3(std::sin(turn), std::sin(lift), -std::cos(turn)));
    return EYE + glm::vec3(dir) * distance;
}

void add_wall(engine::Node* parent, glm::vec3 centre, glm::vec3 size) {
    auto* body = parent->add_new<engine::StaticBody3D>();
    body->set_position(centre);
    body->add_new<engine::CollisionShape3D>("Shape", std::make_shared<engine::BoxShape3D>(size));
}

void BM_AimPointCrowd(benchmark::State& state) {
    BenchUserDir dir{"aim"};
    engine::SceneTree tree;
    singletons::add_all(tree);
    auto* game = tree.find<Game>();
    auto* network = tree.find<V7Network>();
    for (int attempt = 0; attempt < 20 && !network->active(); ++attempt) {
        ::setenv("VMN_SERVER_PORT", std::to_string(31000 + attempt * 89 + ::getpid() % 89).c_str(), 1);
        network->host_game(false);
    }
    if (!network->active()) {
        state.SkipWithError("no port to host on");
        return;
    }
    game->set_process(false);
    game->started = false;
    auto* world = tree.root()->add_new<QNWorld>();
    game->started = true;
    game->state["weapon"] = "bow";
    world->map_key = "battle";
    auto* zone = world->add_new<engine::Node3D>("Zone");
    world->zone = zone;
    add_wall(zone, {0.0f, -0.5f, 0.0f}, {200.0f, 1.0f, 200.0f});
    for (int side = 0; side < 8; ++side) {
        const float a = static_cast<float>(side) * 0.785f;
        add_wall(zone, {40.0f * std::sin(a), 3.0f, 40.0f * std::cos(a)}, {12.0f, 6.0f, 1.0f});
    }
    auto* player = zone->add_new<QNPlayer>();
    player->set_physics_process(false);
    world->player = player;
    tree.step(0.0);
    for (int i = 0; i < CREATURES; ++i) {
        const glm::vec3 aim = in_cone(i, CREATURES, 12.0f + static_cast<float>(i % 9) * 2.0f);
        auto* c = dynamic_cast<QNCreature*>(
            world->spawn_creature("raptor", "bench_raptor_" + std::to_string(i), aim, -1, true));
        if (c == nullptr) {
            state.SkipWithError("no raptor");
            return;
        }
        c->set_physics_process(false);
        c->set_global_position(aim - glm::vec3(0.0f, QNV50Aim::TARGET_HEIGHT, 0.0f));
    }
    const int own = network->multiplayer.get_unique_id();
    const std::string map = QNV26Maps::peer_key(QNV26Maps::session(tree), own);
    for (int i = 0; i < PLAYERS; ++i) {
        const glm::vec3 aim = in_cone(i, PLAYERS, 15.0f + static_cast<float>(i % 5) * 3.0f);
        network->players[100 + i] = Variant{
            {"position", engine::from_vec3(aim - glm::vec3(0.0f, QNV50Aim::TARGET_HEIGHT, 0.0f))}, {"map", map}};
    }
    tree.step(0.0);
    engine::Transform3D view;
    view.origin = EYE;
    player->camera.get()->set_global_transform(view);
    player->aiming = true;
    const glm::vec3 raw = EYE + glm::vec3(0.0f, 0.0f, -30.0f);
    int64_t locked = 0;
    for (auto _ : state) {
        const glm::vec3 p = QNV50Aim::point(*player, raw, 34.0);
        benchmark::DoNotOptimize(p);
        locked += std::isfinite(QNV50Aim::locked(*player).x) ? 1 : 0;
    }
    if (locked == 0) {
        state.SkipWithError("nothing was locked");
    }
    state.counters["candidates"] = CREATURES + PLAYERS;
    network->close();
}
BENCHMARK(BM_AimPointCrowd)->Unit(benchmark::kMicrosecond);

} // namespace
