// Stand-in: QNAncient — the ancient districts, as far as the terrain and the landmarks ask: no pads, temples or
// reserved areas; building roots on the ground, plain local NPCs and plain columns; creature costumes only
// recorded ("<region>:<guard>"); wildlife by index alone; the era's districts build only an empty pyramid node;
// the vegetation asks only whether a plant may stand at a point.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/task.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/core/handoffs_standin.h"

class QNWorld;
struct NodeEntry;

namespace QNAncient {
inline std::vector<std::string> costumes;
inline void costume(engine::Node3D* /*rig*/, const std::string& region, bool guard) {
    standin_record(costumes, region + ":" + (guard ? "guard" : "plain"));
}
// A root stands this far above the terrain surface, and the batching gives its meshes this range.
inline constexpr double ROOT_LIFT = 0.12;
inline constexpr double STRUCTURE_RANGE = 300.0;

// The height with era 3's district pads, plots, temples and pyramid shaped in; unchanged here.
inline double terrain_height(double /*x*/, double /*z*/, double height) {
    return height;
}
// Whether the point lies in an area the ancient districts keep free: nowhere, or everywhere while a test sets
// the flag.
inline bool reserved_everywhere = false;
inline bool reserved(const glm::vec3& /*position*/) {
    return reserved_everywhere;
}
// Whether the era's vegetation may put a plant at the point: off the districts' areas and the frontier's reserved
// routes (the bridges across the river and the building pads).
bool vegetation_open(const glm::vec3& position);
// The ancient era's animal at a spawn point; here by the index alone (its non-negative remainder), with no
// regions told apart.
inline std::string wildlife_at(const glm::vec3& /*position*/, int64_t index) {
    static const char* const kinds[] = {"bear", "tiger", "deer", "fox", "boar", "bison"};
    return kinds[((index % 6) + 6) % 6];
}
// A node named title in the world's zone on the ground under the point, tagged `structure_range`; null without a
// zone.
engine::Node3D* root(QNWorld& world, const std::string& title, const glm::vec3& point);
// A local NPC on the ground under the point: its node "AncientNPC_<locals>" with a figure and a title label, its
// row in the world's locals and its "local" interactable, which is returned. Region, role and figure are not
// told apart here.
NodeEntry& npc(QNWorld& world, const std::string& title, const glm::vec3& point, const std::string& region,
               const std::string& role = "", bool female = false);
// The pyramid's node, empty here: its summit ring's centre (meta "summit_ring_z", along z) lies 31.4 m above it.
inline constexpr const char* PYRAMID = "EgyptianPyramid";
inline constexpr glm::vec3 PYRAMID_AT{254.0f, 24.85f - 31.4f, 220.18f};
// Builds the ancient districts into the world's zone: here only the empty pyramid node; false once the ticket
// is dead.
engine::Task<bool> build(QNWorld& world, int64_t ticket);
// A plain solid cylinder of the height standing on the foot point.
engine::MeshInstance3D* column(engine::Node* node, const glm::vec3& foot, double height = 5.0);
} // namespace QNAncient
