// WorldEnvironment registration and the fog rule.
#include "engine/scene3d/world_environment.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Adds the height share to the base density and turns density times distance into an exponential
// fog amount from 0 to 1.
float Environment::fog_amount(float distance, float y) const {
    if (!fog_enabled) {
        return 0.0f;
    }
    float density = fog_density;
    if (fog_height_enabled) {
        const float span = fog_height_max - fog_height_min;
        // With the range 0 to 10 and y 5 this is 0.5; an empty or inverted range becomes a hard
        // step at fog_height_min.
        const float below =
            span > 0.0f ? std::clamp((fog_height_max - y) / span, 0.0f, 1.0f) : (y <= fog_height_min ? 1.0f : 0.0f);
        density += fog_height_density * below;
    }
    return 1.0f - std::exp(-std::max(density, 0.0f) * std::max(distance, 0.0f));
}

WorldEnvironment::WorldEnvironment() : WorldEnvironment(std::string()) {}

WorldEnvironment::WorldEnvironment(std::string n) : Node(std::move(n)) {}

} // namespace engine
