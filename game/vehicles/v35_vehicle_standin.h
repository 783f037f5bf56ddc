// Stand-in: QNV35Vehicle — the city vehicles, as far as the cabin builders ask: `glass` is a two-sided see-through
// quad of the given name through four points, in one shared tinted material.
#pragma once

#include <array>
#include <memory>
#include <string>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/image/color.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/mesh_instance_3d.h"

namespace QNV35Vehicle {
inline std::shared_ptr<engine::StandardMaterial> pane_material() {
    static const std::shared_ptr<engine::StandardMaterial> material = [] {
        auto m = std::make_shared<engine::StandardMaterial>();
        m->albedo_color = engine::Color(0.47f, 0.67f, 0.73f, 0.18f);
        m->roughness = 0.18f;
        m->metallic = 0.2f;
        m->transparency = engine::Transparency::Alpha;
        m->cull_mode = engine::CullMode::Disabled;
        return m;
    }();
    return material;
}
inline engine::MeshInstance3D* glass(engine::Node* node, const std::string& name, const glm::vec3& a,
                                     const glm::vec3& b, const glm::vec3& c, const glm::vec3& d) {
    if (node == nullptr) {
        return nullptr;
    }
    engine::MeshArrays arrays;
    arrays.positions = {a, b, c, d};
    const glm::vec3 normal = glm::normalize(glm::cross(b - a, d - a));
    arrays.normals.assign(4, normal);
    arrays.uvs = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    arrays.indices = {0, 1, 2, 0, 2, 3};
    auto* pane = node->add_new<engine::MeshInstance3D>(name);
    pane->mesh = engine::Mesh::from_arrays(std::move(arrays));
    pane->material_override = pane_material();
    return pane;
}
} // namespace QNV35Vehicle
