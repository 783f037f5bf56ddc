// QNV14Architecture — the textured building kit the era builders assemble their landmarks from: world-space
// blocks, named building roots the performance passes treat as one unit, one-room shells, signs, furniture,
// fountains, furnished houses and walkable skyscrapers; also the walkable ships and the airliner models.
// Static operations without state. The kit lives in v14_architecture.cpp, ships and airliners in v14_ships.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/image/color.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"

class QNWorld;

namespace QNV14Architecture {

// Tags the batching and the level of detail read (see batching.cpp): a building root's visibility range, a
// detail node's range, and the mark that keeps a water mesh out of batches and material passes.
inline constexpr std::string_view STRUCTURE_RANGE_TAG = "structure_range";
inline constexpr std::string_view DETAIL_RANGE_TAG = "detail_range";
inline constexpr std::string_view WATER_SURFACE_TAG = "water_surface";
// Metres: a building is shown as a whole up to this far, its furniture and office desks only nearer.
inline constexpr float STRUCTURE_RANGE = 360.0f;
inline constexpr float FURNITURE_DETAIL_RANGE = 80.0f;
inline constexpr float DESK_DETAIL_RANGE = 65.0f;

// The world-space box of the kind and tint, with a box collider of its size when collision is true.
engine::MeshInstance3D* block(engine::Node* parent, const glm::vec3& centre, const glm::vec3& size,
                              const std::string& kind = "white_stone",
                              const engine::Color& colour = engine::Color::white(), bool collision = true);
// A mesh of a visual-kit primitive ("box", "cylinder", ...) drawn with the given material, or null.
engine::MeshInstance3D* primitive(engine::Node* parent, const std::string& shape, const glm::vec3& centre,
                                  const glm::vec3& size, std::shared_ptr<engine::Material> material);
// A new building root named title at the position in the world's zone, tagged with STRUCTURE_RANGE.
engine::Node3D* root(QNWorld& world, const std::string& title, const glm::vec3& position);
// A translated, billboarded sign label of the visual kit.
engine::Label3D* sign_at(engine::Node* node, const std::string& text, const glm::vec3& position);
// A one-room shell around the node's origin with a 3 m doorway in the middle of the front (+z) wall.
void shell(engine::Node* node, float width = 12.0f, float depth = 10.0f, float height = 4.0f,
           const std::string& kind = "white_stone", const engine::Color& colour = engine::Color::white());
// A detail node at the position holding the furnishing item of the id, solid.
engine::Node3D* furniture(engine::Node* node, const glm::vec3& position, const std::string& id);
// A basin with water, a bowl on a stem and a water jet.
engine::Node3D* fountain(engine::Node* node, const glm::vec3& position, const std::string& kind = "marble");
// A furnished house "PresentHome_<region>_<index>" with a rest point and a home point.
engine::Node3D* house(QNWorld& world, const glm::vec3& position, int64_t index, const std::string& region = "city");
// A walkable skyscraper "Skyscraper_<storeys>" with offices, signs and a home point.
engine::Node3D* tower(QNWorld& world, const glm::vec3& position, int64_t storeys, float half_width);

// A walkable ship (deck at the position's height) with its gangway from the shore; the index does not change
// it. Ships face +z, the gangway at the stern.
engine::Node3D* ship(QNWorld& world, const glm::vec3& position, const std::string& kind, int64_t index,
                     bool ancient = false);
// An airliner node "Aircraft_<index>", nose towards -z.
engine::Node3D* plane_model(engine::Node* parent, const glm::vec3& position, int64_t index);

} // namespace QNV14Architecture
