// game_context — what the game core's rule files ask of the running tree: its game and whether play is online.
#pragma once

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"

namespace game_context {

// Connected online: the server owns the player's values.
inline bool connected(const Game& game) {
    const auto* network = engine::find<V7Network>(game);
    return network != nullptr && network->active();
}

// The game of the node's tree, or null outside a tree.
inline Game* game_of(const engine::Node& node) {
    return engine::find<Game>(node);
}

// Whether the node's tree plays online; false without a game.
inline bool online(const engine::Node& node) {
    const Game* game = game_of(node);
    return game != nullptr && connected(*game);
}

} // namespace game_context
