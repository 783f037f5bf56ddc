// Stand-in: QNV151Egypt — the pyramid district's stair builder, as far as the water exits ask: the solid slope
// a swimmer climbs out on, without its treads and railings; mummy wrappings only counted; the pyramid's centre.
#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/image/color.h"
#include "engine/scene3d/node3d.h"
#include "game/geometry/v11_buildings.h"
#include "game/geometry/v14_materials.h"

namespace QNV151Egypt {
// The centre of the pyramid's base in the Ancient era.
inline constexpr glm::vec3 CENTER{254.0f, 6.0f, 215.0f};
inline int mummies = 0;
inline void mummy(engine::Node3D* /*rig*/) {
    ++mummies;
}
// A straight flight from start to end under the parent, as a node named title at the parent's origin: a
// solid ramp of the width in the world-space material of the kind. Null without a parent.
inline engine::Node3D* stairs(engine::Node* parent, const glm::vec3& start, const glm::vec3& end, float width,
                              const std::string& kind, const std::string& title) {
    if (parent == nullptr) {
        return nullptr;
    }
    auto* flight = parent->add_new<engine::Node3D>(title);
    engine::Node3D* slope = QNV11Buildings::ramp(flight, start, end, width, engine::Color::white(), true);
    QNV14Materials::apply_tree(slope, kind);
    return flight;
}
} // namespace QNV151Egypt
