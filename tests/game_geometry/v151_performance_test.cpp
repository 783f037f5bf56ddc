// The quality profiles: the switching rule over measured windows, the first profile for a device, a profile
// applied to the renderer, the sun, the scenery's ranges, the foliage and the frame cap, and one profile per tree.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/multimesh_instance_3d.h"
#include "engine/scene3d/render_scene.h"
#include "game/core/game.h"
#include "game/core/v73_platform.h"
#include "game/geometry/v151_performance.h"
#include "game/geometry/v26_streaming.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/world/population.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"
#include "tests/support/test_env.h"

using engine::Variant;

namespace {

// Decimal gigabytes, so 3 * GB in the device table is exactly 3,000,000,000 bytes.
constexpr uint64_t GB = 1'000'000'000;

// A tree with a platform, the game's settings, an idle world root and a quality controller in its zone.
struct Rig {
    // The tree owns everything the raw pointers below refer to: the autoloads are moved into it
    // and the controller is created under the world's zone. The pointers are therefore valid just
    // as long as the Rig is.
    engine::SceneTree tree;
    Game* game = nullptr;
    QNWorld* world = nullptr;
    QNV151Performance* quality = nullptr;

    // The defaults describe a Linux desktop, which starts on profile 2. Tests that depend on the
    // device pass their own facts. A headless rig has no display, so it neither measures frames
    // nor gets a frame cap.
    explicit Rig(bool headless, PlatformFacts facts = {.os = "linux"})
        : tree(engine::SceneTreeOptions{.user_args = {}, .headless = headless, .clock = {}}) {
        // Makes this tree the current one while its autoloads and world are built, so a lookup
        // that names no tree resolves here even when a second Rig is alive.
        engine::SceneTree::Scope scope(tree);
        tree.add_autoload(std::make_unique<V73Platform>(std::move(facts)));
        game = tree.add_autoload(std::make_unique<Game>(singletons::game_hooks()));
        world = testing_env::add_idle_world(tree);
    }
    // The controller the era load makes at its end, over what the zone holds now.
    QNV151Performance* set_up() {
        // Call this after the test has filled the zone and changed the settings, because setup
        // reads both and applies the resulting profile at once. The world's pointer is set before
        // setup runs, so the world already knows its controller during that first application.
        quality = world->zone->add_new<QNV151Performance>();
        world->v151_perf = quality;
        quality->setup(*world);
        return quality;
    }
    // Reads the profile from the tree, not from the controller, so it also works before set_up.
    int current() const { return QNV151Performance::current(tree); }
    // Steps the tree by the same frame time over and over. Frame times such as 1/64 or 5/128 are
    // exact in binary, so their sums reach a whole second without rounding drift.
    void frames(double seconds, int count) {
        for (int i = 0; i < count; ++i) {
            tree.step(seconds);
        }
    }
};

// gtest builds a new fixture for each test and destroys it after the body, so user_dir outlives
// each Rig declared inside a test.
class Quality : public ::testing::Test {
protected:
    testing_env::UserDir user_dir;
};

// ---------------------------------------------------------------------------------------------------------
// The switching rule

TEST_F(Quality, TheSwitchingRuleOverWindows) {
    // Each row sets a start profile and a cooldown, feeds the windows straight to observe, and
    // gives the expected profile and calm count. The rows bracket the limits: 32 ms is tolerated
    // and 35 ms is slow, but 35 ms has to wait for the cooldown, while 50 ms does not. A 20 ms
    // window counts as calm and a 25.5 ms one does not.
    struct Case {
        const char* name;
        int start;
        double cooldown;
        std::vector<double> windows; // p90 of successive one-second windows
        int profile;
        double stable;
    };
    const std::vector<double> calm21(21, 0.020);
    // 21 calm windows, one at 28 ms, then 21 more. The 28 ms window is not slow enough to step
    // down but resets the count, so the result is 21 and not 42, and the profile stays put.
    std::vector<double> broken = calm21;
    broken.push_back(0.028);
    broken.insert(broken.end(), calm21.begin(), calm21.end());
    const std::vector<Case> cases = {
        {"50 ms steps down during the cooldown", 2, 5.0, {0.050}, 1, 0.0},
        {"35 ms waits for the cooldown", 2, 5.0, {0.035}, 2, 0.0},
        {"35 ms steps down after it", 2, 0.0, {0.035}, 1, 0.0},
        {"32 ms is not slow", 2, 0.0, {0.032}, 2, 0.0},
        {"slow at the lightest changes nothing", 0, 0.0, {0.100, 0.050}, 0, 0.0},
        {"21 calm seconds are not enough", 1, 0.0, calm21, 1, 21.0},
        {"22 calm seconds step up", 1, 0.0, std::vector<double>(22, 0.020), 2, 0.0},
        {"one 28 ms window starts the count again", 1, 0.0, broken, 1, 21.0},
        {"25.5 ms is not calm", 1, 0.0, {0.020, 0.0255}, 1, 0.0},
        {"calm at the richest changes nothing", 3, 0.0, std::vector<double>(30, 0.010), 3, 30.0},
    };
    for (const Case& c : cases) {
        Rig rig(false);
        // Set before set_up, which keeps this value because no profile is stored in the settings
        // yet.
        QNV151Performance::set_current(rig.tree, c.start);
        QNV151Performance* quality = rig.set_up();
        // Overrides the cooldown that set_up started, so a row can place its windows during or
        // after it without stepping any frames.
        quality->cooldown = c.cooldown;
        for (const double p90 : c.windows) {
            quality->observe(p90);
        }
        EXPECT_EQ(rig.current(), c.profile) << c.name;
        EXPECT_DOUBLE_EQ(quality->stable_seconds, c.stable) << c.name;
        // observe takes seconds and publishes milliseconds. The last window is the one left
        // showing, even when it changed nothing.
        EXPECT_DOUBLE_EQ(quality->frame_p90_ms, c.windows.back() * 1000.0) << c.name;
        // Rows that step from a cooldown of 0 show that it is started again. Without that, several
        // slow windows in a row could drop the profile one level per second.
        if (c.profile != c.start) {
            EXPECT_DOUBLE_EQ(quality->cooldown, QNV151Performance::COOLDOWN) << c.name << ": a step waits again";
        }
    }
}

// Goes through real frames to check how a window is closed and which sample stands for it. With 60
// samples, the 90th percentile is the one at zero-based index 54.
TEST_F(Quality, AWindowOfSixtyFramesTakesTheFiftyFifthSmallest) {
    Rig rig(false);
    QNV151Performance* quality = rig.set_up();
    rig.game->started = true;
    // 59 distinct short frames, longest first, then one long frame that closes the second.
    for (int i = 58; i >= 0; --i) {
        rig.tree.step(0.010 + i * 0.0001);
        ASSERT_EQ(quality->frame_p90_ms, 0.0) << "the window is still open after frame " << 59 - i;
    }
    // Brings the total to 1.0111 s, which closes the window. This frame is the largest sample, so
    // the 55th smallest is still a short one: 10.0 + 54 * 0.1 = 15.4 ms.
    rig.tree.step(0.25);
    EXPECT_NEAR(quality->frame_p90_ms, 15.4, 1e-9);
    // Closing a window starts the next one from nothing. The 0.0111 s beyond the full second is
    // dropped, not carried over.
    EXPECT_TRUE(quality->samples.empty());
    EXPECT_EQ(quality->elapsed, 0.0);
}

// Frames of 15.6 ms are calm. The cooldown holds back a step but not the counting, so the step up
// comes after 22 windows and not after 5 + 22.
TEST_F(Quality, CalmWindowsDuringTheFirstCooldownCountTowardsAStepUp) {
    Rig rig(false);
    QNV151Performance::set_current(rig.tree, 1);
    rig.set_up();
    rig.game->started = true;
    const double frame = 1.0 / 64.0; // 64 frames make exactly one window
    // 21 full windows leave the count one short of a step. The next 64 frames close the 22nd.
    rig.frames(frame, 64 * 21);
    EXPECT_EQ(rig.current(), 1);
    rig.frames(frame, 64);
    EXPECT_EQ(rig.current(), 2) << "22 s after the start, the first 5 of them in the cooldown";
}

TEST_F(Quality, ALongFrameCountsAQuarterSecondButRunsTheWholeCooldown) {
    Rig rig(false);
    QNV151Performance* quality = rig.set_up();
    rig.game->started = true;
    // A two-second hitch enters the window as 0.25 s, both as a sample and as elapsed time, so a
    // single stall cannot close a window by itself. The cooldown runs on real time and goes from 5
    // to 3.
    rig.tree.step(2.0);
    EXPECT_DOUBLE_EQ(quality->cooldown, 3.0);
    EXPECT_DOUBLE_EQ(quality->elapsed, 0.25);
    EXPECT_EQ(quality->samples, std::vector<double>{0.25});
}

// Each row breaks one condition for measuring and leaves the others fulfilled, so a failure points
// at a single check.
TEST_F(Quality, NothingIsMeasuredOutsidePlayWithoutAutomaticQualityOrWithoutADisplay) {
    struct Case {
        const char* name;
        bool headless;
        bool started;
        bool paused;
        Variant auto_quality;
    };
    const std::vector<Case> cases = {
        {"before the game starts", false, false, false, true},
        {"while paused", false, true, true, true},
        {"with automatic quality off", false, true, false, false},
        {"on a headless display", true, true, false, true},
    };
    for (const Case& c : cases) {
        Rig rig(c.headless);
        QNV151Performance* quality = rig.set_up();
        // A marker value. The 100 ms frames below would overwrite it with 100 as soon as one
        // window closed, and at that length would also step the profile down despite the cooldown.
        quality->frame_p90_ms = 20.0;
        rig.game->started = c.started;
        rig.game->paused = c.paused;
        rig.game->settings["auto_quality"] = c.auto_quality;
        rig.frames(0.1, 30); // three seconds of slow frames
        EXPECT_EQ(rig.current(), QNV151Performance::BALANCED) << c.name;
        EXPECT_EQ(quality->frame_p90_ms, 20.0) << c.name;
        EXPECT_TRUE(quality->samples.empty()) << c.name;
        // The cooldown stands still as well. Time spent in a menu or a pause does not use it up.
        EXPECT_DOUBLE_EQ(quality->cooldown, QNV151Performance::COOLDOWN) << c.name;
    }
}

// A frame here lasts 39.06 ms. 25 of them make 0.977 s and 26 make 1.016 s, hence a window every
// 26 frames. The cooldown takes 5 / 0.0390625 = 128 frames, the fourth window closes at frame 104
// and the fifth at 130.
TEST_F(Quality, MeasuredSlowPlayStepsDownOnceTheCooldownIsOver) {
    Rig rig(false);
    QNV151Performance* quality = rig.set_up();
    rig.game->started = true;
    // Frames of 5/128 s: slow, not urgent. A window closes every 26 frames; the cooldown ends at frame 128, so
    // the fifth window is the first to step down.
    const double frame = 5.0 / 128.0;
    rig.frames(frame, 26 * 4);
    EXPECT_EQ(rig.current(), 2);
    EXPECT_DOUBLE_EQ(quality->frame_p90_ms, frame * 1000.0);
    rig.frames(frame, 26);
    EXPECT_EQ(rig.current(), 1);
}

// ---------------------------------------------------------------------------------------------------------
// The first profile

TEST_F(Quality, TheFirstProfileFollowsTheDeviceUnlessOneIsStored) {
    struct Case {
        const char* name;
        // The device's facts as plain values: GCC 12 at -O3 takes a string inside this table's rows for
        // uninitialised.
        const char* os;
        uint64_t memory;
        int cores;
        // A stored number wins over the device. It loses its fraction and is held within 0 to 3,
        // so 1.7 becomes 1, 9 becomes 3 and -2 becomes 0. Text, NaN and flags are ignored: "3" on
        // the 6 GB phone still gives 1, and true on the 3 GB phone gives 0 and not 1.
        Variant stored; // null: none
        int profile;
    };
    const std::vector<Case> cases = {
        {"phone with 3 GB", "android", 3 * GB, 8, nullptr, 0},
        {"phone with 8 GB and 8 cores", "android", 8 * GB, 8, nullptr, 2},
        {"phone with 6 GB and 8 cores", "ios", 6 * GB, 8, nullptr, 1},
        {"phone with 8 GB and 6 cores", "android", 8 * GB, 6, nullptr, 1},
        {"phone of unreported memory and 2 cores", "android", 0, 2, nullptr, 0},
        {"phone of unreported memory and 8 cores", "android", 0, 8, nullptr, 1},
        {"desktop", "linux", 2 * GB, 2, nullptr, 2},
        {"stored profile", "android", 3 * GB, 8, 3, 3},
        {"stored profile above the range", "linux", 0, 0, 9, 3},
        {"stored profile below the range", "linux", 0, 0, -2, 0},
        {"stored fraction", "linux", 0, 0, 1.7, 1},
        {"stored text", "android", 6 * GB, 8, "3", 1},
        {"stored non-finite value", "android", 6 * GB, 8, std::nan(""), 1},
        {"stored flag", "android", 3 * GB, 8, true, 0},
    };
    for (const Case& c : cases) {
        Rig rig(true, {.os = c.os, .memory = c.memory, .cores = c.cores});
        if (!c.stored.is_null()) {
            rig.game->settings["v151_profile"] = c.stored;
        }
        QNV151Performance::select_initial(rig.tree);
        EXPECT_EQ(rig.current(), c.profile) << c.name;
        // The device's choice is written back to the settings, replacing text or a flag, so later
        // starts find a number there. Rows that held a number are not checked for a rewrite.
        if (c.stored.is_null() || !engine::is_number(c.stored)) {
            EXPECT_EQ(engine::int_field(rig.game->settings, "v151_profile", -1), c.profile) << c.name << " is stored";
        }
    }
}

// The stored 1 differs from the 2 a tree starts with, so the result has to come from the settings.
TEST_F(Quality, TheControllerTakesTheStoredProfile) {
    Rig rig(true);
    rig.game->settings["v151_profile"] = 1;
    rig.set_up();
    EXPECT_EQ(rig.current(), 1);
}

TEST_F(Quality, ManualLevelOneIsTheBalancedProfile) {
    Rig rig(false);
    rig.set_up();
    // Moves the profile off 2, which set_up had chosen, so that finding 2 afterwards proves
    // apply_quality set it.
    QNV151Performance::set_current(rig.tree, 0);
    rig.game->settings["auto_quality"] = false;
    rig.game->settings["quality"] = 1;
    rig.world->apply_quality();
    EXPECT_EQ(rig.current(), 2);
    EXPECT_EQ(rig.tree.service<engine::RenderScene>().renderer().settings.scale, 0.85f) << "and it is applied";
}

// ---------------------------------------------------------------------------------------------------------
// Applying a profile

TEST_F(Quality, AProfileSetsTheViewAndTheSun) {
    struct Case {
        int profile;
        float scale;
        int msaa;
        bool shadows;
        float shadow_distance;
    };
    const std::vector<Case> cases = {
        {0, 0.55f, 0, false, 42.0f},
        {1, 0.70f, 0, false, 42.0f},
        {2, 0.85f, 0, true, 24.0f},
        {3, 1.0f, 2, true, 42.0f},
    };
    Rig rig(false);
    QNV151Performance* quality = rig.set_up();
    for (const Case& c : cases) {
        quality->set_profile(c.profile);
        const engine::RenderSettings& view = rig.tree.service<engine::RenderScene>().renderer().settings;
        EXPECT_EQ(view.scale, c.scale) << c.profile;
        EXPECT_EQ(view.msaa, c.msaa) << c.profile;
        EXPECT_EQ(view.shadows, c.shadows) << c.profile;
        EXPECT_EQ(rig.world->sun->directional_shadow_max_distance, c.shadow_distance) << c.profile;
        // set_profile also stores the number, which is how the choice reaches the next
        // select_initial.
        EXPECT_EQ(engine::int_field(rig.game->settings, "v151_profile", -1), c.profile) << c.profile;
    }
}

// Each range is computed from the value the node had at set_up. Going through 0, 1, 2, 3 in turn
// exposes compounding: 150 becomes 90 and then 102, whereas scaling the 90 again would give 61.2.
TEST_F(Quality, SceneryRangesFollowTheProfileFromTheirBase) {
    Rig rig(false);
    engine::Node3D* zone = rig.world->zone.get();
    auto ranged = [&](const char* name, float range) {
        auto* node = zone->add_new<engine::MeshInstance3D>(name);
        node->mesh = engine::Mesh::box();
        node->visibility_range_end = range;
        return node;
    };
    auto* far = ranged("far", 150.0f);
    auto* mid = ranged("mid", 100.0f);
    auto* near = ranged("near", 40.0f);
    auto* tiny = ranged("tiny", 20.0f);
    auto* unranged = ranged("terrain", 0.0f);
    // Three instances lying together and no range of their own. The controller gives such a group
    // a base of 170 and scales that, for example 170 * 0.68 = 115.6.
    auto* small = zone->add_new<engine::MultiMeshInstance3D>("small");
    small->multimesh = std::make_shared<engine::MultiMesh>();
    small->multimesh->mesh = engine::Mesh::box();
    small->multimesh->set_instance_count(3);
    auto* large = zone->add_new<engine::MultiMeshInstance3D>("large");
    large->multimesh = std::make_shared<engine::MultiMesh>();
    large->multimesh->mesh = engine::Mesh::box();
    large->multimesh->set_instance_count(2);
    // Puts the second instance 200 m from the first. A group spread this far gets no range, since
    // one distance could not serve both ends of it.
    large->multimesh->set_instance_transform(1, engine::Transform3D::translated({200.0f, 0.0f, 0.0f}));
    // A behaviour node's own meshes are its business.
    auto* behaviour = zone->add_new<QNV151PerformanceState>();
    auto* inside = behaviour->add_new<engine::MeshInstance3D>("inside");
    inside->visibility_range_end = 100.0f;
    auto* gone = ranged("gone", 100.0f);

    QNV151Performance* quality = rig.set_up();
    // Frees a node that was in the zone during set_up. The profile changes below must cope with
    // scenery that has since been destroyed.
    std::unique_ptr<engine::Node> removed = zone->remove_child(gone);
    removed.reset();

    struct Case {
        int profile;
        float far, mid, near, tiny, small;
    };
    // Profiles 1, 2 and 3 use factors 0.68, 0.84 and 1, and nothing ends up below 28: 40 * 0.68 =
    // 27.2 becomes 28, and a base of 20 is raised to 28 even at the richest. Profile 0 halves 100
    // to 50, but the bases 150 and 170 both stop at 90 and not at 75 and 85.
    const std::vector<Case> cases = {
        {0, 90.0f, 50.0f, 28.0f, 28.0f, 90.0f},
        {1, 102.0f, 68.0f, 28.0f, 28.0f, 115.6f},
        {2, 126.0f, 84.0f, 33.6f, 28.0f, 142.8f},
        {3, 150.0f, 100.0f, 40.0f, 28.0f, 170.0f},
    };
    for (const Case& c : cases) {
        quality->set_profile(c.profile);
        EXPECT_FLOAT_EQ(far->visibility_range_end, c.far) << c.profile;
        EXPECT_FLOAT_EQ(mid->visibility_range_end, c.mid) << c.profile;
        EXPECT_FLOAT_EQ(near->visibility_range_end, c.near) << c.profile;
        EXPECT_FLOAT_EQ(tiny->visibility_range_end, c.tiny) << c.profile;
        EXPECT_FLOAT_EQ(small->visibility_range_end, c.small) << c.profile;
        // Zero is left at zero. Raising it to the minimum of 28 would make the terrain vanish at
        // close range.
        EXPECT_EQ(unranged->visibility_range_end, 0.0f) << c.profile;
        EXPECT_EQ(large->visibility_range_end, 0.0f) << c.profile;
        EXPECT_EQ(inside->visibility_range_end, 100.0f) << c.profile;
    }
}

TEST_F(Quality, FoliageShowsItsShareButNeverFewerThanTwelve) {
    Rig rig(false);
    engine::Node3D* zone = rig.world->zone.get();
    // Both marks matter: v151_foliage is on each of these nodes, but the count is thinned just
    // where v56_density is set too.
    auto foliage = [&](int count, bool density) {
        auto* node = zone->add_new<engine::MultiMeshInstance3D>("Foliage");
        node->multimesh = std::make_shared<engine::MultiMesh>();
        node->multimesh->set_instance_count(count);
        node->set_meta("v151_foliage", true);
        if (density) {
            node->set_meta("v56_density", true);
        }
        return node->multimesh.get();
    };
    engine::MultiMesh* ten = foliage(10, true);
    engine::MultiMesh* twenty = foliage(20, true);
    engine::MultiMesh* hundred = foliage(100, true);
    engine::MultiMesh* fixed = foliage(100, false);
    QNV151Performance* quality = rig.set_up();
    struct Case {
        int profile;
        int ten, twenty, hundred;
    };
    // The shares are 0.40, 0.60, 0.82 and 1. For 20 plants, 8 is raised to 12 and 16.4 is cut to
    // 16. The minimum never exceeds what exists, so a group of 10 shows all 10.
    const std::vector<Case> cases = {{0, 10, 12, 40}, {1, 10, 12, 60}, {2, 10, 16, 82}, {3, 10, 20, 100}};
    for (const Case& c : cases) {
        quality->set_profile(c.profile);
        EXPECT_EQ(ten->visible_instance_count, c.ten) << c.profile;
        EXPECT_EQ(twenty->visible_instance_count, c.twenty) << c.profile;
        EXPECT_EQ(hundred->visible_instance_count, c.hundred) << c.profile;
        EXPECT_EQ(fixed->visible_instance_count, -1) << c.profile << ": not marked for density";
    }
}

TEST_F(Quality, TheFrameCapIsSixtyUnderAutomaticQualityElseTheSetting) {
    struct Case {
        const char* name;
        bool headless;
        Variant auto_quality; // null: absent
        Variant fps;
        int cap;
    };
    // Under automatic quality the fps setting is ignored. Under manual quality, 100000 is held to
    // 60, and text is not parsed: "60" falls back to 30.
    const std::vector<Case> cases = {
        {"automatic, 30 asked", false, true, 30, 60},
        {"automatic when absent", false, nullptr, 30, 60},
        {"manual 30", false, false, 30, 30},
        {"manual 60", false, false, 60, 60},
        {"manual, far too many", false, false, 100000, 60},
        {"manual, a text", false, false, "60", 30},
        {"headless: no cap", true, true, 30, 0},
    };
    for (const Case& c : cases) {
        Rig rig(c.headless);
        // Starts uncapped, so a cap found later was set by set_up, and the headless row's 0 means
        // that it was left alone.
        rig.tree.set_max_fps(0);
        // Removes whatever value the game started with, so that the row with a null really tests
        // an absent key.
        rig.game->settings.erase("auto_quality");
        if (!c.auto_quality.is_null()) {
            rig.game->settings["auto_quality"] = c.auto_quality;
        }
        rig.game->settings["fps"] = c.fps;
        rig.set_up();
        EXPECT_EQ(rig.tree.max_fps(), c.cap) << c.name;
    }
}

TEST_F(Quality, ApplyingRefreshesTheStreamedContent) {
    Rig rig(false);
    auto* population = rig.world->zone->add_new<QNPopulation>();
    // The controller reaches the population and the streaming through the world, so these links,
    // and a player, have to be in place before set_up applies the first profile.
    population->w = rig.world;
    rig.world->population = population;
    auto* streaming = rig.world->zone->add_new<QNV26Streaming>();
    streaming->world = rig.world;
    rig.world->v26_stream = streaming;
    if (!rig.world->player) {
        rig.world->player = rig.world->zone->add_new<QNPlayer>();
    }
    QNV151Performance* quality = rig.set_up();
    EXPECT_EQ(streaming->last_profile, QNV151Performance::BALANCED) << "the set-up applies the profile";
    const size_t balanced = population->chunks.size();
    // Guards the comparison below: if nothing had loaded, there would be no smaller count for the
    // lightest profile to reach.
    EXPECT_GT(balanced, 0u) << "the population loaded its sectors for the balanced profile";
    quality->set_profile(0);
    EXPECT_LT(population->chunks.size(), balanced) << "the lightest profile's shorter reach keeps fewer sectors";
    EXPECT_EQ(streaming->last_profile, 0) << "the streaming refreshed for the new profile";
}

TEST_F(Quality, WithoutItsWorldRootAControllerAppliesNothing) {
    Rig rig(false);
    // Added without set_up, so it never receives a world. Profile 0 would otherwise show itself as
    // a scale of 0.55 and as a stored v151_profile.
    auto* quality = rig.world->zone->add_new<QNV151Performance>();
    QNV151Performance::set_current(rig.tree, 0);
    quality->apply();
    EXPECT_EQ(rig.tree.service<engine::RenderScene>().renderer().settings.scale, engine::RenderSettings{}.scale);
    EXPECT_FALSE(engine::has_field(rig.game->settings, "v151_profile"));
}

// ---------------------------------------------------------------------------------------------------------
// One profile per tree

TEST_F(Quality, TwoTreesKeepTheirOwnProfile) {
    Rig server(true);
    Rig client(false);
    EXPECT_EQ(server.current(), 2);
    EXPECT_EQ(client.current(), 2);
    client.set_up()->set_profile(0);
    EXPECT_EQ(client.current(), 0);
    EXPECT_EQ(server.current(), 2);
    EXPECT_EQ(QNV151Performance::budget(server.tree).npc_hz, 15.0);
    EXPECT_EQ(QNV151Performance::budget(client.tree).npc_hz, 8.0);
    // Without an argument, budget answers for the tree in scope. The server is scoped here because
    // its 15 differs from the client's 8.
    engine::SceneTree::Scope scope(server.tree);
    EXPECT_EQ(QNV151Performance::budget().npc_hz, 15.0) << "the current tree's";
}

} // namespace
