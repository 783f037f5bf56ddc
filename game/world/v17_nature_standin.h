// Stand-in: QNV17Nature — the landscape material and the northern ridge, as far as the terrain and the quality
// profiles ask: plain colours for the ground and the rocks, no cached landscape materials, and no ridge.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/task.h"
#include "engine/scene3d/material.h"

class QNWorld;

namespace QNV17Nature {
// The era's landscape material of eras 0 to 3, or its rock-only variant; here a plain grass or stone colour.
std::shared_ptr<engine::Material> landscape(int era, bool rock_only);
// Every cached landscape material, which the quality profiles tell their level; none here.
inline std::vector<std::shared_ptr<engine::Material>> landscape_materials() {
    return {};
}
// Builds the northern ridge into the world's zone; false when the ticket died. Nothing here.
engine::Task<bool> build_ridge(QNWorld& w, int64_t ticket);
} // namespace QNV17Nature
