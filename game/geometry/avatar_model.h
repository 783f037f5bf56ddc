// AvatarModel — the record of a built human figure. It sits with the visual kit, below the world and the
// player, so that any layer can keep a figure by value.
#pragma once

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "engine/scene3d/skeleton_3d.h"

// The figure record handed to outfit, weapon and animation code. It only points into the figure's tree: the
// references read null once the figure is freed, and every holder shares the same nodes. Index 0 of a pair is
// the left side, 1 the right.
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
    engine::NodeRef<engine::Node3D> pack;
    engine::NodeRef<engine::MeshInstance3D> helmet;
    engine::NodeRef<engine::MeshInstance3D> shirt;
    // Left shoulder, left knee, right shoulder, right knee, chest.
    std::vector<engine::NodeRef<engine::MeshInstance3D>> plates;
    engine::NodeRef<engine::MeshInstance3D> tech;
    engine::NodeRef<engine::Node3D> socket;
    engine::NodeRef<engine::Node3D> shield;
    engine::NodeRef<engine::Node3D> scarf;
    std::vector<engine::NodeRef<engine::Node3D>> wings; // always empty for humans
    bool female = false;
    engine::NodeRef<engine::Skeleton3D> skeleton;
    // Every rig joint in rig-file order, its name, and the skeleton bone it drives (-1 for none).
    std::vector<engine::NodeRef<engine::Node3D>> proxies;
    std::vector<std::string> bone_names;
    std::vector<engine::NodeRef<engine::MeshInstance3D>> body_meshes;
    std::vector<int> bone_indices;
    // Set by weapon: a bow's two half-strings (lower first) and the nocked arrow of a bow or crossbow.
    std::vector<engine::NodeRef<engine::MeshInstance3D>> bow_strings;
    engine::NodeRef<engine::Node3D> bow_arrow;
};
