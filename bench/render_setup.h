// What the frame benchmarks share: the 1280×720 offscreen window, the light, sky and camera over a square
// grid of scenery, the frame loops for the draw list and for a whole GL frame with their arguments, and the
// draw counters (the last frame's instance records uploaded among them).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include <epoxy/gl.h>

#include "engine/core/scene_tree.h"
#include "engine/platform/window.h"
#include "engine/render/gl_renderer.h"
#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/render_scene.h"
#include "engine/scene3d/world_environment.h"

namespace render_setup {

inline constexpr int WIDTH = 1280;
inline constexpr int HEIGHT = 720;

// Ambient light, fog, a shadow-casting sun and the camera above one edge of a grid `extent` metres across,
// looking across it, so that the view holds a few thousand nodes and the rest are culled.
inline void light_and_view(engine::SceneTree& tree, float extent) {
    auto* we = tree.root()->add_new<engine::WorldEnvironment>();
    we->environment = std::make_shared<engine::Environment>();
    we->environment->ambient_light_color = engine::Color(0.3f, 0.3f, 0.35f);
    we->environment->fog_enabled = true;
    we->environment->fog_density = 0.004f;
    auto* sun = tree.root()->add_new<engine::DirectionalLight3D>();
    sun->set_rotation({-0.9f, 0.6f, 0.0f});
    sun->shadow_enabled = true;
    auto* camera = tree.root()->add_new<engine::Camera3D>();
    camera->far = 400.0f;
    camera->look_at_from_position({0, 25, extent / 2.0f + 10.0f}, {0, 0, 0});
}

inline void report(benchmark::State& state, const engine::RenderStats& stats) {
    state.counters["draw_calls"] = stats.draw_calls;
    state.counters["instances"] = stats.instances;
    state.counters["shadow_draws"] = stats.shadow_draw_calls;
    state.counters["visible"] = stats.objects_visible;
    state.counters["uploaded"] = stats.instances_uploaded;
}

// The frame's draw list as the NullRenderer builds it, for a tree that populate fills.
template <typename Populate> void list_frames(benchmark::State& state, Populate&& populate) {
    engine::SceneTree tree;
    populate(tree);
    engine::RenderScene& scene = tree.service<engine::RenderScene>();
    tree.set_view_size({WIDTH, HEIGHT});
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.draw().draw_calls);
    }
    report(state, scene.renderer().stats());
}

// The offscreen window for the GL benchmarks, opened once.
inline engine::Window* offscreen_window(std::string* error) {
    static std::unique_ptr<engine::Window> window = [error] {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        return engine::Window::open(
            {.title = "render bench", .width = WIDTH, .height = HEIGHT, .resizable = false, .vsync = false}, error);
    }();
    return window.get();
}

// Whole GL frames on SDL's offscreen driver (Mesa's software rasteriser) of a tree that populate fills.
template <typename Populate> void gl_frames(benchmark::State& state, bool shadows, Populate&& populate) {
    std::string error;
    if (offscreen_window(&error) == nullptr) {
        state.SkipWithError(("no OpenGL 3.3 core context on the offscreen driver: " + error).c_str());
        return;
    }
    engine::SceneTreeOptions options;
    options.headless = false;
    engine::SceneTree tree(std::move(options));
    populate(tree);
    engine::RenderScene& scene = tree.service<engine::RenderScene>();
    auto renderer = engine::GLRenderer::create(&error);
    if (!renderer) {
        state.SkipWithError(("GL renderer: " + error).c_str());
        return;
    }
    renderer->settings.shadows = shadows;
    scene.set_renderer(std::move(renderer));
    tree.set_view_size({WIDTH, HEIGHT});
    scene.draw(); // uploads the meshes and builds the shaders once
    glFinish();
    for (auto _ : state) {
        scene.draw();
        glFinish(); // the software rasteriser's work belongs to the frame
    }
    report(state, scene.renderer().stats());
}

// The arguments of the whole-frame GL benchmarks: 20 000 nodes with and without shadows, timed on the wall
// clock, as the rasteriser works outside the benchmark's thread.
inline void gl_frame_args(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"nodes", "shadows"})
        ->Args({20000, 1})
        ->Args({20000, 0})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace render_setup
