// A game and a world root in a private user folder, where the world benchmarks start (see start_world).
#pragma once

#include <string_view>

#include "bench/bench_user_dir.h"
#include "bench/world_start.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/world/world.h"

struct WorldSite {
    BenchUserDir user_dir;
    engine::SceneTree tree;
    Game* game = nullptr;
    QNWorld* world = nullptr;

    explicit WorldSite(std::string_view bench) : user_dir(bench) {
        const StartedWorld started = start_world(tree, bench);
        game = started.game;
        world = started.world;
    }
};
