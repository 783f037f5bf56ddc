// The quarnel executable: the game client, or with --server the dedicated server.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/platform/window.h"
#include "game/root/main.h"
#include "game/root/singletons.h"
#include "game/server_ops/v45_production.h"

namespace {

// The first SIGTERM or SIGINT asks for the orderly stop; the handler then reverts, so a second one ends the
// server at once.
void on_stop_signal(int) {
    V45Production::request_stop_from_signal();
}

void install_stop_signals() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    engine::SceneTreeOptions options;
    for (int i = 1; i < argc; ++i) {
        options.user_args.emplace_back(argv[i]);
    }
    const bool server =
        std::find(options.user_args.begin(), options.user_args.end(), "--server") != options.user_args.end();

    // The client opens its window before the singletons, so they see a display; the server never does.
    std::unique_ptr<engine::Window> window;
    if (!server) {
        std::string error;
        window = engine::Window::open({.title = "Quarnel"}, &error);
        if (!window) {
            std::fprintf(stderr, "quarnel: no display (%s); running without a window\n", error.c_str());
        }
    }
    options.headless = window == nullptr;
    if (server) {
        install_stop_signals();
    }

    engine::SceneTree tree(std::move(options));
    singletons::add_all(tree);
    if (tree.quit_requested()) {
        return tree.exit_code();
    }
    if (window) {
        tree.set_frame_hooks(window.get());
    }
    tree.set_main_scene(std::make_unique<Main>());
    if (tree.quit_requested()) {
        return tree.exit_code();
    }
    return tree.run();
}
