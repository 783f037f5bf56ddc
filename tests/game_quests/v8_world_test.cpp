// The fairs of the eras: the stalls, the Medieval archivist and relic markers, the guards a taken relic calls up
// and a reload brings back; the portal guardian's phases and fire attacks, and a fire circle's one hit.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene3d/label_3d.h"
#include "game/core/localization.h"
#include "game/items/economy.h"
#include "game/player/player.h"
#include "game/quests/v102_events.h"
#include "game/quests/v8_boss.h"
#include "game/quests/v8_world.h"
#include "game/world/world.h"
#include "game/world/zone_builders.h"
#include "tests/game_player/player_fixture.h"

using engine::Variant;
namespace E = QNEconomy;

namespace {

// These tests run the fairs of an era, and the portal guardian that one of their missions calls
// up, inside the player fixture's world. Each test sets up game state first and then calls build,
// because setup reads the mission steps and the list of the dead to decide which markers show and
// which guards stand. Results are read from the world's interactable and enemy lists and from the
// zone's children. The guardian tests inherit this fixture and start with the last mission in its
// fight. They switch off the boss's own physics and advance its attack timer by hand, so elapsed
// time is exact.
class FairsTest : public testing_env::PlayerTest {
protected:
    QNV8World* fairs = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayerTest::SetUp());
        world->map_key = "test";
        // Guard ids listed here are not spawned again, so the list must start empty for a mission
        // to get its full set.
        game->state["dead"] = Variant::array();
        // Dropping the quest record gives each test a start with no mission accepted; steps_of
        // creates it again when a test needs one.
        game->state.erase("v8");
        stand();
        // With its physics off the player stays exactly where a test puts it, which the distance
        // and position checks rely on.
        player->set_physics_process(false);
    }

    // A fresh zone with empty lists, as an era load gives the builders, and the era's fairs.
    void build(int era) {
        game->state["era"] = era;
        // The lists hold only the current build's entries. The era loop calls build three times,
        // and without this the second era would count six stalls instead of three.
        world->interactables.clear();
        world->enemies.clear();
        world->locals.clear();
        world->spawn_registry = Variant::object();
        zone = world->add_new<engine::Node3D>("Zone" + std::to_string(era));
        world->zone = zone;
        fairs = zone->add_new<QNV8World>();
        // The node is registered with the world before setup runs, so a lookup through world->v8
        // already finds these fairs.
        world->v8.reset(fairs);
        fairs->setup(*world, era);
    }
    // Writes the step of each mission, with the index as the mission number. In these tests 1
    // means accepted with the relic still to take, 2 means the relic is taken and the guards are
    // up, and 3 marks the missions already behind the player. Call it before build, since setup
    // acts on the steps it finds.
    void steps_of(const std::vector<int>& list) {
        // SetUp erased the "v8" record, so it has to exist again before its step list is replaced.
        E::ensure(*game);
        Variant out = Variant::array();
        for (const int s : list) {
            out.push_back(s);
        }
        game->state["v8"]["quest_steps"] = out;
    }
    // Returns pointers into world->interactables in list order, so the relic at index i is the
    // marker of mission i. The pointers must not be used after the next build, which clears that
    // list.
    std::vector<const NodeEntry*> of_type(const std::string& type) const {
        std::vector<const NodeEntry*> out;
        for (const NodeEntry& e : world->interactables) {
            if (engine::text_field(e.data, "type") == type) {
                out.push_back(&e);
            }
        }
        return out;
    }
    std::vector<QNCreature*> living_guards(int64_t mission) const {
        std::vector<QNCreature*> out;
        for (const auto& ref : world->enemies) {
            // An entry whose node is gone, or which is no creature, casts to null and is skipped
            // by the test below.
            auto* c = dynamic_cast<QNCreature*>(ref.get());
            // The underscore after the number ends the match there: mission 1 looks for
            // "v8_guard_1_", which an id starting "v8_guard_10_" does not match.
            if (c != nullptr && !c->dead && c->id.starts_with("v8_guard_" + std::to_string(mission) + "_")) {
                out.push_back(c);
            }
        }
        return out;
    }
    // Takes the first Label3D among the direct children and asks Localization for its source text,
    // which is what the Romanian titles in the tests are compared with. A node without a label
    // gives an empty string, so a missing title fails the comparison.
    std::string title_of(const engine::Node3D& node) const {
        for (const auto& child : node.get_children()) {
            if (const auto* label = dynamic_cast<const engine::Label3D*>(child.get())) {
                return engine::find<Localization>()->source_text(label);
            }
        }
        return "";
    }
};

TEST_F(FairsTest, EachEraHasItsStallsAndOnlyTheMedievalOneTheArchivistAndRelics) {
    struct Case {
        int era;
        std::string fair;
        size_t guides, relics;
    };
    for (const Case& c : std::vector<Case>{
             {0, "TÂRGUL EXPLORATORILOR", 0, 0}, {1, "TÂRGUL ROVUVARIV", 1, 5}, {2, "BAZARUL MERIDIAN", 0, 0}}) {
        SCOPED_TRACE(c.era);
        build(c.era);
        const auto stalls = of_type("v8_shop");
        ASSERT_EQ(stalls.size(), 3u);
        // The first stall carries the name of the fair itself; the other two have the same titles
        // in all three eras.
        const std::vector<std::string> titles{c.fair, "ARMURIER", "MAGAZIN MAGIC"};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(engine::int_field(stalls[i]->data, "shop"), static_cast<int64_t>(i));
            EXPECT_EQ(title_of(*stalls[i]->node.get()), titles[i]);
            const glm::vec3 at = stalls[i]->node->global_position();
            EXPECT_NEAR(at.z, 29.0f, 0.01f);
            // The stalls stand in a row nine metres apart: x is -12, -3 and 6 for shops 0, 1 and
            // 2.
            EXPECT_NEAR(at.x, -12.0f + 9.0f * static_cast<float>(i), 0.01f);
        }
        EXPECT_EQ(of_type("v8_guide").size(), c.guides);
        const auto relics = of_type("v8_relic");
        ASSERT_EQ(relics.size(), c.relics);
        for (const NodeEntry* relic : relics) {
            EXPECT_FALSE(relic->node->is_visible()) << "hidden until its mission is accepted";
        }
    }
}

TEST_F(FairsTest, TheErasBeyondTheSmallOnesKnowOnlyTheirWorld) {
    game->state["era"] = 3;
    auto* node = zone->add_new<QNV8World>();
    // Only attach is called here, not setup. The node knows its world, but the two quest calls
    // below find nothing to act on and must leave both lists empty.
    node->attach(*world, 3);
    EXPECT_EQ(node->w, world);
    node->spawn_guards(0);
    node->refresh_quests();
    EXPECT_TRUE(world->interactables.empty());
    EXPECT_TRUE(world->enemies.empty());
}

TEST_F(FairsTest, AnAcceptedMissionShowsOnlyItsMarkerUntilTheRelicCallsUpTheGuards) {
    build(1);
    // The mission is accepted at the guide and the relic taken at its marker, so the player is
    // moved to each place before the matching call.
    player->set_global_position(E::guide_position(*world));
    ASSERT_TRUE(E::quest_action(*game, 0));
    const auto relics = of_type("v8_relic");
    for (size_t i = 0; i < relics.size(); ++i) {
        EXPECT_EQ(relics[i]->node->is_visible(), i == 0) << i;
    }
    const glm::vec3 relic = E::quest_position(*world, 0);
    player->set_global_position(relic);
    ASSERT_TRUE(E::relic(*game, 0));
    EXPECT_FALSE(relics[0]->node->is_visible());
    const auto guards = living_guards(0);
    ASSERT_EQ(guards.size(), 2u);
    for (size_t j = 0; j < guards.size(); ++j) {
        const glm::vec3 at = guards[j]->global_position();
        // The guards stand in a line six metres before the relic in z: the first at relic.x - 4,
        // the second at relic.x + 1.
        EXPECT_NEAR(at.x, relic.x - 4.0f + 5.0f * static_cast<float>(j), 0.3f) << j;
        EXPECT_NEAR(at.z, relic.z - 6.0f, 0.3f) << j;
        EXPECT_TRUE(guards[j]->aggro);
    }
    // A second call with both guards alive must find them by id and add none; otherwise there
    // would be four.
    fairs->spawn_guards(0);
    EXPECT_EQ(living_guards(0).size(), 2u) << "a living guard is not doubled";
}

TEST_F(FairsTest, AReloadInTheFightBringsBackOnlyTheLivingGuards) {
    // Missions 0 and 1 are finished and mission 2 is in its fight. Its first guard is already
    // among the dead, so setup may bring back only guard 1.
    steps_of({3, 3, 2, 0, 0});
    game->state["dead"].push_back(E::guard_id(2, 0));
    build(1);
    const auto guards = living_guards(2);
    ASSERT_EQ(guards.size(), 1u);
    EXPECT_EQ(guards[0]->id, E::guard_id(2, 1));
    EXPECT_FALSE(of_type("v8_relic")[2]->node->is_visible());
}

TEST_F(FairsTest, TheRelicIsTakenThroughTheWorldsInteraction) {
    steps_of({1, 0, 0, 0, 0});
    build(1);
    // One metre from the marker is near enough to reach it. find_nearest must run before interact,
    // because it fills world->nearest, which the assertion checks first.
    player->set_global_position(E::quest_position(*world, 0) + glm::vec3(0.0f, 0.0f, 1.0f));
    world->find_nearest();
    ASSERT_EQ(engine::text_field(world->nearest, "type"), "v8_relic");
    world->interact();
    EXPECT_EQ(E::step(game->state, 0), 2);
    EXPECT_EQ(notices.back(), E::RELIC_FOUND);
}

TEST_F(FairsTest, TheEraLoadsEntriesMakeTheFairsAndTheWorldEvents) {
    game->state["era"] = 0;
    auto* small = dynamic_cast<QNV8World*>(zone_builders::v8_world_setup(*world, 0));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(of_type("v8_shop").size(), 3u);
    // Emptied so that the later check speaks only of the second call, not of the three stalls the
    // small era has just added.
    world->interactables.clear();
    auto* large = dynamic_cast<QNV8World*>(zone_builders::v8_world_node(*world, 3));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->era, 3);
    EXPECT_TRUE(world->interactables.empty()) << "no stalls beyond the small eras";
    auto* events = dynamic_cast<QNV102Events*>(zone_builders::v102_events_setup(*world, 0));
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(engine::text_field(events->record(), "phase"), "waiting");
}

// ---- The portal guardian ----

class GuardianTest : public FairsTest {
protected:
    QNV8Boss* boss = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(FairsTest::SetUp());
        // Mission 4 at step 2 makes setup treat the fight as under way, so build itself brings in
        // the guardian.
        steps_of({3, 3, 3, 3, 2});
        build(1);
        for (const auto& ref : world->enemies) {
            // Keeps the first boss found; entries that are no boss cast to null and leave the
            // pointer as it was.
            boss = boss != nullptr ? boss : dynamic_cast<QNV8Boss*>(ref.get());
        }
        ASSERT_NE(boss, nullptr);
        // The boss gets one ordinary step, then its physics is switched off. From here its timer
        // and phase move only through a test's own fire_step calls.
        tree.step(STEP);
        boss->set_physics_process(false);
        // Ten metres is inside the attack range and far enough to tell a circle centred on the
        // player from one centred on the boss.
        player->set_global_position(boss->global_position() + glm::vec3(10.0f, 0.0f, 0.0f));
    }
    std::vector<QNV8Hazard*> circles() const {
        std::vector<QNV8Hazard*> out;
        for (const auto& child : zone->get_children()) {
            // A circle queued for deletion remains a child until the tree steps, so it is left out
            // of the count.
            if (auto* h = dynamic_cast<QNV8Hazard*>(child.get()); h != nullptr && !h->is_queued_for_deletion()) {
                out.push_back(h);
            }
        }
        return out;
    }
    void clear_circles() {
        for (QNV8Hazard* h : circles()) {
            h->queue_free();
        }
        // A step of zero seconds carries out the deletions without letting time pass.
        tree.step(0.0);
    }
};

TEST_F(GuardianTest, ItEntersWithItsOwnDefinition) {
    EXPECT_EQ(boss->id, E::guard_id(4, 0));
    EXPECT_DOUBLE_EQ(boss->hp, 900.0);
    EXPECT_DOUBLE_EQ(boss->max_hp(), 900.0);
    EXPECT_EQ(engine::text_field(boss->defn, "name"), QNV8Boss::NAME);
    EXPECT_DOUBLE_EQ(boss->row("detect"), 30.0);
    EXPECT_DOUBLE_EQ(boss->row("damage"), 26.0);
    EXPECT_DOUBLE_EQ(boss->row("range"), 4.4);
    EXPECT_DOUBLE_EQ(boss->row("speed"), 3.1);
}

TEST_F(GuardianTest, ThePhaseFollowsTheHealthStrictlyBelowItsShares) {
    struct Case {
        double hp;
        int phase;
    };
    // The shares are 65% and 30% of 900, which is 585 and 270. Health exactly at a limit keeps the
    // earlier phase, and one point less changes it. fire_step(0.0) updates the phase without using
    // up the attack timer.
    for (const Case& c : std::vector<Case>{{900, 1}, {585, 1}, {584, 2}, {270, 2}, {269, 3}, {1, 3}}) {
        boss->hp = c.hp;
        boss->fire_step(0.0);
        EXPECT_EQ(boss->phase, c.phase) << c.hp;
    }
    EXPECT_EQ(engine::find<Localization>()->source_text(boss->title.get()), "IGNAR • FAZA 3\n1 / 900");
}

TEST_F(GuardianTest, BeyondThirtyMetresItThrowsNothingAndItsTimerWaits) {
    player->set_global_position(boss->global_position() + glm::vec3(31.0f, 0.0f, 0.0f));
    // 600 calls of 0.05 make 30 seconds, long enough for several attacks if the timer ran out of
    // range.
    for (int i = 0; i < 600; ++i) {
        boss->fire_step(0.05);
    }
    EXPECT_DOUBLE_EQ(boss->special, QNV8Boss::FIRST_ATTACK);
    EXPECT_TRUE(circles().empty());
    player->set_global_position(boss->global_position() + glm::vec3(29.0f, 0.0f, 0.0f));
    boss->fire_step(3.9);
    EXPECT_TRUE(circles().empty());
    // 3.9 seconds are not enough and 4.01 are. The timer then restarts at the full period, without
    // taking off the 0.01 overshoot.
    boss->fire_step(0.11);
    EXPECT_EQ(circles().size(), 1u);
    EXPECT_DOUBLE_EQ(boss->special, QNV8Boss::period(1));
    EXPECT_EQ(notices.back(), QNV8Boss::WARNING);
}

TEST_F(GuardianTest, EveryThirdAttackIsCentredOnItselfWithTheWiderRing) {
    const glm::vec3 me = player->global_position();
    const glm::vec3 it = boss->global_position();
    for (int attack = 1; attack <= 9; ++attack) {
        // An expired timer makes the next call attack at once, so each round throws exactly one
        // attack.
        boss->special = 0.0;
        boss->fire_step(0.01);
        const auto thrown = circles();
        ASSERT_EQ(thrown.size(), 1u) << attack;
        // Attacks 3, 6 and 9 are the boss's own. Nine rounds show that the pattern repeats and the
        // count is not reset.
        const bool own = attack % 3 == 0;
        const glm::vec3 centre = own ? it : me;
        EXPECT_NEAR(thrown[0]->global_position().x, centre.x, 1e-3f) << attack;
        EXPECT_NEAR(thrown[0]->global_position().z, centre.z, 1e-3f) << attack;
        EXPECT_DOUBLE_EQ(thrown[0]->radius, own ? 5.2 : 3.0) << attack;
        EXPECT_DOUBLE_EQ(thrown[0]->damage, 32.0) << attack;
        clear_circles();
    }
    EXPECT_EQ(boss->attack_cycle, 9);
}

TEST_F(GuardianTest, InThePhasesTheCirclesMultiplyAlongX) {
    struct Case {
        double hp;
        std::vector<float> offsets;
        double damage;
        double period;
    };
    const glm::vec3 me = player->global_position();
    // Each phase adds one circle and 8 damage, and shortens the wait by 0.9 seconds: 5.1, 4.2,
    // 3.3.
    for (const Case& c : std::vector<Case>{
             {600, {0.0f}, 32, 5.1}, {500, {-3.0f, 0.0f}, 40, 4.2}, {200, {-3.0f, 0.0f, 3.0f}, 48, 3.3}}) {
        boss->hp = c.hp;
        // Without this reset the third case would be the third attack and would be centred on the
        // boss instead of the player.
        boss->attack_cycle = 0;
        boss->special = 0.0;
        boss->fire_step(0.01);
        auto thrown = circles();
        ASSERT_EQ(thrown.size(), c.offsets.size()) << c.hp;
        // Sorting by x makes the comparison independent of the order in which the circles were
        // added to the zone.
        std::ranges::sort(thrown, {}, [](const QNV8Hazard* h) { return h->global_position().x; });
        for (size_t i = 0; i < thrown.size(); ++i) {
            EXPECT_NEAR(thrown[i]->global_position().x - me.x, c.offsets[i], 1e-3f) << c.hp;
            EXPECT_DOUBLE_EQ(thrown[i]->damage, c.damage) << c.hp;
            // The source is where the attack comes from, the guardian's place, even though the
            // circle lies at the player.
            EXPECT_EQ(thrown[i]->source, boss->global_position()) << c.hp;
        }
        EXPECT_NEAR(boss->special, c.period, 1e-9) << c.hp;
        clear_circles();
    }
}

TEST_F(GuardianTest, ASlowedGuardianCountsDownAtTwoFifths) {
    boss->set_meta("v8_slow", 3.0);
    // One second takes only 0.4 off the timer while the slow is set.
    boss->fire_step(1.0);
    EXPECT_NEAR(boss->special, QNV8Boss::FIRST_ATTACK - 0.4, 1e-9);
}

TEST_F(GuardianTest, AFireCircleHurtsOnlyAPlayerStillInsideAndInTheOpen) {
    struct Case {
        const char* name;
        glm::vec3 stand;
        bool wall;
        bool hurt;
    };
    const glm::vec3 centre = player->global_position();
    const std::vector<Case> cases = {
        {"inside in the open", centre + glm::vec3(1.0f, 0.0f, 0.0f), false, true},
        {"left the ring", centre + glm::vec3(3.6f, 0.0f, 0.0f), false, false},
        {"behind a wall", centre + glm::vec3(2.5f, 0.0f, 0.0f), true, false},
    };
    for (const Case& c : cases) {
        // A hit in an earlier case may leave the player invulnerable, which would hide this case's
        // result.
        player->invulnerable = 0.0f;
        game->state["hp"] = 100.0;
        auto* circle = zone->add_new<QNV8Hazard>();
        circle->source = centre;
        circle->set_global_position(centre);
        engine::StaticBody3D* wall =
            c.wall ? add_box({0.3f, 4.0f, 4.0f}, centre + glm::vec3(1.5f, 1.0f, 0.0f)) : nullptr;
        tree.step(0.0);
        player->set_global_position(c.stand);
        circle->advance(1.1);
        EXPECT_DOUBLE_EQ(engine::float_field(game->state, "hp"), 100.0) << c.name << ": not before the delay";
        // The two calls add up to 1.21 seconds, past the delay that 1.1 seconds had not reached.
        circle->advance(0.11);
        EXPECT_EQ(engine::float_field(game->state, "hp") < 100.0, c.hurt) << c.name;
        EXPECT_TRUE(circle->is_queued_for_deletion()) << c.name;
        const double after = engine::float_field(game->state, "hp");
        // Cleared again so that unchanged health proves the circle hits only once, not that the
        // player was protected.
        player->invulnerable = 0.0f;
        circle->advance(1.0);
        EXPECT_DOUBLE_EQ(engine::float_field(game->state, "hp"), after) << c.name << ": one hit at most";
        if (wall != nullptr) {
            wall->queue_free();
        }
        tree.step(0.0);
    }
}

} // namespace
