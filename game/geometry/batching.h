// QNBatching — merges the static meshes of one subtree (a building, a vehicle or creature model, an activity
// site) that share a material into a few large ones, and gives every candidate mesh a visibility range by its
// size. Builders make one node per box, ball and rod; this keeps a model's pivots and protected parts as they
// are while its plain static parts become one draw each.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/task.h"
#include "engine/scene3d/mesh_instance_3d.h"

namespace QNBatching {

// The label the loading screen shows while a pass under a ticket takes its slices.
inline constexpr const char* LABEL = "Optimizing scenery…";

// Candidates larger than this (ground planes, sea) are left alone and keep no range.
inline constexpr float UNTOUCHED_EXTENT = 300.0f;
// The 40 m squares that keep one batch from stretching over a whole site.
inline constexpr float SECTOR = 40.0f;

// The cell of a coordinate on a grid of that size: floor(v / size); a coordinate too far out counts as the edge
// cell, and one that is not a number as cell 0.
int64_t grid_index(float v, float size);

// The length of the mesh's bounding box size under the node's global scale, in metres; 0 without a mesh.
float extent(const engine::MeshInstance3D& node);

// True for a node the scenery passes treat as water or terrain and leave as it is.
bool water_or_terrain(const engine::Node& node);

// True for a mesh node that may be merged: a mesh of one surface, not skinned, no children, visible, drawn
// with a material override that is not a blended standard material.
bool mergeable(const engine::MeshInstance3D& node);

// The range a candidate of that extent gets when no range is passed down: short for small parts, long for
// walls.
float range_for_extent(float extent);

// Several mesh nodes as one: the members' single surfaces in one indexed mesh placed at the mean of the
// members' positions in `space` (null: each member's own parent space), or null when no member has a mesh.
// The origin is where the merged node goes in that space.
struct Merged {
    std::shared_ptr<engine::Mesh> mesh;
    glm::vec3 origin{0.0f};
};
Merged merge(std::span<engine::MeshInstance3D* const> members, const engine::Node3D* space);
// The node that draws a merged group: its mesh at its origin, with the material, shadow mode, range and render
// layers the members share (those of the first).
std::unique_ptr<engine::MeshInstance3D> batch_node(const Merged& merged, const engine::MeshInstance3D& first);

// Batches node's subtree. Protected nodes, behaviour nodes and nodes marked `v58_required_shell_batched` are
// left with all below them; range (metres, 0 for none) is handed down to every candidate, a `detail_range`
// below replacing it and a larger `structure_range` raising it. The world root (or the node) gives the tree
// whose loading slices a ticket above 0 takes. False when the ticket died or the node was freed meanwhile;
// what was merged by then stays merged.
engine::Task<bool> optimize(engine::Node* node, std::vector<engine::Node*> protected_nodes = {}, float range = 0.0f,
                            engine::Node* world_root = nullptr, int64_t ticket = 0);

// The same pass without a loading ticket, finished before it returns: for builders batching their own models.
bool optimize_now(engine::Node* node, std::vector<engine::Node*> protected_nodes = {}, float range = 0.0f);

} // namespace QNBatching
