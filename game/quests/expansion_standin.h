// Stand-in: QNExpansion — the open world's quest and map expansion, as far as the world's frame work asks it:
// the points whose surroundings the map was asked to reveal are only kept.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"

class QNExpansion : public engine::Node {
    BEHAVIOUR_CLASS(QNExpansion, engine::Node)

    std::vector<glm::vec3> revealed;
    void reveal_map(const glm::vec3& pos) { revealed.push_back(pos); }
};
