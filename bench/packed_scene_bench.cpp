// Packaged scenes of a town's worth of nodes: 4000 mesh nodes on a grid sharing four primitive meshes and
// two materials, with a static body and its box under every tenth. Packing in either form, reading it back
// (the background worker's share: unpack, parse, check and build once) and instantiating a copy (the main
// thread's share, the copy's destruction included), against making the same tree in code. Counter: the
// file's size.
#include <benchmark/benchmark.h>

#include "engine/packed/packed_scene.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_instance_3d.h"

namespace {

constexpr int NODES = 4000;

std::unique_ptr<engine::Node> town() {
    using namespace engine;
    auto root = std::make_unique<Node3D>("Town");
    const std::shared_ptr<Mesh> meshes[] = {Mesh::box(), Mesh::sphere(), Mesh::cylinder(), Mesh::prism()};
    auto stone = std::make_shared<StandardMaterial>();
    stone->albedo_color = Color::hex("#8a8f96");
    auto wood = std::make_shared<StandardMaterial>();
    wood->albedo_color = Color::hex("#6b4a2b");
    auto box = std::make_shared<BoxShape3D>(glm::vec3(1.0f));
    for (int i = 0; i < NODES; ++i) {
        const glm::vec3 at(static_cast<float>(i % 64) * 2.0f, 0.5f, static_cast<float>(i / 64) * 2.0f);
        auto* node = root->add_new<MeshInstance3D>("Piece" + std::to_string(i));
        node->mesh = meshes[i % 4];
        node->material_override = i % 3 == 0 ? stone : wood;
        node->set_position(at);
        node->set_rotation({0.0f, static_cast<float>(i) * 0.1f, 0.0f});
        if (i % 10 == 0) {
            auto* body = node->add_new<StaticBody3D>("Body");
            body->add_new<CollisionShape3D>("Box", box);
        }
    }
    return root;
}

void BM_PackScene(benchmark::State& state) {
    const auto tree = town();
    const bool compressed = state.range(0) != 0;
    std::string out;
    for (auto _ : state) {
        if (std::string error = engine::pack_scene(*tree, compressed, out); !error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_PackScene)->ArgName("compressed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadScene(benchmark::State& state) {
    std::string bytes;
    engine::pack_scene(*town(), state.range(0) != 0, bytes);
    for (auto _ : state) {
        std::shared_ptr<const engine::PackedScene> scene;
        if (std::string error = engine::PackedScene::read(bytes, scene); !error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(scene.get());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ReadScene)->ArgName("compressed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_InstantiateScene(benchmark::State& state) {
    std::string bytes;
    engine::pack_scene(*town(), true, bytes);
    std::shared_ptr<const engine::PackedScene> scene;
    if (std::string error = engine::PackedScene::read(bytes, scene); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        auto copy = scene->instantiate();
        benchmark::DoNotOptimize(copy.get());
    }
}
BENCHMARK(BM_InstantiateScene)->Unit(benchmark::kMillisecond);

// The same tree made in code, the floor instantiating could come down to.
void BM_BuildTreeInCode(benchmark::State& state) {
    for (auto _ : state) {
        auto copy = town();
        benchmark::DoNotOptimize(copy.get());
    }
}
BENCHMARK(BM_BuildTreeInCode)->Unit(benchmark::kMillisecond);

} // namespace
