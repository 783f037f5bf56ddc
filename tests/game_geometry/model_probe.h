// Test helper for the model suites (ships, aircraft, animals): finds the nodes and meshes a builder made and reads
// their box colliders and triangles in world space.
#pragma once

#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "tests/game_geometry/kit_nodes.h"

namespace model_probe {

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

using kit_nodes::all_under;

// The first node of the name in the subtree, or null.
inline engine::Node* named(engine::Node* node, const std::string& name) {
    for (auto* n : all_under<engine::Node>(node)) {
        if (n->name == name) {
            return n;
        }
    }
    return nullptr;
}

// A box collider in world space (unturned size).
struct Solid {
    glm::vec3 at;
    glm::vec3 size;
};

inline std::vector<Solid> solids(engine::Node* node) {
    std::vector<Solid> out;
    for (auto* shape : all_under<engine::CollisionShape3D>(node)) {
        if (const auto* box = dynamic_cast<const engine::BoxShape3D*>(shape->get_shape().get())) {
            out.push_back({shape->global_position(), box->get_size()});
        }
    }
    return out;
}

// The solids of that size (within 1 cm on each axis).
inline std::vector<Solid> sized(const std::vector<Solid>& all, const glm::vec3& size) {
    std::vector<Solid> out;
    for (const Solid& s : all) {
        if (glm::length(s.size - size) < 0.01f) {
            out.push_back(s);
        }
    }
    return out;
}

// One triangle of a surface as drawn: corners in the node's space, each corner's normal.
struct Triangle {
    glm::vec3 p[3];
    glm::vec3 n[3];
    // The normal the winding gives (counter-clockwise seen from the front), as long as twice the area.
    glm::vec3 winding() const { return glm::cross(p[1] - p[0], p[2] - p[0]); }
    // The same, unit length.
    glm::vec3 facing() const { return glm::normalize(winding()); }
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
                const size_t v = a.indexed() ? a.indices[i + k] : i + k;
                t.p[k] = a.positions.at(v);
                t.n[k] = a.normals.empty() ? glm::vec3(0.0f) : a.normals.at(v);
            }
            out.push_back(t);
        }
    }
    return out;
}

} // namespace model_probe
