// QNWaters — the liquids of the world map: the ocean, the river, the stream, the waterfall and its pools, the lakes
// and the crater's lava, the shared liquid materials, plain liquid planes, and the water queries of the current map.
//
// Inland surfaces cover exactly the wet part of their rectangles, on the threshold of QNV42Surface, so the water
// drawn is the water the rules feel. Surfaces are built on the client only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/task.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/world/v42_surface.h"

namespace engine {
class Node;
class SceneTree;
} // namespace engine
class QNTerrainState;
class QNWorld;

namespace QNWaters {

// Surfaces are drawn on this render layer only, so the water reflection probe (layer 1) never reflects them.
inline constexpr uint32_t LAYER = 2;

// A new material with the liquid shader, the flags set and the default wind; each waterfall sheet has its own.
std::shared_ptr<engine::ShaderMaterial> material(bool lava = false, bool fall = false);
// The one water or lava material every ordinary surface shares; the atmosphere sets the wind on it.
std::shared_ptr<engine::ShaderMaterial> shared_material(bool lava = false);

// A flat liquid plane of size.x by size.y metres centred at pos, 12 subdivisions a side, drawn at any distance.
engine::MeshInstance3D* plane(engine::Node* parent, const glm::vec3& pos, const glm::vec2& size, bool lava = false);
// A liquid surface at height level over exactly the part of rect where the state's terrain lies more than
// QNV42Surface::WET_MARGIN below it; null (and nothing added) when no part is wet. lake_index (-1 for none)
// names the lake it covers and changes nothing in the surface.
engine::MeshInstance3D* clipped_surface(const QNTerrainState& state, engine::Node* parent,
                                        const QNV42Surface::Rect& rect, double level, const std::string& title,
                                        int lake_index = -1, bool lava = false);
// Builds the world map's surfaces of the terrain's era into the world root's zone; called by the terrain build.
// A loading ticket's build gives the frame back between surfaces once the frame's slice is used (showing the
// label); false when the ticket died on the way.
engine::Task<bool> build(QNWorld& w, int64_t ticket, std::string label);

// The water level at p for the world root's map (the map "world" without a world root) and the terrain's era,
// -1000 where there is no water. It depends on p's x and z only.
double water_level(engine::SceneTree& tree, const glm::dvec3& p);
// There is water at p and p lies below its level plus margin.
bool is_wet(engine::SceneTree& tree, const glm::dvec3& p, double margin = 0.15);

} // namespace QNWaters
