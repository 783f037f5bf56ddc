// QNV27Industrial — the town's period detail: shop fronts before the terrace houses, benches along the street,
// brass on the locomotive, the station's name board, two dock cranes on the steam quay and rails and funnel caps
// on the paddle steamer. All of it is decoration without collision, so doors, stairs and the street stay free.
#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/image/color.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"

class QNWorld;

namespace QNV27Industrial {

inline constexpr const char* STREET = "V27ShopStreet";
// The street's meshes stop drawing beyond this, its signs sooner.
inline constexpr float STREET_RANGE = 90.0f;
inline constexpr float SIGN_RANGE = 28.0f;
inline constexpr const char* SIGNS[] = {"BAKER & SONS • BRUTĂRIE", "TIMES • LIBRĂRIE", "ALBION • CROITORIE",
                                        "ROYAL TEA • CEAINĂRIE", "HARLOW & FIUL • CEASORNICAR"};
inline constexpr const char* BOARD = "GARA CENTRALĂ • STEAM EXPRESS";

// The era's box, never solid.
engine::MeshInstance3D* block(engine::Node* n, const glm::vec3& p, const glm::vec3& s,
                              const std::string& kind = "brick", const engine::Color& c = engine::Color::white());
// Adds the detail to the zone of `w` and to the train body (none: no brass); the steamer's rails and caps only
// when "IndustrialSteamship" stands in the zone. Returns the street root, null without a zone.
engine::Node3D* build(QNWorld& w, engine::Node3D* train);

} // namespace QNV27Industrial
