// The day cycle and weather under the null renderer: the day's targets, the storms, the capped moves of the
// lights, the cave factor, the rain switch with its roof ray and profiles, the lightning and the swimming splash.
// The frames are driven by hand through `advance`, so the world time is whatever a test sets.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include "engine/audio/audio.h"
#include "engine/core/assets.h"
#include "engine/scene3d/particles.h"
#include "engine/scene3d/tween.h"
#include "game/arena/v10_arena_standin.h"
#include "game/geometry/v151_performance.h"
#include "game/geometry/visual.h"
#include "game/player/player.h"
#include "game/scenery/v11_caves.h"
#include "game/world/terrain_state.h"
#include "game/world/waters.h"
#include "game/world/weather.h"
#include "tests/support/game_tree.h"
#include "tests/support/zone_effects.h"

using engine::Color;

namespace {

::testing::AssertionResult same_color(const Color& got, const Color& want, float tolerance = 0.002f) {
    if (std::abs(got.r - want.r) > tolerance || std::abs(got.g - want.g) > tolerance ||
        std::abs(got.b - want.b) > tolerance) {
        return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want ("
                                             << want.r << ", " << want.g << ", " << want.b << ")";
    }
    return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------------------------------------
// The day's targets

struct TargetCase {
    const char* what;
    double time;
    double storm;
    double cave;
    double phase;
    double elevation;
    double daylight;
    double sun;
    double ambient;
    const char* sky; // empty: not checked
};

const std::vector<TargetCase> TARGETS = {
    {"noon", 0.0, 0.0, 0.0, 0.25, 1.0, 1.0, 0.63, 0.30, "b4d4c4"},
    {"midnight in a storm in a cave", 360.0, 1.0, 1.0, 0.75, -1.0, 0.0, 0.13 * 0.65 * 0.13, 0.18, "172941"},
    {"dusk", 180.0, 0.0, 0.0, 0.5, 0.0, 0.15, 0.13 + 0.5 * 0.15, 0.22 + 0.08 * 0.15, ""},
    {"dawn", 540.0, 0.0, 0.0, 0.0, 0.0, 0.15, 0.13 + 0.5 * 0.15, 0.22 + 0.08 * 0.15, ""},
    // Daylight is full from an elevation of 0.5: a sixth of the day either side of noon.
    {"a sixth of the day after noon", 120.0, 0.0, 0.0, 0.25 + 1.0 / 6.0, 0.5, 1.0, 0.63, 0.30, "b4d4c4"},
    {"the next day's noon in a storm", 720.0, 1.0, 0.0, 0.25, 1.0, 1.0, 0.63 * 0.65, 0.30, "b4d4c4"},
    {"half inside a cave", 0.0, 0.0, 0.5, 0.25, 1.0, 1.0, 0.63 * (1.0 - 0.87 * 0.5), 0.24, "b4d4c4"},
};

TEST(IlluminationTargets, TheDayOfSevenHundredTwentySecondsStartsAtNoon) {
    for (const TargetCase& c : TARGETS) {
        const IlluminationTargets t = QNWeather::illumination_targets(c.time, c.storm, c.cave);
        EXPECT_NEAR(t.phase, c.phase, 1e-9) << c.what;
        EXPECT_NEAR(t.elevation, c.elevation, 1e-9) << c.what;
        EXPECT_NEAR(t.daylight, c.daylight, 1e-9) << c.what;
        EXPECT_NEAR(t.sun, c.sun, 1e-9) << c.what;
        EXPECT_NEAR(t.ambient, c.ambient, 1e-9) << c.what;
        if (*c.sky != '\0') {
            EXPECT_TRUE(same_color(t.sky, Color::hex(c.sky), 1e-6f)) << c.what;
        }
    }
}

TEST(IlluminationTargets, DaylightIsNoneFromJustBelowTheHorizonAndFullAboveHalfElevation) {
    for (double time = 0.0; time < QNWeather::DAY_SECONDS; time += 1.0) {
        const IlluminationTargets t = QNWeather::illumination_targets(time, 0.0, 0.0);
        if (t.elevation <= -0.15 / 1.7) {
            EXPECT_EQ(t.daylight, 0.0) << time;
        } else if (t.elevation >= 0.5) {
            EXPECT_EQ(t.daylight, 1.0) << time;
        } else {
            EXPECT_GT(t.daylight, 0.0) << time;
            EXPECT_LT(t.daylight, 1.0) << time;
        }
    }
}

TEST(Storms, TheLastMinuteOfEveryFourIsStormy) {
    const struct {
        double time;
        double storm;
    } cases[] = {{0, 0},   {179.9, 0}, {180, 0}, {180.01, 1}, {181, 1}, {239, 1}, {239.99, 1},
                 {240, 0}, {420, 0},   {421, 1}, {659, 0},    {661, 1}, {720, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(QNWeather::storm_at(c.time), c.storm) << c.time;
    }
    // Three storms a day.
    int starts = 0;
    for (int s = 1; s < 720; ++s) {
        starts += QNWeather::storm_at(s) > QNWeather::storm_at(s - 1) ? 1 : 0;
    }
    EXPECT_EQ(starts, 3);
}

// ---------------------------------------------------------------------------------------------------------
// The node in a running world

class WeatherTest : public testing_env::GameTreeTest {
protected:
    QNWorld* world = nullptr;
    QNWeather* weather = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        game->started = true;
        world = testing_env::add_idle_world(tree);
        world->player->set_physics_process(false);
        world->player->set_global_position({0.0f, 1.0f, 0.0f});
        weather = world->zone->add_new<QNWeather>();
        ASSERT_EQ(weather->world.get(), world);
        QNV151Performance::set_current(tree, 3);
        set_time(0.0);
    }

    void set_time(double t) { game->state["world_time"] = t; }
    engine::DirectionalLight3D& sun() { return *world->sun.get(); }
    engine::Environment& env() { return *world->environment->environment; }
    // A wide slab whose underside lies `above` metres over the player's feet.
    void roof(float above) {
        const glm::vec3 p = world->player->global_position();
        QNVisual::collider(world->zone.get(), p + glm::vec3(0.0f, above + 0.25f, 0.0f), {20.0f, 0.5f, 20.0f});
    }
    // Frames of dt for the given seconds.
    // Frames of a sixteenth of a second add up to the quarter-second updates exactly.
    void run(double seconds, double dt = 0.0625) {
        for (double t = 0.0; t < seconds - 1e-9; t += dt) {
            weather->advance(dt);
        }
    }
};

// What one frame leaves of the lights.
struct Lights {
    float energy;
    Color color;
    glm::vec3 rotation;
    float ambient;
    Color background;
    Color fog;
};

TEST_F(WeatherTest, ALongFrameMovesTheLightsNoFurtherThanATenthOfASecond) {
    // From a dark start at midnight's positions towards noon's targets.
    const auto one_frame = [this](double dt) {
        sun().light_energy = 0.0f;
        sun().light_color = Color::hex("000000");
        sun().set_rotation({glm::radians(-20.0f), glm::radians(100.0f), 0.0f});
        env().ambient_light_energy = 0.0f;
        env().background_color = Color::hex("000000");
        weather->advance(dt);
        return Lights{sun().light_energy,         sun().light_color,      sun().rotation(),
                      env().ambient_light_energy, env().background_color, env().fog_light_color};
    };
    const Lights tenth = one_frame(0.1);
    const Lights half = one_frame(0.5);
    EXPECT_FLOAT_EQ(half.energy, tenth.energy);
    EXPECT_FLOAT_EQ(half.ambient, tenth.ambient);
    EXPECT_TRUE(same_color(half.color, tenth.color, 1e-6f));
    EXPECT_TRUE(same_color(half.background, tenth.background, 1e-6f));
    EXPECT_NEAR(half.rotation.x, tenth.rotation.x, 1e-5);
    EXPECT_NEAR(half.rotation.y, tenth.rotation.y, 1e-5);
    // The capped rates themselves: 0.18 and 0.06 a second.
    EXPECT_NEAR(tenth.energy, 0.018, 1e-6);
    EXPECT_NEAR(tenth.ambient, 0.006, 1e-6);
    // The colours blend by 1 - e^(-0.11) of the way; the fog takes the background's colour.
    const float blend = 1.0f - std::exp(-0.11f);
    EXPECT_TRUE(same_color(tenth.background, Color::hex("000000").lerp(Color::hex("b4d4c4"), blend), 0.003f));
    EXPECT_TRUE(same_color(tenth.fog, tenth.background, 1e-6f));
    EXPECT_TRUE(same_color(tenth.color, Color::hex("000000").lerp(Color::hex("fff3dc"), blend), 0.003f));
}

TEST_F(WeatherTest, TheSunSettlesOnTheDaysAnglesAndColours) {
    const struct {
        double time;
        float pitch_deg;
        float heading_deg;
        const char* sun_color;
        float energy;
    } cases[] = {
        {0.0, -65.0f, 10.0f, "fff3dc", 0.63f},
        // At dusk the light stays 12 degrees up.
        {180.0, -12.0f, 55.0f, "", 0.13f + 0.5f * 0.15f},
        {360.0, -65.0f, 100.0f, "9ab5e0", 0.13f},
    };
    for (const auto& c : cases) {
        set_time(c.time);
        // Many frames at a still world time: everything settles on its target.
        run(60.0, 0.1);
        const glm::vec3 r = sun().rotation();
        EXPECT_NEAR(glm::degrees(r.x), c.pitch_deg, 0.05) << c.time;
        EXPECT_NEAR(glm::degrees(r.y), c.heading_deg, 0.05) << c.time;
        EXPECT_NEAR(sun().light_energy, c.energy, 1e-4) << c.time;
        if (*c.sun_color != '\0') {
            EXPECT_TRUE(same_color(sun().light_color, Color::hex(c.sun_color), 0.003f)) << c.time;
        }
    }
}

TEST_F(WeatherTest, TheSunTurnsTheShorterWayRound) {
    const double blend = 1.0 - std::exp(-0.11);
    const struct {
        const char* what;
        float start_deg;
        double time;
        double heading_deg; // after one frame of 0.1 s
    } cases[] = {
        // Just after dawn the target jumps from about 145 to -35 degrees: the way down through 0 is 179.5
        // degrees, the way up through 180 would be 180.5.
        {"at dawn", 144.75f, 541.0, 144.75 - 179.5 * blend},
        // A light left at -170 heads for midnight's 100 degrees by 90 degrees down through -180, not 270 up.
        {"across the half turn", -170.0f, 360.0, -170.0 - 90.0 * blend},
        {"within the half turn", 0.0f, 360.0, 100.0 * blend},
    };
    for (const auto& c : cases) {
        sun().set_rotation({glm::radians(-40.0f), glm::radians(c.start_deg), 0.0f});
        set_time(c.time);
        weather->advance(0.1);
        double after = glm::degrees(sun().rotation().y);
        // The same direction whichever way round the angle reads back.
        double d = std::remainder(after - c.heading_deg, 360.0);
        EXPECT_NEAR(d, 0.0, 0.1) << c.what << ": " << after;
    }
}

TEST_F(WeatherTest, CavesDimTheSunExceptInAnArenaMatch) {
    // Deep inside cave 0 the sun heads for a seventh of its strength; an arena match counts as outside.
    world->player->set_global_position({-147.0f, 8.0f, -70.0f});
    ASSERT_EQ(QNV11Caves::inside(0, world->player->global_position()), 1.0);
    auto* arena = tree.find<V10Arena>();
    ASSERT_NE(arena, nullptr);
    const struct {
        bool match;
        float energy;
    } cases[] = {{false, static_cast<float>(0.63 * 0.13)}, {true, 0.63f}};
    for (const auto& c : cases) {
        arena->local_active = c.match;
        run(10.0, 0.1);
        EXPECT_NEAR(sun().light_energy, c.energy, 1e-4) << c.match;
        EXPECT_NEAR(env().ambient_light_energy, c.match ? 0.30f : 0.18f, 1e-4) << c.match;
    }
    arena->local_active = false;
}

TEST_F(WeatherTest, NothingMovesUnlessTheGameRuns) {
    sun().light_energy = 0.0f;
    for (const auto& [started, paused] : {std::pair{false, false}, std::pair{true, true}}) {
        game->started = started;
        game->paused = paused;
        run(1.0);
        EXPECT_EQ(sun().light_energy, 0.0f) << started << paused;
        EXPECT_EQ(weather->clock, 0.0) << started << paused;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Rain and lightning

struct RainCase {
    const char* what;
    double time;
    int profile;
    float roof_above; // 0: no roof
    bool rains;
};

const std::vector<RainCase> RAIN = {
    {"a storm in the open on profile 3", 200.0, 3, 0.0f, true},
    {"a storm in the open on profile 2", 200.0, 2, 0.0f, true},
    {"profile 1", 200.0, 1, 0.0f, false},
    {"profile 0", 200.0, 0, 0.0f, false},
    {"under a roof", 200.0, 3, 4.0f, false},
    {"under a roof high up", 200.0, 3, 16.0f, false},
    {"a roof beyond the ray's reach", 200.0, 3, 17.5f, true},
    {"calm weather at 180 s", 180.0, 3, 0.0f, false},
};

TEST_F(WeatherTest, RainFallsInStormsOnTheHigherProfilesWithNoRoofOverThePlayer) {
    for (const RainCase& c : RAIN) {
        SCOPED_TRACE(c.what);
        // A fresh zone each time: the last case's roof goes with its zone.
        if (engine::Node3D* old = world->zone.get()) {
            world->remove_child(old);
        }
        world->zone.reset(world->add_new<engine::Node3D>("Zone"));
        world->player.reset(world->zone->add_new<QNPlayer>());
        world->player->set_physics_process(false);
        world->player->set_global_position({0.0f, 1.0f, 0.0f});
        weather = world->zone->add_new<QNWeather>();
        if (c.roof_above > 0.0f) {
            roof(c.roof_above);
        }
        QNV151Performance::set_current(tree, c.profile);
        set_time(c.time);
        // A frame short of the first slow update decides nothing yet.
        run(0.1875);
        EXPECT_FALSE(weather->raining);
        EXPECT_FALSE(weather->rain->is_emitting());
        run(0.0625);
        EXPECT_EQ(weather->raining, c.rains);
        EXPECT_EQ(weather->rain->is_emitting(), c.rains);
        // The first rainy slow update brings the first bolt.
        EXPECT_EQ(weather->strikes, c.rains ? 1 : 0);
    }
}

TEST_F(WeatherTest, AStormDimsTheSunEvenWhereItDoesNotRain) {
    // The third storm of the day comes in the morning.
    QNV151Performance::set_current(tree, 0);
    set_time(700.0);
    run(10.0, 0.1);
    EXPECT_FALSE(weather->raining);
    EXPECT_NEAR(sun().light_energy, 0.63 * 0.65, 1e-4);
}

TEST_F(WeatherTest, BoltsComeSixteenToTwentyEightSecondsApartAndFadeAway) {
    set_time(200.0);
    std::vector<double> strikes;
    double now = 0.0;
    for (int frame = 0; frame < 16 * 300; ++frame) {
        const int before = weather->strikes;
        weather->advance(0.0625);
        now += 0.0625;
        if (weather->strikes > before) {
            strikes.push_back(now);
        }
    }
    ASSERT_GE(strikes.size(), 10u);
    EXPECT_DOUBLE_EQ(strikes.front(), 0.25);
    for (size_t i = 1; i < strikes.size(); ++i) {
        const double gap = strikes[i] - strikes[i - 1];
        // The timer counts down only at the slow updates, a quarter of a second apart.
        EXPECT_GE(gap, 16.0 - 1e-6) << i;
        EXPECT_LE(gap, 28.0 + 0.25 + 1e-6) << i;
    }
}

TEST_F(WeatherTest, ABoltStandsEastAndNorthOfThePlayerAndIsFreedWhenFaded) {
    world->player->set_global_position({5.0f, 2.0f, 7.0f});
    set_time(200.0);
    run(0.25);
    ASSERT_EQ(weather->strikes, 1);
    engine::NodeRef<engine::MeshInstance3D> bolt = weather->last_bolt;
    engine::MeshInstance3D* node = bolt.get();
    ASSERT_NE(node, nullptr);
    // A rod from 28 m above (45, 2, -38) down to it: its centre halfway.
    const glm::vec3 centre = node->global_position();
    EXPECT_NEAR(centre.x, 45.0f, 1e-4);
    EXPECT_NEAR(centre.y, 2.0f + 14.0f, 1e-4);
    EXPECT_NEAR(centre.z, -38.0f, 1e-4);
    EXPECT_EQ(node->cast_shadow, engine::ShadowCasting::Off);
    auto material = std::dynamic_pointer_cast<engine::StandardMaterial>(node->material_override);
    ASSERT_NE(material, nullptr);
    EXPECT_NE(material, QNVisual::mat(Color(0.55f, 0.68f, 0.81f), 0.15f)) << "its own copy";
    EXPECT_TRUE(same_color(material->albedo_color, Color(0.55f, 0.68f, 0.81f), 1e-6f));
    EXPECT_EQ(material->transparency, engine::Transparency::Alpha);
    EXPECT_TRUE(material->emission_enabled);
    EXPECT_FLOAT_EQ(material->albedo_color.a, 1.0f);
    // It fades with the frames of the tree, paused or not by the weather.
    auto* fade = node->find_child_of_type<engine::Tween>(false);
    ASSERT_NE(fade, nullptr);
    fade->advance(0.6);
    EXPECT_NEAR(material->albedo_color.a, 0.5f, 1e-5f);
    fade->advance(0.55);
    EXPECT_NE(bolt.get(), nullptr) << "still fading at 1.15 s";
    fade->advance(0.05);
    EXPECT_FLOAT_EQ(material->albedo_color.a, 0.0f);
    tree.step(0.0); // the frame's end frees it
    EXPECT_EQ(bolt.get(), nullptr);
    EXPECT_EQ(weather->last_bolt.get(), nullptr);
}

TEST_F(WeatherTest, TheRainIsOneEmitterOfFaintDropsThatFollowsThePlayerTenMetresUp) {
    engine::Particles3D* rain = weather->rain.get();
    ASSERT_NE(rain, nullptr);
    EXPECT_EQ(rain->get_parent(), weather);
    EXPECT_FALSE(rain->is_emitting());
    EXPECT_EQ(rain->amount, 96);
    EXPECT_EQ(rain->lifetime, 1.0);
    EXPECT_EQ(rain->preprocess, 0.6);
    EXPECT_EQ(rain->emission_box_extents, glm::vec3(7.0f, 0.2f, 7.0f));
    EXPECT_EQ(rain->direction, glm::vec3(0.12f, -1.0f, 0.08f));
    EXPECT_EQ(rain->spread_degrees, 5.0f);
    EXPECT_EQ(rain->gravity, glm::vec3(0.0f, -8.0f, 0.0f));
    EXPECT_EQ(rain->initial_velocity_min, 11.0f);
    EXPECT_EQ(rain->initial_velocity_max, 14.0f);
    EXPECT_EQ(rain->cast_shadow, engine::ShadowCasting::Off);
    ASSERT_NE(rain->draw_mesh(), nullptr);
    EXPECT_NEAR(rain->draw_mesh()->aabb().size.y, 0.35f, 1e-5f);
    auto* drop = dynamic_cast<engine::StandardMaterial*>(rain->material_override.get());
    ASSERT_NE(drop, nullptr);
    EXPECT_TRUE(same_color(drop->albedo_color, Color(0.53f, 0.7f, 0.8f), 1e-6f));
    EXPECT_FLOAT_EQ(drop->albedo_color.a, 0.45f);
    EXPECT_TRUE(drop->is_transparent());

    world->player->set_global_position({3.0f, 4.0f, -2.0f});
    weather->advance(0.05);
    const glm::vec3 at = rain->global_position();
    EXPECT_NEAR(at.x, 3.0f, 1e-5);
    EXPECT_NEAR(at.y, 14.0f, 1e-5);
    EXPECT_NEAR(at.z, -2.0f, 1e-5);
}

// The thunder's sound, on the dummy audio driver; skipped where no device opens.
class Thunder : public WeatherTest {
protected:
    std::shared_ptr<engine::AudioDevice> device;
    // The players of "Impact" asked for, as they are added (their volume and pitch are set just after).
    std::vector<engine::NodeRef<engine::AudioPlayer>> impacts;

    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_NO_FATAL_FAILURE(WeatherTest::SetUp());
        device = engine::AudioDevice::open();
        if (!device) {
            GTEST_SKIP() << "no audio device";
        }
        game->sounds["Impact"] = engine::Sound::load(engine::asset_path("assets/audio/Impact.wav"));
        ASSERT_NE(game->sounds["Impact"], nullptr);
        tree.node_added.connect(game->life(), [this](engine::Node* node) {
            auto* player = dynamic_cast<engine::AudioPlayer*>(node);
            if (player != nullptr && node->get_parent() == game && player->sound() == game->sounds["Impact"]) {
                impacts.emplace_back(player);
            }
        });
    }
};

TEST_F(Thunder, EachBoltSoundsImpactLowAndDeep) {
    set_time(200.0);
    run(0.25);
    ASSERT_EQ(weather->strikes, 1);
    ASSERT_EQ(impacts.size(), 1u);
    ASSERT_NE(impacts[0].get(), nullptr);
    EXPECT_DOUBLE_EQ(impacts[0]->volume_db, -23.0);
    EXPECT_DOUBLE_EQ(impacts[0]->pitch, 0.45);
    // No storm, no thunder.
    set_time(100.0);
    run(40.0, 0.25);
    EXPECT_EQ(impacts.size(), 1u);
}

// ---------------------------------------------------------------------------------------------------------
// The swimming splash

TEST_F(WeatherTest, ASwimmerFasterThanOneMetreASecondSplashesAtMostEveryPointSixFiveSeconds) {
    // In the river of era 0, whose level is known to the water queries.
    tree.service<QNTerrainState>().water_era = 0;
    const glm::vec3 river{111.0f, 0.0f, 0.0f};
    const double level = QNWaters::water_level(tree, glm::dvec3(river));
    ASSERT_GT(level, -999.0);
    ASSERT_EQ(QNWaters::water_level(tree, glm::dvec3(0.0)), -1000.0);
    const struct {
        const char* what;
        bool swimming;
        float speed;
        int splashes; // in 2 s of 0.1 s frames
        glm::vec3 at;
    } cases[] = {
        {"standing still in the water", true, 0.0f, 0, river},
        {"slower than 1 m/s", true, 0.9f, 0, river},
        {"exactly 1 m/s", true, 1.0f, 0, river},
        {"swimming on", true, 1.5f, 3, river},
        {"running on land", false, 4.0f, 0, river},
        // A swimming flag with no water under it throws nothing at the bottom of the world.
        {"swimming where there is no water", true, 2.0f, 0, {0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        const size_t earlier = testing_env::bursts(*world).size();
        weather->splash_clock = 0.0;
        world->player->set_global_position(c.at);
        world->player->swimming = c.swimming;
        world->player->velocity = {c.speed, 0.0f, 0.0f};
        double now = 0.0;
        std::vector<double> at;
        for (int frame = 0; frame < 20; ++frame) {
            const size_t before = testing_env::bursts(*world).size();
            weather->advance(0.1);
            now += 0.1;
            if (testing_env::bursts(*world).size() > before) {
                at.push_back(now);
            }
        }
        EXPECT_EQ(static_cast<int>(at.size()), c.splashes) << c.what;
        for (size_t i = 1; i < at.size(); ++i) {
            EXPECT_GE(at[i] - at[i - 1], 0.65 - 1e-9) << c.what;
        }
        const std::vector<testing_env::Burst> thrown = testing_env::bursts(*world);
        for (size_t k = earlier; k < thrown.size(); ++k) {
            const testing_env::Burst& call = thrown[k];
            EXPECT_EQ(call.count, 3u) << c.what;
            EXPECT_NEAR(call.pos.x, river.x, 1e-5) << c.what;
            EXPECT_NEAR(call.pos.y, level + 0.1, 1e-5) << c.what;
            EXPECT_NEAR(call.pos.z, river.z, 1e-5) << c.what;
        }
    }
}

} // namespace
