// Test helper for the suites that press the placing controls: a world root whose player can afford the
// selected recipe and stands facing free ground, so that a press places a real piece.
#pragma once

#include <cstddef>

#include "game/core/game.h"
#include "game/core/records.h"
#include "game/player/player.h"
#include "game/world/world.h"

namespace testing_env {

// Wood and stone for many pieces, the recipe selected, no cooldown, and the preview made when building.
inline void ready_to_build(Game& game, QNWorld& world, int recipe = 0) {
    engine::Variant& inventory = records::object_at(game.state, "inventory");
    inventory["wood"] = 500;
    inventory["stone"] = 500;
    world.recipe_index = recipe;
    world.build_cooldown = 0.0;
    if (world.building) {
        world.refresh_ghost();
    }
}

// The pieces standing in the world.
inline size_t placed(const QNWorld& world) {
    return world.structures.size();
}

// The next press may place again, on fresh ground: the cooldown is over and the player has turned away from
// what it placed.
inline void next_site(QNWorld& world) {
    world.build_cooldown = 0.0;
    if (QNPlayer* body = world.player.get()) {
        body->yaw += 1.0f;
    }
}

} // namespace testing_env
