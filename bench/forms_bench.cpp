// Animal forms: building one form's model (done once per transformation, never per frame) for each of the five
// forms, and one frame's sync of 20 figures wearing forms, as the online view runs it for the players in sight.
// Counters: triangles and mesh nodes per model; figures per frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/creatures/v22_forms.h"
#include "game/creatures/v22_progress.h"
#include "game/geometry/visual.h"

namespace {

// Ids come out in the iteration order of FORMS, so a benchmark argument selects a form by its
// position in that table.
std::vector<std::string> form_ids() {
    std::vector<std::string> out;
    for (const auto& [id, row] : QNV22Progress::FORMS.items()) {
        out.push_back(id);
    }
    return out;
}

// Adds to the caller's totals and never clears them, so both must be zero before the top call. A
// mesh shared by several nodes is counted once per node, which gives the triangles drawn rather
// than the triangles stored.
void count(engine::Node* node, size_t& triangles, size_t& meshes) {
    if (auto* m = dynamic_cast<engine::MeshInstance3D*>(node); m != nullptr && m->mesh) {
        triangles += m->mesh->triangle_count();
        ++meshes;
    }
    for (const auto& child : node->get_children()) {
        count(child.get(), triangles, meshes);
    }
}

void BM_FormCreate(benchmark::State& state) {
    // `at` throws if the table holds fewer forms than the registered range 0 to 4 asks for.
    const std::string id = form_ids().at(static_cast<size_t>(state.range(0)));
    engine::SceneTree tree;
    auto* zone = tree.root()->add_new<engine::Node3D>("zone");
    zone->remove_child(QNV22Forms::create(zone, id).rig.get()); // shared meshes and coats exist before timing
    size_t triangles = 0;
    size_t meshes = 0;
    for (auto _ : state) {
        AnimalModel m = QNV22Forms::create(zone, id);
        benchmark::DoNotOptimize(m.rig.get());
        // Counting and detaching stay outside the timed part. Detaching each model also keeps the
        // zone from growing with the iterations.
        state.PauseTiming();
        // Reset on each pass, so the counters describe one model and not the sum over all
        // iterations.
        triangles = 0;
        meshes = 0;
        count(m.rig.get(), triangles, meshes);
        zone->remove_child(m.rig.get());
        state.ResumeTiming();
    }
    state.SetLabel(id);
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["meshes"] = static_cast<double>(meshes);
}
BENCHMARK(BM_FormCreate)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_FormSyncFigures(benchmark::State& state) {
    engine::SceneTree tree;
    auto* zone = tree.root()->add_new<engine::Node3D>("zone");
    const std::vector<std::string> ids = form_ids();
    // `node` is a plain pointer to a child of the zone, so the tree has to outlive the list.
    struct Figure {
        engine::Node3D* node;
        AvatarModel human;
        std::string form;
    };
    std::vector<Figure> figures;
    const auto wanted = static_cast<size_t>(state.range(0));
    for (size_t i = 0; i < wanted; ++i) {
        auto* node = zone->add_new<engine::Node3D>("Figure");
        // Rows of five, 3 units apart: figure 7 stands at x = 6, z = 3.
        node->set_position({static_cast<float>(i % 5) * 3.0f, 0.0f, static_cast<float>(i / 5) * 3.0f});
        // Forms are dealt in turn, so with five forms 20 figures wear each one four times.
        figures.push_back({node, QNVisual::explorer(node), ids[i % ids.size()]});
    }
    // One untimed sync per figure keeps the cost of its first call out of the measurement.
    for (Figure& f : figures) {
        QNV22Forms::sync(*f.node, f.human, f.form, 1.0 / 60.0, 0.0, 0.0);
    }
    double yaw = 0.0;
    for (auto _ : state) {
        // The yaw moves on every frame, so no sync repeats the previous frame's arguments.
        yaw += 0.01;
        for (size_t i = 0; i < figures.size(); ++i) {
            // Every third figure passes 0.5 as the last argument, 7 of 20 (0, 3, ... 18), and the
            // rest pass -1.0, so a frame mixes both cases.
            QNV22Forms::sync(*figures[i].node, figures[i].human, figures[i].form, 1.0 / 60.0, 0.8, yaw,
                             i % 3 == 0 ? 0.5 : -1.0);
        }
    }
    state.counters["figures"] = static_cast<double>(figures.size());
}
// An iteration is one frame of all 20 figures, so divide its time by 20 for the cost per figure.
BENCHMARK(BM_FormSyncFigures)->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace
