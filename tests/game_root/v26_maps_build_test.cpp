// The special maps' build: each key's builder once, the player from the local record and kept inside the two
// small arenas, the hidden marker, the map's sky, fog and sun over what was there, the hand-offs, and a
// cancelled ticket that leaves the map without a player.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "engine/core/task.h"
#include "engine/image/color.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/world_environment.h"
#include "game/battle/v49_battle_standin.h"
#include "game/colosseum/v83_colosseum_view_standin.h"
#include "game/colosseum/v83_siege_map_standin.h"
#include "game/online/online.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/raids/v52_flood_content_standin.h"
#include "game/raids/v55_escape_content_standin.h"
#include "game/root/v26_maps_build.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

using engine::Color;
using engine::Variant;

namespace {

// The nodes the builders add, one name per builder.
const char* const CONTENT[] = {"ColosseumView",  "CastleSiege",    "CastleSiegeHUD", "TemporalPrison", "V52FloodedCity",
                               "V49BattleArena", "PrivateMission", "TemporalNexus",  "SchoolEscape",   "BossArena",
                               "CarnivalEscape", "SkyCourse",      "LavaCourse",     "StormSanctuary"};
// What the map or the previous era left in the environment before the map's look is set.
const Color LEFT = Color::hex("#010203");

// Lets a plain function read a coroutine's answer. The result stays empty while the build waits,
// so "not finished" can be told from "answered false". The coroutine holds references to the key
// and the result, so the caller must keep both alive until it ends.
engine::Task<void> run_build(QNWorld& w, const std::string& key, int64_t ticket, std::optional<bool>& result) {
    result = co_await QNV26Maps::build(w, key, ticket);
}

// Fixture that stands in for the world root's load: it prepares an empty zone, drives one build
// frame by frame, and counts the game's changed signals, which a completed build sends once and a
// refused or broken-off one not at all.
class MapBuild : public testing_env::GameTreeTest {
protected:
    QNWorld* world = nullptr;
    V47Rifts* rifts = nullptr;
    // The fixture shares ownership, so the values can still be read after a test removes the
    // environment node.
    std::shared_ptr<engine::Environment> env = std::make_shared<engine::Environment>();
    int changes = 0;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        rifts = tree.find<V47Rifts>();
        // The world is the test's own, added under the root, so its zone, sun and environment can
        // be replaced or removed freely.
        world = tree.root()->add_new<QNWorld>();
        // The zone as a load hands it to the map's build: the title zone gone, no player or marker yet.
        world->zone->queue_free();
        world->player.reset();
        world->marker.reset();
        world->zone.reset(world->add_new<engine::Node3D>("Zone"));
        auto* we = world->add_new<engine::WorldEnvironment>();
        we->environment = env;
        world->environment.reset(we);
        world->sun.reset(world->add_new<engine::DirectionalLight3D>());
        // These colours match none of the expected looks, so an unchanged one shows that the build
        // did not touch it.
        env->sky_top_color = env->sky_horizon_color = env->ground_bottom_color = env->ground_horizon_color = LEFT;
        env->fog_light_color = LEFT;
        // Far denser than the looks the cases expect, so a build that forgot to set the fog would
        // fail.
        env->fog_density = 0.5f;
        world->sun->light_color = LEFT;
        // Connected last, so signals sent while the fixture was being prepared are not counted.
        game->changed.connect([this] { ++changes; });
    }

    // A transfer whose ticket lives until it is ended; no time-out.
    void start_transfer(int64_t ticket) {
        // A ticket is alive while a transfer is in progress and the generation equals the ticket.
        // The largest possible time-out keeps the clock from ending it, so only a test can.
        rifts->transition_in_progress = true;
        rifts->generation = ticket;
        rifts->timeout_ms = std::numeric_limits<int64_t>::max();
    }

    // Builds the map a frame at a time; before_frame runs before every frame. Empty when it never finished.
    std::optional<bool> build(const std::string& key, int64_t ticket = 0,
                              const std::function<void()>& before_frame = {}) {
        std::optional<bool> result;
        // The world owns the run. A build that never waits finishes inside this call, and then no
        // frame is stepped at all.
        engine::spawn(tree, world, run_build(*world, key, ticket, result));
        // The loop ends on an answer of either kind, since !result asks whether there is a value
        // and not whether it is true. Twenty frames bound a build that never answers.
        for (int frame = 0; frame < 20 && !result; ++frame) {
            if (before_frame) {
                // Runs while the build is suspended, so a test can cancel the ticket or remove
                // nodes exactly between two of its steps.
                before_frame();
            }
            tree.step(1.0 / 60.0);
        }
        return result;
    }

    // The world root's next load: a fresh zone, no player, no marker.
    void new_zone() {
        // The player and marker live under the zone and go with it. The step carries out the
        // deletion before the new zone is added, so the next build starts with neither.
        world->zone->queue_free();
        tree.step(1.0 / 60.0);
        world->zone.reset(world->add_new<engine::Node3D>("Zone"));
    }

    // Counts the zone's direct children of that name, so a builder that ran twice shows as 2 and
    // one that did not run as 0.
    int count(const std::string& name) const {
        int n = 0;
        for (const auto& child : world->zone->get_children()) {
            n += child->name == name;
        }
        return n;
    }
    engine::Node3D* marker() const { return dynamic_cast<engine::Node3D*>(world->zone->find_child("MissionWaypoint")); }
    // Without a player the position is NaN, which fails a nearness check, so a missing player
    // cannot pass as one standing at the origin.
    glm::vec3 player_at() const { return world->player ? world->player->position() : glm::vec3(NAN); }
};

void expect_near(const glm::vec3& got, const glm::vec3& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-4) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

// One row for each map key: the nodes it must add and the complete look it must leave. Fields with
// defaults need naming only where a key differs.
struct LookCase {
    const char* key;
    // The builders' nodes the key adds (the others stay absent).
    std::vector<std::string> content;
    float fog;
    const char* sky_top;
    const char* sky_horizon;
    const char* ground_bottom;
    const char* ground_horizon;
    const char* sun;
    // Empty: the fog's colour stays as it was.
    const char* fog_light = "";
    // How far the static counter must rise during this one build, not its total.
    int colosseum_lights = 0;
    int siege_lights = 0;
};

class MapLook : public MapBuild, public ::testing::WithParamInterface<LookCase> {};

// Every other key's look is the warm dusk; the overrides come after it.
const char* const DUSK_GROUND = "#281c26";
const char* const DUSK_GROUND_HORIZON = "#9b5940";
const char* const DUSK_SUN = "#ece3da";

TEST_P(MapLook, TheMapIsBuiltOnceAndLitByItsKeyOverWhatWasThere) {
    const LookCase& c = GetParam();
    // The counters are static and keep their values from one test to the next, so only the
    // difference belongs to this build.
    const int colosseum_lights = QNV83ColosseumView::lights;
    const int siege_lights = QNV83SiegeMap::light_configs;
    // Comparing the optional itself also fails a build that never finished, since an empty value
    // does not equal true.
    ASSERT_EQ(build(c.key), true);

    // The list is walked in full, so a key that also ran another key's builder fails just like one
    // that missed its own.
    for (const char* name : CONTENT) {
        const bool built = std::find(c.content.begin(), c.content.end(), name) != c.content.end();
        EXPECT_EQ(count(name), built ? 1 : 0) << name;
    }
    // The thinnest fog is 0.0006, so the tolerance has to be far smaller than the gaps between the
    // looks.
    EXPECT_NEAR(env->fog_density, c.fog, 1e-7);
    EXPECT_EQ(env->sky_top_color, Color::hex(c.sky_top));
    EXPECT_EQ(env->sky_horizon_color, Color::hex(c.sky_horizon));
    EXPECT_EQ(env->ground_bottom_color, Color::hex(c.ground_bottom));
    EXPECT_EQ(env->ground_horizon_color, Color::hex(c.ground_horizon));
    EXPECT_EQ(env->fog_light_color, *c.fog_light ? Color::hex(c.fog_light) : LEFT);
    EXPECT_EQ(world->sun->light_color, Color::hex(c.sun));
    EXPECT_EQ(QNV83ColosseumView::lights - colosseum_lights, c.colosseum_lights);
    EXPECT_EQ(QNV83SiegeMap::light_configs - siege_lights, c.siege_lights);

    ASSERT_TRUE(world->player);
    // As a child of the zone the player is removed together with the map at the next load.
    EXPECT_EQ(world->player->get_parent(), world->zone.get());
    ASSERT_NE(marker(), nullptr);
    EXPECT_EQ(world->marker.get(), marker());
    // The marker must be ready and linked but stay hidden; a build does not show it.
    EXPECT_FALSE(marker()->is_visible());
    EXPECT_TRUE(engine::to_bool(marker()->get_meta("mission_marker")));
    // Exactly one signal: the game is told once about the finished map, not once for each builder.
    EXPECT_EQ(changes, 1);
}

// Most keys keep the dusk ground, sun and 0.003 fog and differ at most in the sky. Flood, sky and
// storm also replace the ground, and there its horizon equals the sky's horizon. Only flood
// recolours the fog light and only sky recolours the sun. Flood, nexus and sky thin the fog.
INSTANTIATE_TEST_SUITE_P(EverySpecialMap, MapLook,
                         ::testing::Values(LookCase{.key = "colosseum",
                                                    .content = {"ColosseumView"},
                                                    .fog = 0.003f,
                                                    .sky_top = "#492838",
                                                    .sky_horizon = "#d47b44",
                                                    .ground_bottom = DUSK_GROUND,
                                                    .ground_horizon = DUSK_GROUND_HORIZON,
                                                    .sun = DUSK_SUN,
                                                    .colosseum_lights = 1},
                                           LookCase{.key = "castle_siege",
                                                    .content = {"CastleSiege", "CastleSiegeHUD"},
                                                    .fog = 0.003f,
                                                    .sky_top = "#492838",
                                                    .sky_horizon = "#d47b44",
                                                    .ground_bottom = DUSK_GROUND,
                                                    .ground_horizon = DUSK_GROUND_HORIZON,
                                                    .sun = DUSK_SUN,
                                                    .siege_lights = 1},
                                           LookCase{.key = "prison",
                                                    .content = {"TemporalPrison"},
                                                    .fog = 0.003f,
                                                    .sky_top = "#241c35",
                                                    .sky_horizon = "#92635c",
                                                    .ground_bottom = DUSK_GROUND,
                                                    .ground_horizon = DUSK_GROUND_HORIZON,
                                                    .sun = DUSK_SUN},
                                           LookCase{.key = "flood",
                                                    .content = {"V52FloodedCity"},
                                                    .fog = 0.0016f,
                                                    .sky_top = "#344f64",
                                                    .sky_horizon = "#859fa7",
                                                    .ground_bottom = "#263d49",
                                                    .ground_horizon = "#859fa7",
                                                    .sun = DUSK_SUN,
                                                    .fog_light = "#718a92"},
                                           LookCase{.key = "battle",
                                                    .content = {"V49BattleArena"},
                                                    .fog = 0.003f,
                                                    .sky_top = "#492838",
                                                    .sky_horizon = "#d47b44",
                                                    .ground_bottom = DUSK_GROUND,
                                                    .ground_horizon = DUSK_GROUND_HORIZON,
                                                    .sun = DUSK_SUN},
                                           LookCase{.key = "mission",
                                                    .content = {"PrivateMission"},
                                                    .fog = 0.003f,
                                                    .sky_top = "#492838",
                                                    .sky_horizon = "#d47b44",
                                                    .ground_bottom = DUSK_GROUND,
                                                    .ground_horizon = DUSK_GROUND_HORIZON,
                                                    .sun = DUSK_SUN},
                                           LookCase{.key = "nexus",
                                                    .content = {"TemporalNexus"},
                                                    .fog = 0.0006f,
                                                    .sky_top = "#252c60",
                                                    .sky_horizon = "#8c9dcc",
                                                    .ground_bottom = DUSK_GROUND,
                                                    .ground_horizon = DUSK_GROUND_HORIZON,
                                                    .sun = DUSK_SUN},
                                           LookCase{.key = "school",
                                                    .content = {"SchoolEscape"},
                                                    .fog = 0.003f,
                                                    .sky_top = "#241c35",
                                                    .sky_horizon = "#92635c",
                                                    .ground_bottom = DUSK_GROUND,
                                                    .ground_horizon = DUSK_GROUND_HORIZON,
                                                    .sun = DUSK_SUN},
                                           LookCase{.key = "ancient_arena",
                                                    .content = {"BossArena"},
                                                    .fog = 0.003f,
                                                    .sky_top = "#492838",
                                                    .sky_horizon = "#d47b44",
                                                    .ground_bottom = DUSK_GROUND,
                                                    .ground_horizon = DUSK_GROUND_HORIZON,
                                                    .sun = DUSK_SUN},
                                           LookCase{.key = "industrial_arena",
                                                    .content = {"BossArena"},
                                                    .fog = 0.003f,
                                                    .sky_top = "#492838",
                                                    .sky_horizon = "#d47b44",
                                                    .ground_bottom = DUSK_GROUND,
                                                    .ground_horizon = DUSK_GROUND_HORIZON,
                                                    .sun = DUSK_SUN},
                                           LookCase{.key = "present_arena",
                                                    .content = {"BossArena"},
                                                    .fog = 0.003f,
                                                    .sky_top = "#492838",
                                                    .sky_horizon = "#d47b44",
                                                    .ground_bottom = DUSK_GROUND,
                                                    .ground_horizon = DUSK_GROUND_HORIZON,
                                                    .sun = DUSK_SUN},
                                           LookCase{.key = "escape",
                                                    .content = {"CarnivalEscape"},
                                                    .fog = 0.003f,
                                                    .sky_top = "#241c35",
                                                    .sky_horizon = "#92635c",
                                                    .ground_bottom = DUSK_GROUND,
                                                    .ground_horizon = DUSK_GROUND_HORIZON,
                                                    .sun = DUSK_SUN},
                                           LookCase{.key = "sky",
                                                    .content = {"SkyCourse"},
                                                    .fog = 0.0008f,
                                                    .sky_top = "#5e9bd4",
                                                    .sky_horizon = "#ddecf6",
                                                    .ground_bottom = "#8eaecb",
                                                    .ground_horizon = "#ddecf6",
                                                    .sun = "#d9edff"},
                                           LookCase{.key = "lava",
                                                    .content = {"LavaCourse"},
                                                    .fog = 0.003f,
                                                    .sky_top = "#492838",
                                                    .sky_horizon = "#d47b44",
                                                    .ground_bottom = DUSK_GROUND,
                                                    .ground_horizon = DUSK_GROUND_HORIZON,
                                                    .sun = DUSK_SUN},
                                           LookCase{.key = "storm",
                                                    .content = {"StormSanctuary"},
                                                    .fog = 0.003f,
                                                    .sky_top = "#34415d",
                                                    .sky_horizon = "#9195b6",
                                                    .ground_bottom = "#34394c",
                                                    .ground_horizon = "#9195b6",
                                                    .sun = DUSK_SUN}),
                         [](const auto& info) { return std::string(info.param.key); });

TEST_F(MapBuild, EachBossArenaIsBuiltForItsOwnKey) {
    for (const char* key : {"ancient_arena", "industrial_arena", "present_arena"}) {
        // All three arenas use the same node name, so the earlier one must be gone before
        // find_child looks again.
        new_zone();
        ASSERT_EQ(build(key), true) << key;
        // The look cases expect "BossArena" for all three keys and cannot tell them apart; the
        // stored key shows which arena was built.
        EXPECT_EQ(engine::to_text(world->zone->find_child("BossArena")->get_meta("arena")), key);
    }
}

TEST_F(MapBuild, TheOpenWorldAndUnknownKeysAreNoSpecialMap) {
    for (const char* key : {"world", "atlantis", ""}) {
        // A finished false is required here; a build that was still waiting would be empty and
        // fail the comparison.
        EXPECT_EQ(build(key), false) << key;
    }
    EXPECT_FALSE(world->player);
    EXPECT_EQ(marker(), nullptr);
    // Refusing a key must leave no trace: no player, no marker, the old sky and no signal.
    EXPECT_EQ(env->sky_top_color, LEFT);
    EXPECT_EQ(changes, 0);
}

TEST_F(MapBuild, WithoutEnvironmentAndSunTheMapStillBuilds) {
    const int lights = QNV83ColosseumView::lights;
    world->environment->queue_free();
    world->sun->queue_free();
    // The deletions are carried out here, so the build meets links that are already empty.
    tree.step(1.0 / 60.0);
    EXPECT_EQ(build("colosseum"), true);
    EXPECT_TRUE(world->player);
    // The colosseum's lights are handed over only when there is an environment and a sun to work
    // on; in the look case the same key raises this counter by one.
    EXPECT_EQ(QNV83ColosseumView::lights, lights);
}

TEST_F(MapBuild, TheColosseumShowsItsLoadingStepBeforeItsArena) {
    // The step text belongs to a transfer, so this build needs a live ticket instead of the
    // default 0 the other builds use.
    start_transfer(7);
    EXPECT_EQ(build("colosseum", 7), true);
    // The text is still in place after the build, which lets the test read it without watching
    // single frames.
    EXPECT_EQ(rifts->phase, "Preparing Colosseum…");
    EXPECT_EQ(count("ColosseumView"), 1);
}

// An awaited builder whose ticket died ends the build at once: nothing after it runs.
TEST_F(MapBuild, ADeadTicketInAnAwaitedBuilderLeavesTheMapWithoutPlayerOrLook) {
    // These five keys have builders that are awaited, where a ticket can end before the build goes
    // on.
    for (const char* key : {"colosseum", "castle_siege", "prison", "flood", "nexus"}) {
        SCOPED_TRACE(key);
        new_zone();
        start_transfer(7);
        // The generation still equals 7, but with no transfer in progress the ticket is dead
        // before the builder starts.
        rifts->transition_in_progress = false;
        EXPECT_EQ(build(key, 7), false);
        EXPECT_FALSE(world->player);
        EXPECT_EQ(marker(), nullptr);
        EXPECT_EQ(count("ColosseumView"), 0);
        // The siege's HUD comes after the awaited map, so its absence shows that the build stopped
        // at that point.
        EXPECT_EQ(count("CastleSiegeHUD"), 0);
        // The zone is new in each round but the environment is the same, so one build that set its
        // look would also fail the rounds after it.
        EXPECT_EQ(env->sky_top_color, LEFT);
        EXPECT_EQ(world->sun->light_color, LEFT);
        EXPECT_EQ(changes, 0);
    }
}

TEST_F(MapBuild, ATicketCancelledDuringThePrisonBuildReturnsFalseWithNoPlayerOrMarker) {
    start_transfer(7);
    bool cancelled = false;
    const auto result = build("prison", 7, [&] {
        // The prison node already exists but the build has not answered, so the ticket is
        // cancelled in the middle of the work. The flag makes it happen once.
        if (count("TemporalPrison") == 1 && !cancelled) {
            rifts->transition_in_progress = false;
            cancelled = true;
        }
    });
    // Proves that the build was still waiting when the node appeared. Had it finished in one go,
    // the callback would not have run and the checks below would mean nothing.
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(result, false);
    EXPECT_FALSE(world->player);
    EXPECT_EQ(marker(), nullptr);
    EXPECT_EQ(changes, 0);

    // The same build under a ticket that stays alive ends with both.
    new_zone();
    // A new number and a clean zone for the comparison run; its success shows that the cancelled
    // ticket, not the prison itself, caused the false above.
    start_transfer(8);
    EXPECT_EQ(build("prison", 8), true);
    EXPECT_TRUE(world->player);
    EXPECT_NE(marker(), nullptr);
}

// The run that awaits a build outlives the world root and its zone: when either goes while an awaited builder
// waits, the build answers false and adds nothing.
TEST_F(MapBuild, AZoneThatGoesWhileABuilderWaitsEndsTheBuild) {
    for (const char* key : {"colosseum", "castle_siege"}) {
        SCOPED_TRACE(key);
        new_zone();
        start_transfer(7);
        // The frame's 8 ms are used, so the siege map's slice waits a frame too.
        rifts->slice_started_us = tree.clock().ticks_usec() - 2 * V47Rifts::SLICE_US;
        bool removed = false;
        const auto result = build(key, 7, [&] {
            if (!removed) {
                // remove_child hands over ownership and reset destroys the zone at once, with no
                // wait for the end of the frame. When the build resumes, the zone it was filling
                // no longer exists.
                world->remove_child(world->zone.get()).reset();
                removed = true;
            }
        });
        // Shows that the build really waited at least one frame, so the zone went during it and
        // not after.
        EXPECT_TRUE(removed);
        EXPECT_EQ(result, false);
        EXPECT_FALSE(world->player);
        EXPECT_EQ(changes, 0);
        // The next round's new_zone frees the current zone first, so the world must have one
        // again.
        world->zone.reset(world->add_new<engine::Node3D>("Zone"));
    }
}

TEST_F(MapBuild, AWorldRootThatGoesWhileABuilderWaitsEndsTheBuild) {
    start_transfer(7);
    // The key is a std::string and not a const char*: run_build keeps a reference to it across
    // frames, and a temporary made for the call would be gone after the spawn statement.
    for (const std::string key : {"colosseum", "prison"}) {
        SCOPED_TRACE(key);
        auto* doomed = tree.root()->add_new<QNWorld>();
        // The second world gets its own zone, so removing it leaves the fixture's world untouched.
        doomed->zone.reset(doomed->add_new<engine::Node3D>("Zone"));
        std::optional<bool> result;
        // Owned by the rift service, as the transfer's run is, so the build goes on after the world root.
        engine::spawn(tree, rifts, run_build(*doomed, key, 7, result));
        // The whole world is destroyed while the build is suspended. When it resumes it must
        // notice this before it uses the world, and answer false.
        tree.root()->remove_child(doomed).reset();
        for (int frame = 0; frame < 20 && !result; ++frame) {
            tree.step(1.0 / 60.0);
        }
        EXPECT_EQ(result, false);
    }
    EXPECT_EQ(changes, 0);
}

// One saved state and the place where the player must stand after the build: the saved one if it
// lies inside the map's limits, otherwise the slot or checkpoint of the record.
struct PlaceCase {
    const char* name;
    const char* key;
    Variant state;
    glm::vec3 at;
};

TEST_F(MapBuild, ThePlayerKeepsItsPlaceInsideTheSmallArenasAndIsPutBackOutsideThem) {
    // Puts the mode's own record and the position side by side in one state, as the build reads
    // them.
    const auto with = [](const char* mode, Variant mode_record, glm::vec3 p) {
        return Variant{{mode, std::move(mode_record)}, {"position", engine::from_vec3(p)}};
    };
    // Each row goes just past one limit or stays just inside it. In the battle a height of 12
    // stays and 12.5 goes to the slot; a missing slot counts as 0. In the prison x = 180 stays and
    // 180.5 does not. The last prison rows use the origin, which lies below the walkway, so the
    // checkpoint decides: 40 is limited to 14 and -3 to 0, the start.
    const PlaceCase cases[] = {
        {"battle at 12 m stays", "battle", with("v49_battle", {{"slot", 3}}, {2, 12, 2}), {2, 12, 2}},
        {"battle at 12.5 m goes to its slot", "battle", with("v49_battle", {{"slot", 3}}, {2, 12.5f, 2}),
         V49Battle::spawn(3)},
        {"battle below the floor", "battle", with("v49_battle", {{"slot", 1}}, {2, -0.5f, 2}), V49Battle::spawn(1)},
        {"battle beyond x", "battle", with("v49_battle", {{"slot", 2}}, {27.5f, 1, 0}), V49Battle::spawn(2)},
        {"battle beyond z", "battle", with("v49_battle", {{"slot", 2}}, {0, 1, -27.5f}), V49Battle::spawn(2)},
        {"battle without slot", "battle", with("v49_battle", {{"instance", "b1"}}, {0, 30, 0}), V49Battle::spawn(0)},
        {"prison on the walkway stays",
         "prison",
         with("v55_escape", {{"checkpoint", 4}}, {100, 1.35f, 9}),
         {100, 1.35f, 9}},
        {"prison below the walkway", "prison", with("v55_escape", {{"checkpoint", 4}}, {100, 1.2f, 0}),
         QNV55EscapeContent::checkpoint(4)},
        {"prison above it", "prison", with("v55_escape", {{"checkpoint", 4}}, {100, 9.4f, 0}),
         QNV55EscapeContent::checkpoint(4)},
        {"prison beside it", "prison", with("v55_escape", {{"checkpoint", 4}}, {100, 2, -10.5f}),
         QNV55EscapeContent::checkpoint(4)},
        {"prison before its start", "prison", with("v55_escape", {{"checkpoint", 2}}, {-5.5f, 2, 0}),
         QNV55EscapeContent::checkpoint(2)},
        {"prison past its exit", "prison", with("v55_escape", {{"checkpoint", 2}}, {180.5f, 2, 0}),
         QNV55EscapeContent::checkpoint(2)},
        {"prison just before its exit stays",
         "prison",
         with("v55_escape", {{"checkpoint", 2}}, {180, 2, 0}),
         {180, 2, 0}},
        {"prison checkpoint above 14", "prison", with("v55_escape", {{"checkpoint", 40}}, {0, 0, 0}),
         QNV55EscapeContent::checkpoint(14)},
        {"prison checkpoint below 0", "prison", with("v55_escape", {{"checkpoint", -3}}, {0, 0, 0}),
         QNV55EscapeContent::START},
        {"another map is never moved", "sky", with("v24_return", {{"id", "sky_zeus"}}, {500, -40, 9}), {500, -40, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs its own zone, because the build adds a player and a marker to it.
        new_zone();
        // The whole state is replaced, so no record from the row before can affect this one.
        game->state = c.state;
        ASSERT_EQ(build(c.key), true);
        expect_near(player_at(), c.at, c.name);
    }
}

// A flood record as it was saved, the layout number it must hold afterwards, and the player's
// place.
struct FloodCase {
    const char* name;
    Variant flood;
    // The layout after the build, and where the player stands.
    Variant layout;
    glm::vec3 at;
};

TEST_F(MapBuild, ASoloFloodRecordOfAnOlderLayoutRestartsAtItsCheckpoint) {
    // A position that differs from the checkpoints used, so keeping it and restarting give
    // different results.
    const glm::vec3 saved{50, 3.72f, 1};
    // The current layout is 53. A lower or missing number is raised to 53 and the player restarts
    // at the checkpoint, or at the start if there is none. 52.9 still counts as older, so it must
    // not be rounded up. 53 and the newer 60 keep both number and place.
    const FloodCase cases[] = {
        {"layout 40 at checkpoint 3", {{"layout", 40}, {"checkpoint", 3}}, 53, QNV52FloodContent::checkpoint(3)},
        {"no layout, no checkpoint", {{"instance", "f1"}}, 53, QNV52FloodContent::START},
        {"layout as a float", {{"layout", 52.9}, {"checkpoint", 14}}, 53, QNV52FloodContent::checkpoint(14)},
        {"current layout", {{"layout", 53}, {"checkpoint", 3}}, 53, saved},
        {"newer layout", {{"layout", 60}, {"checkpoint", 3}}, 60, saved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        new_zone();
        game->state = Variant{{"v52_flood", c.flood}, {"position", engine::from_vec3(saved)}};
        ASSERT_EQ(build("flood"), true);
        EXPECT_EQ(game->state["v52_flood"]["layout"], c.layout);
        // The stored position must move together with the player; otherwise the state would still
        // hold a place from the older layout.
        expect_near(engine::to_vec3(game->state["position"]), c.at, "stored");
        expect_near(player_at(), c.at, "player");
    }
}

TEST_F(MapBuild, OnlineTheFloodLayoutIsLeftAlone) {
    const Variant flood{{"layout", 40}, {"checkpoint", 3}, {"instance", "f1"}};
    game->state = Variant{{"v52_flood", flood}, {"position", {1, 2, 3}}};
    ASSERT_NO_FATAL_FAILURE(go_online());
    // The profile holds the same old layout but another position, which shows both that nothing
    // was rewritten and which record placed the player.
    tree.find<V9World>()->profile = Variant{{"v52_flood", flood}, {"position", {4, 5, 6}}};
    ASSERT_EQ(build("flood"), true);
    EXPECT_EQ(game->state["v52_flood"], flood);
    EXPECT_EQ(tree.find<V9World>()->profile["v52_flood"], flood);
    // Although layout 40 is older than 53, the player stands at the saved place and not at
    // checkpoint 3.
    expect_near(player_at(), {4, 5, 6}, "the profile's place");
}

// Whether the client is online, whether its profile has arrived, what that profile holds, and
// whose position must win: {7, 8, 9} is the profile's and {1, 2, 3} the game state's.
struct RecordCase {
    const char* name;
    bool online;
    bool profile_ready;
    Variant profile;
    glm::vec3 at;
};

TEST_F(MapBuild, ThePlayerStandsWhereTheLocalRecordPutsIt) {
    // The profile counts only when the client is online, the profile is ready and it holds a
    // position; if one of these is missing, the game state's position is used. The solo row comes
    // first because nothing in the loop goes offline again.
    const RecordCase cases[] = {
        {"solo", false, false, Variant{{"position", {7, 8, 9}}}, {1, 2, 3}},
        {"online profile", true, true, Variant{{"position", {7, 8, 9}}}, {7, 8, 9}},
        {"online profile without a place", true, true, Variant{{"v32_map", "nexus"}}, {1, 2, 3}},
        {"online before the profile arrived", true, false, Variant{{"position", {7, 8, 9}}}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        new_zone();
        game->state = Variant{{"v32_map", "nexus"}, {"position", {1, 2, 3}}};
        if (c.online) {
            ASSERT_NO_FATAL_FAILURE(go_online(c.profile_ready));
        }
        // Set in the solo row too, so that row shows a filled profile being ignored.
        tree.find<V9World>()->profile = c.profile;
        ASSERT_EQ(build("nexus"), true);
        expect_near(player_at(), c.at, c.name);
    }
}

TEST_F(MapBuild, TheOnlineNodeRestoresTheRemotePlayersAtTheEndOfTheFrame) {
    auto* online = tree.root()->add_new<QNOnline>();
    // The build reaches the online node through the game's link, so the test first makes sure that
    // entering the tree set it.
    ASSERT_EQ(game->online.get(), online);
    // A record left from the zone before: the restore drops it, and no peer rebuilds it.
    online->remotes[42].peer = 42;
    // A builder that never waits: the build ends before any frame runs.
    ASSERT_EQ(build("battle"), true);
    // The build has already answered, yet the record is still there: the restore is only queued at
    // this point.
    EXPECT_TRUE(online->remotes.contains(42)) << "not during the build";
    tree.step(1.0 / 60.0);
    EXPECT_FALSE(online->remotes.contains(42));
    // The record is put back after the restore has run. If the restore were repeated each frame,
    // the next step would drop it again.
    online->remotes[42].peer = 42;
    tree.step(1.0 / 60.0);
    EXPECT_TRUE(online->remotes.contains(42)) << "restored once";
}

} // namespace
