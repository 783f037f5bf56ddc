// The day cycle on screen (SDL's offscreen driver): era 0 at noon, at dusk, at midnight and in a morning storm
// with rain. The weather and the atmosphere run until the lights settle; the sky near the horizon (below the
// cloud planes' edge) must show the era's gradient under the day's fog colour, and a lit white block shows the
// sun's strength. The water reflection probe the atmosphere places is captured once per placing. The frames are
// kept as artefacts.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/image/color.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/reflection_probe.h"
#include "game/core/game.h"
#include "game/geometry/v151_performance.h"
#include "game/geometry/visual.h"
#include "game/player/player.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/v16_atmosphere.h"
#include "game/world/weather.h"
#include "game/world/world.h"
#include "tests/support/render_world.h"

using engine::Color;

namespace {

// Era 0's sky: top and horizon; its ground below the horizon.
const Color SKY_TOP = Color::hex("5898ac");
const Color SKY_HORIZON = Color::hex("d4e7cd");
constexpr float FOG_SKY_AFFECT = 0.20f;

glm::vec3 filmic(glm::vec3 x) {
    const float a = 0.22f, b = 0.30f, c = 0.10f, d = 0.20f, e = 0.01f, f = 0.30f;
    return ((x * (a * x + c * b) + d * e) / (x * (a * x + b) + d * f)) - e / f;
}

float to_srgb(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c < 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

// The gradient sky seen along dir with the fog's share over it, tone-mapped as the sky pass draws it.
Color sky_seen(const glm::vec3& dir, const Color& fog, float curve) {
    const glm::vec3 top(SKY_TOP.linear());
    const glm::vec3 horizon(SKY_HORIZON.linear());
    glm::vec3 c = glm::mix(horizon, top, std::pow(dir.y, std::max(curve, 0.01f)));
    c = glm::mix(c, glm::vec3(fog.linear()), FOG_SKY_AFFECT);
    c = filmic(c) / filmic(glm::vec3(1.0f));
    return {to_srgb(c.r), to_srgb(c.g), to_srgb(c.b)};
}

float brightness(const Color& c) {
    return c.r + c.g + c.b;
}

struct Moment {
    const char* name;
    double time;
    bool rain;
};

const std::vector<Moment> MOMENTS = {
    {"weather_noon", 0.0, false},
    {"weather_dusk", 180.0, false},
    {"weather_midnight", 360.0, false},
    {"weather_storm", 700.0, true},
};

class WeatherRender : public render_test::WorldRender {
protected:
    QNWeather* weather = nullptr;
    QNV16Atmosphere* air = nullptr;
    const glm::vec3 eye{0.0f, 1.7f, 0.0f};
    // A white block 8 m north, lit by the sun and the ambient light.
    const glm::vec3 block{0.0f, 0.0f, -8.0f};

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WorldRender::SetUp());
        if (IsSkipped()) {
            return;
        }
        game->started = true;
        world->player->set_visible(false);
        world->player->set_physics_process(false);
        world->player->set_global_position({0.0f, 0.0f, 0.0f});
        // Era 0's look, as its load sets it.
        engine::Environment& env = *world->environment->environment;
        env.sky_top_color = SKY_TOP;
        env.sky_horizon_color = SKY_HORIZON;
        env.fog_light_color = Color::hex("b4d4c4");
        QNVisual::box(world->zone.get(), block, {2.0f, 1.0f, 2.0f}, Color::hex("ffffff"));
        weather = world->zone->add_new<QNWeather>();
        air = world->zone->add_new<QNV16Atmosphere>();
        air->setup(*world);
        QNV151Performance::set_current(*tree, 3);
        camera->set_position(eye);
        // Looking north and a little up: the horizon in the lower part of the frame, the block below it.
        camera->look_at(eye + glm::vec3(0.0f, 0.22f, -1.0f));
    }

    // Runs the weather and the atmosphere at a still world time until the lights have settled.
    void settle(double time) {
        game->state["world_time"] = time;
        for (int i = 0; i < 600; ++i) {
            weather->advance(0.1);
            air->advance(0.1);
        }
    }
    Color at(const engine::Image& frame, const glm::vec3& world_point) const {
        const glm::ivec2 p = pixel_of(world_point);
        return frame.pixel(p.x, p.y);
    }
};

TEST_F(WeatherRender, TheSkyTakesTheHoursColourAndTheSunItsStrength) {
    // 4 degrees above the horizon: beyond both cloud planes' edges, so the sky itself.
    const glm::vec3 dir = glm::normalize(glm::vec3(0.0f, std::sin(glm::radians(4.0f)), -std::cos(glm::radians(4.0f))));
    const glm::vec3 sky_point = eye + dir * 5000.0f;
    const glm::vec3 block_top = block + glm::vec3(0.0f, 0.5f, 0.3f);
    std::vector<Color> skies;
    std::vector<Color> blocks;
    for (const Moment& m : MOMENTS) {
        SCOPED_TRACE(m.name);
        settle(m.time);
        const engine::Environment& env = *world->environment->environment;
        const IlluminationTargets targets = QNWeather::illumination_targets(m.time, QNWeather::storm_at(m.time), 0.0);
        ASSERT_TRUE(render_test::color_near(env.fog_light_color, targets.sky, 1.0f)) << "settled";
        EXPECT_EQ(weather->rain->is_emitting(), m.rain);
        if (m.rain) {
            weather->rain->advance(0.5); // the drops' frame: they fall around the eye
            EXPECT_GT(weather->rain->alive_count(), 0);
        }
        const engine::Image frame = render(m.name);
        const Color sky = at(frame, sky_point);
        EXPECT_TRUE(render_test::color_near(sky, sky_seen(dir, targets.sky, env.sky_curve), 3.0f));
        skies.push_back(sky);
        blocks.push_back(at(frame, block_top));
    }
    // The sky darkens from noon to dusk to midnight; the morning storm's sky is the day's.
    EXPECT_GT(brightness(skies[0]), brightness(skies[1]) + 0.1f);
    EXPECT_GT(brightness(skies[1]), brightness(skies[2]));
    EXPECT_TRUE(render_test::color_near(skies[3], skies[0], 3.0f));
    // The block's top is lit most by the noon sun; the low sun at dusk grazes it, the night's faint light comes
    // from high up; the storm dims it against the calm noon.
    EXPECT_GT(brightness(blocks[0]), brightness(blocks[1]) + 0.1f);
    EXPECT_GT(brightness(blocks[0]), brightness(blocks[2]) + 0.1f);
    EXPECT_GT(brightness(blocks[0]), brightness(blocks[3]) + 0.05f);
}

TEST_F(WeatherRender, ThePlacedProbeIsCapturedOnceEachTimeItIsPlaced) {
    // Beside the river of era 0, standing still.
    tree->service<QNTerrainState>().water_era = 0;
    const float x = static_cast<float>(QNTerrain::river_x(0.0)) + 12.0f;
    world->player->set_global_position({x, 1.0f, 0.0f});
    camera->set_position({x, 2.0f, 6.0f});
    game->state["world_time"] = 20.0;
    air->tick = 0.0;
    air->advance(0.05);
    engine::ReflectionProbe* probe = air->probe.get();
    ASSERT_TRUE(probe->is_visible()) << "water within 8 m";
    EXPECT_EQ(probe->placed_count(), 1u);
    render("weather_probe");
    EXPECT_EQ(probe->rendered_count(), 1u);
    render();
    EXPECT_EQ(probe->rendered_count(), 1u) << "not again until it is placed again";
    probe->hide();
    air->tick = 0.0;
    air->advance(0.05);
    render();
    EXPECT_EQ(probe->placed_count(), 2u);
    EXPECT_EQ(probe->rendered_count(), 2u);
}

} // namespace
