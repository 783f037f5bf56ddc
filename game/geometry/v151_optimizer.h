// QNV151Optimizer — the zone pass of an era load: the static meshes left after the builders' own batching
// are merged into sector batches that the scenery streaming pages in and out, and simple static bodies into
// one compound body per sector. Structure roots go to the whole-building control instead.
#pragma once

#include <cstdint>

#include "engine/core/task.h"
#include "engine/scene3d/mesh_instance_3d.h"

class QNWorld;

namespace QNV151Optimizer {

inline constexpr const char* LABEL = "Optimizing scenery…";
inline constexpr const char* PHYSICS_LABEL = "Preparing physics…";
// Keeps every static body as it was; meshes are still merged.
inline constexpr const char* SEPARATE_STATICS = "--v151_separate_statics";

// The cells meshes and bodies are grouped by, in metres.
inline constexpr float CELL_X = 24.0f;
inline constexpr float CELL_Y = 16.0f;
inline constexpr float CELL_Z = 24.0f;
// Meshes this large or larger stay where they are.
inline constexpr float LARGEST_MERGED = 220.0f;
// Groups and bodies handled between two loading steps at most.
inline constexpr int GROUPS_PER_STEP = 12;
inline constexpr int BODIES_PER_STEP = 100;

// The range the pass gives a mesh of that extent that had none: far for large parts, near for small ones.
float range_for_extent(float extent);

// Merges the world's zone. False when the ticket died or the zone or a node the pass was working on was
// freed; the batches made by then stay. Writes `v151_static_stats` on the zone.
engine::Task<bool> optimize(QNWorld& world, int64_t ticket = 0);

} // namespace QNV151Optimizer
