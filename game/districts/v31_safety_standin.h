// Stand-in: QNV31Safety — the safety rail, as far as the stairs ask: a post at each end, one plain bar on top and,
// when solid, an upright barrier "V31SafetyBarrier" along the rail; no post spacing or second handrail yet.
#pragma once

#include <cmath>
#include <memory>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "engine/image/color.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/geometry/visual.h"

namespace QNV31Safety {

// A rail from a to z on the walking line: posts 1.12 m high at both ends, a bar at 1.10 m, and with collision
// a barrier 1.14 m high and 0.1 m thick on layer 1 that stands upright over the rail's horizontal run.
inline void rail(engine::Node3D* node, const glm::vec3& a, const glm::vec3& z, bool collision = true) {
    if (node == nullptr) {
        return;
    }
    const engine::Color metal = engine::Color::hex("4d5257");
    for (const glm::vec3& end : {a, z}) {
        QNVisual::box(node, end + glm::vec3(0.0f, 0.56f, 0.0f), {0.032f, 1.12f, 0.032f}, metal);
    }
    QNVisual::segment(node, a + glm::vec3(0.0f, 1.10f, 0.0f), z + glm::vec3(0.0f, 1.10f, 0.0f), 0.045f, metal);
    if (!collision) {
        return;
    }
    const glm::vec3 d = z - a;
    auto* barrier = node->add_new<engine::StaticBody3D>("V31SafetyBarrier");
    barrier->set_position((a + z) * 0.5f);
    barrier->set_rotation({0.0f, std::atan2(d.x, d.z), 0.0f});
    barrier->set_collision_layer(1);
    barrier->set_collision_mask(0);
    auto* shape = barrier->add_new<engine::CollisionShape3D>(
        "Shape", std::make_shared<engine::BoxShape3D>(glm::vec3(0.1f, 1.14f, std::hypot(d.x, d.z))));
    shape->set_position({0.0f, 0.57f, 0.0f});
}

} // namespace QNV31Safety
