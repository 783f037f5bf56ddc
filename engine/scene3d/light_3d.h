// Lights: the sun (a directional light with an optional shadow map) and omni lights with a range.
#pragma once

#include <cstdint>

#include "engine/image/color.h"
#include "engine/scene3d/node3d.h"
#include "engine/scene3d/render_link.h"

namespace engine {

class Light3D : public Node3D {
public:
    NODE_CLASS(Light3D)

    Color light_color = Color::white();
    float light_energy = 1.0f;
    bool shadow_enabled = false;
    uint32_t light_cull_mask = 0xFFFFFFFFu;

protected:
    explicit Light3D(std::string name);

private:
    friend class RenderScene;
    RenderLink render_link_{*this, RenderLink::Kind::Light};
};

// How a directional light's shadow map covers the view: one map, or the view's depth cut in 2 or 4 parts.
enum class DirectionalShadowMode : uint8_t { Orthogonal, Parallel2Splits, Parallel4Splits };

// Shines along its -z axis over the whole world.
class DirectionalLight3D : public Light3D {
public:
    DirectionalLight3D() : Light3D("") {}
    explicit DirectionalLight3D(std::string name) : Light3D(std::move(name)) {}
    NODE_CLASS(DirectionalLight3D)

    // The shadow map covers this far from the camera.
    float directional_shadow_max_distance = 100.0f;
    DirectionalShadowMode directional_shadow_mode = DirectionalShadowMode::Orthogonal;
    // Pushes the shadow lookup along the surface normal, in shadow-map texels, against self-shadowing acne.
    float shadow_normal_bias = 1.5f;
    glm::vec3 direction() const;
};

// Shines in every direction up to its range; the attenuation exponent shapes the fall-off.
class OmniLight3D : public Light3D {
public:
    OmniLight3D() : Light3D("") {}
    explicit OmniLight3D(std::string name) : Light3D(std::move(name)) {}
    NODE_CLASS(OmniLight3D)

    float omni_range = 5.0f;
    float omni_attenuation = 1.0f;
    // The light's share at a distance: (1 - d / range) ^ attenuation, 0 beyond the range.
    float attenuation_at(float distance) const;
    // With the fade on, the light dims with the camera's distance: full up to fade_begin, gone fade_length
    // farther, so many small lamps far away cost nothing and do not pop.
    bool distance_fade_enabled = false;
    float distance_fade_begin = 40.0f;
    float distance_fade_length = 10.0f;
    // The share of the light left for a camera this far away: 1 without the fade.
    float distance_fade_at(float camera_distance) const;
};

} // namespace engine
