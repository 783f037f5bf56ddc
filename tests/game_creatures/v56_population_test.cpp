// The ambient population: wild creatures brought in nearest first within reach, spaced and under the ambient cap,
// one per pass; those left behind taken away with their health remembered, those in a fight kept; the slots left
// to the sector streaming; the pass every 0.4 s of play; and the local NPCs' figures near the player.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/variant.h"
#include "game/core/game.h"
#include "game/creatures/creature.h"
#include "game/creatures/v56_population.h"
#include "game/creatures/v59_creature_brain.h"
#include "game/geometry/v151_performance.h"
#include "game/player/player.h"
#include "game/scenery/detail.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

namespace {

using engine::Variant;

// Outside the first era's village, where the cap is the profile's whole creature count.
constexpr glm::vec3 FIELD{0.0f, 1.0f, -100.0f};

// Fixture with the player in an open field and a population node bound to the world. Tests file
// spawns by id, move the player and run passes by hand through refresh or refresh_npcs; one test
// lets the tree's steps trigger them. The outcome is read from the population's active and health
// maps, world->enemies and the NPC records.
class V56PopulationTest : public testing_env::GameTreeTest {
protected:
    QNWorld* world = nullptr;
    QNV56Population* population = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        game->started = true;
        world = testing_env::add_idle_world(tree);
        world->player->set_physics_process(false);
        world->reset_nav(true);
        tree.service<QNTerrainState>().water_era = 0;
        game->state["era"] = 0;
        population = world->zone->add_new<QNV56Population>();
        // The population is set up with its world before the world is given the reference through
        // which remaining() takes it into account.
        population->setup(*world);
        world->v56_population.reset(population);
        stand_at(FIELD);
    }
    void TearDown() override {
        // The defeated marks are reached through the class, not through this test's world, so they
        // are emptied here lest one test's mark bar a spawn in the next.
        QNV59CreatureBrain::runtime_defeated().clear();
        QNV151Performance::set_current(tree, QNV151Performance::BALANCED);
    }
    void stand_at(const glm::vec3& p) { world->player->set_global_position(p); }
    // The offset counts from FIELD, not from where the player stands at the moment. Filing only
    // records the spawn, and a second one under the same id replaces the first.
    void file(const std::string& id, const glm::vec3& offset, const std::string& kind = "wolf") {
        world->v56_spawns[id] = Variant{{"kind", kind}, {"pos", engine::from_vec3(FIELD + offset)}};
    }
    // Null when the id is not in the map, and also when its entry refers to a creature that is
    // gone.
    QNCreature* active(const std::string& id) {
        const auto found = population->active.find(id);
        return found != population->active.end() ? found->second.get() : nullptr;
    }
    // Gives the ids in the map's order, not in order of arrival, and leaves out entries whose
    // creature is gone.
    std::vector<std::string> active_ids() const {
        std::vector<std::string> ids;
        for (const auto& [id, ref] : population->active) {
            if (ref.get() != nullptr) {
                ids.push_back(id);
            }
        }
        return ids;
    }
    // Compares addresses only and reads nothing from the creature, so it can be asked about one
    // that has already been taken away.
    bool enemy(const QNCreature* creature) const {
        return std::any_of(world->enemies.begin(), world->enemies.end(),
                           [creature](const auto& ref) { return ref.get() == creature; });
    }
    // The filed creatures of the first test: nearest first a (5 m), b (12 m, 7 m from a), the cooling one
    // (18 m), c (20 m), the defeated one (27 m), d (30 m), e (39 m) and f (45 m).
    void file_field() {
        file("j_wolf_a", {5.0f, 0.0f, 0.0f});
        file("j_wolf_b", {12.0f, 0.0f, 0.0f});
        file("j_wolf_cool", {-10.0f, 0.0f, -15.0f});
        file("j_wolf_c", {20.0f, 0.0f, 0.0f});
        file("j_wolf_dead", {25.0f, 0.0f, 10.0f});
        file("j_wolf_d", {-30.0f, 0.0f, 0.0f});
        file("j_wolf_e", {0.0f, 0.0f, 39.0f});
        file("j_wolf_f", {0.0f, 0.0f, -45.0f});
        // Two separate bars to a spawn: the saved list of the dead for one wolf, the brain's own
        // mark for the other.
        game->state["dead"] = Variant::array({"j_wolf_dead"});
        QNV59CreatureBrain::mark_defeated(*game, "j_wolf_cool");
    }
};

TEST_F(V56PopulationTest, CreaturesComeNearestFirstOnePerPassWithinReachSpacedAndUnderTheCap) {
    file_field();
    // With nothing active the whole cap of 8 is free; filed spawns take no slot until their
    // creature comes.
    EXPECT_EQ(QNV56Population::remaining(*world), 8);
    std::vector<std::string> arrivals;
    for (int pass = 0; pass < 6; ++pass) {
        population->refresh();
        for (const std::string& id : active_ids()) {
            // active_ids does not tell who came first, so each pass adds only the ids not seen
            // before and the list ends up in order of arrival.
            if (std::find(arrivals.begin(), arrivals.end(), id) == arrivals.end()) {
                arrivals.push_back(id);
            }
        }
        // The sizes run 1, 2, 3, 4, 4, 4; the last two passes show that nobody else comes although
        // slots are free.
        EXPECT_EQ(arrivals.size(), std::min<size_t>(pass + 1, 4)) << "one per pass";
    }
    // Of the eight, b is too near a, f at 45 m is out of reach, and the dead and the cooling one
    // are barred.
    EXPECT_EQ(arrivals, (std::vector<std::string>{"j_wolf_a", "j_wolf_c", "j_wolf_d", "j_wolf_e"}));
    EXPECT_EQ(QNV56Population::remaining(*world), 4) << "the sector streaming has the rest of the cap";
    for (const std::string& id : arrivals) {
        ASSERT_NE(active(id), nullptr) << id;
        EXPECT_TRUE(enemy(active(id))) << id;
        EXPECT_EQ(active(id)->event_id, -1) << id;
        EXPECT_TRUE(QNV59CreatureBrain::eligible(active(id))) << id << " may fight other species";
    }
    // The lightest profile's cap of three takes the farthest away.
    QNV151Performance::set_current(tree, 0);
    // One pass is enough to come down from four to three: e, at 39 m, is the farthest and goes.
    population->refresh();
    EXPECT_EQ(active_ids(), (std::vector<std::string>{"j_wolf_a", "j_wolf_c", "j_wolf_d"}));
    EXPECT_EQ(QNV56Population::remaining(*world), 0);
    // In the village the cap is one.
    stand_at({10.0f, 1.0f, 10.0f});
    // No pass has run since the move, so three are still active against a cap of one. The result
    // stops at 0 and does not turn negative.
    EXPECT_EQ(QNV56Population::remaining(*world), 0);
    world->v56_population.reset();
    EXPECT_EQ(QNV56Population::remaining(*world), 1) << "without the population no slot is taken";
}

TEST_F(V56PopulationTest, AnActiveCreatureStaysFartherThanANewOneComes) {
    file("j_deer_far", {0.0f, 0.0f, 39.0f}, "deer");
    population->refresh();
    QNCreature* deer = active("j_deer_far");
    ASSERT_NE(deer, nullptr);
    file("j_deer_new", {35.0f, 0.0f, -40.0f}, "deer");
    // 51 m from the deer, 45 m from the new spawn: the deer stays and nothing new comes.
    stand_at(FIELD + glm::vec3(0.0f, 0.0f, -12.0f));
    // Measured on the ground plane from where the deer is now rather than from its spawn. The two
    // assertions below stop the test if the deer is not in the band where an active creature
    // stays.
    const double from_deer = glm::distance(glm::vec2(deer->global_position().x, deer->global_position().z),
                                           glm::vec2(FIELD.x, FIELD.z - 12.0f));
    ASSERT_GT(from_deer, 50.0);
    ASSERT_LT(from_deer, 52.0);
    population->refresh();
    population->refresh();
    EXPECT_EQ(active_ids(), std::vector<std::string>{"j_deer_far"});
    // Beyond 52 m it goes.
    stand_at(FIELD + glm::vec3(0.0f, 0.0f, -15.0f));
    // The player is now 15 m back from FIELD and the deer was filed 39 m the other way, which
    // makes 54 m.
    population->refresh();
    EXPECT_EQ(active("j_deer_far"), nullptr);
    EXPECT_FALSE(enemy(deer));
}

TEST_F(V56PopulationTest, AHurtCreatureLeftBehindComesBackWithNoMoreHealth) {
    file("j_boar", {10.0f, 0.0f, 0.0f}, "boar");
    population->refresh();
    QNCreature* boar = active("j_boar");
    ASSERT_NE(boar, nullptr);
    const double full = boar->hp;
    // Makes sure that 12 is a real wound; with a full health of 12 or less the boar would not
    // count as hurt.
    ASSERT_GT(full, 12.0);
    boar->hp = 12.0;
    // Hurt, it stays within 70 m though beyond the 52 of a calm one.
    stand_at(FIELD + glm::vec3(-55.0f, 0.0f, 0.0f));
    // The boar is 10 m to one side of FIELD and the player 55 m to the other, so 65 m apart.
    population->refresh();
    EXPECT_EQ(active("j_boar"), boar);
    stand_at(FIELD + glm::vec3(-62.0f, 0.0f, 0.0f));
    // Now 10 + 62 = 72 m, past the 70 m that even a hurt creature is allowed.
    population->refresh();
    EXPECT_EQ(active("j_boar"), nullptr);
    EXPECT_FALSE(enemy(boar));
    EXPECT_DOUBLE_EQ(population->health.at("j_boar"), 12.0);
    stand_at(FIELD);
    population->refresh();
    QNCreature* back = active("j_boar");
    ASSERT_NE(back, nullptr);
    // The returning boar is a new creature made from the same spawn. It takes its health from the
    // remembered value, while its maximum stays that of a fresh one.
    EXPECT_NE(back, boar);
    EXPECT_DOUBLE_EQ(back->hp, 12.0);
    EXPECT_DOUBLE_EQ(back->max_hp(), full);
}

TEST_F(V56PopulationTest, CreaturesInAFightStayAboveTheCapAndANearerSpawnWaits) {
    // The lightest profile caps the population at three, so the three wolves filed below fill it.
    QNV151Performance::set_current(tree, 0);
    file("j_wolf_a", {5.0f, 0.0f, 0.0f});
    file("j_wolf_c", {20.0f, 0.0f, 0.0f});
    file("j_wolf_d", {-30.0f, 0.0f, 0.0f});
    for (int pass = 0; pass < 3; ++pass) {
        population->refresh();
    }
    ASSERT_EQ(active_ids().size(), 3u);
    for (const std::string& id : active_ids()) {
        active(id)->aggro = true;
    }
    // At 14 m this spawn is nearer than c at 20 m and d at 30 m, so only their fight keeps it out.
    file("j_wolf_near", {0.0f, 0.0f, -14.0f});
    population->refresh();
    population->refresh();
    EXPECT_EQ(active("j_wolf_near"), nullptr) << "the cap is taken by the fight";
    EXPECT_EQ(active_ids().size(), 3u);
    // Out of the fight, the farthest gives way to the nearer spawn.
    QNCreature* d = active("j_wolf_d");
    d->aggro = false;
    // A single pass does both: d, the only calm one, is taken away and the nearer wolf gets its
    // slot.
    population->refresh();
    EXPECT_EQ(active("j_wolf_d"), nullptr);
    EXPECT_FALSE(enemy(d));
    EXPECT_NE(active("j_wolf_near"), nullptr);
}

TEST_F(V56PopulationTest, ADefeatedCreatureLeavesThePopulationAndFinishesItsFall) {
    file("j_raider", {8.0f, 0.0f, 0.0f}, "raider");
    population->refresh();
    QNCreature* raider = active("j_raider");
    ASSERT_NE(raider, nullptr);
    // A defeat shows in two places, the creature's own flag and the saved list of the dead. The
    // list is what still bars the spawn once the creature has left the population.
    raider->dead = true;
    raider->hp = 0.0;
    game->state["dead"] = Variant::array({"j_raider"});
    population->refresh();
    EXPECT_EQ(active("j_raider"), nullptr);
    // Unlike a creature left behind, a defeated one leaves no health to be remembered.
    EXPECT_FALSE(population->health.contains("j_raider"));
    // The population lets go of the raider without removing it from the world's enemies.
    EXPECT_TRUE(enemy(raider)) << "its own fall frees it";
    population->refresh();
    EXPECT_EQ(active("j_raider"), nullptr) << "never brought back while defeated";
}

TEST_F(V56PopulationTest, APassRunsEveryPointFourSecondsOfPlay) {
    file("j_wolf_a", {5.0f, 0.0f, 0.0f});
    file("j_wolf_c", {20.0f, 0.0f, 0.0f});
    game->paused = true;
    tree.step(0.25);
    EXPECT_TRUE(active_ids().empty()) << "paused";
    game->paused = false;
    tree.step(0.25);
    EXPECT_EQ(active_ids().size(), 1u);
    // Only 0.25 s have passed since the last pass, short of 0.4, so the second wolf waits; the
    // next step makes it 0.5 and brings it.
    tree.step(0.25);
    EXPECT_EQ(active_ids().size(), 1u) << "0.25 s after the pass";
    tree.step(0.25);
    EXPECT_EQ(active_ids().size(), 2u) << "0.5 s after the pass";
}

TEST_F(V56PopulationTest, NearLocalNpcsGetTheirFiguresOneAPassAndFarOnesLoseThem) {
    QNV151Performance::set_current(tree, 0);
    struct Row {
        const char* title;
        glm::vec3 offset;
        const char* type;
        const char* id;
        bool figure_at_first;
    };
    // The lightest profile: one plain NPC beyond 7 m within 24 m, service NPCs within 46 m.
    const std::vector<Row> rows = {
        {"A", {3.0f, 0.0f, 0.0f}, "local", "", true},
        {"B", {0.0f, 0.0f, 6.0f}, "local", "", true},
        {"C", {-12.0f, 0.0f, 0.0f}, "local", "", false},
        {"D", {0.0f, 0.0f, -30.0f}, "local", "", false},
        {"E", {0.0f, 0.0f, 16.0f}, "adventure", "role_scout", false},
        {"F", {40.0f, 0.0f, 0.0f}, "shop", "", true},
        {"G", {30.0f, 0.0f, 30.0f}, "adventure", "role_guide", true},
        {"H", {0.0f, 0.0f, 50.0f}, "shop", "", false},
    };
    for (const Row& row : rows) {
        LocalNpcRecord& made = QNDetail::local_npc(*world, row.title, FIELD + row.offset, "Salut.", false);
        ASSERT_TRUE(made.v56_lazy);
        NodeEntry* talk = QNDetail::talk_entry(*world, made);
        ASSERT_NE(talk, nullptr);
        // Each NPC is made as a plain local; rewriting its talk entry is what turns some of them
        // into shop or adventure NPCs for the passes below.
        talk->data["type"] = row.type;
        talk->data["id"] = row.id;
    }
    // Set before the first pass, so that A's figure is already made as a civilian's; the hidden
    // helmet checked below depends on it.
    world->locals[0].v57_civilian = true;
    // Lists the titles in the order of world->locals, not in the order the figures were made; a
    // record without a rig has no figure.
    const auto figured = [this] {
        std::vector<std::string> titles;
        for (const LocalNpcRecord& row : world->locals) {
            if (row.model.rig != nullptr) {
                titles.push_back(engine::text_field(QNDetail::talk_entry(*world, row)->data, "title"));
            }
        }
        return titles;
    };
    for (int pass = 1; pass <= 5; ++pass) {
        // Making figures is limited to one a pass, so four passes bring A, B, F and G, and the
        // fifth shows that no more come.
        population->refresh_npcs();
        EXPECT_EQ(figured().size(), std::min<size_t>(pass, 4)) << "one figure a pass";
    }
    EXPECT_EQ(figured(), (std::vector<std::string>{"A", "B", "F", "G"}));
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows and locals share their index, since the records were made in the order of the rows.
        EXPECT_EQ(world->locals[i].node->is_visible(), rows[i].figure_at_first) << rows[i].title;
    }
    EXPECT_FALSE(world->locals[0].model.helmet->is_visible()) << "a civilian's style is applied";

    // The richest profile lets four plain NPCs have figures: the scout is the fourth, so D still waits.
    QNV151Performance::set_current(tree, 3);
    // Two more figures, C and E, need two passes; the other two show that D stays without one.
    for (int pass = 0; pass < 4; ++pass) {
        population->refresh_npcs();
    }
    EXPECT_EQ(figured(), (std::vector<std::string>{"A", "B", "C", "E", "F", "G"}));
    EXPECT_FALSE(world->locals[3].node->is_visible());
    // Far away every figure is freed and every NPC hidden.
    stand_at(FIELD + glm::vec3(0.0f, 0.0f, -150.0f));
    // Freeing has no limit of one a pass: this single call takes away all six figures.
    population->refresh_npcs();
    EXPECT_TRUE(figured().empty());
    for (const LocalNpcRecord& row : world->locals) {
        EXPECT_FALSE(row.node->is_visible());
    }
}

} // namespace
