// finite — whether every component of a vector is a finite number; positions and velocities that come from
// files, peers or a step gone wrong are checked with it before they are used.
#pragma once

#include <cmath>

#include <glm/vec3.hpp>

namespace engine {

template <typename T, glm::qualifier Q> bool finite(const glm::vec<3, T, Q>& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace engine
