// Mounts: building a saddled horse and the camel (the stables build up to three per era load, remote riders one
// each), their draw calls (one per named group: counted as mesh nodes, each of one surface) and one frame's gait
// of 20 mounts. Counters: triangles and mesh nodes per model; mounts posed per frame.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/vehicles/v28_horse.h"
#include "game/vehicles/v37_camel.h"

namespace {

struct Builder {
    std::string name;
    std::function<MountModel(engine::Node*)> build;
};

const std::vector<Builder>& builders() {
    static const std::vector<Builder> all = {
        {"horse", [](engine::Node* p) { return QNV28Horse::model(p); }},
        {"camel", [](engine::Node* p) { return QNV37Camel::model(p); }},
    };
    return all;
}

void count(engine::Node* node, size_t& triangles, size_t& draws) {
    if (auto* m = dynamic_cast<engine::MeshInstance3D*>(node); m != nullptr && m->mesh) {
        triangles += m->mesh->triangle_count();
        draws += m->mesh->surface_count();
    }
    for (const auto& child : node->get_children()) {
        count(child.get(), triangles, draws);
    }
}

void BM_MountBuild(benchmark::State& state) {
    const Builder& b = builders().at(static_cast<size_t>(state.range(0)));
    engine::SceneTree tree;
    auto* zone = tree.root()->add_new<engine::Node3D>("zone");
    // The coat materials, the fur and the camel's body asset exist before the first timed build.
    zone->remove_child(b.build(zone).root.get());
    size_t triangles = 0;
    size_t draws = 0;
    for (auto _ : state) {
        MountModel m = b.build(zone);
        benchmark::DoNotOptimize(m.root.get());
        state.PauseTiming();
        triangles = 0;
        draws = 0;
        count(m.root.get(), triangles, draws);
        zone->remove_child(m.root.get());
        state.ResumeTiming();
    }
    state.SetLabel(b.name);
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["draws"] = static_cast<double>(draws);
}
BENCHMARK(BM_MountBuild)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

void BM_AnimateMounts(benchmark::State& state) {
    engine::SceneTree tree;
    auto* zone = tree.root()->add_new<engine::Node3D>("zone");
    std::vector<MountModel> mounts;
    const auto wanted = static_cast<size_t>(state.range(0));
    for (size_t i = 0; i < wanted; ++i) {
        mounts.push_back(i % 5 == 4 ? QNV37Camel::model(zone) : QNV28Horse::model(zone));
    }
    size_t frame = 0;
    for (auto _ : state) {
        ++frame;
        for (size_t i = 0; i < mounts.size(); ++i) {
            QNV28Horse::animate(mounts[i], 1.0 / 60.0, static_cast<double>((i + frame / 60) % 11));
        }
    }
    state.counters["mounts"] = static_cast<double>(mounts.size());
}
BENCHMARK(BM_AnimateMounts)->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace
