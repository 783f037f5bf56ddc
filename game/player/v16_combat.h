// QNV16Combat — the small kit that local and remote players and thrown weapons share: the thrown weapon ids, the
// swimming pose, and the scythe, throwing axe and throwing knife built from flat outlines given a thickness.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/scene3d/material.h"
#include "game/player/avatar.h"

namespace QNV16Combat {

// Weapons whose attack throws the weapon itself.
inline constexpr std::array<std::string_view, 2> THROWN{"throwing_axe", "throwing_knife"};
bool thrown(std::string_view id);

// A flat blade: the outline (points in order around it, fanned from the first) at z = -thickness/2 and
// +thickness/2, joined by a rim; both faces look outward whichever way the outline runs. Texture coordinates
// are the points' own (x, y). Returns the mesh node added to node (null without one, or with fewer than three
// points).
engine::MeshInstance3D* blade(engine::Node* node, const std::vector<glm::vec2>& outline, float thickness,
                              std::shared_ptr<engine::Material> material);
// The meshes of "scythe", "throwing_axe" or, for any other id, the throwing knife under node.
void weapon(engine::Node* node, std::string_view id);
// The swimmer's pose over the normal one: body flat, face up, arms stroking in turn with time, legs kicking
// harder with motion (0..1); the weapon and the shield are hidden.
void swim_pose(AvatarModel& m, double time, float motion);

} // namespace QNV16Combat
