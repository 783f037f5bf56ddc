// Stand-in: QNDetail — the era's detail models, as far as the resources ask: a plain trunk and crown for a
// tree, and one small leaf shape per transform for foliage.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/image/color.h"
#include "engine/scene3d/node3d.h"
#include "game/geometry/visual.h"

namespace QNDetail {

struct LeafTransform {
    glm::vec3 pos{0.0f};
    glm::vec3 rotation{0.0f};
    glm::vec3 scale{1.0f};
};

inline void tree(engine::Node3D* parent, uint32_t /*seed*/) {
    QNVisual::mesh(parent, "cylinder", {0.0f, 1.2f, 0.0f}, {0.35f, 2.4f, 0.35f}, engine::Color::hex("6b4a2f"));
    QNVisual::mesh(parent, "cone", {0.0f, 3.1f, 0.0f}, {2.0f, 2.6f, 2.0f}, engine::Color::hex("3f6d3a"));
}

inline void foliage(engine::Node3D* parent, const std::vector<LeafTransform>& leaves, const engine::Color& color) {
    for (const LeafTransform& leaf : leaves) {
        if (auto* mesh =
                QNVisual::mesh(parent, "sphere", leaf.pos, glm::vec3(0.16f, 0.03f, 0.09f) * leaf.scale, color)) {
            mesh->set_rotation(leaf.rotation);
        }
    }
}

} // namespace QNDetail
