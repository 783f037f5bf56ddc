// A game and a world root in a private user folder, where the world benchmarks start: the game data loaded (a
// broken data file aborts the run, so no figure is taken of an empty world), a fresh state, not started.
#pragma once

#include <cstdlib>
#include <string_view>

#include "bench/bench_user_dir.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/core/singletons.h"
#include "game/world/world.h"

struct WorldSite {
    BenchUserDir user_dir;
    engine::SceneTree tree;
    Game* game = nullptr;
    QNWorld* world = nullptr;

    explicit WorldSite(std::string_view bench) : user_dir(bench) {
        singletons::add_all(tree);
        game = tree.autoload<Game>();
        if (game == nullptr || !game->data_error.empty()) {
            std::abort();
        }
        game->reset();
        game->started = false;
        world = tree.root()->add_new<QNWorld>();
        if (world->zone == nullptr || world->player == nullptr) {
            std::abort();
        }
    }
};
