// Stand-in: QNV33Vehicle — the cars of the present eras, as far as the cabin builders ask: `b` is a plain kit box
// of the world-space material kind and colour, with a collider only when asked.
#pragma once

#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/image/color.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/geometry/v14_materials.h"

namespace QNV33Vehicle {
inline engine::MeshInstance3D* b(engine::Node* node, const glm::vec3& position, const glm::vec3& size,
                                 std::string_view color, const std::string& kind = "paint", bool collision = false) {
    return QNV14Materials::box(node, position, size, kind, engine::Color::hex(color), collision);
}
} // namespace QNV33Vehicle
