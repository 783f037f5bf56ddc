// Stand-in: QNWildlife — the creature-model kit, as far as statues and the helicopter ask: an ellipsoid part.
#pragma once

#include <memory>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/image/color.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/geometry/visual.h"

namespace QNWildlife {

// The visual kit's sphere scaled to the size under the parent, drawn with the material; no collider.
inline engine::MeshInstance3D* part(engine::Node* parent, const glm::vec3& centre, const glm::vec3& size,
                                    const std::shared_ptr<engine::Material>& material) {
    auto* mesh = QNVisual::mesh(parent, "sphere", centre, size, engine::Color::white());
    if (mesh != nullptr) {
        mesh->material_override = material;
    }
    return mesh;
}

} // namespace QNWildlife
