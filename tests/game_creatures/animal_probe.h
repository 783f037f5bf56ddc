// Test helper for the animal suites: the meshes under a node, their bounds relative to a node, and the
// triangles of a mesh with the way each one faces.
#pragma once

#include <limits>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <gtest/gtest.h>

#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "tests/game_geometry/model_probe.h"

namespace animal_probe {

using model_probe::meshes_under;
using model_probe::Triangle;
using model_probe::triangles;

// A tree with one zone to build the animals in.
class AnimalZone : public ::testing::Test {
protected:
    engine::SceneTree tree;
    engine::Node3D* zone = tree.root()->add_new<engine::Node3D>("zone");
};

// The meshes directly under a node drawn with the material.
inline std::vector<engine::MeshInstance3D*> drawn_with(engine::Node* node, const engine::Material* material) {
    std::vector<engine::MeshInstance3D*> out;
    for (const auto& child : node->get_children()) {
        auto* m = dynamic_cast<engine::MeshInstance3D*>(child.get());
        if (m != nullptr && m->material_override.get() == material) {
            out.push_back(m);
        }
    }
    return out;
}

// The corners of a mesh node's triangles in the space of `space`.
inline std::vector<glm::vec3> corners_in(const engine::MeshInstance3D& mesh, const engine::Node3D& space) {
    std::vector<glm::vec3> out;
    if (!mesh.mesh) {
        return out;
    }
    const engine::Transform3D to_space = space.global_transform().affine_inverse() * mesh.global_transform();
    for (const auto& surface : mesh.mesh->surfaces()) {
        for (const glm::vec3& p : surface.arrays.positions) {
            out.push_back(to_space.xform(p));
        }
    }
    return out;
}

// The least z of the meshes' vertices in the space of `space`.
inline float front_z(const std::vector<engine::MeshInstance3D*>& meshes, const engine::Node3D& space) {
    float z = std::numeric_limits<float>::max();
    for (const auto* m : meshes) {
        for (const glm::vec3& p : corners_in(*m, space)) {
            z = std::min(z, p.z);
        }
    }
    return z;
}

// The nearest point of a polyline to p.
inline glm::vec3 nearest_on(const std::vector<glm::vec3>& line, const glm::vec3& p) {
    glm::vec3 best = line.front();
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const glm::vec3 d = line[i + 1] - line[i];
        const float len2 = glm::dot(d, d);
        const float f = len2 > 0.0f ? std::clamp(glm::dot(p - line[i], d) / len2, 0.0f, 1.0f) : 0.0f;
        const glm::vec3 q = line[i] + d * f;
        if (glm::length(p - q) < glm::length(p - best)) {
            best = q;
        }
    }
    return best;
}

} // namespace animal_probe
