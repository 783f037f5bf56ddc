// Stand-in: QNExpansion — the open world's quest and map expansion, as far as the world's frame work, the interact
// action and the companions ask it: the points the map was asked to reveal are kept and handed to the map's fog,
// the missions used and the arena starts are kept, and the save's companion is spawned into the world's slot.
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "game/core/handoffs_standin.h"

class QNWorld;

class QNExpansion : public engine::Node {
    BEHAVIOUR_CLASS(QNExpansion, engine::Node)

    // Where a new companion appears beside the player.
    static constexpr glm::vec3 COMPANION_OFFSET{1.4f, 0.4f, 1.4f};

    std::vector<glm::vec3> revealed;
    void reveal_map(const glm::vec3& pos);
    std::vector<std::string> missions;
    void interact(const std::string& id) { standin_record(missions, id); }
    int arena_starts = 0;
    void start_arena() { ++arena_starts; }

    // Frees the world's companion, then makes the one the save names (the gunslinger or a pet kind) beside the
    // player; none for an empty or unknown kind, or without a player.
    static void spawn_companion(QNWorld& world);
};
