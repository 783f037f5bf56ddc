// Light registration and fall-off.
#include "engine/scene3d/light_3d.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Derives the sun's direction from its node's transform and scales a lamp's light by two separate
// distances, to the lit point and to the camera.
Light3D::Light3D(std::string n) : Node3D(std::move(n)) {}

glm::vec3 DirectionalLight3D::direction() const {
    return -glm::normalize(global_transform().basis[2]);
}

float OmniLight3D::attenuation_at(float d) const {
    if (omni_range <= 0.0f || d >= omni_range) {
        return 0.0f;
    }
    // The floor keeps the exponent above zero, so light still falls with distance; range 10,
    // exponent 2 and d 5 give 0.25.
    return std::pow(1.0f - d / omni_range, std::max(omni_attenuation, 0.0001f));
}

float OmniLight3D::distance_fade_at(float camera_distance) const {
    if (!distance_fade_enabled || camera_distance <= distance_fade_begin) {
        return 1.0f;
    }
    // Without a length the fade is a hard cut, and the division below is avoided.
    if (distance_fade_length <= 0.0f) {
        return 0.0f;
    }
    return std::clamp(1.0f - (camera_distance - distance_fade_begin) / distance_fade_length, 0.0f, 1.0f);
}

} // namespace engine
