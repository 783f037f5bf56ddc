// The horizontal vector work a creature's step and its strikes share: creatures steer, aim and are pushed
// over the ground plane.
#pragma once

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

namespace creature_ground {

inline glm::vec3 flat(glm::vec3 v) {
    v.y = 0.0f;
    return v;
}

// The unit horizontal direction from a to b, or zero.
inline glm::vec3 flat_direction(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 d = flat(b - a);
    const float length = glm::length(d);
    return length > 1e-4f ? d / length : glm::vec3(0.0f);
}

// d turned about the vertical by angle radians, flattened.
inline glm::vec3 turned(const glm::vec3& d, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {d.x * c + d.z * s, 0.0f, -d.x * s + d.z * c};
}

} // namespace creature_ground
