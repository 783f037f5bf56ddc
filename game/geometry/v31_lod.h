// QNV31LOD — choosing the era's complete structures (homes and landmark roots): each is batched and handed a
// complete-structure controller (QNV53BuildingLOD); landmark builders gather what they built under one root.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/task.h"
#include "engine/image/color.h"
#include "engine/scene3d/node3d.h"

namespace engine {
class Material;
}
class QNWorld;

namespace QNV31LOD {

inline constexpr const char* LABEL = "Optimizing scenery…";
// Markers read and written on building roots.
inline constexpr const char* COMPLETE = "v31_complete_structure";
inline constexpr const char* CANDIDATE = "v31_complete_candidate";
inline constexpr const char* PERMANENT = "v32_permanent_shell";
inline constexpr const char* DYNAMIC = "dynamic_geometry";
inline constexpr const char* STRUCTURE = "structure_range";
// The range a complete structure is batched with.
inline constexpr float BATCH_RANGE = 420.0f;
// A silhouette part of a material that names no colour.
inline constexpr const char* PLAIN_COLOR = "b9ad96";

// Whether a direct child of the zone is a landmark root by its markers or its name.
bool landmark_root(const engine::Node& node);

// Gives complete-structure detail to every eligible root of the zone not given it yet; false when the ticket
// died.
engine::Task<bool> prepare(QNWorld& world, int64_t ticket = 0);

// A new root named by the title (numbered when a sibling has the name) at the position, marked as a
// candidate, holding every 3D child of the zone that is not among previous, where it stood; null without a
// zone.
engine::Node3D* group(QNWorld& world, const std::vector<engine::Node*>& previous, const std::string& title,
                      const glm::vec3& position);

// The colour a material stands for in a silhouette.
engine::Color color_of(const std::shared_ptr<engine::Material>& material);

} // namespace QNV31LOD
