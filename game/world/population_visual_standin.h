// Stand-in: QNPopulationVisual — the trees of the streamed wood resources: the parents and seeds asked for are
// only recorded.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/scene3d/node3d.h"

namespace QNPopulationVisual {
inline std::vector<std::pair<engine::Node3D*, uint32_t>> trees;
inline void tree(engine::Node3D* parent, uint32_t seed) {
    trees.emplace_back(parent, seed);
}
} // namespace QNPopulationVisual
