// The engine's effect facilities: a frame of a 96-drop rain emitter, a frame of 50 bursts of 16 tweened
// boxes, and a GL frame that places the reflection probe (six capture views of a 2 000-node scene, then the
// main view) against the same frame without it. Counters: live particles, tweens, captures per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>

#include <epoxy/gl.h>

#include "bench/render_setup.h"
#include "engine/core/scene_tree.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/particles.h"
#include "engine/scene3d/reflection_probe.h"
#include "engine/scene3d/tween.h"

namespace {

using namespace engine;

constexpr double FRAME = 1.0 / 60.0;

void BM_RainFrame(benchmark::State& state) {
    SceneTree tree;
    auto* rain = tree.root()->add_new<Particles3D>();
    rain->amount = 96;
    rain->lifetime = 1.0;
    rain->preprocess = 0.6;
    rain->emission_box_extents = {7.0f, 0.2f, 7.0f};
    // Nearly straight down with a slight slant. At 11 to 14 m/s, with gravity adding about 4 m
    // over the one-second life, a drop falls roughly 15 to 18 m.
    rain->direction = {0.12f, -1.0f, 0.08f};
    rain->spread_degrees = 5.0f;
    rain->gravity = {0.0f, -8.0f, 0.0f};
    rain->initial_velocity_min = 11.0f;
    rain->initial_velocity_max = 14.0f;
    rain->set_draw_mesh(Mesh::box({0.016f, 0.35f, 0.016f}));
    rain->set_emitting(true);
    for (auto _ : state) {
        // Advances the emitter directly instead of stepping the tree, so the rest of a frame's
        // work stays out of the figure.
        rain->advance(FRAME);
        benchmark::DoNotOptimize(rain->multimesh->drawn_count());
    }
    state.counters["alive"] = rain->alive_count();
}
BENCHMARK(BM_RainFrame);

// 50 bursts in flight: 16 boxes each moving out and shrinking on two tracks, started a frame apart.
void BM_BurstTweensFrame(benchmark::State& state) {
    SceneTree tree;
    // One mesh and one material serve all the boxes, so starting a burst costs nodes and tweens
    // but no new resources.
    const auto box = Mesh::box(glm::vec3(0.1f));
    auto material = std::make_shared<StandardMaterial>();
    int tweens = 0;
    // Starts 16 boxes at the origin. The target's x comes from the box and its z from the burst:
    // box 6 of burst 7 goes to x 0.5, z 0. The longer track lasts 0.6 s, after which the box is
    // freed; without that the node count would grow with every iteration.
    auto start_burst = [&](int k) {
        for (int i = 0; i < 16; ++i) {
            auto* part = tree.root()->add_new<MeshInstance3D>();
            part->mesh = box;
            part->material_override = material;
            const glm::vec3 to(static_cast<float>(i % 4) - 1.5f, 1.0f, static_cast<float>(k % 5) - 2.0f);
            Tween::on(*part)
                .position(part, glm::vec3(0.0f), to, 0.5)
                .scale(part, glm::vec3(1.0f), glm::vec3(0.0f), 0.6)
                .free_when_done(part);
            ++tweens;
        }
    };
    // Fifty starts 0.01 s apart take 0.5 s, less than a burst's 0.6 s, so the first is still
    // moving when timing begins.
    for (int k = 0; k < 50; ++k) {
        start_burst(k);
        tree.step(0.01);
    }
    int k = 0;
    for (auto _ : state) {
        start_burst(k++); // one burst starts as the oldest ends, keeping about 50 in flight
        // A life of 0.6 s spans 50 steps of 0.012 s, which balances one new burst per step. Change
        // the step or the scale track's length and the number in flight changes too.
        tree.step(0.012);
    }
    state.counters["nodes"] = static_cast<double>(tree.root()->get_child_count());
    benchmark::DoNotOptimize(tweens);
}
BENCHMARK(BM_BurstTweensFrame)->Unit(benchmark::kMicrosecond);

// Fills a grid of 45 columns spaced 2 m apart, from -44 to 44 on both axes. Node 100 is in column
// 10 of row 2, at x -24, z -40; the last row holds only 20 nodes.
void populate(SceneTree& tree) {
    auto material = std::make_shared<StandardMaterial>();
    material->albedo_color = Color::hex("#8a8f96");
    const auto box = Mesh::box();
    for (int i = 0; i < 2000; ++i) {
        auto* node = tree.root()->add_new<MeshInstance3D>();
        node->mesh = box;
        node->material_override = material;
        node->set_position({static_cast<float>(i % 45 - 22) * 2.0f, 0.5f, static_cast<float>(i / 45 - 22) * 2.0f});
    }
    render_setup::light_and_view(tree, 90.0f);
}

void BM_GLFrameWithProbePlaced(benchmark::State& state) {
    // Both variants build the same scene, probe included, and differ only in the call to `place`,
    // so the gap between their times is the cost of placing it.
    const bool place = state.range(0) != 0;
    std::string error;
    // Comes first because creating the renderer and every GL call below need a current context.
    if (render_setup::offscreen_window(&error) == nullptr) {
        state.SkipWithError(("no OpenGL 3.3 core context on the offscreen driver: " + error).c_str());
        return;
    }
    SceneTreeOptions options;
    options.headless = false;
    SceneTree tree(std::move(options));
    populate(tree);
    auto* probe = tree.root()->add_new<ReflectionProbe>();
    probe->size = {62.0f, 32.0f, 62.0f};
    probe->origin_offset = {0.0f, 1.0f, 0.0f};
    probe->box_projection = true;
    probe->max_distance = 90.0f;
    probe->intensity = 0.78f;
    RenderScene& scene = tree.service<RenderScene>();
    auto renderer = GLRenderer::create(&error);
    if (!renderer) {
        state.SkipWithError(("GL renderer: " + error).c_str());
        return;
    }
    // Settings are changed before the renderer is moved into the scene, as the local pointer is
    // empty afterwards.
    renderer->settings.shadows = false;
    scene.set_renderer(std::move(renderer));
    tree.set_view_size({render_setup::WIDTH, render_setup::HEIGHT});
    // One untimed frame, waited for, keeps first-draw work out of the measurement.
    scene.draw();
    glFinish();
    int captures = 0;
    for (auto _ : state) {
        if (place) {
            // Repeated every frame although the point never changes, since it is the placing that
            // is measured.
            probe->place({0.0f, 3.0f, 0.0f});
        }
        captures += scene.draw().probe_renders;
        // Waits until the GPU has finished; otherwise the loop would time little more than handing
        // over the commands.
        glFinish();
    }
    state.counters["captures_per_frame"] = benchmark::Counter(captures, benchmark::Counter::kAvgIterations);
}
// Wall time is used because CPU time can miss the time spent waiting in glFinish.
BENCHMARK(BM_GLFrameWithProbePlaced)->ArgName("placed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
