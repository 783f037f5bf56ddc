// Internal to engine/physics: Bullet shapes built from shape resources, and conversions.
#pragma once

#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <glm/vec3.hpp>

#include "engine/physics/shapes.h"
#include "engine/scene3d/transform.h"

namespace engine::physics_detail {

struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    // Data the Bullet shape points into.
    std::unique_ptr<btTriangleMesh> mesh;
    std::vector<float> heights;
    // For a triangle mesh: the source face of each Bullet triangle (unusable faces are left out).
    std::vector<int> faces;
    // Applied after the shape's placement: Bullet centres a height field on its height range.
    btVector3 offset{0, 0, 0};
};

// Null for a degenerate shape: a size that is not finite and positive, no triangle, no usable point.
// The scale is baked into the Bullet shape, so each placement builds its own. A solid shape can be grown
// by a distance on every side (queries that count near shapes as touching).
std::unique_ptr<BuiltShape> build_shape(const Shape3D& shape, glm::vec3 scale, float grow = 0.0f);

inline btVector3 to_bt(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 to_glm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

// Splits a placement into a rigid transform and the scale along its axes; false when it is degenerate
// (not finite, a zero or huge axis).
bool split_transform(const Transform3D& t, btTransform& rigid, glm::vec3& scale);

} // namespace engine::physics_detail
