// QNV22Gear — the neon set: its fourteen catalogue rows, their price, and buying one (solo and on an account);
// and the articulated bevelled plates drawn over every worn piece above tier 0's cloth.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/geometry/avatar_model.h"

class Game;

namespace QNV22Gear {

inline constexpr std::string_view PREFIX = "gear_v22_";
inline constexpr const char* UNKNOWN_OR_OWNED = "Piesă necunoscută sau deja cumpărată.";
inline constexpr const char* NO_SERVER_RESOURCES = "Resurse insuficiente pe server.";
inline constexpr const char* NO_RESOURCES = "Resurse insuficiente pentru piesă.";

// Inserts "gear_v22_<slot>_epic" and "gear_v22_<slot>_legendary" for every slot, tier 0.
void add_catalog(engine::Variant& catalog);
// An Epic piece: 100 coins, 5 crystal, 5 fiber, 5 metal; a Legendary one: 180 coins, 12 crystal, 5 fiber, 8 metal.
engine::Variant cost(const engine::Variant& entry);
// Solo: pays from the state and owns the piece at level 0; online the request is sent. A piece that is no neon
// row, one already owned and anything in an arena match are refused.
bool buy(Game& game, const std::string& id);
// Server: "v22_gear" with {"id"} applied to an account; "" or the refusal, which leaves the account as it was.
std::string apply(engine::Variant& account, const engine::Variant& data);

inline constexpr std::string_view PLATE = "V22Component";
inline constexpr std::string_view PLATE_MARK = "equipment_component";
// Plates are hidden beyond this distance from the camera.
inline constexpr float PLATE_RANGE = 56.0f;
// A Legendary piece's shoulders and toe caps are this much wider.
inline constexpr float LEGENDARY_WIDTH = 1.12f;

// A slab of the size (full extents) whose corners are cut by 0.28 of the smaller half-extent: an octagon
// outline, front (-z) and back fanned from the centre, eight sides. One mesh per size.
std::shared_ptr<engine::Mesh> beveled(const glm::vec3& size);
// One plate under the bone's gear holder: no shadow, hidden beyond PLATE_RANGE; null without a bone.
engine::MeshInstance3D* plate(engine::Node* bone, const glm::vec3& position, const glm::vec3& size,
                              const std::shared_ptr<engine::Material>& material);
// The row's plates on the slot's bones.
void apply_slot(AvatarModel& model, std::string_view slot, const engine::Variant& entry);
size_t plate_mesh_count();

} // namespace QNV22Gear
