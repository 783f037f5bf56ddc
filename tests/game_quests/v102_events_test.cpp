// The solo world events of an era: breaches and supply drops in turn, the seeded site search and its retry, the
// untouched breach's end, the waves and the elite, a reload in the fight and in the reward, the chest that ends
// the event, and records of any shape read safely.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/static_body_3d.h"
#include "game/core/game.h"
#include "game/creatures/creature.h"
#include "game/geometry/visual.h"
#include "game/player/player.h"
#include "game/quests/v102_events.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

using engine::Variant;
using E = QNV102Events;

namespace {

// Drives the event node of one era by hand: a test sets the world clock, the player's place or the
// saved lists, calls advance(), and reads the record back. SetUp stops the player's physics and
// empties the saved state before the first node is made, because a node takes up whatever record
// it finds there. Chests, deaths and flags live in the game state and outlast a node, while
// creatures and the spawn registry belong to the world. The helpers lay ground for the site
// search, fell enemies and replace the node as a reload would.
class WorldEvents : public testing_env::PlayingWorldTest {
protected:
    E* events = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        world->player->set_physics_process(false);
        world->player->set_global_position({0.0f, 0.0f, 0.0f});
        game->state["world_time"] = 0.0;
        game->state["dead"] = Variant::array();
        game->state["loot"] = Variant::array();
        game->state["flags"] = Variant::object();
        game->state["temporal"] = Variant::object();
        events = make(0);
    }

    // Sets the world's pointer before setup() runs. The record must already be in the state by
    // then, since setup is where the node reads it.
    E* make(int era) {
        auto* node = world->zone->add_new<E>();
        world->v102_events.reset(node);
        node->setup(*world, era);
        return node;
    }
    // A save and a reload: the zone's creatures and the node go, a new node restores the record.
    E* reload() {
        for (const auto& ref : world->enemies) {
            if (auto* c = dynamic_cast<QNCreature*>(ref.get())) {
                c->queue_free();
            }
        }
        // With the list and the registry empty, whatever living() finds afterwards was spawned by
        // the new node from its record.
        world->enemies.clear();
        world->spawn_registry = Variant::object();
        // The era is read while the old node still exists, as the step below may delete it.
        const int era = events->era;
        events->queue_free();
        // A step of zero seconds lets the queued deletions happen without moving time.
        tree.step(0.0);
        events = make(era);
        return events;
    }
    void at_time(double t) { game->state["world_time"] = t; }
    const Variant& row() const { return events->record(); }
    std::string phase() const { return engine::text_field(row(), "phase"); }
    // Ground the site search accepts under the first point it tries for the serial.
    void ground_for(int64_t serial) {
        // The points depend on the player's position, so the player must not move between this
        // call and the advance() that searches.
        const glm::vec3 c = E::candidates(events->era, serial, world->player->global_position())[0];
        const double top = QNTerrain::surface_height(tree.service<QNTerrainState>(), c.x, c.z) + 0.15;
        // The box is 1 m high and placed by its centre, hence the half metre: with the surface at
        // 0 the top is at 0.15 and the centre at -0.35.
        auto* body = QNVisual::collider(world->zone.get(), {c.x, static_cast<float>(top) - 0.5f, c.z}, {2, 1, 2});
        body->set_collision_layer(WORLD_LAYER);
        tree.step(0.0);
    }
    std::vector<QNCreature*> living() const {
        std::vector<QNCreature*> out;
        for (const auto& ref : world->enemies) {
            auto* c = dynamic_cast<QNCreature*>(ref.get());
            // A creature already queued for deletion may still be listed, so it is skipped along
            // with the dead.
            if (c != nullptr && !c->dead && !c->is_queued_for_deletion()) {
                out.push_back(c);
            }
        }
        return out;
    }
    void kill_all() {
        for (QNCreature* c : living()) {
            // The id in the saved list keeps the enemy from coming back after a reload; the flag
            // on the creature is what living() checks.
            game->state["dead"].push_back(c->id);
            c->dead = true;
        }
    }
    // Returns a count rather than a yes or no, so that a chest placed twice shows up.
    size_t chests(const std::string& id) const {
        size_t n = 0;
        for (const Variant& bag : game->state["loot"]) {
            n += engine::text_field(bag, "id") == id ? 1 : 0;
        }
        return n;
    }
};

TEST_F(WorldEvents, BreachesAndSupplyDropsAlternateAndAFailedSearchKeepsTheTurn) {
    EXPECT_EQ(row(), (Variant{{"serial", 0}, {"next_at", 75.0}, {"phase", "waiting"}}));
    at_time(74.9);
    events->advance();
    EXPECT_EQ(phase(), "waiting");
    // No ground anywhere: the search fails and the event waits 30 s more, the serial unchanged.
    at_time(75.0);
    events->advance();
    EXPECT_EQ(phase(), "waiting");
    EXPECT_DOUBLE_EQ(engine::float_field(row(), "next_at"), 105.0);
    EXPECT_EQ(engine::int_field(row(), "serial"), 0);
    // Serial 0 again, because the failed search did not use it up.
    ground_for(0);
    at_time(105.0);
    events->advance();
    EXPECT_EQ(engine::text_field(row(), "kind"), "breach");
    EXPECT_EQ(phase(), "available");
    // The id holds the era and a number one above the serial searched with: serial 0 gives 1 here,
    // and serial 1 gives 2 below.
    EXPECT_EQ(engine::text_field(row(), "id"), "v102_event_0_1");
    EXPECT_EQ(last_notice(), "TEMPORAL BREACH • urmărește busola.");
    EXPECT_TRUE(events->active());
    // Left alone for 480 s it goes, and the next comes 150 s after.
    at_time(105.0 + 480.0);
    events->advance();
    // At exactly 480 s, time 585, the breach still stands; the limit has to be passed.
    EXPECT_EQ(phase(), "available");
    at_time(105.0 + 480.25);
    events->advance();
    EXPECT_EQ(phase(), "waiting");
    // The pause counts from the advance() that noticed the end, not from the limit itself: 585.25
    // + 150 = 735.25.
    EXPECT_DOUBLE_EQ(engine::float_field(row(), "next_at"), 105.0 + 480.25 + 150.0);
    ground_for(1);
    at_time(800.0);
    events->advance();
    EXPECT_EQ(engine::text_field(row(), "kind"), "supply");
    // A supply drop has no fight, so a single advance() finds the site, places the chest and
    // enters the reward phase.
    EXPECT_EQ(phase(), "reward");
    EXPECT_EQ(events->title(), "RIFT SUPPLY DROP");
    ASSERT_EQ(chests("v102_event_0_2_reward"), 1u);
    EXPECT_EQ(engine::text_field(game->state["loot"][0], "rarity"), "Epic") << "an even serial";
    // Emptying the chest ends the drop; the third event is a breach again.
    game->state["flags"]["v102_event_0_2_reward"] = true;
    // The flag named after the chest is enough to end the event; the bag itself is still in the
    // loot list.
    events->advance();
    EXPECT_EQ(phase(), "waiting");
    ground_for(2);
    at_time(2000.0);
    events->advance();
    EXPECT_EQ(engine::text_field(row(), "kind"), "breach");
}

TEST_F(WorldEvents, TheSameEraAndSerialTryTheSamePointsAroundThePlayer) {
    const glm::vec3 me(10.0f, 0.0f, -4.0f);
    const auto first = E::candidates(1, 3, me);
    EXPECT_EQ(first, E::candidates(1, 3, me));
    // Changing the serial alone, or the era alone, gives other points.
    EXPECT_NE(first, E::candidates(1, 4, me));
    EXPECT_NE(first, E::candidates(2, 3, me));
    ASSERT_EQ(first.size(), 48u);
    for (const glm::vec3& p : first) {
        // The distance is measured on the ground plane, and the small tolerance allows for float
        // rounding at both ends of the 45 to 76 m ring.
        const double d = std::hypot(p.x - me.x, p.z - me.z);
        EXPECT_GE(d, 45.0 - 1e-3);
        EXPECT_LE(d, 76.0 + 1e-3);
    }
}

TEST_F(WorldEvents, ABreachReleasesItsWavesAndEliteAndAReloadKeepsOnlyTheSurvivors) {
    const glm::vec3 site(30.0f, 0.0f, 0.0f);
    // Starting an event directly takes the site as given, so this test lays no ground.
    ASSERT_TRUE(events->start_event("breach", site));
    EXPECT_FALSE(events->start_event("supply", site)) << "one event at a time";
    events->advance();
    EXPECT_EQ(phase(), "available") << "the player is 30 m away";
    // 11.9 m from the site is close enough to set off the first wave, where 30 m was not.
    world->player->set_global_position(site + glm::vec3(11.9f, 0.0f, 0.0f));
    events->advance();
    EXPECT_EQ(phase(), "wave");
    EXPECT_EQ(events->title(), "TEMPORAL BREACH • VAL 1/3");
    ASSERT_EQ(living().size(), 1u);
    // The enemy's id adds the wave, counted from 1, and its place in the wave, counted from 0.
    EXPECT_EQ(living()[0]->id, "v102_event_0_1_1_0");
    EXPECT_EQ(living()[0]->variant, "robot");
    events->advance();
    EXPECT_EQ(engine::int_field(row(), "wave"), 1) << "nothing moves while an enemy lives";
    kill_all();
    events->advance();
    EXPECT_EQ(events->title(), "TEMPORAL BREACH • VAL 2/3");
    EXPECT_EQ(last_notice(), "TEMPORAL BREACH • VAL 2/3");
    ASSERT_EQ(living().size(), 2u);
    // One of wave 2 falls; a reload brings back only the other.
    game->state["dead"].push_back(living()[0]->id);
    reload();
    // The first enemy was marked only in the saved list, its creature left alive, so its absence
    // shows that the reload goes by that list.
    ASSERT_EQ(living().size(), 1u);
    EXPECT_EQ(living()[0]->id, "v102_event_0_1_2_1");
    kill_all();
    events->advance();
    EXPECT_EQ(events->title(), "TEMPORAL BREACH • VAL 3/3");
    EXPECT_EQ(living().size(), 2u);
    kill_all();
    events->advance();
    EXPECT_EQ(events->title(), "TEMPORAL BREACH • ELITĂ");
    ASSERT_EQ(living().size(), 1u);
    // The elite counts as wave 4 in the ids, though the titles number only three waves.
    EXPECT_EQ(living()[0]->id, "v102_event_0_1_4_0");
    EXPECT_EQ(living()[0]->variant, "heavy_sentinel");
    kill_all();
    events->advance();
    EXPECT_EQ(events->title(), "TEMPORAL BREACH • CUFĂR EPIC");
    EXPECT_FALSE(engine::has_field(world->spawn_registry, "v102_event_0_1_4_0")) << "the fallen leave the registry";
    ASSERT_EQ(chests("v102_event_0_1_reward"), 1u);
    // This chest is Epic at number 1, so a breach does not need the even number that the supply
    // drop had.
    EXPECT_EQ(engine::text_field(game->state["loot"][0], "rarity"), "Epic");
    reload();
    EXPECT_EQ(chests("v102_event_0_1_reward"), 1u) << "placed once";
    game->state["flags"]["v102_event_0_1_reward"] = true;
    events->advance();
    EXPECT_EQ(phase(), "waiting");
    EXPECT_FALSE(events->active());
}

TEST(WorldEventRules, WavesAndKindsFollowTheEra) {
    EXPECT_EQ(E::wave_size(1), 1);
    EXPECT_EQ(E::wave_size(2), 2);
    EXPECT_EQ(E::wave_size(3), 2);
    // Sizes run 1, 2, 2 and then a single elite.
    EXPECT_EQ(E::wave_size(E::ELITE_WAVE), 1);
    struct Case {
        int era;
        int64_t wave;
        const char* kind;
    };
    // Era 1 changes its enemy at wave 3 while era 0 keeps the robot until the elite.
    for (const Case& c : std::vector<Case>{{0, 1, "robot"},
                                           {0, 3, "robot"},
                                           {0, 4, "heavy_sentinel"},
                                           {1, 2, "raptor"},
                                           {1, 3, "fast_raptor"},
                                           {2, 4, "alpha_raptor"}}) {
        EXPECT_EQ(E::enemy_kind(c.era, c.wave), c.kind) << c.era << " " << c.wave;
    }
}

TEST_F(WorldEvents, OnlineNothingAdvancesOrStarts) {
    // At 500 the event is long due. Offline even a search without ground would move next_at to
    // 530, so an unchanged record shows that advance() stopped before searching.
    at_time(500.0);
    const Variant before = row();
    ASSERT_NO_FATAL_FAILURE(go_online());
    events->advance();
    EXPECT_FALSE(events->start_event("breach", glm::vec3(5.0f)));
    EXPECT_EQ(row(), before);
    tree.find<V7Network>()->close();
}

TEST_F(WorldEvents, MalformedRecordsLoadWithoutACrash) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        Variant record;
        std::string phase;
    };
    const std::vector<Case> cases = {
        {"a number", 7, "waiting"},
        {"an unknown phase", Variant{{"phase", "boss"}, {"id", "v102_event_0_3"}}, "waiting"},
        {"a wave without an id", Variant{{"phase", "wave"}, {"wave", 2}}, "waiting"},
        {"a wave of enemies that are no list",
         Variant{{"phase", "wave"}, {"id", "v102_event_0_3"}, {"wave", 9}, {"enemies", "x"}, {"site", "here"}}, "wave"},
        {"times and serial out of range",
         Variant{
             {"phase", "available"}, {"id", "v102_event_0_3"}, {"serial", -4}, {"next_at", nan}, {"expires", "soon"}},
         "available"},
    };
    for (const Case& c : cases) {
        // The bad record has to be in place before make(), which loads it.
        game->state["temporal"] = Variant{{E::key(0), c.record}};
        E* node = make(0);
        const Variant& r = node->record();
        EXPECT_EQ(engine::text_field(r, "phase"), c.phase) << c.name;
        EXPECT_GE(engine::int_field(r, "serial"), 0) << c.name;
        // The case with wave 9 must come back within the three normal waves.
        EXPECT_LE(engine::int_field(r, "wave"), 3) << c.name;
        EXPECT_TRUE(!engine::has_field(r, "enemies") || engine::field(r, "enemies").is_array()) << c.name;
        // Every comparison with NaN is false, so a NaN kept here could leave the event waiting for
        // ever.
        EXPECT_TRUE(std::isfinite(engine::float_field(r, "next_at"))) << c.name;
        // One advance() runs on the repaired record, since a bad field might only do harm once it
        // is used.
        node->advance();
        node->queue_free();
        tree.step(0.0);
    }
}

TEST_F(WorldEvents, TheMedievalEraPlacesTheCastlesSuppliesOnce) {
    // Each setup for era 1 tries to place the supplies, and the second must notice the chest
    // already in the loot.
    make(1);
    make(1);
    EXPECT_EQ(chests("v102_keep_supply"), 1u);
    EXPECT_EQ(engine::text_field(game->state["loot"][0], "rarity"), "Rare");
    EXPECT_EQ(engine::text_field(game->state["loot"][0], "name"), "Proviziile castelului");
}

} // namespace
