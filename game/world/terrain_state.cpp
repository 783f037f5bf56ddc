// QNTerrainState — the per-tree terrain state and how it asks its tree whether play is online.
#include "game/world/terrain_state.h"

#include <memory>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"

QNTerrainState::QNTerrainState(int era, bool online)
    : Node(std::string(CLASS_NAME)), water_era(era), fixed_online_(online) {}

bool QNTerrainState::online() const {
    if (fixed_online_) {
        return *fixed_online_;
    }
    const engine::SceneTree* tree = get_tree();
    const auto* network = engine::find<V7Network>(tree);
    return network != nullptr && network->active();
}

std::span<const glm::vec3> QNTerrainState::preserved() const {
    if (online()) {
        return {};
    }
    return preserved_buildings;
}
