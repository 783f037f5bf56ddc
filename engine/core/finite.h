// finite — whether every component of a vector is a finite number; positions and velocities that come from
// files, peers or a step gone wrong are checked with it before they are used, or read through finite_vec3.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"

namespace engine {

template <typename T, glm::qualifier Q> bool finite(const glm::vec<3, T, Q>& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Three numbers (not booleans), each finite and at most bound from zero, else nothing.
inline std::optional<glm::dvec3> finite_vec3(const Variant& v, double bound = std::numeric_limits<double>::max()) {
    if (!v.is_array() || v.size() != 3) {
        return std::nullopt;
    }
    glm::dvec3 out(0.0);
    for (size_t i = 0; i < 3; ++i) {
        if (!v[i].is_number() || v[i].is_boolean()) {
            return std::nullopt;
        }
        const double c = v[i].get<double>();
        if (!std::isfinite(c) || std::abs(c) > bound) {
            return std::nullopt;
        }
        out[static_cast<glm::length_t>(i)] = c;
    }
    return out;
}

} // namespace engine
