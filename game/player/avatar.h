// QNAvatar — character models: the avatar record, the lathe for round bodies and a stand-in figure builder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"

// The figure record handed to outfit, weapon and animation code. It only points into the figure's tree: the
// references read null once the figure is freed. Index 0 of a pair is the left side, 1 the right.
struct AvatarModel {
    engine::NodeRef<engine::Node3D> rig;
    engine::NodeRef<engine::Node3D> hips;
    engine::NodeRef<engine::Node3D> torso;
    engine::NodeRef<engine::Node3D> head;
    std::vector<engine::NodeRef<engine::Node3D>> legs;
    std::vector<engine::NodeRef<engine::Node3D>> knees;
    std::vector<engine::NodeRef<engine::Node3D>> arms;
    std::vector<engine::NodeRef<engine::Node3D>> elbows;
    std::vector<engine::NodeRef<engine::Node3D>> hands;
    std::vector<engine::NodeRef<engine::Node3D>> wings; // always empty for humans
    bool female = false;
};

namespace QNAvatar {

// The explorer's two bodies and their rig files under assets/models, by sex (male first).
inline constexpr std::string_view BODIES[] = {"assets/models/explorer_male.glb", "assets/models/explorer_female.glb"};
inline constexpr std::string_view RIGS[] = {"assets/models/explorer_male_rig.json",
                                            "assets/models/explorer_female_rig.json"};
// The rig's joints with fixed roles (hips, torso, head, the legs' three joints each, the arms' three each).
inline constexpr int ROLE_JOINTS = 15;

// Checks both bodies and rig files as the figures rely on them; "" when sound, else what is wrong, starting
// with the file's asset path. The client checks them once at start and stops on a fault, as it does for the
// game data: a figure has no fallback body.
std::string check_models();

// Stand-in until the character models are built: a figure of kit shapes on the rig's joint pivots, enough
// for callers that place, pose and free it. The npc flag changes nothing.
AvatarModel create(engine::Node* parent, bool npc = false, bool female = false);

// A body of revolution about y. Each profile row is (height, radius along x, radius along z); the rows are
// sorted by height (on a copy) and each consecutive pair is joined by a band of 20 quads; the ends stay open.
// The mesh node gets the kit's colour material of the hexadecimal colour, is added to the parent and
// returned.
engine::MeshInstance3D* form(engine::Node* parent, const std::vector<glm::vec3>& profile, std::string_view color);

} // namespace QNAvatar
