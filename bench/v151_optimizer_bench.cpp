// The zone pass inside a headless era load: mesh nodes, static bodies and the draw calls of one frame from the
// player's place before and after it (the frame list of the null renderer), the longest frame of main-thread work it
// took (against the 8 ms slice), and its time as a share of the 3 s an era load aims at.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "bench/bench_user_dir.h"
#include "bench/world_start.h"
#include "engine/core/scene_tree.h"
#include "engine/core/task.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/render_scene.h"
#include "game/core/game.h"
#include "game/geometry/batching.h"
#include "game/geometry/visual.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double LOAD_AIM_MS = 3000.0;
// The step the era load shows right before the level of detail and the zone pass, and the one before the
// material pass, where the bench's village joins the zone (so that its bodies enter the physics space and its
// materials are completed before the zone pass, as the builders' own scenery is).
const std::string SCENERY = "Preparing scenery…";
const std::string VISUAL = "Preparing visual resources…";

double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

engine::Task<void> run_load(QNWorld& w, int era, int64_t ticket, std::optional<bool>& result) {
    result = co_await w.load_era(era, ticket);
}

struct Census {
    size_t meshes = 0;
    size_t bodies = 0;
    int draw_calls = 0;
};

void count(const engine::Node& node, Census& c) {
    c.meshes += node.is<engine::MeshInstance3D>();
    c.bodies += node.is<engine::StaticBody3D>();
    for (const auto& child : node.get_children()) {
        count(*child, c);
    }
}

// The zone's nodes, and one frame drawn (by the null renderer's draw list) from above the player's shoulder.
Census census(engine::SceneTree& tree, QNWorld& world, engine::Camera3D& camera) {
    Census c;
    if (world.zone) {
        count(*world.zone.get(), c);
    }
    const glm::vec3 at = world.player ? world.player->global_position() : glm::vec3(0.0f);
    camera.look_at_from_position(at + glm::vec3(0, 3, 6), at + glm::vec3(0, 1, -20));
    camera.make_current();
    // The load keeps the 3D view off until its warm-up; this one frame is drawn as the player will see it.
    engine::RenderScene& scene = tree.service<engine::RenderScene>();
    const bool was_on = scene.is_3d_enabled();
    scene.set_3d_enabled(true);
    scene.draw();
    scene.set_3d_enabled(was_on);
    c.draw_calls = scene.renderer().stats().draw_calls;
    return c;
}

// Kit houses on a grid around the start as the era builders will place them: walls, roof, door and windows
// with a collider each, 16 m apart; each house batched by itself first, as its builder would.
void add_village(engine::Node3D& zone, int houses, const glm::vec3& centre) {
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(houses))));
    for (int i = 0; i < houses; ++i) {
        auto* house = zone.add_new<engine::Node3D>("House");
        house->set_position(centre + glm::vec3(16.0f * static_cast<float>(i % side - side / 2), 0,
                                               16.0f * static_cast<float>(i / side - side / 2)));
        const engine::Color wall = engine::Color::hex("c8b89a");
        QNVisual::box(house, {0, 1.5f, -2}, {5, 3, 0.3f}, wall);
        QNVisual::box(house, {0, 1.5f, 2}, {5, 3, 0.3f}, wall);
        QNVisual::box(house, {-2.5f, 1.5f, 0}, {0.3f, 3, 4}, wall);
        QNVisual::box(house, {2.5f, 1.5f, 0}, {0.3f, 3, 4}, wall);
        QNVisual::mesh(house, "roof", {0, 4, 0}, {5.6f, 2, 4.6f}, engine::Color::hex("9a3b2a"));
        QNVisual::box(house, {0, 1.1f, 2.2f}, {1.2f, 2.2f, 0.1f}, engine::Color::hex("6b4a2b"));
        QNVisual::box(house, {-1.5f, 1.8f, 2.2f}, {1, 1, 0.1f}, engine::Color::hex("8fb4c8"));
        QNVisual::box(house, {1.5f, 1.8f, 2.2f}, {1, 1, 0.1f}, engine::Color::hex("8fb4c8"));
        QNVisual::ball(house, {3.5f, 0.4f, 2.5f}, glm::vec3(0.5f), engine::Color::hex("3f7a35"));
        for (float x : {-2.5f, 2.5f}) {
            QNVisual::collider(house, {x, 1.5f, 0}, {0.3f, 3, 4});
        }
        QNVisual::collider(house, {0, 1.5f, -2}, {5, 3, 0.3f});
        QNBatching::optimize_now(house);
    }
}

struct PassFigures {
    Census before;
    Census after;
    double pass_ms = 0.0;
    double longest_ms = 0.0;
    // What the loading screen showed when the longest frame began.
    std::string longest_after;
    size_t frames = 0;
    double load_ms = 0.0;
    bool loaded = false;
};

PassFigures measure(int era, int houses) {
    engine::SceneTreeOptions options;
    options.headless = true;
    engine::SceneTree tree(std::move(options));
    singletons::add_all(tree);
    auto* world = tree.root()->add_new<QNWorld>();
    auto* camera = tree.root()->add_new<engine::Camera3D>("BenchCamera");
    begin_transfer(tree, era);
    auto* rifts = tree.find<V47Rifts>();

    PassFigures f;
    std::optional<bool> result;
    const auto start = Clock::now();
    engine::spawn(tree, world, run_load(*world, era, 1, result));
    bool in_pass = false;
    bool passed = false;
    bool village = houses == 0;
    for (size_t frame = 0; frame < 100000 && !result; ++frame) {
        const std::string last = world->step_labels.empty() ? "" : world->step_labels.back();
        if (!village && last == VISUAL && world->zone) {
            const glm::vec3 at = world->player ? world->player->global_position() : glm::vec3(0.0f);
            add_village(*world->zone.get(), houses, at);
            village = true;
        }
        if (!in_pass && !passed && last == SCENERY) {
            f.before = census(tree, *world, *camera);
            in_pass = true;
        }
        const std::string shown = rifts->phase;
        const auto frame_start = Clock::now();
        tree.step(1.0 / 60.0);
        const double ms = ms_between(frame_start, Clock::now());
        if (in_pass) {
            f.pass_ms += ms;
            if (ms > f.longest_ms) {
                f.longest_ms = ms;
                f.longest_after = shown;
            }
            f.frames += 1;
            if (world->zone && world->zone->has_meta("v151_static_stats")) {
                in_pass = false;
                passed = true;
                f.after = census(tree, *world, *camera);
            }
        }
    }
    f.load_ms = ms_between(start, Clock::now());
    f.loaded = result.value_or(false) && passed;
    return f;
}

void BM_ZonePassInEraLoad(benchmark::State& state) {
    static BenchUserDir user_dir{"v151-optimizer"};
    const int era = static_cast<int>(state.range(0));
    const int houses = static_cast<int>(state.range(1));
    PassFigures f;
    for (auto _ : state) {
        f = measure(era, houses);
        if (!f.loaded) {
            state.SkipWithError("the era did not load through the zone pass");
            return;
        }
    }
    state.counters["meshes_before"] = static_cast<double>(f.before.meshes);
    state.counters["meshes_after"] = static_cast<double>(f.after.meshes);
    state.counters["bodies_before"] = static_cast<double>(f.before.bodies);
    state.counters["bodies_after"] = static_cast<double>(f.after.bodies);
    state.counters["draws_before"] = f.before.draw_calls;
    state.counters["draws_after"] = f.after.draw_calls;
    state.counters["pass_ms"] = f.pass_ms;
    state.counters["pass_frames"] = static_cast<double>(f.frames);
    state.counters["longest_frame_ms"] = f.longest_ms;
    state.counters["share_of_3s"] = f.pass_ms / LOAD_AIM_MS;
    state.counters["load_ms"] = f.load_ms;
    state.SetLabel("longest after: " + f.longest_after);
}
// Each era as its builders leave it so far, and era 0 with a village of 400 kit houses added before the pass.
BENCHMARK(BM_ZonePassInEraLoad)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 5, 1), {0}})
    ->Args({0, 400})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
