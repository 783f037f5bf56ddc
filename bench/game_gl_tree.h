// A game tree, every service of the game added, drawing with the GL renderer into the offscreen window: what the
// benches of screens and previews draw in.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>

#include "bench/render_setup.h"
#include "engine/core/scene_tree.h"
#include "engine/render/gl_renderer.h"
#include "engine/scene3d/render_scene.h"
#include "game/root/singletons.h"

namespace render_setup {

// Null, with the benchmark skipped and the reason given, when no GL context can be had.
inline std::unique_ptr<engine::SceneTree> game_gl_tree(benchmark::State& state) {
    std::string error;
    if (offscreen_window(&error) == nullptr) {
        state.SkipWithError(("no OpenGL 3.3 core context on the offscreen driver: " + error).c_str());
        return nullptr;
    }
    engine::SceneTreeOptions options;
    options.headless = false;
    auto tree = std::make_unique<engine::SceneTree>(std::move(options));
    singletons::add_all(*tree);
    auto renderer = engine::GLRenderer::create(&error);
    if (!renderer) {
        state.SkipWithError(("GL renderer: " + error).c_str());
        return nullptr;
    }
    tree->service<engine::RenderScene>().set_renderer(std::move(renderer));
    return tree;
}

} // namespace render_setup
