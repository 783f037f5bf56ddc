// Stand-in: QNV14Architecture — the architecture kit, as far as the glass frames ask: a block is a plain box of
// its colour, solid when asked; the kind's world-space material is left to the kit.
#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/image/color.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/geometry/visual.h"

namespace QNV14Architecture {

inline engine::MeshInstance3D* block(engine::Node* node, const glm::vec3& centre, const glm::vec3& size,
                                     const std::string& /*kind*/ = "white_stone",
                                     const engine::Color& colour = engine::Color::white(), bool collision = true) {
    auto* mesh = QNVisual::box(node, centre, size, colour);
    if (mesh != nullptr && collision) {
        QNVisual::collider(node, centre, size);
    }
    return mesh;
}

} // namespace QNV14Architecture
