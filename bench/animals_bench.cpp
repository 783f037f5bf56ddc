// Procedural animals: building one body of each kind (the twelve kit kinds batched as creatures get them, the
// fallback body, the plant and the snake), since creature streaming builds at most one per pass; and one frame's
// animate of 100 kit-built models. Counters: triangles and mesh nodes per model; models posed per frame.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/creatures/hazards.h"
#include "game/creatures/v16_wildlife.h"
#include "game/creatures/wildlife.h"

namespace {

struct Builder {
    std::string name;
    std::function<AnimalModel(engine::Node*)> build;
};

std::vector<Builder> builders() {
    std::vector<Builder> out;
    for (const std::string_view kind : QNV16Wildlife::KINDS) {
        const std::string k(kind);
        out.push_back({k, [k](engine::Node* p) { return QNV16Wildlife::create(p, k); }});
    }
    out.push_back({"fallback", [](engine::Node* p) { return QNWildlife::create(p, "wolf"); }});
    out.push_back({"carnivore", [](engine::Node* p) { return QNHazards::create(p, "carnivore"); }});
    out.push_back({"snake", [](engine::Node* p) { return QNHazards::create(p, "snake"); }});
    return out;
}

void count(engine::Node* node, size_t& triangles, size_t& meshes) {
    if (auto* m = dynamic_cast<engine::MeshInstance3D*>(node); m != nullptr && m->mesh) {
        triangles += m->mesh->triangle_count();
        ++meshes;
    }
    for (const auto& child : node->get_children()) {
        count(child.get(), triangles, meshes);
    }
}

void BM_AnimalBuild(benchmark::State& state) {
    const Builder b = builders().at(static_cast<size_t>(state.range(0)));
    engine::SceneTree tree;
    auto* zone = tree.root()->add_new<engine::Node3D>("zone");
    b.build(zone); // the shared sphere, coats and kit meshes exist before the first timed build
    zone->remove_child(zone->get_children().front().get());
    size_t triangles = 0;
    size_t meshes = 0;
    for (auto _ : state) {
        AnimalModel m = b.build(zone);
        benchmark::DoNotOptimize(m.rig.get());
        state.PauseTiming();
        triangles = 0;
        meshes = 0;
        count(m.rig.get(), triangles, meshes);
        zone->remove_child(m.rig.get());
        state.ResumeTiming();
    }
    state.SetLabel(b.name);
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["meshes"] = static_cast<double>(meshes);
}
BENCHMARK(BM_AnimalBuild)->DenseRange(0, 14)->Unit(benchmark::kMillisecond);

void BM_AnimateKitModels(benchmark::State& state) {
    engine::SceneTree tree;
    auto* zone = tree.root()->add_new<engine::Node3D>("zone");
    std::vector<AnimalModel> models;
    const auto models_wanted = static_cast<size_t>(state.range(0));
    for (size_t i = 0; i < models_wanted; ++i) {
        models.push_back(
            QNV16Wildlife::create(zone, std::string(QNV16Wildlife::KINDS[i % QNV16Wildlife::KINDS.size()])));
        models.back().rig->set_position({static_cast<float>(i % 10) * 3.0f, 0.0f, static_cast<float>(i / 10) * 3.0f});
    }
    float clock = 0.0f;
    for (auto _ : state) {
        clock += 1.0f / 60.0f;
        for (size_t i = 0; i < models.size(); ++i) {
            QNV16Wildlife::animate(models[i], clock * 6.5f + static_cast<float>(i), 1.0f, i % 7 == 0 ? 0.5f : -1.0f);
        }
    }
    state.counters["models"] = static_cast<double>(models.size());
}
BENCHMARK(BM_AnimateKitModels)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
