// QNWildlife — furred animals for companions and previews: the kit's body for a kind it knows, a ball-built
// body in atlas fur for any other; and the plain textured ellipsoid other builders use.
#pragma once

#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/creatures/v16_wildlife.h"

namespace QNWildlife {

// The visual kit's ball (white, of that size) under root, drawn with the material; no collider.
engine::MeshInstance3D* part(engine::Node* root, const glm::vec3& position, const glm::vec3& size,
                             const std::shared_ptr<engine::Material>& material);

// The atlas fur of a kind, one per kind for the process: tile 10 repeated three times, the colour brightened by
// the sample, roughness 0.95.
std::shared_ptr<engine::ShaderMaterial> fur(const std::string& kind);

// A kind of QNV16Wildlife::KINDS gets the kit's body; any other the fallback body (four legs and a tail, no
// `v16`, so callers swing its legs themselves).
AnimalModel create(engine::Node* parent, const std::string& kind);

} // namespace QNWildlife
