// QNTextures — the material completion pass that gives an era's plain scenery the texture atlas.
// Near the end of an era build, every plain opaque colour material of the static scenery is replaced by a tinted
// atlas material, a slice at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/task.h"
#include "engine/scene3d/material.h"

namespace QNTextures {

// The step label shown while the pass runs.
inline constexpr const char* LABEL = "Preparing visual resources…";

// The atlas tile the pass gives a colour: bark for cylinders (trunks), foliage for greens, the warm tile for
// reds and browns, the neutral one otherwise.
int tile_for(const engine::Color& albedo, bool cylinder);

// The two-sided copy of an atlas material, made once per material.
std::shared_ptr<engine::Material> double_mat(const std::shared_ptr<engine::Material>& atlas_material);

// Walks root (skipping protected and behaviour nodes and everything below them), retexturing mesh and
// multi-mesh nodes whose override is an opaque, non-emissive standard material. It checks the loading slice
// before every node and every child; false when the ticket died (what was converted stays converted).
engine::Task<bool> complete_async(engine::Node* root, std::vector<engine::Node*> protected_nodes,
                                  engine::Node* world_root, int64_t ticket);

// Forgets the two-sided copies (era load); the two-sided shader stays.
void clear_cache();
size_t cache_size();

} // namespace QNTextures
