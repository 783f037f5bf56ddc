// Light registration and fall-off.
#include "engine/scene3d/light_3d.h"

#include <cmath>

namespace engine {

Light3D::Light3D(std::string n) : Node3D(std::move(n)) {}

glm::vec3 DirectionalLight3D::direction() const {
    return -glm::normalize(global_transform().basis[2]);
}

float OmniLight3D::attenuation_at(float d) const {
    if (omni_range <= 0.0f || d >= omni_range) {
        return 0.0f;
    }
    return std::pow(1.0f - d / omni_range, std::max(omni_attenuation, 0.0001f));
}

} // namespace engine
