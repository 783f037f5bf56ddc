// QNV151Performance — the four quality profiles every costly feature reads its limits from: the first profile
// chosen from the device, a profile applied to the renderer and the scenery, and the zone's controller that
// measures the frame time and steps one profile down when frames are slow or up after a long calm stretch.
#pragma once

#include <array>
#include <vector>

#include "engine/core/node.h"
#include "engine/scene3d/geometry_instance_3d.h"

namespace engine {
class SceneTree;
}
class QNWorld;

// One profile's limits. Distances are metres, rates per second.
struct PerformanceProfileRecord {
    // 3D render scale of the view, a fraction of the output resolution.
    float scale;
    // Most population sectors loaded and most scenery sectors resident.
    int chunks;
    // Most streamed resources alive.
    int resources;
    // Most ambient creatures alive around the player, and those allowed to think per activity pass.
    int creatures;
    int awake;
    // Radius within which sectors are loaded and crowds made, and within which loaded sectors stay.
    double load;
    double keep;
    // Factor on the visibility ranges of scenery.
    double distance;
    // Updates of NPC thinking and animation away from the player.
    double npc_hz;
    // Microseconds per frame for deferred restore and spawn work.
    int pump_us;
    // Most pedestrians walking around the player, and most active ambient civilians.
    int pedestrians;
    int civilians;
    // Distances at which crowd and traffic models are made, and within which they stay.
    double crowd_load;
    double crowd_keep;
    // Most enemies drawn with full models at once.
    int enemy_visuals;
};

// The profile in use in one tree, so a server tree and a client tree in one process never share it. It lives
// as long as the tree, across era loads.
class QNV151PerformanceState : public engine::Node {
    BEHAVIOUR_CLASS(QNV151PerformanceState, engine::Node)

    // An index into the profiles; the balanced one (BALANCED) until something chooses.
    int current = 2;
};

class QNV151Performance : public engine::Node {
    BEHAVIOUR_CLASS(QNV151Performance, engine::Node)

    static constexpr int COUNT = 4;
    // The profile before anything has chosen one.
    static constexpr int BALANCED = 2;
    // The profiles from the lightest to the richest, as the settings screen names them.
    static constexpr std::array<const char*, COUNT> NAMES{"MINIM", "REDUS", "ECHILIBRAT", "RIDICAT"};
    static constexpr std::array<PerformanceProfileRecord, COUNT> PROFILES{{
        {0.55f, 9, 40, 3, 5, 43.0, 61.0, 0.50, 8.0, 700, 1, 1, 24.0, 36.0, 4},
        {0.70f, 16, 72, 5, 8, 60.0, 78.0, 0.68, 10.0, 1000, 2, 1, 32.0, 44.0, 6},
        {0.85f, 25, 120, 8, 12, 80.0, 100.0, 0.84, 15.0, 1400, 3, 2, 42.0, 55.0, 8},
        {1.0f, 36, 180, 12, 18, 104.0, 125.0, 1.0, 20.0, 1900, 5, 2, 55.0, 70.0, 12},
    }};
    // The share of a foliage multi-mesh's instances drawn, the sun's shadows and their reach in metres, and the
    // anti-aliasing samples (0 off), per profile.
    static constexpr std::array<double, COUNT> FOLIAGE_SHARES{0.40, 0.60, 0.82, 1.0};
    static constexpr std::array<bool, COUNT> SHADOWS{false, false, true, true};
    static constexpr std::array<float, COUNT> SHADOW_DISTANCES{42.0f, 42.0f, 24.0f, 42.0f};
    static constexpr std::array<int, COUNT> MSAA{0, 0, 0, 2};

    // Frame times in seconds: above SLOW a window steps down once the cooldown is over, above URGENT at once;
    // below CALM it counts towards a step up after CALM_SECONDS.
    static constexpr double SLOW = 0.032;
    static constexpr double URGENT = 0.045;
    static constexpr double CALM = 0.0255;
    static constexpr double CALM_SECONDS = 22.0;
    static constexpr double COOLDOWN = 5.0;
    // One frame counts at most this much in a window, so a single hitch cannot fill it.
    static constexpr double LONGEST_FRAME = 0.25;
    static constexpr double WINDOW = 1.0;
    // The frame cap while automatic quality is on.
    static constexpr int AUTO_FPS = 60;
    // A foliage multi-mesh always shows this many instances (all of them when it has fewer).
    static constexpr int FOLIAGE_FLOOR = 12;
    // Scenery without a range: a small multi-mesh gets this base range; ranges never shrink below the floors.
    static constexpr double SMALL_MULTIMESH = 130.0;
    static constexpr float MULTIMESH_RANGE = 170.0f;
    static constexpr float FAR_BASE = 150.0f;
    static constexpr float FAR_FLOOR = 90.0f;
    static constexpr float NEAR_FLOOR = 28.0f;

    // The profile index of the tree, clamped to the profiles.
    static int current(const engine::SceneTree& tree);
    static void set_current(engine::SceneTree& tree, int profile);
    // The record of the tree's profile (the current tree's without an argument, the balanced one with no
    // tree); callers read it, never change it.
    static const PerformanceProfileRecord& budget(const engine::SceneTree& tree);
    static const PerformanceProfileRecord& budget();
    // How many of a multi-mesh's instances its tree's profile draws; only a node marked v56_density with a
    // multi-mesh is touched.
    static void foliage_budget(engine::Node& node);
    static int foliage_count(int instances, int profile);
    // The profile an era load starts from: the stored one, else one for the device, which is then stored.
    static void select_initial(engine::SceneTree& tree);

    // Remembers the world root, takes the stored profile, gathers the zone's scenery and applies the profile.
    void setup(QNWorld& world);
    // Applies the tree's profile to the renderer, the sun, the gathered scenery, the settings, the frame cap
    // and the streamed content.
    void apply();
    // Switches to the clamped profile, applies it and starts measuring afresh.
    void set_profile(int profile);
    // The switching rule over one window's 90th-percentile frame time, both in seconds.
    void observe(double p90, double window = WINDOW);

    struct Visual {
        engine::NodeRef<engine::GeometryInstance3D> node;
        float base = 0.0f;
    };

    engine::NodeRef<QNWorld> world;
    // The frame times of the current window and their sum, in seconds.
    std::vector<double> samples;
    double elapsed = 0.0;
    double stable_seconds = 0.0;
    double cooldown = COOLDOWN;
    // The last measured 90th-percentile frame time; 0 until the first window ends.
    double frame_p90_ms = 0.0;
    std::vector<Visual> visuals;
    std::vector<engine::NodeRef<engine::Node>> foliage;

protected:
    void _ready() override;
    void _process(double delta) override;

private:
    void gather(engine::Node* zone);
    bool measuring() const;
    void restart_window();
};
