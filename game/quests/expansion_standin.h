// Stand-in: QNExpansion — the open world's quest and map expansion, as far as the world's frame work and the
// interact action ask it: the points the map was asked to reveal, the missions used and the arena starts are kept.
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "game/core/handoffs_standin.h"

class QNExpansion : public engine::Node {
    BEHAVIOUR_CLASS(QNExpansion, engine::Node)

    std::vector<glm::vec3> revealed;
    void reveal_map(const glm::vec3& pos) { standin_record(revealed, pos); }
    std::vector<std::string> missions;
    void interact(const std::string& id) { standin_record(missions, id); }
    int arena_starts = 0;
    void start_arena() { ++arena_starts; }
};
