// A frame of a large scenery scene: 20 000 mesh nodes sharing four meshes and five materials under a
// shadow-casting sun, fog and the gradient sky, as the kit builds a town. Building the frame's draw list
// (what the server's and the tests' NullRenderer does) and a whole GL frame at 1280×720 on SDL's offscreen
// driver (Mesa's software rasteriser). Counters: draw calls, instances, shadow-map draws, visible nodes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/render_setup.h"
#include "engine/core/scene_tree.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/mesh_instance_3d.h"

namespace {

using namespace engine;

// Nodes on a square grid 2 m apart.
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
    const float extent = static_cast<float>(side) * 2.0f;
    auto* ground = tree.root()->add_new<MeshInstance3D>();
    ground->mesh = Mesh::plane({extent + 10.0f, extent + 10.0f});
    ground->material_override = materials.back();
    render_setup::light_and_view(tree, extent);
}

void BM_FrameListNull(benchmark::State& state) {
    render_setup::list_frames(state, [&](SceneTree& tree) { populate(tree, static_cast<int>(state.range(0))); });
}
BENCHMARK(BM_FrameListNull)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_GLFrame(benchmark::State& state) {
    render_setup::gl_frames(state, state.range(1) != 0,
                            [&](SceneTree& tree) { populate(tree, static_cast<int>(state.range(0))); });
}
BENCHMARK(BM_GLFrame)->Apply(render_setup::gl_frame_args);

} // namespace
