// Stand-in: QNV19Progress — the skill tree, as far as whether a skill is in force now, whether it exists and
// the solo spell discount.
#pragma once

#include <string>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/game.h"
#include "game/items/v61_skills_standin.h"

namespace QNV19Progress {

// Unlocked, and the player is solo and outside a local arena match.
inline bool active(const Game& game, const std::string& id) {
    if (!QNV61Skills::has_skill(game.state, id)) {
        return false;
    }
    const engine::SceneTree* tree = game.get_tree();
    const auto* network = tree != nullptr ? tree->autoload<V7Network>() : nullptr;
    const auto* arena = tree != nullptr ? tree->autoload<V10Arena>() : nullptr;
    return (network == nullptr || !network->active()) && (arena == nullptr || !arena->local_active);
}

// The game data has an enabled skill row with this id.
inline bool available(const Game& game, const std::string& id) {
    const engine::Variant& skills = engine::field(game.data, "skills");
    if (!skills.is_array()) {
        return false;
    }
    for (const auto& row : skills) {
        if (engine::text_field(row, "id") == id) {
            return engine::bool_field(row, "enabled", true);
        }
    }
    return false;
}

// The mana a solo spell costs after the arcane focus skill.
inline double mana_cost(const Game& game, double value) {
    return active(game, "arcane_focus") ? value * 0.9 : value;
}

} // namespace QNV19Progress
