// A frame of a town built with the visual kit: 20 000 kit nodes in small models (houses and trees) on a paved
// ground, sharing the kit's cached meshes, colour materials and atlas materials, under the same sun, fog, sky
// and camera as the scenery bench. The frame's draw list (NullRenderer): the first one of a fresh renderer, a
// later one with nothing moved, and one with 1 % of the nodes moving; and a whole GL frame at 1280×720 on
// SDL's offscreen driver (Mesa's software rasteriser). Counters: draw calls, instances, shadow-map draws,
// visible nodes, instance records uploaded.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/render_setup.h"
#include "engine/core/scene_tree.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "engine/scene3d/null_renderer.h"
#include "game/geometry/materials.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/visual.h"

namespace {

using engine::Color;

constexpr int NODES_PER_MODEL = 4;
constexpr float SPACING = 4.0f;

// Atlas tiles.
constexpr int MASONRY = 8;
constexpr int ROOF_TILES = 9;

// Masonry walls and a tiled roof from the atlas, a door and a chimney in plain colours.
void house_model(engine::Node* model, float height) {
    QNMaterials::apply(QNVisual::box(model, {0.0f, height / 2.0f, 0.0f}, {2.4f, height, 2.0f}, Color::white()),
                       MASONRY);
    QNMaterials::apply(QNVisual::mesh(model, "roof", {0.0f, height + 0.5f, 0.0f}, {2.6f, 1.0f, 2.2f}, Color::white()),
                       ROOF_TILES);
    QNVisual::box(model, {0.0f, 0.6f, -1.02f}, {0.6f, 1.2f, 0.06f}, Color::hex("#6b4a2b"));
    QNVisual::segment(model, {0.7f, height, 0.4f}, {0.7f, height + 1.2f, 0.4f}, 0.3f, Color::hex("#8a8f96"));
}

// A trunk the kit barks from the atlas, two colour crowns and a rock at its foot.
void tree_model(engine::Node* model, float height) {
    QNVisual::segment(model, {0.0f, 0.0f, 0.0f}, {0.0f, height, 0.0f}, 0.3f, Color::hex("#6b4a2b"));
    QNVisual::ball(model, {0.0f, height, 0.0f}, {1.8f, 1.5f, 1.8f}, Color::hex("#667e4d"));
    QNVisual::mesh(model, "cone", {0.0f, height + 1.1f, 0.0f}, {1.2f, 1.4f, 1.2f}, Color::hex("#4f6b3a"));
    QNVisual::mesh(model, "rock", {0.9f, 0.2f, 0.6f}, {0.6f, 0.4f, 0.5f}, Color::hex("#8a8f96"));
    QNMaterials::tree(model);
}

// Models of four kit nodes each on a square grid, houses and trees alternating, heights varying.
void populate(engine::SceneTree& tree, int nodes) {
    const int models = nodes / NODES_PER_MODEL;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(models))));
    for (int i = 0; i < models; ++i) {
        auto* model = tree.root()->add_new<engine::Node3D>();
        const float x = static_cast<float>(i % side - side / 2) * SPACING;
        const float z = static_cast<float>(i / side - side / 2) * SPACING;
        model->set_position({x, 0.0f, z});
        model->set_rotation({0.0f, 0.4f * static_cast<float>(i % 5), 0.0f});
        const float height = 1.8f + 0.3f * static_cast<float>(i % 4);
        if (i % 2 == 0) {
            house_model(model, height);
        } else {
            tree_model(model, height);
        }
    }
    const float extent = static_cast<float>(side) * SPACING;
    QNV14Materials::box(tree.root(), {0.0f, -0.05f, 0.0f}, {extent + 10.0f, 0.1f, extent + 10.0f}, "paving",
                        Color::white(), false);
    render_setup::light_and_view(tree, extent);
}

void BM_KitFrameListNull(benchmark::State& state) {
    render_setup::list_frames(state,
                              [&](engine::SceneTree& tree) { populate(tree, static_cast<int>(state.range(0))); });
}
BENCHMARK(BM_KitFrameListNull)->Arg(20000)->Unit(benchmark::kMillisecond);

// The first draw list of a fresh renderer: every node culled and batched from nothing.
void BM_FrameListFirst(benchmark::State& state) {
    engine::SceneTree tree;
    populate(tree, static_cast<int>(state.range(0)));
    engine::RenderScene& scene = tree.service<engine::RenderScene>();
    tree.set_view_size({render_setup::WIDTH, render_setup::HEIGHT});
    for (auto _ : state) {
        state.PauseTiming();
        scene.set_renderer(std::make_unique<engine::NullRenderer>());
        state.ResumeTiming();
        benchmark::DoNotOptimize(scene.draw().draw_calls);
    }
    render_setup::report(state, scene.renderer().stats());
}
BENCHMARK(BM_FrameListFirst)->Arg(20000)->Unit(benchmark::kMillisecond);

// A later frame in which nothing moved.
void BM_FrameListStatic(benchmark::State& state) {
    engine::SceneTree tree;
    populate(tree, static_cast<int>(state.range(0)));
    engine::RenderScene& scene = tree.service<engine::RenderScene>();
    tree.set_view_size({render_setup::WIDTH, render_setup::HEIGHT});
    scene.draw();
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.draw().draw_calls);
    }
    render_setup::report(state, scene.renderer().stats());
}
BENCHMARK(BM_FrameListStatic)->Arg(20000)->Unit(benchmark::kMillisecond);

// A later frame in which 1 % of the kit nodes moved (a step to and fro), spread over the town.
void BM_FrameListMoving(benchmark::State& state) {
    engine::SceneTree tree;
    populate(tree, static_cast<int>(state.range(0)));
    std::vector<engine::MeshInstance3D*> kit;
    for (const auto& model : tree.root()->get_children()) {
        for (const auto& child : model->get_children()) {
            if (auto* m = dynamic_cast<engine::MeshInstance3D*>(child.get())) {
                kit.push_back(m);
            }
        }
    }
    std::vector<engine::MeshInstance3D*> moving;
    for (size_t i = 0; i < kit.size(); i += 100) {
        moving.push_back(kit[i]);
    }
    engine::RenderScene& scene = tree.service<engine::RenderScene>();
    tree.set_view_size({render_setup::WIDTH, render_setup::HEIGHT});
    scene.draw();
    float step = 0.05f;
    for (auto _ : state) {
        for (engine::MeshInstance3D* m : moving) {
            m->set_position(m->position() + glm::vec3(step, 0.0f, 0.0f));
        }
        step = -step;
        benchmark::DoNotOptimize(scene.draw().draw_calls);
    }
    state.counters["moving"] = static_cast<double>(moving.size());
    render_setup::report(state, scene.renderer().stats());
}
BENCHMARK(BM_FrameListMoving)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_KitGLFrame(benchmark::State& state) {
    render_setup::gl_frames(state, state.range(1) != 0,
                            [&](engine::SceneTree& tree) { populate(tree, static_cast<int>(state.range(0))); });
}
BENCHMARK(BM_KitGLFrame)->Apply(render_setup::gl_frame_args);

} // namespace
