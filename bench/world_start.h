// The start of a world root outside the game's own loop, shared by the world benchmarks and the fuzz targets:
// every autoload of the game on the tree, the game data loaded (a broken data file aborts the run, so no figure
// is taken and no input tried on an empty world), a fresh state, not started (the world root stays on its own
// zone instead of asking the rift service for an era), and a world root with its zone and player.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

struct StartedWorld {
    Game* game = nullptr;
    QNWorld* world = nullptr;
};

// who names the run in the message printed before an abort.
inline StartedWorld start_world(engine::SceneTree& tree, std::string_view who) {
    const auto fail = [who](const char* what) {
        std::fprintf(stderr, "%s: %s\n", std::string(who).c_str(), what);
        std::abort();
    };
    singletons::add_all(tree);
    StartedWorld out;
    out.game = tree.find<Game>();
    if (out.game == nullptr || !out.game->data_error.empty()) {
        fail("the game did not start");
    }
    out.game->reset();
    out.game->started = false;
    out.world = tree.root()->add_new<QNWorld>();
    if (out.world->zone == nullptr || out.world->player == nullptr) {
        fail("the world root has no zone");
    }
    return out;
}

// The transfer an era load runs under, as the rift service begins one: a started game in the era's save and a
// transfer of generation 1 under way (its ticket is 1).
inline void begin_transfer(engine::SceneTree& tree, int era) {
    auto* game = tree.find<Game>();
    game->started = true;
    game->state["era"] = era;
    auto* rifts = tree.find<V47Rifts>();
    rifts->transition_in_progress = true;
    rifts->generation = 1;
    rifts->started_ms = tree.clock().ticks_msec();
}
