// Gear looks: thirty figures dressed in full Legendary gear of one tier each (tiers taken in turn), the time of one
// `look` call, the gear materials, inset materials and plate meshes the caches hold afterwards, and the draw calls
// of a frame that shows all thirty.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/render_setup.h"
#include "engine/core/scene_tree.h"
#include "engine/scene3d/render_scene.h"
#include "game/items/v15_equipment.h"
#include "game/items/v15_equipment_look.h"
#include "game/items/v17_gear.h"
#include "game/items/v19_materials.h"
#include "game/items/v22_gear.h"
#include "game/player/avatar.h"

namespace {

namespace E = QNV15Equipment;
using engine::Variant;

constexpr int FIGURES = 30;

Variant legendary_set(int tier) {
    Variant worn = Variant::object();
    for (const std::string_view slot : E::SLOTS) {
        worn[std::string(slot)] = E::item_id(tier, slot, "Legendary");
    }
    return worn;
}

// Thirty figures in a grid of six by five, each in the Legendary set of the tier its index picks.
std::vector<AvatarModel> thirty(engine::SceneTree& tree) {
    std::vector<AvatarModel> out;
    for (int i = 0; i < FIGURES; ++i) {
        auto* spot = tree.root()->add_new<engine::Node3D>("spot");
        spot->set_position({static_cast<float>(i % 6) * 1.2f - 3.0f, 0, -static_cast<float>(i / 6) * 1.2f});
        out.push_back(QNAvatar::create(spot, false, i % 2 == 1));
        QNHumanoid::outfit(out.back(), "knight", true, 0);
    }
    return out;
}

void report_caches(benchmark::State& state) {
    state.counters["gear_materials"] = static_cast<double>(QNV19Materials::cache_size());
    state.counters["inset_materials"] = static_cast<double>(QNV17Gear::material_count());
    state.counters["plate_meshes"] = static_cast<double>(QNV22Gear::plate_mesh_count());
}

void BM_GearLookThirtyLegendaryFigures(benchmark::State& state) {
    engine::SceneTree tree;
    std::vector<AvatarModel> figures = thirty(tree);
    if (figures.front().skeleton.get() == nullptr) {
        state.SkipWithError("the explorer's body did not load");
        return;
    }
    std::vector<Variant> sets;
    for (int tier = 0; tier < E::TIERS; ++tier) {
        sets.push_back(legendary_set(tier));
    }
    const Variant levels = Variant::object();
    QNV19Materials::clear_cache();
    for (auto _ : state) {
        for (size_t i = 0; i < figures.size(); ++i) {
            E::look(figures[i], sets[i % sets.size()], levels, true);
        }
        tree.step(0.0); // the holders taken out are freed with the frame
    }
    state.SetItemsProcessed(state.iterations() * FIGURES);
    report_caches(state);
}
BENCHMARK(BM_GearLookThirtyLegendaryFigures)->Unit(benchmark::kMillisecond);

void BM_GearLookThirtyFiguresFrame(benchmark::State& state) {
    render_setup::gl_frames(state, state.range(0) != 0, [](engine::SceneTree& tree) {
        render_setup::light_and_view(tree, 10.0f);
        std::vector<AvatarModel> figures = thirty(tree);
        for (size_t i = 0; i < figures.size(); ++i) {
            E::look(figures[i], legendary_set(static_cast<int>(i) % E::TIERS), Variant::object(), true);
        }
        tree.step(0.0);
    });
    report_caches(state);
}
BENCHMARK(BM_GearLookThirtyFiguresFrame)
    ->ArgNames({"shadows"})
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
