// game_context — what the game core's rule files ask of the running tree: its services and whether play is online.
#pragma once

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"

namespace game_context {

// The tree's service, or null without a tree or without one.
template <typename T> T* service(const engine::SceneTree* tree) {
    return engine::find<T>(tree);
}

// The service of the node's tree, or null outside a tree or without one.
template <typename T> T* service(const engine::Node& node) {
    return service<T>(node.get_tree());
}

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
