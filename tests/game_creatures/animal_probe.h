// Test helper for the animal suites: the meshes under a node, their bounds relative to a node, and the
// triangles of a mesh with the way each one faces.
#pragma once

#include <limits>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"

namespace animal_probe {

// Every mesh in the subtree, the node itself included.
inline std::vector<engine::MeshInstance3D*> meshes_under(engine::Node* node) {
    std::vector<engine::MeshInstance3D*> out;
    std::vector<engine::Node*> stack{node};
    while (node != nullptr && !stack.empty()) {
        engine::Node* n = stack.back();
        stack.pop_back();
        if (auto* m = dynamic_cast<engine::MeshInstance3D*>(n)) {
            out.push_back(m);
        }
        for (const auto& child : n->get_children()) {
            stack.push_back(child.get());
        }
    }
    return out;
}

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

struct Triangle {
    glm::vec3 p[3];
    glm::vec3 facing() const { return glm::cross(p[1] - p[0], p[2] - p[0]); } // counter-clockwise front
    glm::vec3 centre() const { return (p[0] + p[1] + p[2]) / 3.0f; }
};

inline std::vector<Triangle> triangles(const engine::Mesh& mesh) {
    std::vector<Triangle> out;
    for (const auto& surface : mesh.surfaces()) {
        const engine::MeshArrays& a = surface.arrays;
        const size_t corners = a.indexed() ? a.indices.size() : a.positions.size();
        for (size_t i = 0; i + 2 < corners; i += 3) {
            Triangle t{};
            for (size_t k = 0; k < 3; ++k) {
                t.p[k] = a.positions.at(a.indexed() ? a.indices[i + k] : i + k);
            }
            out.push_back(t);
        }
    }
    return out;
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
