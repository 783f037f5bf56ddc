// The world root's frame work (its clocks, the waypoint, the opening story's triggers and NPC), the current
// objective, and the creature spawns of the zone.
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/records.h"
#include "game/creatures/creature.h"
#include "game/districts/ancient_boss_standin.h"
#include "game/districts/ancient_quest_standin.h"
#include "game/districts/present_quest_standin.h"
#include "game/districts/v26_london_standin.h"
#include "game/geometry/v151_performance.h"
#include "game/player/player.h"
#include "game/quests/adventure.h"
#include "game/quests/expansion.h"
#include "game/quests/v102_events.h"
#include "game/quests/v15_quests.h"
#include "game/quests/v18_content.h"
#include "game/quests/v29_quests.h"
#include "game/quests/v30_quests.h"
#include "game/quests/v32_quest_objects.h"
#include "game/scenery/v39_nexus.h"
#include "game/ui/ui.h"
#include "game/world/rift.h"
#include "game/world/v47_rifts.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// Each test starts from a started game, an idle world, a UI and a player held at (0, 1, 0). The
// tests set state, clocks and slots by hand, then call `tree.step(dt)` to run frames of a chosen
// length.
class WorldFrameTest : public testing_env::GameTreeTest {
protected:
    QNWorld* world = nullptr;
    std::vector<std::string> notices;

    void SetUp() override {
        // A fatal failure in the base SetUp only returns from that function. The macro makes this
        // one return too, so `game` and `tree` are not used half set up.
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        game->started = true;
        world = testing_env::add_idle_world(tree);
        tree.root()->add_new<QNUI>();
        // Only the text is kept; the signal's second argument is dropped. `notices` grows over the
        // whole test, so a test that compares it row by row has to clear it first.
        game->notice.connect([this](const std::string& text, const std::string&) { notices.push_back(text); });
        // The zone has no floor: the player stays where a test puts it.
        world->player->set_physics_process(false);
        stand_at({0.0f, 1.0f, 0.0f});
    }
    // The delivery point is static and outlives the fixture, so a point set by one test would
    // otherwise still answer as an objective in the next.
    void TearDown() override { QNV26London::delivery_point.reset(); }
    // Adds a T to the zone and aims the given world slot at it. The slot only knows a plain Node,
    // so the typed pointer is returned for tests that must set the controller's own fields.
    template <typename T> T* controller(engine::NodeRef<engine::Node>& slot) {
        auto* node = world->zone->add_new<T>();
        slot.reset(node);
        return node;
    }

    void stand_at(const glm::vec3& p) { world->player->set_global_position(p); }
    // The era's world event: a supply drop waiting for its chest to be emptied, or none; at its site when given.
    void event(bool running, std::optional<glm::vec3> site) {
        // The row is built afresh and replaces the whole "temporal" entry, so a call without a
        // site also removes the site of an earlier call. It is stored under key 0 whatever era the
        // state holds.
        Variant row{{"phase", running ? "reward" : "waiting"}, {"kind", "supply"}, {"id", "v102_event_0_2"}};
        if (site) {
            row["site"] = engine::from_vec3(*site);
        }
        game->state["temporal"] = Variant{{QNV102Events::key(0), row}};
    }
    // Read from the state on each call, so it shows a change made by the frame just stepped.
    int64_t stage() { return engine::int_field(game->state, "stage"); }

    engine::Node3D* point_node(const std::string& name, const glm::vec3& at) {
        auto* node = world->zone->add_new<engine::Node3D>(name);
        node->set_global_position(at);
        return node;
    }

    void add_shop(const glm::vec3& pos) {
        auto* node = world->zone->add_new<engine::Node3D>("Shop");
        node->set_global_position(pos);
        // The node alone would not be found: the nearest search works on this list, and `nearest`
        // then shows the row stored beside the node.
        world->interactables.push_back({engine::NodeRef<engine::Node3D>(node), Variant{{"type", "shop"}}});
    }
};

// ---------------------------------------------------------------------------------------------------------
// Clocks

TEST_F(WorldFrameTest, DuringATransferNothingRunsAtAll) {
    // A transfer stops even `world->clock`, which a pause leaves running. The shop is one metre
    // from the player, so `nearest` stays empty because the search did not run, not because
    // nothing was in reach.
    tree.find<V47Rifts>()->transition_in_progress = true;
    add_shop({1.0f, 1.0f, 0.0f});
    tree.step(0.5);
    EXPECT_EQ(world->clock, 0.0);
    EXPECT_EQ(world->interaction_clock, 0.0);
    EXPECT_TRUE(world->nearest.empty());
}

TEST_F(WorldFrameTest, TheNearestSearchRunsEveryTenthOfASecond) {
    // The shop is added only after this first search. The next two frames gather 0.04 and 0.08 s,
    // short of the period; the third reaches 0.12 s and finds it. Four frames of 0.04 s give the
    // 0.16 s checked on the clock.
    tree.step(0.04); // the first frame searches at once and starts the period
    add_shop({1.0f, 1.0f, 0.0f});
    for (int frame = 1; frame <= 2; ++frame) {
        tree.step(0.04);
        EXPECT_TRUE(world->nearest.empty()) << "frame " << frame;
    }
    tree.step(0.04);
    EXPECT_EQ(engine::text_field(world->nearest, "type"), "shop");
    EXPECT_NEAR(world->clock, 0.16, 1e-9);
}

TEST_F(WorldFrameTest, TheMapIsRevealedAroundThePlayerPastEachSevenTenths) {
    auto* expansion = world->zone->add_new<QNExpansion>();
    world->expansion.reset(expansion);
    stand_at({5.0f, 1.0f, 6.0f});
    // Each reveal opens the 21 cells around the player; the player moves on after the first.
    const std::vector<size_t> cells_after_each = {0, 0, 21, 21, 21, 42};
    for (size_t i = 0; i < cells_after_each.size(); ++i) {
        tree.step(0.25);
        EXPECT_EQ(engine::field(engine::field(game->state, "explored"), "0").size(), cells_after_each[i])
            << "after " << (i + 1) * 0.25 << " s";
        if (i == 2) {
            // The move comes right after the first reveal and goes far enough that the two patches
            // share no cell. The second reveal then adds its full 21 cells, making 42; from the
            // old spot the count would stay at 21.
            stand_at({100.0f, 1.0f, 100.0f});
        }
    }
}

TEST_F(WorldFrameTest, LocalNpcsTickAtTheProfilesRateWithTheTimeGathered) {
    // Each tick adds the time it gathered to the heal clock, so the clock after each frame shows the ticks.
    struct Case {
        int profile;
        double frame;
        // The expected heal clock after each frame; the length of the list also sets how many
        // frames the row runs.
        std::vector<double> heal_clock;
    };
    // On profile 1 the period is 0.1 s: the first frame gathers 0.0625 s and does nothing, the
    // second reaches 0.125 s and the tick receives all of it, not just 0.1. The frame lengths are
    // binary fractions, so the sums are exact and the lists can be compared with plain equality.
    const std::vector<Case> cases = {
        {0, 0.0625, {0.0, 0.125, 0.125, 0.25}},     // 8 Hz: the tick comes when the clock reaches the period
        {1, 0.0625, {0.0, 0.125, 0.125, 0.25}},     // 10 Hz: and carries what it gathered past it
        {2, 0.5, {0.5, 1.0, 1.5}},                  // 15 Hz: slow frames tick every frame
        {3, 0.03125, {0.0, 0.0625, 0.0625, 0.125}}, // 20 Hz
    };
    for (const Case& c : cases) {
        QNV151Performance::set_current(tree, c.profile);
        // Time left over from the row before would bring the first tick of this profile early, so
        // both clocks start from zero.
        world->local_update_clock = 0.0;
        world->heal_clock = 0.0;
        std::vector<double> seen;
        for (size_t i = 0; i < c.heal_clock.size(); ++i) {
            tree.step(c.frame);
            seen.push_back(world->heal_clock);
        }
        EXPECT_EQ(seen, c.heal_clock) << QNV151Performance::NAMES.at(c.profile);
    }
}

TEST_F(WorldFrameTest, TheGhostFollowsOnlyInBuildModeAndDropsArePickedUpWhilePlaying) {
    QNV151Performance::set_current(tree, 0); // NPCs tick every 0.125 s
    game->state["era"] = 0;
    // Replaces the whole list with one piece of wood, so an empty list afterwards means this drop
    // was taken. Its era has to match the era set above.
    const auto drop_at = [this](const glm::vec3& p) {
        game->state["drops"] =
            Variant::array({Variant{{"era", 0}, {"item", "wood"}, {"amount", 1}, {"pos", {p.x, p.y, p.z}}}});
    };
    world->building = true;
    world->refresh_ghost();
    ASSERT_NE(world->ghost.get(), nullptr);
    // Taken before the player moves 30 m along x, so that the difference below measures only the
    // ghost's own move.
    const float before = world->ghost->position().x;
    stand_at({30.0f, 1.0f, 0.0f});
    drop_at({30.0f, 0.0f, 0.0f});
    tree.step(1.0);
    EXPECT_EQ(world->heal_clock, 1.0) << "the local NPCs ticked";
    EXPECT_TRUE(game->state["drops"].empty()) << "picked up in build mode too";
    const float followed = world->ghost->position().x;
    EXPECT_NEAR(followed - before, 30.0f, 3.0f) << "the ghost keeps ahead of the player";
    world->heal_clock = 0.0;
    world->building = false;
    // Going back 30 m would pull along a ghost that still followed, so the exact comparison with
    // `followed` below shows that it did not move at all.
    stand_at({0.0f, 1.0f, 0.0f});
    drop_at({0.0f, 0.0f, 0.0f});
    tree.step(0.1);
    EXPECT_TRUE(game->state["drops"].empty());
    EXPECT_EQ(world->ghost->position().x, followed) << "out of build mode the ghost stays";
    world->heal_clock = 0.0;
    // Everything else now favours a tick and a pickup: build mode is on, the drop lies at the
    // player's feet and the frame lasts eight NPC periods. Only the pause can hold them back.
    game->paused = true;
    world->building = true;
    drop_at({0.0f, 0.0f, 0.0f});
    tree.step(1.0);
    EXPECT_EQ(world->heal_clock, 0.0) << "no local NPC tick while paused";
    EXPECT_EQ(game->state["drops"].size(), 1u) << "nothing is picked up while paused";
}

TEST_F(WorldFrameTest, BeforeTheGameStartsOrWhilePausedOnlyTheClockAndMarkerRun) {
    auto* expansion = world->zone->add_new<QNExpansion>();
    world->expansion.reset(expansion);
    for (const bool paused : {false, true}) {
        // One flag drives both cases: false gives a game that has not started and is not paused,
        // true gives a started game that is paused.
        game->started = paused;
        game->paused = paused;
        world->clock = 0.0;
        world->map_clock = 0.0;
        // One second is longer than the 0.7 s reveal period, so a map clock that ran at all would
        // show either in its value or in the explored cells.
        tree.step(1.0);
        EXPECT_DOUBLE_EQ(world->clock, 1.0) << paused;
        EXPECT_EQ(world->map_clock, 0.0) << paused;
        EXPECT_EQ(engine::field(engine::field(game->state, "explored"), "0").size(), 0u) << paused;
    }
}

// ---------------------------------------------------------------------------------------------------------
// The opening story

TEST_F(WorldFrameTest, StoryTriggersRaiseTheirStagesNearTheirPoints) {
    struct Case {
        const char* name;
        int era;
        int stage;
        glm::vec3 at;
        const char* map;
        int64_t stage_after;
    };
    // The rows bracket the reach of each trigger. Measured from z = -8, where other cave rows
    // stand, 5.5 m raises the stage and 6.5 m does not; a height of 7.5 at that spot is also too
    // far. In the village z = 12.5 is inside and z = 13.5 outside. The remaining rows change one
    // condition at a time.
    const std::vector<Case> cases = {
        {"at the echo cave", 0, 2, {23.0f, 1.0f, -2.5f}, "world", 3},
        {"short of the cave", 0, 2, {23.0f, 1.0f, -1.5f}, "world", 2},
        {"above the cave", 0, 2, {23.0f, 7.5f, -8.0f}, "world", 2},
        {"the cave at another stage", 0, 3, {23.0f, 1.0f, -8.0f}, "world", 3},
        {"the cave in another era", 1, 2, {23.0f, 1.0f, -8.0f}, "world", 2},
        {"the cave on another map", 0, 2, {23.0f, 1.0f, -8.0f}, "nexus", 2},
        {"in the village", 1, 4, {-3.0f, 1.0f, 12.5f}, "world", 5},
        {"outside the village", 1, 4, {-3.0f, 1.0f, 13.5f}, "world", 4},
        {"the village in another era", 0, 4, {-3.0f, 1.0f, 2.0f}, "world", 4},
    };
    for (const Case& c : cases) {
        // Experience and stage are cleared here, so the 50 xp checked below belong to this row
        // alone. The map key and the breach live in the world and not in the game state, so they
        // are set separately.
        game->reset();
        game->state["era"] = c.era;
        game->state["stage"] = c.stage;
        world->map_key = c.map;
        world->breach.reset();
        stand_at(c.at);
        notices.clear();
        tree.step(1.0 / 60.0);
        EXPECT_EQ(stage(), c.stage_after) << c.name;
        // The first half of the condition matters: the row that starts at stage 3 also ends there,
        // but it has triggered nothing and so earns no experience or notice.
        if (c.stage_after != c.stage && c.stage_after == 3) {
            EXPECT_EQ(engine::int_field(game->state, "xp"), 50) << c.name;
            EXPECT_EQ(notices, std::vector<std::string>{"Peștera ecourilor • Aceeași lume, alt timp."}) << c.name;
            // The next save of the game keeps the stage: the trigger's frame writes nothing.
            EXPECT_FALSE(game->has_save() || game->save_requested()) << c.name;
        }
        // The breach opens in the same frame that raises the stage to 5, and in no other row.
        EXPECT_EQ(world->breach != nullptr, c.stage_after == 5) << c.name;
    }
}

TEST_F(WorldFrameTest, OnlineTheStoryDoesNotMove) {
    ASSERT_NO_FATAL_FAILURE(go_online());
    // Stage 2 in era 0 at the cave is what raises the story to 3 offline, so the unchanged stage
    // comes from being online.
    game->state["stage"] = 2;
    stand_at({23.0f, 1.0f, -8.0f});
    tree.step(1.0 / 60.0);
    EXPECT_EQ(stage(), 2);
}

TEST_F(WorldFrameTest, TheStoryNpcWalksToItsPostAndStops) {
    auto* mara = world->zone->add_new<engine::Node3D>("Mara");
    mara->set_position({-4.0f, 0.5f, 1.0f});
    world->npc.reset(mara);
    game->state["stage"] = 5;
    // Two half-second frames carry the NPC from z = 1 to z = 4, a walk of 3 m a second.
    tree.step(0.5);
    tree.step(0.5);
    EXPECT_NEAR(mara->position().z, 4.0f, 1e-4);
    EXPECT_FLOAT_EQ(mara->position().y, 0.5f) << "it walks on the level it stands on";
    // Five more seconds would cover 15 m while only 9 m remain to z = 13. Exact equality below
    // therefore needs the walk to end on the post itself, without overshooting or trembling around
    // it.
    for (int i = 0; i < 10; ++i) {
        tree.step(0.5);
    }
    EXPECT_EQ(mara->position(), glm::vec3(-4.0f, 0.5f, 13.0f));
    game->state["stage"] = 6;
    tree.step(1.0);
    // From z = 13, one second at the same pace in the other direction gives 10.
    EXPECT_NEAR(mara->position().z, 10.0f, 1e-4) << "back home at other stages";
}

// ---------------------------------------------------------------------------------------------------------
// The objective and the waypoint

TEST_F(WorldFrameTest, TheObjectiveFollowsTheStory) {
    struct Case {
        int stage;
        bool wood;
        std::optional<glm::vec3> point;
    };
    // Stage 0 has two points, chosen by the wood flag; the other stages ignore it here. Stage 9
    // has none, which ends the story's guidance. Stage 6 is checked further down, with Mara
    // present.
    const std::vector<Case> cases = {
        {0, false, glm::vec3(-17, 0, 12)}, {0, true, glm::vec3(-19, 0, 8)},  {1, false, glm::vec3(-18, 0, 22)},
        {2, false, glm::vec3(22, 0, -8)},  {3, false, glm::vec3(31, 0, -8)}, {7, false, glm::vec3(31, 0, -8)},
        {4, false, glm::vec3(-4, 0, 1)},   {5, false, glm::vec3(3, 0, -5)},  {8, false, glm::vec3(9, 0, -9)},
        {9, false, std::nullopt},
    };
    for (const Case& c : cases) {
        game->state["stage"] = c.stage;
        game->state["flags"]["wood"] = c.wood;
        EXPECT_EQ(world->objective_position(false), c.point) << "stage " << c.stage;
    }
    // Mara stands in for the village at stages 4 and 6 while she is there.
    auto* mara = world->zone->add_new<engine::Node3D>("Mara");
    // Her place differs from the fixed point used at stage 4 without her, so the result can only
    // come from where she stands.
    mara->set_position({-2.0f, 0.0f, 7.0f});
    world->npc.reset(mara);
    game->state["stage"] = 6;
    EXPECT_EQ(world->objective_position(false), glm::vec3(-2, 0, 7));
}

TEST_F(WorldFrameTest, WithoutAnObjectiveTheFallbackIsThePlayer) {
    stand_at({7.0f, 1.0f, 8.0f});
    struct Case {
        const char* map;
        int stage;
        bool fallback;
        std::optional<glm::vec3> point;
    };
    // Each situation runs with and without the fallback. Stage 1 has a story point on the "world"
    // map, so the nexus and battle rows also show that the story does not lead on other maps. The
    // fallback is the player's full position, height included.
    const std::vector<Case> cases = {
        {"world", 9, true, glm::vec3(7, 1, 8)},  {"world", 9, false, std::nullopt},
        {"nexus", 1, true, glm::vec3(7, 1, 8)},  {"nexus", 1, false, std::nullopt},
        {"battle", 1, true, glm::vec3(7, 1, 8)},
    };
    for (const Case& c : cases) {
        world->map_key = c.map;
        game->state["stage"] = c.stage;
        EXPECT_EQ(world->objective_position(c.fallback), c.point) << c.map << " " << c.stage << " " << c.fallback;
    }
}

// All sources are armed at once, each with a point of its own, so the returned point tells which
// one answered. The order of the rows below is the order of precedence.
TEST_F(WorldFrameTest, TheFirstObjectiveSourceThatAnswersWins) {
    game->state["era"] = 5;
    game->state["stage"] = 1;
    game->state["adventure"] = Variant{{"tracked", true}, {"chain_0", 1}};
    auto* content = controller<QNV18Content>(world->v18_content);
    auto* mentors = controller<QNV15Quests>(world->v15_quests);
    auto* present = controller<QNPresentQuest>(world->present);
    auto* ancient = controller<QNAncientQuest>(world->ancient);
    auto* events = controller<QNV102Events>(world->v102_events);
    // The controller is added bare, so the test gives it the world pointer itself.
    events->w = world;
    auto* adventure = controller<QNAdventure>(world->adventure);
    auto* goal = world->zone->add_new<engine::Node3D>("Goal");
    goal->set_global_position({9.0f, 0.0f, 0.0f});
    adventure->objective_nodes["spring"].reset(goal);
    event(true, std::nullopt);
    // The works quest at its second step, the air quest at its third.
    game->state["flags"]["v30_tracking"] = "works";
    game->state["flags"]["v30_works_step"] = 2;
    game->state["flags"]["v29_tracking"] = "air";
    game->state["flags"]["v29_air_step"] = 3;
    QNV26London::delivery_point = glm::vec3(3, 0, 0);
    // The medicine contract under way points at its drop; the tracked present-day mentor, not yet met, at himself.
    QNV18Content::ensure(*game);
    game->state["v18_quests"]["medicine"]["stage"] = 1;
    game->state["v18_tracking"] = "medicine";
    content->markers["medicine_drop"].reset(point_node("MedicineDrop", {4, 0, 0}));
    game->state["v15_tracking"] = 7;
    mentors->entries[7].reset(point_node("Orvin", {5, 0, 0}));
    present->at = glm::vec3(6, 0, 0);
    ancient->at = glm::vec3(7, 0, 0);
    event(true, glm::vec3(8, 0, 0));
    // Each source in turn answers, then falls silent for the next.
    struct Case {
        const char* name;
        glm::vec3 point;
        // Run after the row's check. It must switch off this source and leave the later ones
        // armed, or the next row would not be testing precedence.
        std::function<void()> silence;
    };
    const std::vector<Case> cases = {
        {"city quest", {-55, 1.52f, -60}, [this] { game->state["flags"].erase("v30_tracking"); }},
        {"inventors", {-253, 1.52f, -234}, [this] { game->state["flags"].erase("v29_tracking"); }},
        {"London", {3, 0, 0}, [this] { game->state["era"] = 4; }},
        {"expedition", {4, 0, 0}, [this] { game->state["v18_tracking"] = ""; }},
        {"mentor", {5, 0, 0}, [this] { game->state["v15_tracking"] = -1; }},
        {"present quest", {6, 0, 0}, [&] { present->queue_free(); }},
        {"ancient quest",
         {7, 0, 0},
         [&] {
             // The event has had a site until now, so the ancient quest answering (7, 0, 0) shows
             // that it goes before the event. Removing the site together with the quest's point
             // lets the adventure below answer next; the event's own turn comes after the loop.
             event(true, std::nullopt);
             ancient->at.reset();
         }},
        {"adventure objective", {9, 0, 0}, [this] { game->state["adventure"] = Variant::object(); }},
        {"story", {-18, 0, 22}, [] {}},
    };
    for (const Case& c : cases) {
        // A step of no time still ends a frame, which is when a node given to `queue_free` really
        // goes. Without it the present quest would still answer in the row after its own.
        tree.step(0.0);
        EXPECT_EQ(world->objective_position(false), c.point) << c.name;
        c.silence();
    }
    // An event that is over no longer leads, even with a point (the present quest is gone by now).
    event(false, glm::vec3(8, 0, 0));
    // The adventure was cleared by its own row, so it is tracked again here. With the event over
    // it answers with (9, 0, 0); with the event running (8, 0, 0) wins, which places the event
    // above the adventure.
    game->state["adventure"] = Variant{{"tracked", true}, {"chain_0", 1}};
    EXPECT_EQ(world->objective_position(false), glm::vec3(9, 0, 0));
    event(true, glm::vec3(8, 0, 0));
    EXPECT_EQ(world->objective_position(false), glm::vec3(8, 0, 0));
}

TEST_F(WorldFrameTest, InANexusHubTheWaypointStandsBeforeItsCentre) {
    world->map_key = "nexus";
    const glm::vec3 centre = QNV39Nexus::division(2)->center;
    // The player stands well off the centre, so a result of centre plus (0, 0, -3) cannot be a
    // copy of the player's position. It is given only when the fallback is asked for.
    stand_at(centre + glm::vec3(20.0f, 1.0f, 8.0f));
    EXPECT_EQ(world->objective_position(true), centre + glm::vec3(0, 0, -3));
    EXPECT_EQ(world->objective_position(false), std::nullopt);
    stand_at({7.0f, 1.0f, 8.0f});
    EXPECT_EQ(world->objective_position(true), glm::vec3(7, 1, 8)) << "on the plaza, outside every division";
}

TEST_F(WorldFrameTest, AfterTheStoryTheWaypointNeedsAReason) {
    // Stage 9 has no story point, so the story itself can be no reason to show the marker.
    game->state["stage"] = 9;
    // A quest point in every era: a tracked step quest would show its own marker whatever the reason.
    controller<QNAncientQuest>(world->ancient)->at = glm::vec3(1, 0, 0);
    controller<QNV102Events>(world->v102_events)->w = world;
    struct Case {
        const char* name;
        std::function<void()> give;
        bool visible;
    };
    const std::vector<Case> cases = {
        {"no reason", [] {}, false},
        {"a tracked mentor quest", [this] { game->state["v15_tracking"] = 0; }, true},
        {"the third era", [this] { game->state["era"] = 3; }, true},
        {"the fourth era", [this] { game->state["era"] = 4; }, true},
        {"a tracked adventure",
         [this] {
             game->state["adventure"] = Variant{{"tracked", true}};
         },
         true},
        {"an event on", [&] { event(true, glm::vec3(1, 0, 0)); }, true},
        {"an event on, off the world map",
         [&] {
             event(true, glm::vec3(1, 0, 0));
             world->map_key = "battle";
         },
         false},
    };
    for (const Case& c : cases) {
        // Rows change the tracking, era, adventure, event and map and do not undo it, so each one
        // starts again from a state without a reason. The event put back here has a site but is
        // not running.
        game->state["v15_tracking"] = -1;
        game->state["era"] = 0;
        game->state["adventure"] = Variant::object();
        event(false, glm::vec3(1, 0, 0));
        world->map_key = "world";
        c.give();
        // Shown beforehand, so a row expecting it hidden passes only if the frame hides it.
        world->marker->show();
        tree.step(0.25);
        EXPECT_EQ(world->marker->is_visible(), c.visible) << c.name;
    }
}

TEST_F(WorldFrameTest, TheWaypointFloatsOverTheObjectiveWhenItMayShow) {
    struct Case {
        const char* name;
        int stage;
        const char* map;
        bool started;
        bool online;
        bool visible;
    };
    const std::vector<Case> cases = {
        {"during the story", 1, "world", true, false, true},
        {"after the story", 9, "world", true, false, false},
        {"before the game starts", 1, "world", false, false, false},
        {"on a special map", 1, "battle", true, false, false},
        {"online", 1, "world", true, true, false},
    };
    for (const Case& c : cases) {
        game->state["stage"] = c.stage;
        game->started = c.started;
        world->map_key = c.map;
        if (c.online) {
            // Going online lasts beyond the row, which is why this row comes last and the
            // connection is closed after the loop.
            ASSERT_NO_FATAL_FAILURE(go_online());
        }
        world->marker->show();
        tree.step(0.25);
        EXPECT_EQ(world->marker->is_visible(), c.visible) << c.name;
    }
    // At stage 1, over the building site, bobbing and turning with the clock.
    tree.find<V7Network>()->close();
    world->map_key = "world";
    game->started = true;
    tree.step(0.25);
    // Read after the step, because the marker is placed with the clock already advanced by that
    // frame. Six steps of 0.25 s give 1.5 s: the height is 4 + 0.3 sin(3), about 4.04, and the
    // angle is still below half a turn, so it reads back unwrapped.
    const auto t = static_cast<float>(world->clock);
    EXPECT_NEAR(world->marker->position().x, -18.0f, 1e-4);
    EXPECT_NEAR(world->marker->position().y, 4.0f + 0.3f * std::sin(2.0f * t), 1e-4);
    EXPECT_NEAR(world->marker->rotation().y, t, 1e-4);
}

// ---------------------------------------------------------------------------------------------------------
// Creature spawns

TEST_F(WorldFrameTest, EveryCreatureAskedForIsRegisteredButOnlyTheLivingAreSpawned) {
    // These are ids and not kinds. A listed creature stays away even when it is asked for at once,
    // and it is not deferred either.
    game->state["dead"] = Variant::array({"wolf_dead", "j_deer_dead"});
    // Wild deer are left to the ambient population on the open world unless spawned at once; an event's are not.
    struct Case {
        const char* id;
        const char* map;
        int event;
        bool immediate;
        bool spawned;
        bool deferred;
    };
    // An event of -1 means none, while 0 is already a real event, as the last row shows. Deferral
    // needs all of it together: a deer's id, the open world, no event and no immediate spawn.
    const std::vector<Case> cases = {
        {"wolf_1", "world", 2, false, true, false},        {"wolf_dead", "world", 2, false, false, false},
        {"wolf_dead", "world", 2, true, false, false},     {"j_deer1", "world", -1, false, false, true},
        {"j_deer2", "world", -1, true, true, false},       {"j_deer1", "battle", -1, false, true, false},
        {"j_deer_dead", "world", -1, false, false, false}, {"j_deer1", "world", 0, false, true, false},
    };
    for (const Case& c : cases) {
        world->map_key = c.map;
        // The ids repeat between rows. Entries kept from an earlier row could satisfy the checks
        // below, and a live creature with the same id would be returned in place of a new one.
        world->spawn_registry = Variant::object();
        world->v56_spawns = Variant::object();
        world->enemies.clear();
        // The kind is "wolf" in every row, deer included, so what defers a spawn here is the id
        // and not the kind.
        engine::Node3D* creature = world->spawn_creature("wolf", c.id, {4.0f, 0.0f, 4.0f}, c.event, c.immediate);
        EXPECT_EQ(creature != nullptr, c.spawned) << c.id << " on " << c.map;
        if (auto* spawned = dynamic_cast<QNCreature*>(creature)) {
            EXPECT_EQ(spawned->event_id, c.event) << c.id;
        }
        const Variant& row = engine::field(world->spawn_registry, c.id);
        EXPECT_EQ(engine::text_field(row, "kind"), "wolf") << c.id;
        EXPECT_EQ(engine::int_field(row, "event"), c.event) << c.id;
        EXPECT_EQ(engine::has_field(world->v56_spawns, c.id), c.deferred) << c.id;
        EXPECT_EQ(world->enemies.size(), c.spawned ? 1u : 0u) << c.id;
        if (creature != nullptr) {
            // The registry keeps the point on the ground, and the creature is placed 0.3 m above
            // it.
            const glm::vec3 ground = engine::to_vec3(engine::field(row, "pos"));
            EXPECT_EQ(creature->position(), ground + glm::vec3(0.0f, 0.3f, 0.0f)) << c.id;
        }
    }
}

TEST_F(WorldFrameTest, TheSameLiveCreatureIsReturnedAgain) {
    auto* first = dynamic_cast<QNCreature*>(world->spawn_creature("raptor", "r1", {1.0f, 0.0f, 1.0f}));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->kind, "raptor");
    // The other position is ignored: the id decides, and the living creature is handed back where
    // it is.
    EXPECT_EQ(world->spawn_creature("raptor", "r1", {9.0f, 0.0f, 9.0f}), first);
    // Only the creature's own flag is set; its id is not in the saved "dead" list, so a
    // replacement may still spawn.
    first->dead = true;
    EXPECT_NE(world->spawn_creature("raptor", "r1", {1.0f, 0.0f, 1.0f}), first) << "a dead one is not reused";
    EXPECT_NE(dynamic_cast<QNAncientBoss*>(world->spawn_creature("ancient_pharaoh", "boss", {2, 0, 2})), nullptr);
}

TEST_F(WorldFrameTest, TheTutorialRaptorComesOnlyInTheFirstEra) {
    for (const int era : {0, 1}) {
        game->state["era"] = era;
        world->enemies.clear();
        engine::Node3D* raptor = world->spawn_tutorial();
        EXPECT_EQ(raptor != nullptr, era == 0) << era;
    }
    EXPECT_TRUE(engine::has_field(world->spawn_registry, "tutorial_raptor"));
}

TEST_F(WorldFrameTest, TheBreachBringsTheRaptorsNotYetKilledAndShrinksAway) {
    // Raptor 0 counts as killed, so it is neither registered nor spawned, and raptor 1 is the
    // single enemy counted below.
    game->state["event_kills"] = Variant::array({0.0});
    world->spawn_breach();
    auto* rift = dynamic_cast<QNRift*>(world->breach.get());
    ASSERT_NE(rift, nullptr);
    EXPECT_TRUE(rift->error_rift);
    EXPECT_EQ(rift->position(), glm::vec3(3.0f, 0.0f, -5.0f));
    EXPECT_FALSE(engine::has_field(world->spawn_registry, "event_raptor_0"));
    EXPECT_EQ(engine::int_field(engine::field(world->spawn_registry, "event_raptor_1"), "event"), 1);
    world->spawn_breach();
    EXPECT_EQ(world->breach.get(), rift) << "one breach at a time";
    EXPECT_EQ(world->enemies.size(), 1u);

    world->close_breach();
    EXPECT_EQ(world->breach, nullptr);
    // The world lets go of the breach at once while the node lives on to shrink. This reference
    // turns null when the node is freed, where the raw `rift` pointer would dangle.
    const engine::NodeRef<engine::Node3D> shrinking(rift);
    // Half the size is left after 0.65 s. The next step brings the total to 1.35 s, past the end
    // of the shrinking, and the empty step after it lets the frame's end free the node.
    tree.step(0.65);
    ASSERT_NE(shrinking.get(), nullptr);
    EXPECT_NEAR(shrinking->scale().x, 0.5f, 1e-3);
    tree.step(0.7);
    tree.step(0.0);
    EXPECT_EQ(shrinking.get(), nullptr);
}

TEST_F(WorldFrameTest, TheAlertTurnsOnlyLiveRobotsHostile) {
    auto* robot = dynamic_cast<QNCreature*>(world->spawn_creature("robot", "robot_1", {0, 0, 5}, -1, true));
    auto* fallen = dynamic_cast<QNCreature*>(world->spawn_creature("robot", "robot_2", {0, 0, 7}, -1, true));
    auto* wolf = dynamic_cast<QNCreature*>(world->spawn_creature("wolf", "wolf_1", {0, 0, 9}, -1, true));
    // The fallen robot stays among the creatures with only its flag set, so the alert has to check
    // for life as well as kind; the living wolf covers the kind.
    fallen->dead = true;
    world->alert_robots();
    EXPECT_TRUE(robot->aggro);
    EXPECT_FALSE(fallen->aggro);
    EXPECT_FALSE(wolf->aggro);
}

} // namespace
