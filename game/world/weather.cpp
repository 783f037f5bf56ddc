// QNWeather — the day's targets, the frame's capped moves of the lights, the splash, the rain and the lightning.
#include "game/world/weather.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/scene_tree.h"
#include "engine/physics/physics_space.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/tween.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/geometry/v151_performance.h"
#include "game/geometry/visual.h"
#include "game/player/player.h"
#include "game/scenery/v11_caves.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/waters.h"
#include "game/world/world.h"

namespace {

using game_context::game_of;
using QNTerrain::L;

const engine::Color NIGHT_SKY = engine::Color::hex("172941");
const engine::Color DAY_SKY = engine::Color::hex("b4d4c4");
const engine::Color NIGHT_SUN = engine::Color::hex("9ab5e0");
const engine::Color DAY_SUN = engine::Color::hex("fff3dc");
const engine::Color DROP_COLOR(0.53f, 0.7f, 0.8f);
const engine::Color SPLASH_COLOR = engine::Color::hex("abe0eb");
const engine::Color BOLT_COLOR = engine::Color::hex("8fadd0");
const engine::Color BOLT_MATERIAL_COLOR(0.55f, 0.68f, 0.81f);
constexpr float BOLT_GLOW = 0.15f;

double frac(double v) {
    return v - std::floor(v);
}

// A gap of at most one step returns the target itself, so the value lands on it instead of
// swinging around it. Otherwise it moves by exactly one step: from 0.63 towards 0.13 with a step
// of 0.018 gives 0.612.
double move_toward(double from, double to, double most) {
    return std::abs(to - from) <= most ? to : from + std::copysign(most, to - from);
}

// From a towards b by t, along the shorter way round the circle.
double turn_toward(double a, double b, double t) {
    const double two_pi = glm::two_pi<double>();
    double d = std::fmod(b - a, two_pi);
    // The remainder keeps its sign and stays within one full turn, so a single correction is
    // enough. From 350 to 10 degrees the difference of -340 becomes +20.
    if (d > glm::pi<double>()) {
        d -= two_pi;
    } else if (d < -glm::pi<double>()) {
        d += two_pi;
    }
    // The result is not wrapped into one turn; the remainder taken on the next call absorbs any
    // surplus.
    return a + d * t;
}

} // namespace

IlluminationTargets QNWeather::illumination_targets(double time, double storm, double cave) {
    IlluminationTargets t;
    // The quarter offset puts world time 0 at noon; 180 s is dusk, 360 s midnight and 540 s dawn.
    t.phase = frac(time / DAY_SECONDS + 0.25);
    t.elevation = std::sin(glm::two_pi<double>() * t.phase);
    // Daylight is full from an elevation of 0.5 up and reaches 0 only at about -0.09, so some
    // light lingers after the sun crosses the horizon.
    t.daylight = std::clamp(1.7 * t.elevation + 0.15, 0.0, 1.0);
    // Storm and cave multiply, so they stack: noon gives 0.63, a storm makes it about 0.41, and a
    // cave during that storm about 0.05.
    t.sun = L(0.13, 0.63, t.daylight) * L(1.0, 0.65, storm) * L(1.0, 0.13, cave);
    // A cave replaces the ambient value instead of scaling it: deep inside it is 0.18 at any hour.
    // The storm has no part in it.
    t.ambient = L(L(0.22, 0.30, t.daylight), 0.18, cave);
    t.sky = NIGHT_SKY.lerp(DAY_SKY, static_cast<float>(t.daylight));
    return t;
}

double QNWeather::storm_at(double time) {
    // This is a hard switch: 420 s gives 0 and 421 s gives 1. The gradual change on screen comes
    // from the capped steps in move_lights.
    return std::fmod(time, STORM_CYCLE) > STORM_AFTER ? 1.0 : 0.0;
}

QNWeather::QNWeather() : engine::Node3D("QNWeather") {
    build_rain();
}

void QNWeather::build_rain() {
    auto* emitter = add_new<engine::Particles3D>("Rain");
    emitter->amount = RAIN_DROPS;
    emitter->lifetime = RAIN_LIFETIME;
    emitter->preprocess = RAIN_RUN_AHEAD;
    emitter->emission_box_extents = RAIN_BOX;
    emitter->direction = RAIN_DIRECTION;
    emitter->spread_degrees = RAIN_SPREAD;
    emitter->gravity = RAIN_GRAVITY;
    emitter->initial_velocity_min = RAIN_SPEED_MIN;
    emitter->initial_velocity_max = RAIN_SPEED_MAX;
    emitter->cast_shadow = engine::ShadowCasting::Off;
    emitter->set_draw_mesh(engine::Mesh::box(DROP_SIZE));
    emitter->material_override = QNVisual::mat(DROP_COLOR, 0.0f, DROP_OPACITY);
    emitter->set_emitting(false);
    rain = emitter;
}

void QNWeather::_enter_tree() {
    // The nearest QNWorld ancestor wins. Without one the reference stays unset and advance does
    // nothing.
    for (engine::Node* up = get_parent(); up != nullptr; up = up->get_parent()) {
        if (auto* root = dynamic_cast<QNWorld*>(up)) {
            world = root;
            break;
        }
    }
}

void QNWeather::_process(double delta) {
    advance(delta);
}

void QNWeather::advance(double delta) {
    QNWorld* w = world.get();
    const Game* game = game_of(*this);
    // The helpers called below dereference the world and the player without checks of their own,
    // so this test must stay ahead of them.
    if (w == nullptr || game == nullptr || !game->started || game->paused || w->player.get() == nullptr) {
        return;
    }
    // Only the lights use the capped step; the clocks count the full delta. After a 0.5 s hitch
    // the sun's energy moves by at most 0.018.
    const double step = std::min(delta, MAX_STEP);
    clock += delta;
    splash_clock = std::max(0.0, splash_clock - delta);
    splash();
    const double time = engine::float_field(game->state, "world_time");
    const double storm = storm_at(time);
    move_lights(illumination_targets(time, storm, cave_factor()), step);
    if (engine::Particles3D* emitter = rain.get()) {
        // The emitter follows the player in dry weather too, so rain is already in place when it
        // is switched on.
        emitter->set_global_position(w->player->global_position() + glm::vec3(0.0f, RAIN_HEIGHT, 0.0f));
    }
    if (clock >= SLOW_PERIOD) {
        // The whole gathered time is handed on, not the nominal period, so the lightning countdown
        // does not lag at low frame rates.
        const double elapsed = clock;
        clock = 0.0;
        slow_update(elapsed, storm);
    }
}

void QNWeather::splash() {
    QNWorld& w = *world.get();
    QNPlayer& p = *w.player.get();
    if (!p.swimming || glm::length(p.velocity) <= SPLASH_SPEED || splash_clock > 0.0) {
        return;
    }
    // The wait starts before the water is looked up, so a failed lookup is not repeated every
    // frame either.
    splash_clock = SPLASH_PERIOD;
    const glm::vec3 at = p.global_position();
    const double level = QNWaters::water_level(*get_tree(), glm::dvec3(at));
    if (level <= QNV42Surface::DRY) {
        return; // a swimming flag left over from water that is no longer there
    }
    w.burst({at.x, static_cast<float>(level + 0.1), at.z}, SPLASH_COLOR, SPLASH_COUNT);
}

double QNWeather::cave_factor() const {
    // An active arena overrides the caves, even where its position would count as inside one.
    if (const auto* arena = engine::find<V10Arena>(*this); arena != nullptr && arena->local_active) {
        return 0.0;
    }
    const int era = get_tree()->service<QNTerrainState>().water_era;
    return std::clamp(QNV11Caves::inside(era, world->player->global_position()), 0.0, 1.0);
}

void QNWeather::move_lights(const IlluminationTargets& targets, double step) {
    QNWorld& w = *world.get();
    // The exponential makes the blend independent of the frame rate: two steps of 0.05 s leave the
    // same remainder as one of 0.1 s, which covers about 10% of the gap.
    const double blend = 1.0 - std::exp(-BLEND_RATE * step);
    const auto b = static_cast<float>(blend);
    if (engine::DirectionalLight3D* sun = w.sun.get()) {
        sun->light_energy = static_cast<float>(move_toward(sun->light_energy, targets.sun, SUN_RATE * step));
        sun->light_color = sun->light_color.lerp(NIGHT_SUN.lerp(DAY_SUN, static_cast<float>(targets.daylight)), b);
        const glm::vec3 r = sun->rotation();
        // The absolute elevation keeps the light coming from above at night: midnight aims 65
        // degrees down just like noon, and the horizon is held at 12.
        const double pitch = -glm::radians(std::max(MIN_PITCH_DEG, std::abs(targets.elevation) * PITCH_SPAN_DEG));
        // The heading runs from -35 to 145 degrees over a day and jumps back at dawn; turn_toward
        // spreads that half turn over many frames.
        const double heading = glm::radians(HEADING_START_DEG + 180.0 * targets.phase);
        sun->set_rotation({static_cast<float>(turn_toward(r.x, pitch, blend)),
                           static_cast<float>(turn_toward(r.y, heading, blend)), r.z});
    }
    if (engine::WorldEnvironment* node = w.environment.get(); node != nullptr && node->environment) {
        engine::Environment& env = *node->environment;
        env.ambient_light_energy =
            static_cast<float>(move_toward(env.ambient_light_energy, targets.ambient, AMBIENT_RATE * step));
        env.background_color = env.background_color.lerp(targets.sky, b);
        // The fog copies the blended colour, not the target, so the two match at every step.
        env.fog_light_color = env.background_color;
    }
}

bool QNWeather::roof_over_player() const {
    engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(*world.get());
    if (space == nullptr) {
        return false;
    }
    const glm::vec3 from = world->player->global_position() + glm::vec3(0.0f, ROOF_FROM, 0.0f);
    // Looking at the static world alone keeps bodies on other layers from counting as a roof.
    return static_cast<bool>(space->intersect_ray(from, from + glm::vec3(0.0f, ROOF_REACH, 0.0f), WORLD_LAYER));
}

void QNWeather::slow_update(double elapsed, double storm) {
    // The ray comes last, so it is cast only when the storm and the profile already allow rain.
    raining = storm >= 1.0 && QNV151Performance::current(*get_tree()) >= RAIN_PROFILE && !roof_over_player();
    set_rain_emitting(raining);
    if (!raining) {
        return;
    }
    // The countdown runs only while it rains and keeps its rest through dry spells. It starts at
    // 0, so the first rainy update strikes at once.
    lightning -= elapsed;
    if (lightning <= 0.0) {
        lightning = rng.range_float(LIGHTNING_MIN, LIGHTNING_MAX);
        strike();
    }
}

void QNWeather::set_rain_emitting(bool on) {
    if (engine::Particles3D* emitter = rain.get()) {
        emitter->set_emitting(on);
    }
}

void QNWeather::strike() {
    if (Game* game = game_of(*this)) {
        game->sound("Impact", THUNDER_DB, THUNDER_PITCH);
    }
    // The bolt's foot is level with the player; the terrain height there is not consulted.
    const glm::vec3 ground = world->player->global_position() + BOLT_OFFSET;
    engine::MeshInstance3D* bolt =
        QNVisual::segment(this, ground + glm::vec3(0.0f, BOLT_HEIGHT, 0.0f), ground, BOLT_THICKNESS, BOLT_COLOR);
    if (bolt == nullptr) {
        return;
    }
    // The fade changes the material's alpha, so it works on a copy and leaves the one from mat as
    // it was.
    auto material = QNVisual::mat(BOLT_MATERIAL_COLOR, BOLT_GLOW)->copy();
    material->transparency = engine::Transparency::Alpha;
    bolt->material_override = material;
    bolt->cast_shadow = engine::ShadowCasting::Off;
    engine::Tween::on(*bolt).alpha(material, 1.0f, 0.0f, BOLT_FADE).free_when_done(bolt);
    ++strikes;
    last_bolt = bolt;
}
