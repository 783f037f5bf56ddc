// Stand-in: QNV17Access — the accessible flight of stairs, as far as the storey stairs ask: one plain slab
// under the flight's finish end, solid when asked; no slope, treads or rails.
#pragma once

#include <algorithm>
#include <cmath>

#include <glm/vec3.hpp>

#include "engine/image/color.h"
#include "engine/scene3d/node3d.h"
#include "game/geometry/visual.h"

namespace QNV17Access {

inline engine::Node3D* stairs(engine::Node* parent, const glm::vec3& start, const glm::vec3& finish, float width = 1.8f,
                              bool collision = true, float /*turn_clearance*/ = 0.0f) {
    auto* node = parent->add_new<engine::Node3D>("V17AccessibleStairs");
    const glm::vec3 centre = (start + finish) * 0.5f;
    const float run_x = std::abs(finish.x - start.x);
    const float run_z = std::abs(finish.z - start.z);
    const glm::vec3 size{std::max(run_x, width), 0.1f, std::max(run_z, width)};
    const glm::vec3 at{centre.x, std::max(start.y, finish.y) - 0.05f, centre.z};
    QNVisual::box(node, at, size, engine::Color::hex("b29370"));
    if (collision) {
        QNVisual::collider(node, at, size);
    }
    return node;
}

} // namespace QNV17Access
