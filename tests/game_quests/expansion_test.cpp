// The expansion's rules on the solo state: the arena's three waves and its one-time prize, the time links made in
// their own era, the one-time rewards, the regrowth of resources and creatures with its exclusions and distances,
// the raids on the player's homes and the doors restored from their flags.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/variant.h"
#include "game/core/records.h"
#include "game/creatures/creature.h"
#include "game/player/player.h"
#include "game/quests/expansion.h"
#include "game/world/furnishing.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// Exercises the expansion's rules by writing a situation into the game state, calling one rule
// directly and reading the state and the last notice back. A test places an expansion with
// attach() when it needs the rules alone, or with build() when the world's objects must stand too.
// Rules that depend on time and distance are steered through world_time and the player's position,
// with values chosen on either side of each limit. Tables of cases reuse one world, so each row
// resets the state it depends on or relies on the order of the rows.
class ExpansionTest : public testing_env::PlayingWorldTest {
protected:
    QNExpansion* expansion = nullptr;

    // Can be called again within a test: each call writes the era, creates a new expansion and
    // makes it the world's current one, which is how a table walks through several eras.
    QNExpansion* attach(int era) {
        game->state["era"] = era;
        expansion = world->zone->add_new<QNExpansion>();
        world->expansion.reset(expansion);
        expansion->attach(*world, era);
        return expansion;
    }
    // Same steps as attach(), but through setup(), which also places the era's objects and homes.
    // What setup() reads, such as the time links, must be in the state beforehand.
    QNExpansion* build(int era) {
        game->state["era"] = era;
        expansion = world->zone->add_new<QNExpansion>();
        world->expansion.reset(expansion);
        expansion->setup(*world, era);
        return expansion;
    }
    void stand_at(const glm::vec3& p) { world->player->set_global_position(p); }
    int64_t coins() const { return engine::int_field(game->state, "coins"); }
    int64_t held(const std::string& item) const { return records::held(game->state, item); }
    bool is_dead(const std::string& id) const { return records::holds(engine::field(game->state, "dead"), id); }
    // Sets the dead flag on the creatures themselves, matching the wave's ids against the world's
    // enemies. The cast skips an enemy reference that is empty or not a creature.
    void kill_wave() {
        for (const std::string& id : expansion->arena_ids) {
            for (const auto& ref : world->enemies) {
                if (auto* c = dynamic_cast<QNCreature*>(ref.get()); c != nullptr && c->id == id) {
                    c->dead = true;
                }
            }
        }
    }
    void world_time(double t) { game->state["world_time"] = t; }
};

TEST_F(ExpansionTest, TheArenaRunsThreeWavesAndPaysOnce) {
    build(0);
    stand_at({0.0f, 1.0f, 60.0f});
    game->state["coins"] = 0;
    const int64_t crystal = held("crystal");
    expansion->start_arena();
    EXPECT_EQ(last_notice(), "ARENA • VALUL 1 / 3");
    // A second start during the fight must be refused without restarting, which the first pass of
    // the loop confirms by still finding wave 1.
    expansion->start_arena();
    EXPECT_EQ(last_notice(), "Provocarea este deja în desfășurare.");
    // Fighters in waves 1, 2 and 3; the wave number counts from 1, hence the index of wave - 1.
    const std::vector<size_t> sizes = {2, 3, 1};
    for (int wave = 1; wave <= 3; ++wave) {
        SCOPED_TRACE(wave);
        EXPECT_EQ(expansion->arena_wave, wave);
        EXPECT_EQ(expansion->arena_ids.size(), sizes[static_cast<size_t>(wave - 1)]);
        kill_wave();
        // With the wave down, 2.1 seconds of play in two steps must bring on the next wave or,
        // after the third, the prize.
        tree.step(1.0);
        tree.step(1.1);
    }
    EXPECT_FALSE(expansion->arena_active);
    EXPECT_EQ(last_notice(), "ARENA CÂȘTIGATĂ! +150 monede și 8 cristale.");
    EXPECT_EQ(coins(), 150);
    EXPECT_EQ(held("crystal"), crystal + 8);
    // The win is remembered, so another start neither opens a wave nor adds to the 150 coins.
    expansion->start_arena();
    EXPECT_EQ(last_notice(), "Arena este câștigată. Poți continua explorarea.");
    EXPECT_EQ(coins(), 150);
}

TEST_F(ExpansionTest, ALinkIsMadeOnlyInItsEraForItsCost) {
    struct Case {
        int era;
        const char* key;
        std::vector<std::pair<const char*, int64_t>> held;
        bool made;
        std::string said;
    };
    // The first row has the full cost but the wrong era, the second the right era but one fiber
    // too few, so each refusal has a single cause. The last two rows pay the exact price.
    const std::vector<Case> cases = {
        {1, "seed", {{"herb", 5}, {"fiber", 8}}, false, "Această acțiune se face în "},
        {0, "seed", {{"herb", 5}, {"fiber", 7}}, false, "Nu ai încă materialele necesare."},
        {0, "seed", {{"herb", 5}, {"fiber", 8}}, true, "Legătură temporală creată. Explorează epocile următoare."},
        {1, "bridge", {{"wood", 20}, {"stone", 15}}, true, "Legătură temporală creată. Explorează epocile următoare."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " in era " + std::to_string(c.era));
        // Emptied for every row, otherwise a link made by an earlier one would already count as
        // done.
        game->state["temporal"] = Variant::object();
        for (const auto& [item, count] : c.held) {
            game->state["inventory"][item] = count;
        }
        notices.clear();
        attach(c.era);
        EXPECT_EQ(expansion->complete_link(c.key), c.made);
        // A prefix test, because the wrong-era notice goes on after the part given in the table.
        EXPECT_EQ(last_notice().rfind(c.said, 0), 0u) << last_notice();
        EXPECT_EQ(engine::bool_field(game->state["temporal"], c.key), c.made);
        // The first material stands for the cost: it drops to zero when the link is made and stays
        // whole when it is refused.
        EXPECT_EQ(held(c.held[0].first), c.made ? 0 : c.held[0].second);
    }
    notices.clear();
    // The bridge from the last row is still in the state. The silence matters: its wood is spent,
    // so a check of materials would have produced a notice.
    EXPECT_FALSE(expansion->complete_link("bridge")) << "made once";
    EXPECT_EQ(last_notice(), "");
}

TEST_F(ExpansionTest, TheTimeGardenStandsInTheLaterErasOnceTheSeedIsPlanted) {
    game->state["temporal"] = Variant{{"seed", true}};
    const auto garden = [this] {
        size_t n = 0;
        for (const NodeEntry& e : world->interactables) {
            // The comparison yields a bool that adds 0 or 1 to the count.
            n += engine::text_field(e.data, "id").starts_with("time_garden_");
        }
        return n;
    };
    build(0);
    EXPECT_EQ(garden(), 0u);
    // The entries from era 0 stay in the lists when a new expansion is built, so they are cleared
    // to keep them out of the counts for era 1.
    world->interactables.clear();
    world->home_points.clear();
    build(1);
    EXPECT_EQ(garden(), 4u);
    std::vector<std::string> homes;
    for (const NodeEntry& home : world->home_points) {
        homes.push_back(engine::text_field(home.data, "id") + ":" + engine::text_field(home.data, "uid"));
    }
    // Each home is written as id:uid, which checks type, name and order in one comparison.
    EXPECT_EQ(homes, (std::vector<std::string>{"lodge:settlement_1_0", "lodge:settlement_1_1", "lodge:settlement_1_2",
                                               "lodge:settlement_1_3"}));
    EXPECT_EQ(
        std::ranges::count_if(world->interactables,
                              [](const NodeEntry& e) { return engine::text_field(e.data, "type") == "pet_station"; }),
        1);
}

TEST_F(ExpansionTest, ARewardIsTakenOnce) {
    attach(2);
    game->state["coins"] = 0;
    expansion->interact("bridge_reward");
    EXPECT_EQ(last_notice(), "Trecutul a schimbat viitorul. Recompensă recuperată.");
    EXPECT_EQ(coins(), 60);
    // The same call again must change the notice and leave the coins at 60 instead of 120.
    expansion->interact("bridge_reward");
    EXPECT_EQ(last_notice(), "Recompensa a fost deja recuperată.");
    EXPECT_EQ(coins(), 60);
}

TEST_F(ExpansionTest, ADefeatedCreatureRegrowsWhenItsTimeHasComeAndThePlayerIsFar) {
    struct Case {
        const char* id;
        double time;
        float distance;
        bool back;
    };
    // Regrowth is due at 360. The first row is late enough and far enough; the next two each miss
    // one limit, by time at 350 or by distance at 29 m. The last three meet both and are held back
    // by their ids alone: the tutorial creature, a fighter of the adventure and one of the arena.
    const std::vector<Case> cases = {
        {"outer_0_3", 400.0, 31.0f, true},
        {"outer_0_3", 350.0, 31.0f, false},
        {"outer_0_3", 400.0, 29.0f, false},
        {"tutorial_raptor", 400.0, 31.0f, false},
        {"chain_fight_0_rescue_0", 400.0, 31.0f, false},
        {"arena_0_1_0", 400.0, 31.0f, false},
    };
    build(0);
    const glm::vec3 spawn{60.0f, 0.0f, 60.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.time) + " " + std::to_string(c.distance));
        world->spawn_registry[c.id] = Variant{{"kind", "wolf"}, {"pos", Variant::array({60.0, 0.0, 60.0})}};
        // The dead list and the timers are replaced in each row, so a creature left dead by an
        // earlier row cannot come back during this one.
        game->state["dead"] = Variant::array({c.id});
        game->state["regen"] = Variant{{c.id, 360.0}};
        world_time(c.time);
        stand_at(spawn + glm::vec3(c.distance, 1.0f, 0.0f));
        expansion->regrow_creatures();
        EXPECT_EQ(!is_dead(c.id), c.back);
    }
    // The clock still reads 400 and the timer is 1, so the missing position is what keeps this
    // creature dead.
    world->spawn_registry["boss_without_point"] = Variant{{"kind", "wolf"}};
    game->state["dead"] = Variant::array({"boss_without_point"});
    game->state["regen"] = Variant{{"boss_without_point", 1.0}};
    expansion->regrow_creatures();
    EXPECT_TRUE(is_dead("boss_without_point")) << "a registry entry without a point is left alone";
}

TEST_F(ExpansionTest, ADepletedResourceGrowsBackAwayFromThePlayer) {
    attach(0);
    // The last argument, 8, is the amount the resource returns to once it has grown back.
    world->resource("res_1", "wood", {20.0f, 0.0f, 20.0f}, 6, 8);
    // Refers to the entry just added at the end of the list and is valid while the list does not
    // grow.
    NodeEntry& entry = world->interactables.back();
    // Exhaustion is recorded twice, in the world's entry and in the state, and regrowth must
    // restore both.
    entry.data["left"] = 0;
    game->state["depleted"] = Variant{{"res_1", 0}};
    game->state["regen"] = Variant{{"res_1", 240.0}};
    struct Case {
        double time;
        float distance;
        int64_t left;
    };
    // The timer is 240. At 200 it is too early even from 30 m; at 300 the player is too near at 17
    // m and far enough at 19 m. The successful row comes last because it removes the timer the
    // others need.
    for (const Case c : {Case{200.0, 30.0f, 0}, Case{300.0, 17.0f, 0}, Case{300.0, 19.0f, 8}}) {
        world_time(c.time);
        stand_at({20.0f + c.distance, 1.0f, 20.0f});
        expansion->regrow_resources();
        EXPECT_EQ(engine::int_field(world->interactables.back().data, "left"), c.left) << c.time << " " << c.distance;
    }
    EXPECT_EQ(engine::int_field(game->state["depleted"], "res_1"), 8);
    EXPECT_FALSE(game->state["regen"].contains("res_1"));
}

TEST_F(ExpansionTest, AHomeIsRaidedTwiceAtMostAndTheFirstHomeListedDecides) {
    attach(0);
    // Both homes share one spot, so distance cannot choose between them and the order of the list
    // decides.
    for (const char* uid : {"home_a", "home_b"}) {
        auto* node = world->zone->add_new<engine::Node3D>(uid);
        node->set_global_position({10.0f, 0.0f, 10.0f});
        world->structures.push_back({engine::NodeRef<engine::Node3D>(node), Variant{{"id", "lodge"}, {"uid", uid}}});
    }
    stand_at({12.0f, 1.0f, 10.0f});
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The time is part of a raider's id, as in raid_home_a_100_0, so moving the clock by one
        // gives each raid its own ids.
        world_time(100.0 + attempt);
        notices.clear();
        expansion->raid();
        // The third attempt is silent: home_a has had its two raids and, being listed first, still
        // ends the search, so home_b is not raided in its place.
        EXPECT_EQ(last_notice(), attempt < 2 ? "Adversarii se apropie de locuința ta. Apără intrarea!" : "") << attempt;
    }
    EXPECT_EQ(engine::int_field(game->state["raids"], "home_a"), 2);
    EXPECT_FALSE(game->state["raids"].contains("home_b"));
    EXPECT_TRUE(world->spawn_registry.contains("raid_home_a_100_0"));
    EXPECT_TRUE(world->spawn_registry.contains("raid_home_a_101_1"));
}

TEST_F(ExpansionTest, DoorsAreRestoredFromTheirFlagsAtLoad) {
    attach(0);
    struct Case {
        const char* uid;
        Variant flag;
        bool open;
    };
    // Covers a closed flag, an open flag and no flag at all; a door without a record counts as
    // open.
    const std::vector<Case> cases = {
        {"h_closed", false, false}, {"h_open", true, true}, {"h_missing", Variant(), true}};
    std::vector<engine::Node3D*> doors;
    for (const Case& c : cases) {
        auto* home = world->zone->add_new<engine::Node3D>(c.uid);
        // The names HomeDoor and DoorLeaf build the small tree that the restoring code works on:
        // the entrance carries the door_open mark and the leaf beneath it carries the turn.
        auto* entrance = home->add_new<engine::Node3D>("HomeDoor");
        entrance->add_new<engine::Node3D>("DoorLeaf");
        doors.push_back(entrance);
        world->home_points.push_back({engine::NodeRef<engine::Node3D>(home), Variant{{"uid", c.uid}}});
        // A null flag is not written at all, which leaves the key, such as h_missing_door, absent
        // rather than false.
        if (!c.flag.is_null()) {
            game->state["flags"][std::string(c.uid) + "_door"] = c.flag;
        }
    }
    expansion->restore_doors();
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(engine::to_bool(doors[i]->get_meta("door_open")), cases[i].open) << cases[i].uid;
        const auto* leaf = dynamic_cast<engine::Node3D*>(doors[i]->find_child("DoorLeaf", false));
        // The mark and the visible leaf must agree: an open door is turned by OPEN_TURN about y
        // and a closed one stays at zero.
        EXPECT_FLOAT_EQ(leaf->rotation().y, cases[i].open ? QNFurnishing::OPEN_TURN : 0.0f) << cases[i].uid;
    }
}

} // namespace
