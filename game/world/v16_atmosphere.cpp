// QNV16Atmosphere — the wind, the clouds, the leaves and dust, the fog and the water reflection probe.
#include "game/world/v16_atmosphere.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/scene_tree.h"
#include "engine/physics/physics_space.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/multimesh.h"
#include "engine/scene3d/reflection_probe.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/geometry/surface_shaders.h"
#include "game/geometry/v151_performance.h"
#include "game/player/player.h"
#include "game/scenery/detail.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/waters.h"
#include "game/world/weather.h"
#include "game/world/world.h"

namespace {

using game_context::game_of;

// The remainder of a by b taken between 0 and b, also for negative a.
double wrap(double a, double b) {
    // fmod keeps the sign of a, so a negative remainder is moved up by one period: wrap(-1, 4.3)
    // gives 3.3. The result lies in the stated range only for a positive b.
    const double r = std::fmod(a, b);
    return r < 0.0 ? r + b : r;
}

int profile_index(int profile) {
    // Callers index their tables with this, so a profile of -1 reads entry 0 and one of 7 reads
    // entry 3 instead of making at() throw.
    return std::clamp(profile, 0, 3);
}

engine::Color tint_color(const glm::vec4& tint) {
    return {tint.r, tint.g, tint.b, tint.a};
}

// Shows the first count instances of a pool with their transforms.
template <typename Place> void show_pool(engine::MultiMeshInstance3D* pool, int count, Place place) {
    if (pool == nullptr || !pool->multimesh) {
        return;
    }
    engine::MultiMesh& mm = *pool->multimesh;
    // The pool's instances are allocated once in particles(), so a larger request is cut to that
    // size.
    count = std::clamp(count, 0, mm.instance_count());
    for (int i = 0; i < count; ++i) {
        mm.set_instance_transform(i, place(i));
    }
    // Instances past the count keep their old transforms but are not drawn. A count of 0 skips the
    // loop and hides the whole pool.
    mm.visible_instance_count = count;
}

} // namespace

double QNV16Atmosphere::wind_at(double t) {
    // The two sines move the sum between -0.30 and 1.0, and the clamp turns the negative stretch
    // into calm. At t = 0 the strength is 0.35.
    return std::clamp(0.35 + 0.45 * std::sin(0.023 * t) + 0.20 * std::sin(0.067 * t), 0.0, 1.0);
}

double QNV16Atmosphere::wind() {
    const Game* game = engine::find<Game>();
    // With no game found the time counts as 0, which gives a wind of 0.35.
    return wind_at(game != nullptr ? engine::float_field(game->state, "world_time") : 0.0);
}

double QNV16Atmosphere::fog_density(int era, double t) {
    const double k = era <= 1 ? FOG_EARLY : FOG_LATE;
    // The sine is mapped to 0..1, so the density swings between FOG_BASE and FOG_BASE + k and
    // never falls below the base for a positive k. One swing takes about 898 units of t.
    return FOG_BASE + k * (0.5 + 0.5 * std::sin(0.007 * t));
}

glm::vec4 QNV16Atmosphere::cloud_tint(double daylight) {
    const auto d = static_cast<float>(std::clamp(daylight, 0.0, 1.0));
    // A straight blend per component, alpha included: 0 gives the night tint, 1 the day tint.
    // Clamping first keeps it from overshooting either.
    return NIGHT_CLOUD + (DAY_CLOUD - NIGHT_CLOUD) * d;
}

int QNV16Atmosphere::leaf_count(int profile) {
    return LEAVES_BY_PROFILE.at(static_cast<size_t>(profile_index(profile)));
}

int QNV16Atmosphere::dust_count(int profile) {
    return DUST_BY_PROFILE.at(static_cast<size_t>(profile_index(profile)));
}

bool QNV16Atmosphere::dust_time(double t) {
    // Each cycle starts with a quiet stretch of DUST_AFTER; the dust may show for the remainder of
    // the cycle.
    return wrap(t, DUST_CYCLE) > DUST_AFTER;
}

engine::Transform3D QNV16Atmosphere::leaf_transform(const glm::vec3& p, int i, double t, double strength) {
    const double n = i;
    // The place of a leaf follows from its index, the time and the wind alone, so no state is kept
    // per leaf. The 2.31 n term spreads the leaves along the path.
    const double phi = t * (0.6 + strength) + 2.31 * n;
    // Around p, x runs from -13 to 13, y from 1.2 to 5.5 and z from -10 to 10, with x and y
    // jumping back at the end of their range. Leaf 0 at t = 0 sits at (-13, 1.2, 0).
    const glm::dvec3 offset{wrap(1.7 * phi + n, 26.0) - 13.0, 1.2 + wrap(0.74 * n + 0.17 * t, 4.3),
                            10.0 * std::sin(0.19 * phi + n)};
    const glm::quat turn = engine::quat_from_euler(glm::vec3(glm::dvec3(0.7 * phi, phi, 0.31 * phi)));
    return engine::Transform3D::from(p + glm::vec3(offset), turn, glm::vec3(1.0f));
}

engine::Transform3D QNV16Atmosphere::dust_transform(const glm::vec3& centre, int i, double t, float yaw) {
    const double n = i;
    // Rise drives the whole funnel: as it goes from 0 to 3.2, the height goes from 0.3 to 3.5, the
    // radius from 0.35 to about 1.73 and the scale from 0.55 to 1.83. Then the particle starts
    // again at the foot.
    const double rise = wrap(0.5 * t + 0.13 * n, 3.2);
    const double phi = 2.0 * t + 0.71 * n;
    const double radius = 0.35 + 0.43 * rise;
    const glm::dvec3 offset{std::cos(phi) * radius, 0.3 + rise, std::sin(phi) * radius};
    const glm::quat turn = engine::quat_from_euler({0.0f, -yaw, static_cast<float>(0.2 * phi)});
    return engine::Transform3D::from(centre + glm::vec3(offset), turn,
                                     glm::vec3(static_cast<float>(0.55 + 0.4 * rise)));
}

QNV16Atmosphere::QNV16Atmosphere() : engine::Node3D("V16Atmosphere") {}

// Until this has run, w is empty and advance() returns at once. The world's zone and interactables
// must be filled beforehand, because gather_trees reads them at the end and the per-frame update
// does not refresh the list.
void QNV16Atmosphere::setup(QNWorld& world) {
    w = &world;
    const std::shared_ptr<engine::Shader> cloud_shader = SurfaceShaders::clouds();
    for (size_t layer = 0; layer < clouds.size(); ++layer) {
        auto* plane = add_new<engine::MeshInstance3D>("Clouds" + std::to_string(layer));
        plane->mesh = engine::Mesh::plane(glm::vec2(CLOUD_SIZE));
        plane->cast_shadow = engine::ShadowCasting::Off;
        // The layers share one shader, but each has its own material, since the layer parameter
        // differs between them.
        auto material = std::make_shared<engine::ShaderMaterial>(cloud_shader);
        material->set_shader_parameter("tint", tint_color(DEFAULT_CLOUD));
        material->set_shader_parameter("layer", static_cast<float>(CLOUD_LAYERS.at(layer)));
        plane->material_override = std::move(material);
        plane->set_position({0.0f, CLOUD_HEIGHTS.at(layer), 0.0f});
        clouds.at(layer) = plane;
    }
    leaves = particles(LEAF_POOL, false);
    dust = particles(DUST_POOL, true);
    auto* reflection = add_new<engine::ReflectionProbe>("WaterReflection");
    reflection->size = PROBE_SIZE;
    reflection->origin_offset = {0.0f, PROBE_ORIGIN_OFFSET, 0.0f};
    reflection->box_projection = true;
    reflection->max_distance = PROBE_MAX_DISTANCE;
    reflection->cull_mask = PROBE_LAYERS;
    reflection->intensity = PROBE_INTENSITY;
    // The probe captures on request rather than continuously, and it starts hidden; place_probe
    // shows it when there is water nearby.
    reflection->update_mode = engine::ProbeUpdate::Once;
    reflection->hide();
    probe = reflection;
    gather_trees(world);
}

engine::MultiMeshInstance3D* QNV16Atmosphere::particles(int count, bool is_dust) {
    auto* pool = add_new<engine::MultiMeshInstance3D>(is_dust ? "Dust" : "Leaves");
    pool->cast_shadow = engine::ShadowCasting::Off;
    auto mm = std::make_shared<engine::MultiMesh>();
    mm->mesh = engine::Mesh::quad(is_dust ? DUST_SIZE : LEAF_SIZE);
    mm->set_instance_count(std::max(count, 0));
    // Nothing is drawn until show_pool has written transforms and raised this count.
    mm->visible_instance_count = 0;
    pool->multimesh = std::move(mm);
    auto material = std::make_shared<engine::ShaderMaterial>(SurfaceShaders::spots());
    material->set_shader_parameter("dust", is_dust);
    pool->material_override = std::move(material);
    return pool;
}

void QNV16Atmosphere::gather_trees(QNWorld& world) {
    // Clearing first lets a repeated call replace the list instead of doubling it.
    trees.clear();
    if (engine::Node3D* zone = world.zone.get(); zone != nullptr && zone->has_meta("v16_trees")) {
        for (const engine::Variant& row : zone->get_meta("v16_trees")) {
            trees.push_back(glm::vec3(engine::to_vec3(row)));
        }
    }
    for (const NodeEntry& entry : world.interactables) {
        engine::Node3D* node = entry.node.get();
        // Wood interactables count as trees beside the zone's own rows. Their positions are copied
        // now, and entries whose node is gone are skipped.
        if (node != nullptr && engine::text_field(entry.data, "item") == "wood") {
            trees.push_back(node->global_position());
        }
    }
}

void QNV16Atmosphere::_process(double delta) {
    advance(delta);
}

void QNV16Atmosphere::advance(double delta) {
    QNWorld* world = w.get();
    const Game* game = game_of(*this);
    // The player check also covers the helpers below, which use w->player without testing it
    // again.
    if (world == nullptr || game == nullptr || !game->started || game->paused || world->player.get() == nullptr) {
        return;
    }
    const glm::vec3 p = world->player->global_position();
    const double t = engine::float_field(game->state, "world_time");
    const double strength = wind_at(t);
    const int profile = QNV151Performance::current(*get_tree());
    set_wind(strength);
    move_clouds(p, t, profile);
    // The slow work (roof ray, fog, water search, probe) runs once per SLOW_PERIOD, while clouds,
    // leaves and dust move on every call. probe_clock measures the time since the probe was last
    // placed.
    tick -= delta;
    probe_clock += delta;
    if (tick <= 0.0) {
        // This comes before the leaves and dust because it refreshes indoors, which both read;
        // between slow updates they use the last result.
        slow_update(p, t, profile);
        tick = SLOW_PERIOD;
    }
    update_leaves(p, t, strength, profile);
    update_dust(p, t, strength, profile);
}

void QNV16Atmosphere::set_wind(double strength) {
    const auto value = static_cast<float>(strength);
    // The water material is shared, so setting the wind once reaches everything that uses it.
    QNWaters::shared_material()->set_shader_parameter("wind", value);
    if (const std::shared_ptr<engine::ShaderMaterial> trees_material = QNDetail::leaves_material()) {
        trees_material->set_shader_parameter("wind", value);
    }
}

void QNV16Atmosphere::move_clouds(const glm::vec3& p, double t, int profile) {
    const double daylight = QNWeather::illumination_targets(t, 0.0, 0.0).daylight;
    const engine::Color tint = tint_color(cloud_tint(daylight));
    for (size_t layer = 0; layer < clouds.size(); ++layer) {
        engine::MeshInstance3D* plane = clouds.at(layer).get();
        if (plane == nullptr) {
            continue;
        }
        // The planes follow the player in x and z at fixed heights, so walking never brings their
        // edges closer.
        plane->set_global_position({p.x, CLOUD_HEIGHTS.at(layer), p.z});
        // The lowest layer index shows in every profile, the others only from UPPER_PROFILE
        // upward.
        plane->set_visible(layer == 0 || profile >= UPPER_PROFILE);
        if (auto* material = dynamic_cast<engine::ShaderMaterial*>(plane->material_override.get())) {
            material->set_shader_parameter("tint", tint);
        }
    }
}

void QNV16Atmosphere::slow_update(const glm::vec3& p, double t, int profile) {
    QNWorld& world = *w.get();
    indoors = false;
    if (engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(world)) {
        // Any hit on the world layer along this vertical line through the player's x and z counts
        // as a roof.
        indoors = static_cast<bool>(space->intersect_ray(p + glm::vec3(0.0f, ROOF_FROM, 0.0f),
                                                         p + glm::vec3(0.0f, ROOF_TO, 0.0f), WORLD_LAYER));
    }
    if (engine::WorldEnvironment* node = world.environment.get(); node != nullptr && node->environment) {
        engine::Environment& env = *node->environment;
        // The era is read from the terrain state at each slow update, so the fog follows an era
        // change without a new setup.
        env.fog_density = static_cast<float>(fog_density(get_tree()->service<QNTerrainState>().water_era, t));
        env.fog_height_enabled = true;
        env.fog_height_min = 0.0f;
        env.fog_height_max = HEIGHT_FOG_TOP;
        env.fog_height_density = HEIGHT_FOG_DENSITY;
    }
    place_probe(p, water_near(p), profile);
}

double QNV16Atmosphere::water_near(const glm::vec3& p) const {
    engine::SceneTree& tree = *get_tree();
    const glm::dvec3 at(p);
    double level = QNWaters::water_level(tree, at);
    // Water at the player's own position wins outright. Otherwise four points WATER_SEARCH away
    // along the axes are tried and the highest level is taken; if none has water, the result stays
    // at or below NO_WATER.
    if (level > NO_WATER) {
        return level;
    }
    for (const glm::dvec3 step : {glm::dvec3(WATER_SEARCH, 0, 0), glm::dvec3(-WATER_SEARCH, 0, 0),
                                  glm::dvec3(0, 0, WATER_SEARCH), glm::dvec3(0, 0, -WATER_SEARCH)}) {
        level = std::max(level, QNWaters::water_level(tree, at + step));
    }
    return level;
}

void QNV16Atmosphere::place_probe(const glm::vec3& p, double level, int profile) {
    engine::ReflectionProbe* node = probe.get();
    if (node == nullptr) {
        return;
    }
    if (profile < UPPER_PROFILE || indoors || level <= NO_WATER) {
        node->hide();
        return;
    }
    const double speed = glm::length(w->player->velocity);
    // A visible probe moves only when it has rested long enough, the player is far enough from it
    // and is nearly still. This limits how often a new capture is requested.
    const bool due = probe_clock > PROBE_REST && glm::distance(node->global_position(), p) > PROBE_REACH &&
                     speed < PROBE_STILL_SPEED;
    // A hidden probe skips those three conditions and is placed straight away, even while the
    // player is running.
    if (node->is_visible() && !due) {
        return;
    }
    // Placing shows it and asks for one capture.
    node->place({p.x, static_cast<float>(level) + PROBE_LIFT, p.z});
    probe_clock = 0.0;
}

bool QNV16Atmosphere::in_forest(const glm::vec3& p, double strength, int profile) const {
    // These cheap tests come before the scan over the trees. The scan stops at the first tree
    // within reach, and an empty list means no forest.
    if (indoors || strength <= FOREST_WIND || profile <= 0) {
        return false;
    }
    return std::any_of(trees.begin(), trees.end(),
                       [&p](const glm::vec3& tree) { return glm::distance(tree, p) <= FOREST_REACH; });
}

void QNV16Atmosphere::update_leaves(const glm::vec3& p, double t, double strength, int profile) {
    // Outside a forest the count is 0, which makes show_pool hide the leaves.
    const int count = in_forest(p, strength, profile) ? leaf_count(profile) : 0;
    show_pool(leaves.get(), count, [&](int i) { return leaf_transform(p, i, t, strength); });
}

void QNV16Atmosphere::update_dust(const glm::vec3& p, double t, double strength, int profile) {
    const bool devil = !indoors && strength > DUST_WIND && dust_time(t);
    int count = devil ? dust_count(profile) : 0;
    glm::vec3 centre = p + DUST_OFFSET;
    // The ground is looked up only when dust will be drawn. It replaces the player's height, so
    // the funnel stands on the walkable surface at its own x and z, even on a slope.
    if (count > 0) {
        centre.y =
            static_cast<float>(QNTerrain::surface_height(get_tree()->service<QNTerrainState>(), centre.x, centre.z));
    }
    const float yaw = w->player->yaw;
    show_pool(dust.get(), count, [&](int i) { return dust_transform(centre, i, t, yaw); });
}
