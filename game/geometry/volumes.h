// QNVolumes — smooth bodies from scaled, pitched unit spheres merged into one surface per named group, so that a
// horse, a tree canopy or a sculpted beard costs one draw per group whatever its number of volumes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/mesh_instance_3d.h"

namespace QNVolumes {

// One volume: a unit sphere (radius 0.5) scaled per axis, pitched about x (radians) and moved to its centre.
struct Volume {
    glm::vec3 centre{0.0f};
    glm::vec3 scale{1.0f};
    float pitch = 0.0f;
};

// The volumes merged into one indexed surface with the material; normals go through the inverse scale and are
// renormalised, so flattened volumes shade as their shape. Null for no volumes.
std::shared_ptr<engine::Mesh> merge(const std::vector<Volume>& parts, std::shared_ptr<engine::Material> material);

// A mesh node named name under parent holding the merged volumes; null without a parent or volumes.
engine::MeshInstance3D* build(engine::Node* parent, const std::string& name, const std::vector<Volume>& parts,
                              std::shared_ptr<engine::Material> material);

} // namespace QNVolumes
