// The 2D pass of a busy interface: a screen of 900 controls (panels, buttons with captions and labels) in
// three scrolled areas, recorded once and drawn by the GL back end at 1280×720 on SDL's offscreen driver.
// Counters per frame: draw calls, the distinct states the frame needs, quads, and the bytes uploaded (quads,
// glyph coverage, textures).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <epoxy/gl.h>

#include "bench/render_setup.h"
#include "engine/core/scene_tree.h"
#include "engine/render/canvas_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/gui.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/scroll_container.h"

namespace {

using namespace engine;

constexpr int AREAS = 3;

// A third of the controls in each of three scrolled areas side by side.
void populate(SceneTree& tree, int controls) {
    auto* layer = tree.root()->add_new<CanvasLayer>("ui");
    const int per_area = controls / AREAS;
    for (int area = 0; area < AREAS; ++area) {
        auto* scroll = layer->add_new<ScrollContainer>("area" + std::to_string(area));
        scroll->set_position({static_cast<float>(area) * 420.0f + 10.0f, 10.0f});
        scroll->set_size({400.0f, 700.0f});
        auto* content = scroll->add_new<Control>("content");
        content->set_custom_minimum_size({400.0f, 2000.0f});
        for (int i = 0; i < per_area; ++i) {
            const glm::vec2 at(static_cast<float>(i % 6) * 66.0f, static_cast<float>(i / 6) * 24.0f);
            Control* c = nullptr;
            switch (i % 3) {
            case 0:
                c = content->add_new<Panel>("panel" + std::to_string(i));
                break;
            case 1:
                c = content->add_new<Button>("button" + std::to_string(i), "Ok " + std::to_string(i));
                break;
            default:
                c = content->add_new<Label>("label" + std::to_string(i), "Lemn " + std::to_string(i));
                break;
            }
            c->set_position(at);
            c->set_size({62.0f, 20.0f});
        }
    }
}

void report(benchmark::State& state, const CanvasStats& stats) {
    state.counters["draw_calls"] = stats.draw_calls;
    state.counters["states"] = stats.states;
    state.counters["quads"] = static_cast<double>(stats.quads);
    state.counters["uploaded_kB"] = static_cast<double>(stats.uploaded_bytes()) / 1000.0;
    state.counters["glyph_kB"] = static_cast<double>(stats.glyph_bytes) / 1000.0;
}

// The screen's commands as the interface records them for the offscreen window.
struct Screen {
    SceneTree tree{[] {
        SceneTreeOptions options;
        options.headless = false;
        return options;
    }()};
    Canvas canvas;
    explicit Screen(int controls) {
        populate(tree, controls);
        tree.set_view_size({render_setup::WIDTH, render_setup::HEIGHT});
        Gui& gui = tree.service<Gui>();
        canvas.set_density(1.0f);
        gui.record(canvas);
    }
    glm::vec2 size() { return tree.service<Gui>().canvas_size(); }
};

// A frame in which nothing changed: the glyphs are on the GPU already.
void BM_CanvasFrameSteady(benchmark::State& state) {
    std::string error;
    if (render_setup::offscreen_window(&error) == nullptr) {
        state.SkipWithError(("no OpenGL 3.3 core context on the offscreen driver: " + error).c_str());
        return;
    }
    Screen screen(static_cast<int>(state.range(0)));
    auto renderer = CanvasRenderer::create(&error);
    if (!renderer) {
        state.SkipWithError(("canvas renderer: " + error).c_str());
        return;
    }
    const glm::ivec2 output(render_setup::WIDTH, render_setup::HEIGHT);
    renderer->draw(screen.canvas, output, screen.size());
    glFinish();
    for (auto _ : state) {
        renderer->draw(screen.canvas, output, screen.size());
        glFinish();
    }
    report(state, renderer->stats());
}
BENCHMARK(BM_CanvasFrameSteady)->Arg(900)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first frame of a fresh renderer: every glyph page goes up whole.
void BM_CanvasFrameFirst(benchmark::State& state) {
    std::string error;
    if (render_setup::offscreen_window(&error) == nullptr) {
        state.SkipWithError(("no OpenGL 3.3 core context on the offscreen driver: " + error).c_str());
        return;
    }
    Screen screen(static_cast<int>(state.range(0)));
    const glm::ivec2 output(render_setup::WIDTH, render_setup::HEIGHT);
    CanvasStats stats;
    for (auto _ : state) {
        auto renderer = CanvasRenderer::create(&error);
        if (!renderer) {
            state.SkipWithError(("canvas renderer: " + error).c_str());
            return;
        }
        renderer->draw(screen.canvas, output, screen.size());
        glFinish();
        stats = renderer->stats();
    }
    report(state, stats);
}
BENCHMARK(BM_CanvasFrameFirst)->Arg(900)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
