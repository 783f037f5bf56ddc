// The grounds the walking benchmarks share: a 64 m triangle-mesh patch of rolling hills, and a floor among 200
// static boxes kept clear of a 12 m ring about the origin that the walkers follow.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/random.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"

namespace walk_scenes {

constexpr int PATCH = 64;
constexpr int BOXES = 200;
constexpr float RING = 12.0f;

inline float hill(float x, float z) {
    return 1.5f * std::sin(x * 0.21f) * std::cos(z * 0.17f) + 0.4f * std::sin(x * 0.9f + z * 0.7f);
}

inline void add_static(engine::Node* parent, std::shared_ptr<engine::Shape3D> shape, glm::vec3 at) {
    auto* body = parent->add_new<engine::StaticBody3D>();
    body->set_position(at);
    body->add_new<engine::CollisionShape3D>("Shape", std::move(shape));
}

inline void add_terrain(engine::Node* parent) {
    std::vector<glm::vec3> faces;
    const float half = PATCH / 2.0f;
    for (int i = 0; i < PATCH; ++i) {
        for (int j = 0; j < PATCH; ++j) {
            const float x0 = static_cast<float>(i) - half, z0 = static_cast<float>(j) - half;
            const glm::vec3 a(x0, hill(x0, z0), z0), b(x0, hill(x0, z0 + 1), z0 + 1);
            const glm::vec3 c(x0 + 1, hill(x0 + 1, z0 + 1), z0 + 1), d(x0 + 1, hill(x0 + 1, z0), z0);
            faces.insert(faces.end(), {a, b, c, a, c, d});
        }
    }
    add_static(parent, std::make_shared<engine::ConcavePolygonShape3D>(std::move(faces)), {});
}

// Boxes of 0.5 to 2 m a side within 20 m of the origin, clear of a corridor along the ring (a box on the
// walkers' path would hold them still).
inline void add_boxes(engine::Node* parent) {
    add_static(parent, std::make_shared<engine::BoxShape3D>(glm::vec3(200, 1, 200)), {0, -0.5f, 0});
    engine::Rng rng(2026);
    for (int placed = 0; placed < BOXES;) {
        const glm::vec3 size(static_cast<float>(rng.range_float(0.5, 2.0)),
                             static_cast<float>(rng.range_float(0.2, 2.0)),
                             static_cast<float>(rng.range_float(0.5, 2.0)));
        const glm::vec3 at(static_cast<float>(rng.range_float(-20, 20)), size.y / 2,
                           static_cast<float>(rng.range_float(-20, 20)));
        if (std::fabs(std::hypot(at.x, at.z) - RING) < 1.0f + 0.75f * std::max(size.x, size.z)) {
            continue;
        }
        add_static(parent, std::make_shared<engine::BoxShape3D>(size), at);
        ++placed;
    }
}

// The flat direction along the ring from a position, turning back toward it when pushed off.
inline glm::vec3 ring_direction(glm::vec3 position) {
    const glm::vec3 at_flat(position.x, 0, position.z);
    const float radius = std::max(glm::length(at_flat), 0.1f);
    const glm::vec3 out = at_flat / radius;
    return glm::normalize(glm::vec3(-out.z, 0, out.x) - out * std::clamp((radius - RING) / 4.0f, -1.0f, 1.0f));
}

} // namespace walk_scenes
