// QNV15Equipment — the worn gear drawn on a humanoid figure: every bone that carries gear holds it under one
// "V15Gear" node, so each dressing takes the previous one away and draws anew from the maps it is given.
#pragma once

#include <memory>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/geometry/avatar_model.h"

class Game;

namespace QNV15Equipment {

inline constexpr std::string_view HOLDER = "V15Gear";
inline constexpr std::string_view PIECE = "V15Piece";
inline constexpr std::string_view TRIM = "V15Trim";
inline constexpr std::string_view STUD = "V15Stud";
inline constexpr std::string_view STITCH = "V15Stitch";
// The trim's paint: gold on a Legendary piece, grey on any other.
inline constexpr std::string_view GOLD_TRIM = "e2b864";
inline constexpr std::string_view GREY_TRIM = "728489";

// The bone's gear holder, made when missing; null without a bone.
engine::Node3D* anchor(engine::Node* bone);
// One ellipsoid of the kit under the holder, drawn with the material; null without a holder.
engine::MeshInstance3D* piece(engine::Node* holder, const glm::vec3& position, const glm::vec3& size,
                              std::shared_ptr<engine::Material> material);

// The local player from the solo state (`v15_equipped`, `v15_gear`, `v15_gear_mode`): offline, a state holding
// `v24_custom_slots` draws only those slots as gear and leaves the legacy outfit elsewhere.
void look(AvatarModel& model, const Game& game);
// Somebody else (another player's record, a preview, a bot, a boss): every slot of the worn map, at the
// levels of `levels` (piece id to level, 0 when absent).
void look(AvatarModel& model, const engine::Variant& equipped, const engine::Variant& levels, bool gear_mode);

} // namespace QNV15Equipment
