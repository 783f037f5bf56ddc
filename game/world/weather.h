// QNWeather — the day cycle of a world-map era: a day of 720 s of world time moves the sun, fades its strength
// and colour, the ambient light and the sky between day and night, dims them in storms and inside caves, and
// lets rain fall around the player during storms on the higher quality profiles, with distant thunder and
// lightning. It also throws a small splash while the player swims. It changes only what is seen and heard.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/image/color.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "engine/scene3d/particles.h"
#include "engine/scene3d/world_environment.h"

class QNWorld;

// What the day cycle aims the lights at for one moment.
struct IlluminationTargets {
    // Fraction of the day, 0.25 at noon.
    double phase = 0.0;
    // 1 at noon, 0 at dusk and dawn, -1 at midnight.
    double elevation = 0.0;
    // 0 at night to 1 by day.
    double daylight = 0.0;
    // The sun's energy and the ambient light's.
    double sun = 0.0;
    double ambient = 0.0;
    engine::Color sky;
};

class QNWeather : public engine::Node3D {
    BEHAVIOUR_IDENTITY(QNWeather)

    static constexpr double DAY_SECONDS = 720.0;
    // The last minute of every four is stormy.
    static constexpr double STORM_CYCLE = 240.0;
    static constexpr double STORM_AFTER = 180.0;
    // The longest step the lights move by in one frame.
    static constexpr double MAX_STEP = 0.1;
    // Capped rates of the sun's and the ambient light's energy, per second.
    static constexpr double SUN_RATE = 0.18;
    static constexpr double AMBIENT_RATE = 0.06;
    // The rate of the smoothed blends (colours and angles).
    static constexpr double BLEND_RATE = 1.1;
    // The sun never shines from lower than this above the horizon (degrees), and rises this far at noon.
    static constexpr double MIN_PITCH_DEG = 12.0;
    static constexpr double PITCH_SPAN_DEG = 65.0;
    static constexpr double HEADING_START_DEG = -35.0;
    static constexpr double SLOW_PERIOD = 0.25;
    // The roof test looks this far up from this height over the player's feet.
    static constexpr float ROOF_FROM = 1.8f;
    static constexpr float ROOF_REACH = 15.0f;
    static constexpr float RAIN_HEIGHT = 10.0f;
    static constexpr int RAIN_PROFILE = 2;
    static constexpr double SPLASH_PERIOD = 0.65;
    static constexpr double SPLASH_SPEED = 1.0;
    static constexpr int SPLASH_COUNT = 3;
    static constexpr double LIGHTNING_MIN = 16.0;
    static constexpr double LIGHTNING_MAX = 28.0;
    static constexpr double THUNDER_DB = -23.0;
    static constexpr double THUNDER_PITCH = 0.45;
    // Where a bolt strikes from the player (40 m east, 45 m north), how tall and thick it is, how long it fades.
    static constexpr glm::vec3 BOLT_OFFSET{40.0f, 0.0f, -45.0f};
    static constexpr float BOLT_HEIGHT = 28.0f;
    static constexpr float BOLT_THICKNESS = 0.06f;
    static constexpr double BOLT_FADE = 1.2;

    // The rain: 96 drops living a second, run 0.6 s ahead when it starts, from a box 14 x 0.4 x 14 m, slanting
    // down within 5 degrees, 11 to 14 m/s, falling at 8 m/s^2.
    static constexpr int RAIN_DROPS = 96;
    static constexpr double RAIN_LIFETIME = 1.0;
    static constexpr double RAIN_RUN_AHEAD = 0.6;
    static constexpr glm::vec3 RAIN_BOX{7.0f, 0.2f, 7.0f};
    static constexpr glm::vec3 RAIN_DIRECTION{0.12f, -1.0f, 0.08f};
    static constexpr float RAIN_SPREAD = 5.0f;
    static constexpr glm::vec3 RAIN_GRAVITY{0.0f, -8.0f, 0.0f};
    static constexpr float RAIN_SPEED_MIN = 11.0f;
    static constexpr float RAIN_SPEED_MAX = 14.0f;
    static constexpr glm::vec3 DROP_SIZE{0.016f, 0.35f, 0.016f};
    static constexpr float DROP_OPACITY = 0.45f;

    // The day's targets for a world time, a storm factor and a cave factor (both 0 to 1).
    static IlluminationTargets illumination_targets(double time, double storm, double cave);
    // 1 while the world time lies in the last minute of a four-minute cycle (strictly after 180 s), else 0.
    static double storm_at(double time);

    // Taken when the node enters the tree: the world root above it.
    engine::NodeRef<QNWorld> world;
    // The rain emitter, a child; not emitting at first.
    engine::NodeRef<engine::Particles3D> rain;
    // Seconds towards the next slow update, until the next splash may come and until the next bolt.
    double clock = 0.0;
    double splash_clock = 0.0;
    double lightning = 0.0;
    // Whether it rained at the latest slow update.
    bool raining = false;
    // The bolts struck so far, and the latest (null once it has faded and gone).
    int strikes = 0;
    engine::NodeRef<engine::MeshInstance3D> last_bolt;
    engine::Rng rng{0x5eedu};

    QNWeather();

    // One frame of the cycle, as _process runs it; no-op unless the game runs and the world has a player.
    void advance(double delta);

protected:
    void _enter_tree() override;
    void _process(double delta) override;

private:
    // Moves the sun and the environment towards the targets by one capped step.
    void move_lights(const IlluminationTargets& targets, double step);
    void splash();
    double cave_factor() const;
    // The roof ray, the rain switch and the lightning.
    void slow_update(double elapsed, double storm);
    bool roof_over_player() const;
    void set_rain_emitting(bool on);
    void build_rain();
    void strike();
};
