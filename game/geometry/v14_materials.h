// QNV14Materials — procedural world-space materials: marble, stone, asphalt, paving, glass, wood, brick and more.
// The full set: marble, stone blocks, asphalt, paving, glass, paint, wood, mosaic, linen, limestone, gold, brick and
// medieval stone. They are computed from each point's world position, so they ignore a mesh's texture coordinates.
#pragma once

#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/image/color.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_instance_3d.h"

namespace QNV14Materials {

// The shared world-space shader; code recognises these materials by it (or its two-sided variant) and
// reads their "style" parameter.
std::shared_ptr<engine::Shader> shader();
std::shared_ptr<engine::Shader> two_sided_shader();
// True when the material is drawn by either of the two.
bool uses_shader(const engine::Material* material);

// The style number of a kind; any kind outside the table draws as white stone (1).
int style_of(const std::string& kind);

// The cached material of (kind, tint); "white_limestone" and "gold" are drawn from both sides.
std::shared_ptr<engine::ShaderMaterial> get_mat(const std::string& kind = "marble",
                                                const engine::Color& tint = engine::Color::white());

// A kit box with the world-space material of the kind, and with collision a collider of the same size.
engine::MeshInstance3D* box(engine::Node* parent, const glm::vec3& position, const glm::vec3& size,
                            const std::string& kind = "white_stone", const engine::Color& tint = engine::Color::white(),
                            bool collision = true);

// Root and everything below it: each mesh node with a mesh and no `water_surface` mark gets the kind's
// material, unless it is already drawn by the world-space shader.
void apply_tree(engine::Node* root, const std::string& kind);

// Forgets the cached materials (era load); the shaders stay.
void clear_cache();
size_t cache_size();

} // namespace QNV14Materials
