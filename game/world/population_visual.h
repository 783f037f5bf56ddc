// QNPopulationVisual — the trees of the streamed wood resources: a seeded trunk and crown, drawn only near.
#pragma once

#include <cstdint>

#include "engine/scene3d/node3d.h"

namespace QNPopulationVisual {

// Trunk height range, the crown's leaf count, and the reach of the tree's geometry (no shadows).
inline constexpr double LOWEST = 4.2;
inline constexpr double HIGHEST = 5.8;
inline constexpr int LEAVES = 64;
inline constexpr float RANGE = 105.0f;

// Builds the tree of the seed under the parent: a trunk and one foliage batch.
void tree(engine::Node3D* parent, uint32_t seed);

} // namespace QNPopulationVisual
