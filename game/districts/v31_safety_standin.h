// Stand-in: QNV31Safety — the safety rails of stairs and ledges, as far as the stair builders ask: a rail is
// only recorded; no posts, handrails or barrier are built yet.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"

namespace QNV31Safety {
// One recorded rail.
struct RailCall {
    const engine::Node* node;
    glm::vec3 start;
    glm::vec3 end;
    bool collision;
};
inline std::vector<RailCall> rails;

// A safety rail along start → end under the node; recorded here.
inline void rail(engine::Node* node, const glm::vec3& start, const glm::vec3& end, bool collision = true) {
    rails.push_back({node, start, end, collision});
}
} // namespace QNV31Safety
