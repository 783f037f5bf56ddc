// Shots in flight, headless: one physics step with 200 projectiles flying among 18 raptors on a floor, each shot
// probing its stretch with one ray; the same with visual flights (no ray) for the share the probes take. Shots
// that end are fired again between steps, outside the timing, so 200 are always in flight.
#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/world_site.h"
#include "engine/core/random.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "game/creatures/creature.h"
#include "game/creatures/projectile.h"
#include "game/player/player.h"

namespace {

constexpr double STEP = 1.0 / engine::SceneTree::PHYSICS_TICKS_PER_SECOND;
constexpr int SHOTS = 200;
constexpr int CREATURES = 18;
// The raptors stand on a ring of this radius; shots start inside it and fly 30 m.
constexpr float RING = 16.0f;
constexpr double REACH = 30.0;

struct Site : WorldSite {
    engine::Rng rng;
    std::vector<engine::NodeRef<QNProjectile>> shots;
    bool visual = false;

    explicit Site(bool visual_only) : WorldSite("projectiles"), visual(visual_only) {
        game->started = true;
        world->player->set_physics_process(false);
        world->player->set_global_position({0.0f, 1.0f, 200.0f});
        auto* floor = world->zone->add_new<engine::StaticBody3D>("Floor");
        floor->set_position({0.0f, -0.5f, 0.0f});
        floor->add_new<engine::CollisionShape3D>("Shape",
                                                 std::make_shared<engine::BoxShape3D>(glm::vec3(200.0f, 1.0f, 200.0f)));
        for (int i = 0; i < CREATURES; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / CREATURES;
            if (auto* creature = dynamic_cast<QNCreature*>(
                    world->spawn_creature("raptor", "bench_" + std::to_string(i),
                                          {RING * std::cos(a), 0.0f, RING * std::sin(a)}, -1, true))) {
                creature->hp = 1e12; // never falls, whatever strikes it
            }
        }
        shots.resize(SHOTS);
        refill();
        tree.step(STEP);
    }

    void refill() {
        for (auto& shot : shots) {
            if (shot.get() != nullptr) {
                continue;
            }
            const auto from = glm::vec3(static_cast<float>(rng.range_float(-RING, RING)), 1.0f,
                                        static_cast<float>(rng.range_float(-RING, RING)));
            const auto a = static_cast<float>(rng.range_float(0.0, 6.2831853));
            const glm::vec3 direction{std::cos(a), 0.0f, std::sin(a)};
            if (visual) {
                auto flight = std::make_unique<QNProjectile>();
                flight->set_position(from);
                flight->direction = direction;
                flight->remaining = REACH;
                flight->visual_only = true;
                shot = world->zone->add(std::move(flight));
            } else {
                shot = world->shoot(from, direction, "bow", 10.0, 40.0, REACH, false, nullptr);
            }
        }
    }
};

void BM_PhysicsStep200Shots18Creatures(benchmark::State& state) {
    Site site(state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        site.refill();
        state.ResumeTiming();
        site.tree.step(STEP);
    }
    state.counters["shots"] = SHOTS;
    state.counters["creatures"] = CREATURES;
}
BENCHMARK(BM_PhysicsStep200Shots18Creatures)->ArgName("visual")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
