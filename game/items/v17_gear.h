// QNV17Gear — the glowing insets of Epic, Mythic and Legendary pieces: thin strips that shine by their own
// emission (no light, no bloom needed), in one cached material per rarity and tier.
#pragma once

#include <memory>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/geometry/avatar_model.h"

namespace QNV17Gear {

inline constexpr std::string_view MATERIAL_PREFIX = "V17Neon_";
inline constexpr std::string_view INSET = "V17NeonInset";
inline constexpr std::string_view MARK = "v17_neon";

// Whether a row of that rarity gets insets.
bool glows(std::string_view rarity);
// "V17Neon_" + rarity + tier: the rarity's colour darkened by 55% as albedo and at full strength as emission.
std::shared_ptr<engine::StandardMaterial> material(std::string_view rarity, int64_t tier);
// One inset under the bone's gear holder; null without a bone.
engine::MeshInstance3D* strip(engine::Node* bone, const glm::vec3& position, const glm::vec3& size,
                              const std::shared_ptr<engine::Material>& material);
// The row's insets on the slot's bones; none below Epic.
void apply_slot(AvatarModel& model, std::string_view slot, const engine::Variant& entry);
size_t material_count();

} // namespace QNV17Gear
