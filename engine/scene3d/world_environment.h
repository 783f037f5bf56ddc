// The world's environment: background (a colour or the gradient sky), ambient light, distance and height fog,
// and tone mapping. The first WorldEnvironment node in a tree supplies it.
#pragma once

#include <memory>

#include "engine/core/node.h"
#include "engine/image/color.h"
#include "engine/scene3d/render_link.h"

namespace engine {

enum class BackgroundMode : uint8_t { Color, Sky };
enum class ToneMapper : uint8_t { Linear, Filmic };

struct Environment {
    BackgroundMode background_mode = BackgroundMode::Sky;
    Color background_color = Color(0.3f, 0.3f, 0.3f);
    // The gradient sky: top to horizon above, ground horizon to ground bottom below.
    Color sky_top_color = Color(0.38f, 0.45f, 0.55f);
    Color sky_horizon_color = Color(0.65f, 0.66f, 0.67f);
    Color ground_bottom_color = Color(0.2f, 0.17f, 0.13f);
    Color ground_horizon_color = Color(0.65f, 0.66f, 0.67f);
    // Sharpens the gradients towards the horizon.
    float sky_curve = 0.15f;

    Color ambient_light_color = Color(0.0f, 0.0f, 0.0f);
    float ambient_light_energy = 1.0f;

    // Distance fog: amount = 1 - exp(-density * distance). Height fog adds height_density below fog_height_max,
    // full at fog_height_min and below.
    bool fog_enabled = false;
    Color fog_light_color = Color(0.52f, 0.55f, 0.6f);
    float fog_density = 0.01f;
    // The share of the fog colour laid over the sky (the sky lies beyond any fog distance).
    float fog_sky_affect = 0.0f;
    bool fog_height_enabled = false;
    float fog_height_min = 0.0f;
    float fog_height_max = 10.0f;
    float fog_height_density = 0.1f;
    // The fog amount seen at a distance by a ray ending at height y (as the shaders compute it).
    float fog_amount(float distance, float y) const;

    ToneMapper tonemap_mode = ToneMapper::Linear;
    float tonemap_exposure = 1.0f;
    float tonemap_white = 1.0f;
};

class WorldEnvironment : public Node {
public:
    WorldEnvironment();
    explicit WorldEnvironment(std::string name);
    NODE_CLASS(WorldEnvironment)

    std::shared_ptr<Environment> environment;

private:
    friend class RenderScene;
    RenderLink render_link_{*this, RenderLink::Kind::Environment};
};

} // namespace engine
