// The world root's start and staged era load: the steps and their labels, the zone an open-world load leaves,
// special maps and the industrial scene, a transfer cancelled while the old zone retires, the saved position's
// fallback, the story spawns, ground validation, the graphics warm-up, the quality setting and the emergency
// recovery zone.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/core/task.h"
#include "engine/packed/scene_loader.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/render_scene.h"
#include "game/core/game.h"
#include "game/core/localization.h"
#include "game/creatures/v56_population.h"
#include "game/geometry/v151_performance.h"
#include "game/geometry/v26_streaming.h"
#include "game/geometry/visual.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/server_ops/v45_production.h"
#include "game/ui/v46_loading.h"
#include "game/world/grounding.h"
#include "game/world/terrain_state.h"
#include "game/world/v17_nature.h"
#include "game/world/v47_rifts.h"
#include "game/world/weather.h"
#include "game/world/world.h"
#include "tests/support/event_journal.h"
#include "tests/support/in_order.h"
#include "tests/support/test_env.h"

namespace {

using engine::Variant;

// These literals are compared whole with what the world root records in step_labels, so a change
// of wording there, down to the single ellipsis character, has to be made here too.
const std::string UNLOADING = "Unloading previous era…";
const std::string SCENE_RESOURCES = "Loading scene resources…";
const std::string NAVIGATION = "Preparing navigation…";
const std::string TERRAIN = "Building terrain…";
const std::string ERA_CONTENT = "Preparing era content…";
const std::string LANDMARKS = "Building era landmarks…";
const std::string SETTLEMENTS = "Building settlements…";
const std::string BUILDING_CONTENT = "Building era content…";
const std::string VISUAL = "Preparing visual resources…";
const std::string SCENERY = "Preparing scenery…";
const std::string POPULATION = "Preparing population…";
const std::string ENVIRONMENT = "Preparing environment…";
const std::string SAFE_SPAWN = "Validating SafeSpawn…";

// A clock for a busy main thread: every reading costs the given time, so the loading slices run out of their
// 8 ms as they would under real work.
class WorkClock final : public engine::Clock {
public:
    // Adds the cost first and returns the later time. With per_read at 1000, two readings in a row
    // answer 1000 and 2000; with it at 0, time stands still until someone advances or sleeps.
    int64_t ticks_usec() const override { return now_ += per_read; }
    // Wall time follows the same counter without being charged for the reading: after one 16000 µs
    // frame it is the fixed base plus 16 ms.
    int64_t unix_time_ms() const override { return 1'767'225'600'000 + now_ / 1000; }
    // Sleeping moves the counter and returns at once, so a wait costs the test no real time.
    void sleep_usec(int64_t usec) override { now_ += usec; }
    void advance_usec(int64_t usec) { now_ += usec; }
    int64_t per_read = 0;

private:
    // Mutable because the const reading itself moves time on.
    mutable int64_t now_ = 0;
};

engine::Task<void> run(engine::Task<bool> task, std::optional<bool>& result) {
    // The result stays empty until the task has finished, and the frame loops poll exactly that.
    // The optional is the caller's, taken by reference, so it must still exist when the task ends.
    result = co_await std::move(task);
}

// Also notes whether a node was still there when the task answered.
engine::Task<void> run_watching(engine::Task<bool> task, std::optional<bool>& result,
                                const engine::NodeRef<engine::Node3D>& watched, bool& there_at_answer) {
    const bool answer = co_await std::move(task);
    // Read straight after the task resumes this coroutine, still inside the same step, so a node
    // that is merely queued for freeing still counts as there. Looking after the step would be too
    // late to tell the two apart.
    there_at_answer = static_cast<bool>(watched);
    result = answer;
}

using testing_env::in_order;

size_t count(const std::vector<std::string>& record, const std::string& label) {
    return static_cast<size_t>(std::count(record.begin(), record.end(), label));
}

class WorldLoad : public ::testing::Test {
protected:
    // Declared before the tree, so it is built first and destroyed last: what the zones keep under
    // this folder can still be reached while the tree is torn down.
    testing_env::UserDir user_dir;
    // One clock shared by the fixture and the tree. Moving it here is what the loading slices and
    // the ticket's start time see.
    std::shared_ptr<WorkClock> clock = std::make_shared<WorkClock>();
    engine::SceneTree tree{engine::SceneTreeOptions{.user_args = {}, .headless = true, .clock = clock}};
    Game* game = nullptr;
    V47Rifts* rifts = nullptr;
    V46Loading* loading = nullptr;
    QNWorld* world = nullptr;

    void SetUp() override {
        // The services go in before the world root, since the root registers with the game as soon
        // as it enters the tree.
        singletons::add_all(tree);
        game = tree.find<Game>();
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(game->data_error.empty()) << game->data_error;
        rifts = tree.find<V47Rifts>();
        loading = tree.find<V46Loading>();
        world = tree.root()->add_new<QNWorld>();
        // Set after the world was added, on purpose: the world has already chosen the title zone,
        // and a world added later in a test finds a started game and takes the other path.
        game->started = true;
    }

    // A transfer's ticket, as the rift service issues it.
    int64_t open_ticket() {
        // The flag, the number and the start time are set together. Raising the number also ends
        // whatever ticket was open before, so with generation at 4 the new ticket is 5 and 4 is
        // dead.
        rifts->transition_in_progress = true;
        rifts->generation += 1;
        rifts->started_ms = clock->ticks_msec();
        return rifts->generation;
    }
    // Leaves transition_in_progress set. The ticket dies because its number no longer matches the
    // service's, which is how a newer transfer would replace it.
    void kill_ticket() { rifts->generation += 1; }

    // Runs the task a frame at a time (16 ms each); each_frame runs before every frame. Empty when it had not
    // finished after many frames.
    std::optional<bool> drive(engine::Task<bool> task, const std::function<void()>& each_frame = {}) {
        std::optional<bool> result;
        // The task runs up to its first wait right here, before any frame, so the first call of
        // each_frame already sees the first label.
        engine::spawn(tree, world, run(std::move(task), result));
        frames(result, each_frame);
        return result;
    }
    void frames(const std::optional<bool>& result, const std::function<void()>& each_frame) {
        // The cap stops a load that never answers from hanging the run: 3000 frames at 16 ms are
        // 48 seconds on the test clock. The result is then still empty and compares unequal to
        // both true and false.
        for (int frame = 0; frame < 3000 && !result; ++frame) {
            if (each_frame) {
                // Called between frames, before the clock and the tree move. A ticket killed here
                // is dead by the time the load resumes, and a step that begins and ends within one
                // frame is not seen at all.
                each_frame();
            }
            clock->advance_usec(16000);
            // A scene read on the loader's worker is ready by the next frame, however busy the machine is.
            if (auto* loader = tree.find<engine::SceneLoader>()) {
                loader->wait_for_worker();
            }
            tree.step(1.0 / 60.0);
        }
    }
    std::optional<bool> load(int era, int64_t ticket, const std::function<void()>& each_frame = {}) {
        // Tests that do not care about cancelling pass ticket 0 and open no transfer; the load
        // then runs to its end.
        return drive(world->load_era(era, ticket), each_frame);
    }

    engine::Node* in_zone(const std::string& name) const {
        // Null stands for no zone as well as for no such child, so an expectation of absence also
        // passes when there is no zone.
        return world->zone ? world->zone->find_child(name, false) : nullptr;
    }
    // A saved game in the era at the position, at the story stage.
    void save_at(int era, const glm::vec3& position, int stage = 6) {
        // Writes the state directly and leaves v32_map alone, so a special map has to be chosen
        // separately. The default stage 6 is past the breach in era 1, and in era 0 it still
        // brings the tutorial raptor.
        game->state["era"] = era;
        game->state["position"] = engine::from_vec3(position);
        game->state["stage"] = stage;
    }
};

TEST_F(WorldLoad, StartRegistersTheWorldAndBuildsTheSkyTheSunAndTheTitleZone) {
    EXPECT_EQ(game->world.get(), world);
    ASSERT_TRUE(world->environment && world->environment->environment);
    const engine::Environment& env = *world->environment->environment;
    EXPECT_EQ(env.background_mode, engine::BackgroundMode::Sky);
    EXPECT_EQ(env.sky_top_color, engine::Color::hex("5b96b1"));
    EXPECT_EQ(env.ground_horizon_color, engine::Color::hex("afc1a9"));
    EXPECT_EQ(env.ambient_light_color, engine::Color::hex("bcd9df"));
    EXPECT_FLOAT_EQ(env.ambient_light_energy, 0.30f);
    EXPECT_EQ(env.tonemap_mode, engine::ToneMapper::Filmic);
    EXPECT_TRUE(env.fog_enabled);
    EXPECT_FLOAT_EQ(env.fog_density, 0.0018f);
    EXPECT_FLOAT_EQ(env.fog_sky_affect, 0.20f);
    ASSERT_TRUE(world->sun);
    EXPECT_TRUE(world->sun->shadow_enabled);
    EXPECT_FLOAT_EQ(world->sun->light_energy, 0.63f);
    EXPECT_FLOAT_EQ(world->sun->directional_shadow_max_distance, 48.0f);
    EXPECT_EQ(world->sun->directional_shadow_mode, engine::DirectionalShadowMode::Parallel2Splits);
    // Turned down and to the side: it shines from behind the left shoulder, downward.
    EXPECT_LT(world->sun->direction().y, -0.6f);

    // The game had not started when the world entered the tree: the title zone.
    ASSERT_TRUE(world->zone);
    EXPECT_EQ(world->zone->name, "MainMenu");
    ASSERT_TRUE(world->player);
    EXPECT_EQ(world->player->position(), glm::vec3(0.0f, 1.0f, 0.0f));
    ASSERT_TRUE(world->marker);
    EXPECT_EQ(world->marker->name, "MissionWaypoint");
    EXPECT_FALSE(world->marker->is_visible());
    // The meta value is wrapped in a one-field record so that bool_field can read it; this checks
    // that it is true, where has_meta would accept any value.
    EXPECT_TRUE(engine::bool_field(Variant{{"m", world->marker->get_meta("mission_marker")}}, "m"));
    EXPECT_EQ(world->zone->get_child_count(), 2u);
    EXPECT_FALSE(rifts->transition_in_progress);
}

// SetUp has already marked the game as started, so a second world root takes the saved-game path.
// No frame is stepped, so what is checked is the request itself, before the transfer has built
// anything.
TEST_F(WorldLoad, AStartedGameAsksTheRiftServiceForTheSavedEra) {
    game->state["era"] = 3;
    auto* second = tree.root()->add_new<QNWorld>();
    EXPECT_EQ(game->world.get(), second);
    EXPECT_TRUE(rifts->transition_in_progress);
    EXPECT_EQ(engine::int_field(rifts->target, "era"), 3);
    EXPECT_FALSE(second->zone) << "the transfer builds its zone";
}

TEST_F(WorldLoad, ANewGameInTheFirstEraShowsEveryStepAndEndsWithThePlayerOnClearGround) {
    save_at(0, {-21.0f, 1.0f, 15.0f}, 0);
    engine::NodeRef<engine::Node3D> title = world->zone;
    // A stale entry, so that finding the ledger empty after the load proves it was cleared.
    tree.find<V9World>()->supply_nodes["old"] = nullptr;
    // The material cached for this colour before the load. Asking for the same colour afterwards
    // has to give a different one.
    const auto material_before = QNVisual::mat(engine::Color::hex("123456"));
    std::vector<std::string> captions;
    const int64_t ticket = open_ticket();
    const auto result = load(0, ticket, [&] {
        const std::string& text = loading->caption->get_text();
        // Keeps a caption once for as long as it stays up. A load that spends ten frames on one
        // label adds one entry, and the same label coming back later adds another.
        if (captions.empty() || captions.back() != text) {
            captions.push_back(text);
        }
    });
    ASSERT_EQ(result, true);

    const std::vector<std::string>& labels = world->step_labels;
    EXPECT_EQ(labels.front(), UNLOADING);
    EXPECT_EQ(labels.back(), SAFE_SPAWN);
    // ERA_CONTENT is expected four times and ENVIRONMENT twice, because the load returns to those
    // labels between other steps. Their places in the list are what tells the passes apart.
    EXPECT_TRUE(in_order(labels, {UNLOADING, SCENE_RESOURCES, NAVIGATION, TERRAIN, ENVIRONMENT, ERA_CONTENT, LANDMARKS,
                                  SETTLEMENTS, BUILDING_CONTENT, ERA_CONTENT, VISUAL, SCENERY, ERA_CONTENT, POPULATION,
                                  ENVIRONMENT, ERA_CONTENT, SAFE_SPAWN}));
    EXPECT_EQ(count(labels, SAFE_SPAWN), 1u);
    // The loading screen showed them, in the translator's words.
    auto* localization = tree.find<Localization>();
    EXPECT_EQ(captions.front(), localization->t(UNLOADING));
    EXPECT_EQ(loading->caption->get_text(), localization->t(SAFE_SPAWN));
    EXPECT_TRUE(loading->loading_era);

    // The title zone is gone; the new zone holds the terrain, the controllers and the marker, and sleeps until
    // the transfer ends.
    EXPECT_FALSE(title);
    // The load replaces the zone, so the reference taken before it has gone empty and world->zone
    // must be read anew.
    ASSERT_TRUE(world->zone);
    EXPECT_EQ(world->zone->get_parent(), world);
    EXPECT_EQ(world->zone->get_process_mode(), engine::ProcessMode::Disabled);
    EXPECT_EQ(world->map_key, "world");
    EXPECT_NE(in_zone("TraversableTerrain"), nullptr);
    for (const char* controller : {"V56LegacyPopulation", "QNExpansion", "QNAdventure", "QNV8World", "V18Missions",
                                   "QNV151Progress", "LegacyMissionChains", "QNWeather", "QNPopulation", "QNV102Events",
                                   "QNV151Performance", "V16Atmosphere", "V17SkyLife", "V26Streaming"}) {
        EXPECT_NE(in_zone(controller), nullptr) << controller;
    }
    EXPECT_EQ(in_zone("V26Stables"), nullptr) << "no mounts in the first era";
    EXPECT_EQ(world->population.get(), in_zone("QNPopulation"));
    EXPECT_TRUE(in_zone("V56LegacyPopulation")->is<QNV56Population>());
    EXPECT_EQ(world->v56_population.get(), in_zone("V56LegacyPopulation"));
    EXPECT_EQ(world->v151_perf.get(), in_zone("QNV151Performance"));
    EXPECT_TRUE(in_zone("QNWeather")->is<QNWeather>());
    EXPECT_EQ(world->v16_atmosphere.get(), in_zone("V16Atmosphere"));
    auto* sky = dynamic_cast<QNV17Nature*>(in_zone("V17SkyLife"));
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->world.get(), world) << "set up with the world root";
    ASSERT_TRUE(world->marker);
    EXPECT_EQ(world->marker->get_parent(), world->zone.get());
    EXPECT_TRUE(world->marker->has_meta("mission_marker"));
    ASSERT_EQ(world->marker->get_child_count(), 1u);
    EXPECT_TRUE(world->marker->get_child(0)->is<engine::MeshInstance3D>());
    EXPECT_TRUE(world->nav.is_prepared());

    // The process-wide values followed the load.
    EXPECT_EQ(tree.find<V45Production>()->client_scene, "era_0");
    EXPECT_TRUE(tree.find<V9World>()->supply_nodes.empty());
    EXPECT_EQ(tree.service<QNTerrainState>().water_era, 0);
    EXPECT_NE(QNVisual::mat(engine::Color::hex("123456")), material_before) << "the colour cache was emptied";

    // Placed near its save on ground it can stand on, with its fall measured from there.
    ASSERT_TRUE(world->player);
    const glm::vec3 at = world->player->position();
    EXPECT_EQ(world->player->get_parent(), world->zone.get());
    // Measured in x and z alone, because the ground decides the height. The 25 m leave room for
    // the ground search to move the player off a blocked spot.
    EXPECT_LT(glm::distance(glm::vec2(at.x, at.z), glm::vec2(-21.0f, 15.0f)), 25.0f);
    EXPECT_TRUE(QNGrounding::supported(*world, at));
    EXPECT_TRUE(QNGrounding::capsule_clear(*world, at));
    EXPECT_EQ(world->player->velocity, glm::vec3(0.0f));
    EXPECT_DOUBLE_EQ(engine::to_float(world->player->get_meta("v37_fall_peak")), static_cast<double>(at.y));
}

TEST_F(WorldLoad, EveryStepLabelAndTheRecoveryMessageHaveTheirTranslation) {
    save_at(0, {-21.0f, 1.0f, 15.0f});
    ASSERT_EQ(load(0, 0), true);
    // The labels come from a real load and not from the constants above, so a step added to this
    // load is checked for its translation without touching the test.
    std::vector<std::string> shown = world->step_labels;
    shown.push_back("Scene recovery active. Return to the menu and retry loading.");
    auto* localization = tree.find<Localization>();
    localization->load_catalogue(); // a headless tree shows source texts and reads none
    ASSERT_TRUE(localization->set_locale("ro"));
    for (const std::string& text : shown) {
        // A text counts as translated when the Romanian differs from the source. A label spelled
        // the same in both languages would therefore fail here too.
        EXPECT_NE(localization->t(text), text) << text;
    }
}

TEST_F(WorldLoad, ATicketThatDiesDuringAnyStepEndsTheLoadThere) {
    // Four points spread over the load. The rounds share one world, so each load after the first
    // begins with whatever the cancelled one left behind.
    for (const std::string& at : {TERRAIN, LANDMARKS, SCENERY, POPULATION}) {
        SCOPED_TRACE(at);
        save_at(0, {-21.0f, 1.0f, 15.0f});
        const auto result = load(0, open_ticket(), [&] {
            // The emptiness test comes first because back() on an empty vector is undefined. The
            // hook may fire on several frames of the same step; the number then rises further and
            // the ticket stays just as dead.
            if (!world->step_labels.empty() && world->step_labels.back() == at) {
                kill_ticket();
            }
        });
        EXPECT_EQ(result, false);
        EXPECT_EQ(world->step_labels.back(), at) << "no step after the dead one";
        EXPECT_EQ(count(world->step_labels, SAFE_SPAWN), 0u);
    }
}

TEST_F(WorldLoad, ATicketThatDiesWhileTheLoadWaitsForThePhysicsStepEndsItThere) {
    // With the era's people gone the ground check slices nothing: the load itself must look again.
    save_at(0, {-21.0f, 1.0f, 15.0f});
    // Counts frames that begin with SAFE_SPAWN as the latest label. The increment stands last in
    // the condition, so it happens for those frames alone.
    int frames_at_spawn_check = 0;
    const auto result = load(0, open_ticket(), [&] {
        // The first frame ends the spawn check's step; the second is the wait for the physics step.
        if (!world->step_labels.empty() && world->step_labels.back() == SAFE_SPAWN && ++frames_at_spawn_check == 2) {
            // Done in the same frame as the kill: with locals left, the ground check could notice
            // the dead ticket and hide whether the load looks for itself.
            world->locals.clear();
            kill_ticket();
        }
    });
    // Exactly 2 matters both ways. A lower count means the load ended without the extra wait, so
    // the ticket was never killed; a third frame would mean it went on after the ticket died.
    ASSERT_EQ(frames_at_spawn_check, 2) << "the load did not wait for the physics step after its last step";
    EXPECT_EQ(result, false);
}

TEST_F(WorldLoad, AnEraOutsideTheSixLoadsNothingAndKeepsTheZone) {
    const engine::NodeRef<engine::Node3D> title = world->zone;
    // The two values next to the valid range of 0 to 5, and one far outside. The empty label list
    // shows that the refusal comes before even the unloading step.
    for (const int era : {-1, 6, 1000}) {
        EXPECT_EQ(load(era, 0), false) << era;
        EXPECT_TRUE(world->step_labels.empty()) << era;
        EXPECT_EQ(world->zone.get(), title.get()) << era;
    }
}

TEST_F(WorldLoad, TheEraLookAndTheEraControllersFollowTheEra) {
    struct Case {
        int era;
        const char* fog;
        const char* sun;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    // A sample for each era and not the full set of controllers. Eras 3 and 4 share a sun colour
    // and differ in fog, so the fog is what tells their looks apart.
    const std::vector<Case> cases = {
        {.era = 2,
         .fog = "839eae",
         .sun = "c2e9f7",
         .present = {"QNV102Events", "QNExpansion"},
         .absent = {"V26Stables", "QNAncientQuest"}},
        {.era = 3,
         .fog = "d9bd88",
         .sun = "ffe6b5",
         .present = {"QNAncientQuest", "QNExpansion", "QNAdventure", "QNV8World", "V26Stables"},
         .absent = {"QNV102Events", "QNPresentQuest"}},
        {.era = 4,
         .fog = "b7cbd2",
         .sun = "ffe6b5",
         .present = {"QNPresentQuest", "QNTraffic"},
         .absent = {"QNV102Events", "V26Stables", "QNAncientQuest"}},
    };
    // The eras load one after another in the same world, so the absent lists also catch leftovers:
    // QNV102Events is present in era 2 and must be gone in era 3, and V26Stables goes between 3
    // and 4.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.era);
        save_at(c.era, {10.0f, 5.0f, 10.0f});
        ASSERT_EQ(load(c.era, 0), true);
        EXPECT_EQ(world->environment->environment->fog_light_color, engine::Color::hex(c.fog));
        EXPECT_EQ(world->sun->light_color, engine::Color::hex(c.sun));
        for (const char* name : c.present) {
            EXPECT_NE(in_zone(name), nullptr) << name;
        }
        for (const char* name : c.absent) {
            EXPECT_EQ(in_zone(name), nullptr) << name;
        }
        EXPECT_EQ(tree.find<V45Production>()->client_scene, "era_" + std::to_string(c.era));
    }
}

TEST_F(WorldLoad, ASpecialMapRunsNoneOfTheOpenWorldSteps) {
    // The hub is a special map: its zone comes from its packaged scene and its own builder.
    save_at(0, {0.0f, 1.0f, 0.0f});
    // This key decides the map; the era stays 0 beside it and still names the client scene, which
    // is why era_0 is expected below together with the map key nexus.
    game->state["v32_map"] = "nexus";
    EXPECT_EQ(load(0, open_ticket()), true);
    EXPECT_EQ(world->map_key, "nexus");
    EXPECT_EQ(tree.find<V45Production>()->client_scene, "era_0");
    const std::vector<std::string>& labels = world->step_labels;
    EXPECT_TRUE(in_order(labels, {UNLOADING, SCENE_RESOURCES, ERA_CONTENT, SAFE_SPAWN}));
    EXPECT_EQ(labels.back(), SAFE_SPAWN);
    for (const std::string& open_world : {NAVIGATION, TERRAIN, LANDMARKS, SETTLEMENTS, SCENERY, POPULATION}) {
        EXPECT_EQ(count(labels, open_world), 0u) << open_world;
    }
    // Open-world loads end with the navigation prepared. Here its step never ran, so code that
    // uses navigation cannot count on it in a special map.
    EXPECT_FALSE(world->nav.is_prepared());
    ASSERT_TRUE(world->zone);
    EXPECT_EQ(world->zone->get_process_mode(), engine::ProcessMode::Disabled);
    EXPECT_TRUE(world->player);
    // It ends with the quality controller, and none of the open world's controllers or its terrain.
    EXPECT_NE(in_zone("QNV151Performance"), nullptr);
    EXPECT_EQ(world->v151_perf.get(), in_zone("QNV151Performance"));
    for (const char* open_world : {"TraversableTerrain", "V56LegacyPopulation", "QNWeather", "QNPopulation",
                                   "V26Streaming", "QNExpansion", "V16Atmosphere"}) {
        EXPECT_EQ(in_zone(open_world), nullptr) << open_world;
    }
}

TEST_F(WorldLoad, ATicketThatDiesInASpecialMapEndsItsLoadBeforeTheQualityController) {
    save_at(0, {0.0f, 1.0f, 0.0f});
    game->state["v32_map"] = "nexus";
    const int64_t ticket = open_ticket();
    const auto result = load(0, ticket, [&] {
        // In a special map this label comes after the scene resources and before the quality
        // controller is added, so a kill here must leave the zone without that controller.
        if (!world->step_labels.empty() && world->step_labels.back() == ERA_CONTENT) {
            kill_ticket();
        }
    });
    EXPECT_EQ(result, false);
    EXPECT_EQ(count(world->step_labels, SAFE_SPAWN), 0u);
    EXPECT_EQ(in_zone("QNV151Performance"), nullptr);
}

TEST_F(WorldLoad, TheIndustrialEraLoadsOnItsPackagedSceneAndNotWithoutIt) {
    save_at(5, {0.0f, 1.0f, 0.0f});
    {
        // An empty folder stands in as the asset root for this block, so the packaged scene cannot
        // be found. The second load, after the block, finds the real assets again.
        testing_env::TempDir assets;
        testing_env::ScopedEnv root("QUARNEL_ASSET_DIR", assets.path().string());
        engine::NodeRef<engine::Node3D> title = world->zone;
        EXPECT_EQ(load(5, open_ticket()), false);
        EXPECT_FALSE(title) << "the old zone was retired before the scene was asked for";
        EXPECT_EQ(count(world->step_labels, NAVIGATION), 0u);
        // Failure leaves the world with no zone at all, because the old one is already gone. The
        // load after the block therefore also shows that the world can recover from that state.
        EXPECT_FALSE(world->zone);
    }
    EXPECT_EQ(load(5, open_ticket()), true);
    ASSERT_TRUE(world->zone);
    EXPECT_EQ(world->zone->name, "IndustrialWorld") << "the zone is the scene's instance";
    EXPECT_EQ(world->zone->get_process_mode(), engine::ProcessMode::Disabled);
    EXPECT_NE(in_zone("TraversableTerrain"), nullptr);
    EXPECT_NE(in_zone("V26Stables"), nullptr);
    EXPECT_EQ(in_zone("QNV102Events"), nullptr);
    EXPECT_EQ(world->map_key, "world");
}

// Supplies an old zone large enough that taking it apart needs several slices once the clock
// charges for its readings. That gives the tests frames in which to cancel.
class WorldLoadRetirement : public WorldLoad {
protected:
    static constexpr int BRANCHES = 40;
    static constexpr int LEAVES = 40;
    // References that go empty when their node is freed, so the progress of the retirement can be
    // read from outside without keeping a leaf alive.
    std::vector<engine::NodeRef<engine::Node>> leaves;

    // An old zone of 1 + 40 + 1600 nodes.
    engine::NodeRef<engine::Node3D> big_zone() {
        // The zone in place is only queued here and goes in the step below. Without that step it
        // would still be a child of the world when the load starts, next to the big one.
        world->zone->queue_free();
        auto* old = world->add_new<engine::Node3D>("OldZone");
        for (int b = 0; b < BRANCHES; ++b) {
            auto* branch = old->add_new<engine::Node3D>("Branch");
            for (int l = 0; l < LEAVES; ++l) {
                leaves.emplace_back(branch->add_new<engine::Node3D>("Leaf"));
            }
        }
        world->zone = old;
        tree.step(1.0 / 60.0);
        return old;
    }
    size_t leaves_left() const {
        // A reference converts to false once its node is gone, so this falls from 1600 to 0 as the
        // zone is taken apart.
        return static_cast<size_t>(std::count_if(leaves.begin(), leaves.end(), [](const auto& l) { return l; }));
    }
};

TEST_F(WorldLoadRetirement, ATransferCancelledWhileTheOldZoneRetiresFreesTheRestAtTheFrameEnd) {
    struct Case {
        const char* name;
        // Whether the ticket dies once leaves have gone (freeing) or before any has (collecting).
        bool while_freeing;
    };
    for (const Case c : {Case{"collecting", false}, Case{"freeing", true}}) {
        SCOPED_TRACE(c.name);
        // The second round builds a new zone. The emptied references of the first would otherwise
        // be counted in the total, and the freeing phase would seem to have begun at once.
        leaves.clear();
        const engine::NodeRef<engine::Node3D> old = big_zone();
        const size_t all = leaves.size();
        // Each reading now costs 1 ms, so eight readings use up a slice of 8 ms and the retirement
        // has to yield.
        clock->per_read = 1000;
        bool killed = false;
        size_t left_when_killed = 0;
        std::optional<bool> result;
        bool there_at_answer = false;
        engine::spawn(tree, world, run_watching(world->load_era(0, open_ticket()), result, old, there_at_answer));
        frames(result, [&] {
            // Retiring means alive but already taken out of the world. The kill waits for this, so
            // it cannot land before the retirement has begun.
            const bool retiring = old && old->get_parent() == nullptr;
            // With 1600 leaves, collecting matches while all 1600 are left and freeing matches
            // from 1599 down. Together with the parent check this picks one phase in each round.
            const bool phase = c.while_freeing ? leaves_left() < all : leaves_left() == all;
            if (!killed && retiring && phase) {
                killed = true;
                left_when_killed = leaves_left();
                kill_ticket();
            }
        });
        // Readings are free again, so the follow-up load is not cut into tiny slices and stays
        // within the frame cap.
        clock->per_read = 0;
        ASSERT_TRUE(killed) << "the retirement yielded no frame in this phase";
        EXPECT_EQ(result, false);
        // Some leaves must remain at the kill. Otherwise the checks that the rest is freed later
        // would pass with nothing left to free.
        EXPECT_GT(left_when_killed, 0u);
        EXPECT_TRUE(there_at_answer) << "the rest is not freed inside the step";
        EXPECT_FALSE(old) << "the rest was freed at the end of the frame";
        EXPECT_EQ(leaves_left(), 0u);
        EXPECT_FALSE(world->zone);
        // The label after unloading never appeared, so the cancelled load did not go on to build
        // anything.
        EXPECT_EQ(count(world->step_labels, SCENE_RESOURCES), 0u);
        // The next load starts from an empty world root.
        EXPECT_EQ(load(1, open_ticket()), true);
        EXPECT_EQ(world->get_children().size(), 3u) << "the environment, the sun and the new zone";
    }
}

struct PoseCase {
    const char* name;
    glm::vec3 saved;
    // Where the player ends, within the reach of the ground search.
    glm::vec2 near;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
    // messages in place of the raw bytes of the struct.
    friend void PrintTo(const PoseCase& c, std::ostream* out) { *out << c.name; }
};

// The fixture already derives from Test through WorldLoad, so it adds the parameter interface
// alone. TestWithParam would bring in a second Test base.
class WorldLoadPose : public WorldLoad, public ::testing::WithParamInterface<PoseCase> {};

TEST_P(WorldLoadPose, ASavedPositionThatFailsThePoseTestEndsAtTheFallbackOnClearGround) {
    const PoseCase& c = GetParam();
    save_at(1, c.saved);
    ASSERT_EQ(load(1, open_ticket()), true);
    ASSERT_TRUE(world->player);
    const glm::vec3 at = world->player->position();
    EXPECT_LT(glm::distance(glm::vec2(at.x, at.z), c.near), 25.0f) << at.x << ", " << at.z;
    EXPECT_TRUE(QNGrounding::supported(*world, at));
    EXPECT_TRUE(QNGrounding::capsule_clear(*world, at));
}

// Only the horizontal distance sends a player to the fallback at (-21, 15): x of 500 or z of -460
// does, while y of -9 at (60, -60) keeps its place and is lifted. The last function turns the
// names into test names, so they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Poses, WorldLoadPose,
    ::testing::Values(PoseCase{.name = "far_east", .saved = {500.0f, 5.0f, 40.0f}, .near = {-21.0f, 15.0f}},
                      PoseCase{.name = "far_south", .saved = {40.0f, 5.0f, -460.0f}, .near = {-21.0f, 15.0f}},
                      PoseCase{.name = "below_the_world_lifted_where_it_was",
                               .saved = {60.0f, -9.0f, -60.0f},
                               .near = {60.0f, -60.0f}},
                      PoseCase{.name = "kept", .saved = {60.0f, 3.0f, -60.0f}, .near = {60.0f, -60.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldLoad, TheStoryBringsTheBreachAndTheTutorialBackInTheirEras) {
    struct Case {
        int era;
        int stage;
        int breach;
        int tutorial;
    };
    // The breach belongs to era 1 at stage 5 alone, with 4 and 6 as its neighbours on either side.
    // The tutorial raptor is absent at stage 1 of era 0 and present at 2 and 6. A breach from the
    // first case must also be gone after the second load.
    const std::vector<Case> cases = {
        {.era = 1, .stage = 5, .breach = 1, .tutorial = 0}, {.era = 1, .stage = 4, .breach = 0, .tutorial = 0},
        {.era = 1, .stage = 6, .breach = 0, .tutorial = 0}, {.era = 0, .stage = 1, .breach = 0, .tutorial = 0},
        {.era = 0, .stage = 2, .breach = 0, .tutorial = 1}, {.era = 0, .stage = 6, .breach = 0, .tutorial = 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "era " << c.era << " stage " << c.stage);
        save_at(c.era, {-21.0f, 1.0f, 15.0f}, c.stage);
        ASSERT_EQ(load(c.era, 0), true);
        EXPECT_EQ(world->breach != nullptr, c.breach == 1);
        EXPECT_EQ(engine::has_field(world->spawn_registry, "event_raptor_0"), c.breach == 1);
        EXPECT_EQ(engine::has_field(world->spawn_registry, "tutorial_raptor"), c.tutorial == 1);
    }
}

TEST_F(WorldLoad, TheSmallErasGetTheirPeopleAndCreaturesAfterTheirScenery) {
    struct Case {
        int era;
        size_t people;
        const char* creature;
        // The era's two mentors and the characters at its expedition sites.
        size_t missions;
    };
    // Besides the era's own people, the academy's professor, quest givers and students, and the companion keeper.
    constexpr size_t ACADEMY = 20;
    constexpr size_t KEEPER = 1;
    // The Medieval fair's Portal Archivist.
    constexpr size_t ARCHIVIST = 1;
    // The adventure's guide, its four role characters and four scouts, the frontier outposts' four scouts, the
    // landmarks' eight and the settlements' four.
    constexpr size_t ADVENTURE = 1 + 4 + 4 + 4 + 8 + 4;
    for (const Case& c :
         {Case{0, 2, "j_wolf1", 2}, Case{1, 2 + ARCHIVIST, "v_raider1", 2 + 4}, Case{2, 1, "f_drone1", 2}}) {
        SCOPED_TRACE(c.era);
        save_at(c.era, {-21.0f, 1.0f, 15.0f});
        ASSERT_EQ(load(c.era, 0), true);
        // An exact total: the shared groups make 20 + 1 + 25 = 46, so era 0 expects 2 + 46 + 2 =
        // 50, era 1 expects 3 + 46 + 6 = 55 and era 2 expects 1 + 46 + 2 = 49. Adding one
        // character to any group means changing its constant here.
        EXPECT_EQ(world->locals.size(), c.people + ACADEMY + KEEPER + ADVENTURE + c.missions);
        EXPECT_TRUE(engine::has_field(world->spawn_registry, c.creature));
    }
}

TEST_F(WorldLoad, StandingLocalsGoToClearGroundAndKeepItAsHome) {
    save_at(0, {-21.0f, 1.0f, 15.0f});
    ASSERT_EQ(load(0, 0), true);
    world->locals.clear(); // the era's own people stand where the load put them
    const auto local = [&](glm::vec3 at, bool seated) {
        auto* node = world->zone->add_new<engine::Node3D>("Local");
        node->set_position(at);
        // Home starts equal to the position, so a changed home afterwards can only come from the
        // ground check.
        world->locals.push_back({.node = node, .home = at, .seated = seated});
        return engine::NodeRef<engine::Node3D>(node);
    };
    const auto standing = local({30.0f, 40.0f, 20.0f}, false);
    const auto seated = local({34.0f, 40.0f, 20.0f}, true);
    // Leaves an entry in locals whose node is gone after the next step; the check has to pass over
    // it and still answer true.
    local({38.0f, 40.0f, 20.0f}, false)->queue_free();
    tree.step(1.0 / 60.0);
    ASSERT_EQ(drive(world->_validate_grounded_async(0)), true);
    EXPECT_TRUE(QNGrounding::supported(*world, standing->position()));
    // It started 40 m up in the air. Being supported could also be true of something high above
    // the ground, so the height is checked as well.
    EXPECT_LT(standing->position().y, 30.0f);
    EXPECT_EQ(world->locals[0].home, standing->position());
    // The seated one was just as far off the ground, yet it keeps both its place and its home:
    // moving it would take it off its seat.
    EXPECT_EQ(seated->position(), glm::vec3(34.0f, 40.0f, 20.0f));
    EXPECT_EQ(world->locals[1].home, glm::vec3(34.0f, 40.0f, 20.0f));
}

// With no display there is nothing to reveal, so no label is recorded, the scenery is not hidden
// and the 3D view stays off for a live ticket and a dead one alike.
TEST_F(WorldLoad, HeadlessWarmUpOnlyAnswersWhetherTheTicketLives) {
    world->zone->add_new<engine::Node3D>("Scenery");
    loading->begin("Loading era…", true);
    for (const bool alive : {true, false}) {
        SCOPED_TRACE(alive);
        const int64_t ticket = open_ticket();
        if (!alive) {
            kill_ticket();
        }
        // Clears the record before the call, so the empty list afterwards speaks for this warm-up
        // alone.
        world->step_labels.clear();
        EXPECT_EQ(drive(world->warm_graphics(ticket)), alive);
        EXPECT_TRUE(world->step_labels.empty()) << "no reveal steps";
        EXPECT_TRUE(world->zone->find_child("Scenery", false)->is<engine::Node3D>());
        EXPECT_TRUE(dynamic_cast<engine::Node3D*>(world->zone->find_child("Scenery", false))->is_visible());
        EXPECT_FALSE(tree.service<engine::RenderScene>().is_3d_enabled()) << "the loading screen keeps the view";
    }
}

TEST_F(WorldLoad, TheQualitySettingPicksTheControllersProfileWhenTheAutomaticChoiceIsOff) {
    world->apply_quality(); // no controller: nothing to do
    auto* controller = world->zone->add_new<QNV151Performance>();
    controller->setup(*world);
    world->v151_perf = controller;
    // The profile the controller runs when the setting leaves the choice to it.
    constexpr int AUTOMATIC = 1;
    struct Case {
        const char* name;
        Variant settings;
        int profile;
    };
    // With the automatic choice off, quality 0, 1 and 2 become profiles 0, 2 and 3; profile 1 is
    // skipped because it is the automatic one. Numbers outside the range go to the nearest end, so
    // 9 acts as 2 and gives 3. The 1e300 has to be limited before it becomes an int, as that
    // conversion is undefined in C++. A text is not parsed: "0" gives the medium profile 2 and not
    // 0.
    const std::vector<Case> cases = {
        {.name = "automatic when absent", .settings = Variant{{"quality", 0}}, .profile = AUTOMATIC},
        {.name = "automatic", .settings = Variant{{"auto_quality", true}, {"quality", 0}}, .profile = AUTOMATIC},
        {.name = "low", .settings = Variant{{"auto_quality", false}, {"quality", 0}}, .profile = 0},
        {.name = "medium", .settings = Variant{{"auto_quality", false}, {"quality", 1}}, .profile = 2},
        {.name = "high", .settings = Variant{{"auto_quality", false}, {"quality", 2}}, .profile = 3},
        {.name = "above the range", .settings = Variant{{"auto_quality", false}, {"quality", 9}}, .profile = 3},
        {.name = "below the range", .settings = Variant{{"auto_quality", false}, {"quality", -4}}, .profile = 0},
        {.name = "far above it", .settings = Variant{{"auto_quality", false}, {"quality", 1e300}}, .profile = 3},
        {.name = "a text", .settings = Variant{{"auto_quality", false}, {"quality", "0"}}, .profile = 2},
    };
    for (const Case& c : cases) {
        // Resets the profile so that the previous case's result cannot pass for this one's.
        QNV151Performance::set_current(tree, AUTOMATIC);
        // Replaces the whole record, which also drops the v151_profile written by the case before.
        // The default of -1 below then fails the check if nothing was stored.
        game->settings = c.settings;
        world->apply_quality();
        EXPECT_EQ(QNV151Performance::current(tree), c.profile) << c.name;
        EXPECT_EQ(engine::int_field(game->settings, "v151_profile", -1), c.profile) << c.name << ": applied";
    }
}

TEST_F(WorldLoad, EmergencyRecoveryAlwaysStandsThePlayerOnItsPlatform) {
    struct Case {
        const char* name;
        Variant record;
        glm::vec3 expected;
        const char* map;
    };
    // The height is raised to at least 1 and otherwise kept: 30 stays 30 and -40 becomes 1, with x
    // and z unchanged. A record without a position gives (0, 1, 0), and one without a map key
    // gives the open world.
    const std::vector<Case> cases = {
        {.name = "high",
         .record = Variant{{"era", 2}, {"position", Variant::array({12.0, 30.0, -8.0})}},
         .expected = {12.0f, 30.0f, -8.0f},
         .map = "world"},
        {.name = "below the world",
         .record = Variant{{"era", 4}, {"position", Variant::array({5.0, -40.0, 7.0})}},
         .expected = {5.0f, 1.0f, 7.0f},
         .map = "world"},
        {.name = "no position, in the hub",
         .record = Variant{{"era", 1}, {"v32_map", "nexus"}},
         .expected = {0.0f, 1.0f, 0.0f},
         .map = "nexus"},
    };
    auto* ledger = tree.find<V9World>();
    std::vector<std::string> said;
    game->notice.connect([&](const std::string& text, const std::string&) { said.push_back(text); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        said.clear();
        testing_env::clear_logged_events();
        engine::NodeRef<engine::Node3D> old = world->zone;
        // An enemy, an obstacle and a supply node are put in again for each case, because the
        // recovery before it emptied those lists and the checks would otherwise prove nothing.
        world->enemies.emplace_back(world->zone->add_new<engine::Node3D>("Raptor"));
        world->obstacles.push_back({});
        ledger->supply_nodes["stone"] = nullptr;

        // Works at once and from the given record, not from the game's state: the new zone, the
        // player and the marker are checked before any frame has run.
        world->emergency_safe_spawn(c.record);
        EXPECT_EQ(world->map_key, c.map);
        EXPECT_TRUE(world->enemies.empty());
        EXPECT_TRUE(world->obstacles.empty());
        EXPECT_TRUE(ledger->supply_nodes.empty());
        ASSERT_TRUE(world->zone);
        EXPECT_EQ(world->zone->name, "RecoverySafeSpawn");
        ASSERT_TRUE(world->player);
        EXPECT_EQ(world->player->position(), c.expected);
        EXPECT_GE(world->player->position().y, 1.0f);
        ASSERT_TRUE(world->marker);
        EXPECT_FALSE(world->marker->is_visible());
        EXPECT_TRUE(world->marker->has_meta("mission_marker"));
        EXPECT_EQ(said, std::vector<std::string>{"Scene recovery active. Return to the menu and retry loading."});
        const auto logged = testing_env::logged_events();
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].event, "rift_emergency_recovery");
        // Compares the whole record, so the event carries the era and no other field.
        EXPECT_EQ(logged[0].data, (Variant{{"era", engine::int_field(c.record, "era")}}));

        tree.step(1.0 / 60.0);
        EXPECT_FALSE(old) << "the old zone went at the end of the frame";
        EXPECT_TRUE(QNGrounding::supported(*world, world->player->position()));
        // Half of the 10 m is 5, so a point 5.5 m to the side of the player lies just past the
        // edge and must find no floor.
        EXPECT_FALSE(QNGrounding::floor_hit(*world, world->player->position() + glm::vec3(5.5f, 0.0f, 0.0f)).hit)
            << "the platform is 10 m wide";
    }
}

// A tree with a display: the warm-up hides the zone and brings it back a group at a time.
class WorldWarmUpWithDisplay : public ::testing::Test {
protected:
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::SceneTree tree{engine::SceneTreeOptions{.user_args = {}, .headless = false, .clock = clock}};
    // Only the loading screen and the rift service are added here, so there is no game service.
    // The members are built in this order, and both services must be in the tree before the world
    // enters it.
    V46Loading* loading = tree.add_autoload(std::make_unique<V46Loading>());
    V47Rifts* rifts = tree.add_autoload(std::make_unique<V47Rifts>());
    QNWorld* world = tree.root()->add_new<QNWorld>();
    std::vector<engine::NodeRef<engine::Node3D>> scenery;
    engine::NodeRef<engine::Node3D> kept_hidden;

    void SetUp() override {
        // The zone the world built on entering is swapped for a bare one, so the visible counts
        // depend on nothing but the nodes added here.
        world->zone->queue_free();
        world->zone = world->add_new<engine::Node3D>("Zone");
        // 70 is not a multiple of 32, so the last group is a partial one: 32, 32 and 6.
        for (int i = 0; i < 70; ++i) {
            scenery.emplace_back(world->zone->add_new<engine::Node3D>("Scenery"));
        }
        kept_hidden = world->zone->add_new<engine::Node3D>("Hidden");
        kept_hidden->hide();
        loading->begin("Loading era…", true);
        rifts->transition_in_progress = true;
        // Has to equal the ticket that warm() passes. Any other number would make the warm-up see
        // a dead ticket from the start.
        rifts->generation = 7;
        rifts->started_ms = clock->ticks_msec();
    }
    size_t shown() const {
        return static_cast<size_t>(
            std::count_if(scenery.begin(), scenery.end(), [](const auto& n) { return n->is_visible(); }));
    }
    std::optional<bool> warm(const std::function<void(size_t frame)>& each_frame) {
        std::optional<bool> result;
        // The first part of the warm-up runs here, before the loop, so frame 0 already sees the
        // first group. The hook comes before the step, and frame n therefore sees n + 1 groups.
        engine::spawn(tree, world, run(world->warm_graphics(7), result));
        for (size_t frame = 0; frame < 100 && !result; ++frame) {
            each_frame(frame);
            clock->advance_usec(16000);
            tree.step(1.0 / 60.0);
        }
        return result;
    }
};

TEST_F(WorldWarmUpWithDisplay, TheZoneComesBackInGroupsOf32WithThe3DViewOn) {
    std::vector<size_t> seen;
    EXPECT_FALSE(tree.service<engine::RenderScene>().is_3d_enabled());
    const auto result = warm([&](size_t) { seen.push_back(shown()); });
    ASSERT_EQ(result, true);
    EXPECT_TRUE(tree.service<engine::RenderScene>().is_3d_enabled());
    // Three entries also mean three frames: the answer came in the step after 70 was seen, and the
    // loop stopped there.
    EXPECT_EQ(seen, (std::vector<size_t>{32, 64, 70})) << "one group a frame";
    EXPECT_EQ(shown(), 70u);
    EXPECT_FALSE(kept_hidden->is_visible()) << "what was hidden stays hidden";
    EXPECT_EQ(world->step_labels, (std::vector<std::string>{VISUAL, VISUAL, SAFE_SPAWN}));
}

TEST_F(WorldWarmUpWithDisplay, ADeadTicketRevealsEverythingAndAnswersFalse) {
    const auto result = warm([&](size_t frame) {
        // At frame 1 two groups are out, 64 of 70. The cancelled warm-up must still bring back the
        // last 6 and turn the view on, or the player would be left with a half-hidden zone.
        if (frame == 1) {
            rifts->generation += 1;
        }
    });
    EXPECT_EQ(result, false);
    EXPECT_EQ(shown(), 70u);
    EXPECT_TRUE(tree.service<engine::RenderScene>().is_3d_enabled());
}

} // namespace

TEST_F(WorldLoad, TheEraScenerysCacheFilesLiveWithItsZoneAndAreGoneAfterTheNextLoad) {
    const auto cache_files = [this] {
        std::set<std::filesystem::path> out;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(user_dir.path())) {
            // Files are recognised by the name of the folder directly above them, and the walk
            // starts at the test's own user folder.
            if (entry.path().parent_path().filename().string().starts_with("v54_stream_")) {
                out.insert(entry.path());
            }
        }
        return out;
    };
    save_at(1, {-21.0f, 1.0f, 15.0f});
    ASSERT_EQ(load(1, open_ticket()), true);
    const std::set<std::filesystem::path> first = cache_files();
    // Without files from the first era the loop at the end would compare nothing and pass.
    ASSERT_FALSE(first.empty());
    const auto* streaming = dynamic_cast<const QNV26Streaming*>(world->v26_stream.get());
    ASSERT_NE(streaming, nullptr);
    EXPECT_EQ(streaming->name, "V26Streaming");
    EXPECT_FALSE(streaming->sectors.empty());
    for (const auto& [cell, stored] : streaming->sectors) {
        // Ties the files on disk to the zone's own record: the path stored for each sector must be
        // among those found.
        EXPECT_TRUE(first.contains(stored.path)) << stored.path;
    }

    save_at(2, {10.0f, 5.0f, 10.0f});
    ASSERT_EQ(load(2, open_ticket()), true);
    // One more frame, so that nodes queued for freeing at the end of a frame are gone, along with
    // the files they own, before the folder is read again.
    tree.step(1.0 / 60.0);
    const std::set<std::filesystem::path> second = cache_files();
    // The second era may have files of its own, so the test asks only that no path from the first
    // is still there. A new zone that reused an old path would fail as well.
    for (const auto& file : first) {
        EXPECT_FALSE(second.contains(file)) << file << " outlived its zone";
    }
}
