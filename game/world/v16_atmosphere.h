// QNV16Atmosphere — the air of a world-map era: a wind strength that follows the world time and moves the water,
// the leaves and a swimming player; two cloud layers over the player in the colour of the hour; leaves drifting
// near trees and dust devils in strong wind; the era's breathing fog; and a reflection probe placed over nearby
// water now and then. It changes only what is seen.
#pragma once

#include <array>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/node.h"
#include "engine/image/color.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/multimesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "engine/scene3d/reflection_probe.h"
#include "engine/scene3d/transform.h"

class QNWorld;

class QNV16Atmosphere : public engine::Node3D {
    BEHAVIOUR_IDENTITY(QNV16Atmosphere)

    static constexpr int LEAF_POOL = 32;
    static constexpr int DUST_POOL = 24;
    static constexpr std::array<int, 4> LEAVES_BY_PROFILE{0, 10, 20, 32};
    static constexpr std::array<int, 4> DUST_BY_PROFILE{0, 8, 16, 24};
    static constexpr glm::vec2 LEAF_SIZE{0.16f, 0.085f};
    static constexpr glm::vec2 DUST_SIZE{0.7f, 0.7f};

    static constexpr float CLOUD_SIZE = 1700.0f;
    static constexpr std::array<float, 2> CLOUD_HEIGHTS{94.0f, 118.0f};
    static constexpr std::array<int, 2> CLOUD_LAYERS{0, 7};
    // The upper clouds, the probe and the dust need at least this profile.
    static constexpr int UPPER_PROFILE = 2;
    static constexpr glm::vec4 DEFAULT_CLOUD{0.88f, 0.93f, 0.94f, 0.6f};
    static constexpr glm::vec4 NIGHT_CLOUD{0.21f, 0.28f, 0.39f, 0.45f};
    static constexpr glm::vec4 DAY_CLOUD{0.88f, 0.92f, 0.92f, 0.65f};

    static constexpr double SLOW_PERIOD = 0.4;
    // The cover test: from 2 m to 22 m above the player.
    static constexpr float ROOF_FROM = 2.0f;
    static constexpr float ROOF_TO = 22.0f;
    // The fog's base density, and its breathing part in the early eras (0 and 1) and the others.
    static constexpr double FOG_BASE = 0.0018;
    static constexpr double FOG_EARLY = 0.0032;
    static constexpr double FOG_LATE = 0.0011;
    static constexpr float HEIGHT_FOG_TOP = 1.3f;
    static constexpr float HEIGHT_FOG_DENSITY = 0.045f;

    // The water search looks this far along each axis when there is none at the player.
    static constexpr double WATER_SEARCH = 8.0;
    static constexpr double NO_WATER = -1000.0;
    // The probe: its box, its height over the water, and when it moves to the player again.
    static constexpr glm::vec3 PROBE_SIZE{62.0f, 32.0f, 62.0f};
    static constexpr float PROBE_ORIGIN_OFFSET = 1.0f;
    static constexpr float PROBE_MAX_DISTANCE = 90.0f;
    static constexpr float PROBE_INTENSITY = 0.78f;
    static constexpr uint32_t PROBE_LAYERS = 1;
    static constexpr float PROBE_LIFT = 3.0f;
    static constexpr double PROBE_REST = 12.0;
    static constexpr double PROBE_REACH = 22.0;
    static constexpr double PROBE_STILL_SPEED = 1.8;
    static constexpr double PROBE_CLOCK_START = 20.0;

    static constexpr double FOREST_WIND = 0.35;
    static constexpr double FOREST_REACH = 22.0;
    static constexpr double DUST_WIND = 0.64;
    static constexpr double DUST_CYCLE = 47.0;
    static constexpr double DUST_AFTER = 31.0;
    // The dust devil stands 10 m east and 8 m north of the player.
    static constexpr glm::vec3 DUST_OFFSET{10.0f, 0.0f, -8.0f};

    // 0 to 1, from the world time of the current tree's save state.
    static double wind();
    // The same for a world time t.
    static double wind_at(double t);
    // The fog density of an era at world time t.
    static double fog_density(int era, double t);
    // The cloud tint (colour and opacity) by daylight 0 to 1.
    static glm::vec4 cloud_tint(double daylight);
    // Leaves and dust puffs shown at a profile (clamped into 0..3).
    static int leaf_count(int profile);
    static int dust_count(int profile);
    // Whether world time t lies in the dust's stretch (the last 16 s of every 47 s).
    static bool dust_time(double t);
    // Leaf i around the player's position p at world time t and wind strength.
    static engine::Transform3D leaf_transform(const glm::vec3& p, int i, double t, double strength);
    // Puff i of the dust devil standing at centre, for a player looking along yaw.
    static engine::Transform3D dust_transform(const glm::vec3& centre, int i, double t, float yaw);

    QNV16Atmosphere();

    // Builds the clouds, the particle pools and the probe under the node, and gathers the trees.
    void setup(QNWorld& world);
    // A pool of count quads for leaves or dust puffs under the node, none shown.
    engine::MultiMeshInstance3D* particles(int count, bool is_dust);
    // One frame, as _process runs it; no-op unless the game runs and the world has a player.
    void advance(double delta);

    engine::NodeRef<QNWorld> w;
    std::array<engine::NodeRef<engine::MeshInstance3D>, 2> clouds;
    engine::NodeRef<engine::MultiMeshInstance3D> leaves;
    engine::NodeRef<engine::MultiMeshInstance3D> dust;
    engine::NodeRef<engine::ReflectionProbe> probe;
    std::vector<glm::vec3> trees;
    double tick = 0.0;
    double probe_clock = PROBE_CLOCK_START;
    bool indoors = false;

protected:
    void _process(double delta) override;

private:
    void set_wind(double strength);
    void move_clouds(const glm::vec3& p, double t, int profile);
    void slow_update(const glm::vec3& p, double t, int profile);
    // The water level at p, else the highest one 8 m away along the axes; NO_WATER when none.
    double water_near(const glm::vec3& p) const;
    void place_probe(const glm::vec3& p, double level, int profile);
    bool in_forest(const glm::vec3& p, double strength, int profile) const;
    void update_leaves(const glm::vec3& p, double t, double strength, int profile);
    void update_dust(const glm::vec3& p, double t, double strength, int profile);
    void gather_trees(QNWorld& world);
};
