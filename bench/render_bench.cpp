// A frame of a large scenery scene: 20 000 mesh nodes sharing four meshes and five materials under a
// shadow-casting sun, fog and the gradient sky, as the kit builds a town. Building the frame's draw list
// (what the server's and the tests' NullRenderer does) and a whole GL frame at 1280×720 on SDL's offscreen
// driver (Mesa's software rasteriser). Counters: draw calls, instances, shadow-map draws, visible nodes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "engine/core/scene_tree.h"
#include "engine/platform/window.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/render_scene.h"
#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/world_environment.h"

namespace {

using namespace engine;

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;

// Nodes on a square grid 2 m apart, the camera above one edge looking across, so that the view holds a few
// thousand of them and the rest are culled.
void populate(SceneTree& tree, int count) {
    const std::vector<std::shared_ptr<Mesh>> meshes = {Mesh::box(), Mesh::sphere(), Mesh::cylinder(), Mesh::prism()};
    std::vector<std::shared_ptr<Material>> materials;
    for (const char* hex : {"#8a8f96", "#667e4d", "#d38b52", "#b5651d", "#e0e0e0"}) {
        auto m = std::make_shared<StandardMaterial>();
        m->albedo_color = Color::hex(hex);
        materials.push_back(m);
    }
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    for (int i = 0; i < count; ++i) {
        auto* node = tree.root()->add_new<MeshInstance3D>();
        node->mesh = meshes[static_cast<size_t>(i) % meshes.size()];
        node->material_override = materials[static_cast<size_t>(i / 7) % materials.size()];
        const float x = static_cast<float>(i % side - side / 2) * 2.0f;
        const float z = static_cast<float>(i / side - side / 2) * 2.0f;
        node->set_position({x, 0.5f, z});
    }
    auto* ground = tree.root()->add_new<MeshInstance3D>();
    ground->mesh = Mesh::plane({static_cast<float>(side) * 2.0f + 10.0f, static_cast<float>(side) * 2.0f + 10.0f});
    ground->material_override = materials.back();

    auto* we = tree.root()->add_new<WorldEnvironment>();
    we->environment = std::make_shared<Environment>();
    we->environment->ambient_light_color = Color(0.3f, 0.3f, 0.35f);
    we->environment->fog_enabled = true;
    we->environment->fog_density = 0.004f;
    auto* sun = tree.root()->add_new<DirectionalLight3D>();
    sun->set_rotation({-0.9f, 0.6f, 0.0f});
    sun->shadow_enabled = true;
    auto* camera = tree.root()->add_new<Camera3D>();
    camera->far = 400.0f;
    camera->look_at_from_position({0, 25, static_cast<float>(side) + 10.0f}, {0, 0, 0});
}

void report(benchmark::State& state, const RenderStats& stats) {
    state.counters["draw_calls"] = stats.draw_calls;
    state.counters["instances"] = stats.instances;
    state.counters["shadow_draws"] = stats.shadow_draw_calls;
    state.counters["visible"] = stats.objects_visible;
}

void BM_FrameListNull(benchmark::State& state) {
    SceneTree tree;
    populate(tree, static_cast<int>(state.range(0)));
    RenderScene& scene = RenderScene::of(tree);
    scene.set_viewport_size({WIDTH, HEIGHT});
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.draw().draw_calls);
    }
    report(state, scene.renderer().stats());
}
BENCHMARK(BM_FrameListNull)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The offscreen window for the GL benchmarks, opened once.
Window* offscreen_window(std::string* error) {
    static std::unique_ptr<Window> window = [error] {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        return Window::open(
            {.title = "render bench", .width = WIDTH, .height = HEIGHT, .resizable = false, .vsync = false}, error);
    }();
    return window.get();
}

void BM_GLFrame(benchmark::State& state) {
    std::string error;
    if (offscreen_window(&error) == nullptr) {
        state.SkipWithError(("no OpenGL 3.3 core context on the offscreen driver: " + error).c_str());
        return;
    }
    SceneTreeOptions options;
    options.headless = false;
    SceneTree tree(std::move(options));
    populate(tree, static_cast<int>(state.range(0)));
    RenderScene& scene = RenderScene::of(tree);
    auto renderer = GLRenderer::create(&error);
    if (!renderer) {
        state.SkipWithError(("GL renderer: " + error).c_str());
        return;
    }
    renderer->settings.shadows = state.range(1) != 0;
    scene.set_renderer(std::move(renderer));
    scene.set_viewport_size({WIDTH, HEIGHT});
    scene.draw(); // uploads the meshes once
    glFinish();
    for (auto _ : state) {
        scene.draw();
        glFinish(); // the software rasteriser's work belongs to the frame
    }
    report(state, scene.renderer().stats());
}
BENCHMARK(BM_GLFrame)
    ->ArgNames({"nodes", "shadows"})
    ->Args({20000, 1})
    ->Args({20000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
