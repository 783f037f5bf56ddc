// Skinned figures: 30 explorer bodies (15 bones each, male and female in turn) posed every frame as a walk
// cycle. Setting the poses and building their palettes alone, with the frame's draw list (what the server's
// and the tests' NullRenderer does), and a whole GL frame at 1280×720 on SDL's offscreen driver (Mesa's
// software rasteriser) with the GPU skinning them. Counters: draw calls, skinned nodes, palette matrices.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/render_setup.h"
#include "engine/core/assets.h"
#include "engine/scene3d/gltf_body.h"
#include "engine/scene3d/mesh_instance_3d.h"

namespace {

using namespace engine;

constexpr int FIGURES = 30;

struct Crowd {
    std::vector<Skeleton3D*> skeletons;
    std::vector<MeshInstance3D*> bodies;
    float clock = 0.0f;

    // Every bone of every figure turned a little further along its swing.
    void pose() {
        clock += 1.0f / 60.0f;
        for (size_t f = 0; f < skeletons.size(); ++f) {
            Skeleton3D& s = *skeletons[f];
            const float t = clock * 6.0f + static_cast<float>(f);
            for (int b = 0; b < s.bone_count(); ++b) {
                const float swing = 0.5f * std::sin(t + static_cast<float>(b));
                s.set_bone_pose_rotation(b, glm::angleAxis(swing, glm::vec3(1, 0, 0)));
            }
        }
    }
};

// The male and female bodies, read once; "" or why they did not load.
std::string load_bodies(SkinnedBody (&bodies)[2]) {
    for (int i = 0; i < 2; ++i) {
        const std::string file = i == 0 ? "assets/models/explorer_male.glb" : "assets/models/explorer_female.glb";
        const std::string error = load_skinned_body(asset_path(file), bodies[i]);
        if (!error.empty()) {
            return error;
        }
    }
    return "";
}

// The figures on a 6 × 5 grid 1.5 m apart, in front of the shared camera.
void populate(SceneTree& tree, const SkinnedBody (&bodies)[2], Crowd& crowd) {
    for (int i = 0; i < FIGURES; ++i) {
        Node3D* figure = bodies[i % 2].instantiate(*tree.root());
        figure->set_position({static_cast<float>(i % 6 - 3) * 1.5f, 0, static_cast<float>(i / 6 - 2) * 1.5f});
        crowd.skeletons.push_back(figure->find_child_of_type<Skeleton3D>());
        crowd.bodies.push_back(figure->find_child_of_type<MeshInstance3D>());
    }
    render_setup::light_and_view(tree, 10.0f);
}

void report_skinning(benchmark::State& state, const RenderStats& stats) {
    render_setup::report(state, stats);
    state.counters["skinned"] = stats.skinned_instances;
    state.counters["matrices"] = stats.skin_matrices;
}

void BM_PosesAndPalettes(benchmark::State& state) {
    SkinnedBody bodies[2];
    const std::string error = load_bodies(bodies);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    SceneTree tree;
    Crowd crowd;
    populate(tree, bodies, crowd);
    std::vector<glm::mat4> palettes;
    for (auto _ : state) {
        crowd.pose();
        palettes.clear();
        for (const MeshInstance3D* body : crowd.bodies) {
            body->append_skin_palette(palettes);
        }
        benchmark::DoNotOptimize(palettes.data());
    }
    state.counters["matrices"] = static_cast<double>(palettes.size());
}
BENCHMARK(BM_PosesAndPalettes)->Unit(benchmark::kMicrosecond);

void BM_SkinnedFrameListNull(benchmark::State& state) {
    SkinnedBody bodies[2];
    const std::string error = load_bodies(bodies);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    SceneTree tree;
    Crowd crowd;
    populate(tree, bodies, crowd);
    RenderScene& scene = tree.service<RenderScene>();
    tree.set_view_size({render_setup::WIDTH, render_setup::HEIGHT});
    for (auto _ : state) {
        crowd.pose();
        benchmark::DoNotOptimize(scene.draw().draw_calls);
    }
    report_skinning(state, scene.renderer().stats());
}
BENCHMARK(BM_SkinnedFrameListNull)->Unit(benchmark::kMicrosecond);

// The figures keep one pose here: a frame rebuilds and uploads every palette whether the poses moved or not.
void BM_SkinnedGLFrame(benchmark::State& state) {
    SkinnedBody bodies[2];
    const std::string error = load_bodies(bodies);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    Crowd crowd;
    render_setup::gl_frames(state, state.range(0) != 0, [&](SceneTree& tree) {
        populate(tree, bodies, crowd);
        crowd.pose();
    });
}
BENCHMARK(BM_SkinnedGLFrame)->ArgName("shadows")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
