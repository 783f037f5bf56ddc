// Test helper for the geometry suites: collects the nodes of a type a builder made; for the building kit, finds
// the meshes and box colliders by where they sit and how large they are, relative to a node, and tells which
// world-space material a mesh is drawn with.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <glm/common.hpp>
#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/image/color.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/geometry/v14_materials.h"

namespace kit_nodes {

// Every node of the type in the subtree, the node itself included; none under a null node.
template <typename T> std::vector<T*> all_under(engine::Node* node) {
    std::vector<T*> out;
    if (node == nullptr) {
        return out;
    }
    std::vector<engine::Node*> stack{node};
    while (!stack.empty()) {
        engine::Node* n = stack.back();
        stack.pop_back();
        if (auto* hit = dynamic_cast<T*>(n)) {
            out.push_back(hit);
        }
        for (const auto& child : n->get_children()) {
            stack.push_back(child.get());
        }
    }
    return out;
}

inline bool close(const glm::vec3& a, const glm::vec3& b) {
    return glm::all(glm::lessThan(glm::abs(a - b), glm::vec3(2e-3f)));
}

// Where a node sits relative to the root, for roots and parts that are not turned.
inline glm::vec3 offset(const engine::Node* root, const engine::Node3D& node) {
    const auto* base = dynamic_cast<const engine::Node3D*>(root);
    return node.global_position() - (base != nullptr ? base->global_position() : glm::vec3(0.0f));
}

// A box collider, its centre relative to the root.
struct Solid {
    glm::vec3 at;
    glm::vec3 size;
};

inline std::vector<Solid> solids(engine::Node* root) {
    std::vector<Solid> out;
    for (auto* shape : all_under<engine::CollisionShape3D>(root)) {
        const auto* box = dynamic_cast<const engine::BoxShape3D*>(shape->get_shape().get());
        if (box != nullptr && dynamic_cast<const engine::StaticBody3D*>(shape->get_parent()) != nullptr) {
            out.push_back({offset(root, *shape), box->get_size()});
        }
    }
    return out;
}

inline bool solid_at(engine::Node* root, const glm::vec3& centre, const glm::vec3& size) {
    for (const Solid& s : solids(root)) {
        if (close(s.at, centre) && close(s.size, size)) {
            return true;
        }
    }
    return false;
}

// The first mesh under the root at the centre with the size (its scale), or null.
inline engine::MeshInstance3D* mesh_at(engine::Node* root, const glm::vec3& centre, const glm::vec3& size) {
    for (auto* mesh : all_under<engine::MeshInstance3D>(root)) {
        if (close(offset(root, *mesh), centre) && close(mesh->scale(), size)) {
            return mesh;
        }
    }
    return nullptr;
}

inline bool drawn_with(const engine::MeshInstance3D& mesh, const std::string& kind, const engine::Color& tint) {
    return mesh.material_override == QNV14Materials::get_mat(kind, tint);
}

// The world-space style a mesh is drawn with, or -1 when its material is not a world-space one.
inline int style(const engine::MeshInstance3D& mesh) {
    const auto* material = dynamic_cast<const engine::ShaderMaterial*>(mesh.material_override.get());
    if (material == nullptr || !QNV14Materials::uses_shader(material)) {
        return -1;
    }
    const engine::ShaderValue& value = material->get_shader_parameter("style");
    return std::holds_alternative<int>(value) ? std::get<int>(value) : -1;
}

} // namespace kit_nodes
