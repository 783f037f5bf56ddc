// A HUD-sized interface frame: a full-screen grid of framed columns of labels and buttons (the argument is the
// number of controls), laid out and recorded into a canvas as a frame draws it. The first frame of a fresh
// screen, a later frame with nothing changed, and a frame in which one label's text changed.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/gui.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"

namespace {

using namespace engine;

// Controls in one framed column: the frame, its column, and alternating labels and buttons.
constexpr int PER_PANEL = 30;

struct Hud {
    Hud() : gui(tree.service<Gui>()) { gui.set_content_scale_size({1280, 720}); }

    // Builds the screen under the root; returns the label whose text changes.
    Label* build(int controls) {
        auto* screen = tree.root()->add_new<Control>("Screen");
        screen->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        auto* grid = screen->add_new<GridContainer>("Grid");
        grid->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        grid->set_columns(10);
        Label* changing = nullptr;
        for (int p = 0; p < (controls - 2) / PER_PANEL; ++p) {
            auto* panel = grid->add_new<PanelContainer>("Panel" + std::to_string(p));
            panel->set_h_size_flags(SIZE_EXPAND_FILL);
            auto* column = panel->add_new<VBoxContainer>("Column");
            for (int i = 0; i < PER_PANEL - 2; ++i) {
                const std::string text = "Item " + std::to_string(p * PER_PANEL + i);
                if (i % 2 == 0) {
                    auto* label = column->add_new<Label>("Label" + std::to_string(i), text);
                    changing = changing != nullptr ? changing : label;
                } else {
                    column->add_new<Button>("Button" + std::to_string(i), text);
                }
            }
        }
        screen_ = screen;
        return changing;
    }
    void clear() { tree.root()->remove_child(screen_); }
    void frame() {
        canvas.clear();
        gui.record(canvas);
        benchmark::DoNotOptimize(canvas.commands().data());
    }

    SceneTree tree;
    Gui& gui;
    Canvas canvas;
    Control* screen_ = nullptr;
};

void BM_HudFrameFirst(benchmark::State& state) {
    Hud hud;
    for (auto _ : state) {
        state.PauseTiming();
        hud.build(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        hud.frame();
        state.PauseTiming();
        hud.clear();
        state.ResumeTiming();
    }
    state.counters["commands"] = static_cast<double>(hud.canvas.commands().size());
}

void BM_HudFrameSteady(benchmark::State& state) {
    Hud hud;
    hud.build(static_cast<int>(state.range(0)));
    hud.frame();
    for (auto _ : state) {
        hud.frame();
    }
    state.counters["commands"] = static_cast<double>(hud.canvas.commands().size());
}

void BM_HudFrameChanged(benchmark::State& state) {
    Hud hud;
    Label* label = hud.build(static_cast<int>(state.range(0)));
    hud.frame();
    int64_t n = 0;
    for (auto _ : state) {
        // A readout's number changes, as a health or coin count does.
        label->set_text("Item " + std::to_string(n++ % 1000));
        hud.frame();
    }
    state.counters["commands"] = static_cast<double>(hud.canvas.commands().size());
}

BENCHMARK(BM_HudFrameFirst)->Arg(900)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HudFrameSteady)->Arg(900)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HudFrameChanged)->Arg(900)->Unit(benchmark::kMillisecond);

} // namespace
