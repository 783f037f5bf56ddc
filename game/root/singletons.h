// singletons — the process-wide services, created in the same order in both roles before the main scene.
#pragma once

#include "engine/core/scene_tree.h"
#include "game/core/game_hooks.h"

namespace singletons {

// What every game runs at start-up of the folders above the core: the item tables its data gains and the keys
// a fresh or loaded solo state is given, in the order they run.
GameHooks game_hooks();

// Adds every singleton as an autoload of the tree. When one of them asks to quit (unreadable game data,
// production storage not ready), the tree's quit request is set when this returns.
void add_all(engine::SceneTree& tree);

} // namespace singletons
