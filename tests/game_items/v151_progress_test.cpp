// Companions, flasks, lesson costs, rift records and the centre recovery: the save repair on malformed saves,
// the lesson colours, taming eras, flask limits, the companions' levels and costs, the caches of an era, the
// pharaoh's sarcophagus and the recovery's ring search.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene3d/node3d.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/game.h"
#include "game/core/records.h"
#include "game/districts/v151_egypt_standin.h"
#include "game/geometry/visual.h"
#include "game/items/v151_progress.h"
#include "game/items/v16_pets.h"
#include "game/player/player.h"
#include "game/world/terrain.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

using engine::Variant;
using P = QNV151Progress;

namespace {

class V151ProgressTest : public testing_env::PlayingWorldTest {
protected:
    P* progress = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        progress = world->zone->add_new<P>();
        // The world gets the same node, so code that reaches it through world->v151 and the tests
        // that use progress share one instance and its placed record.
        world->v151.reset(progress);
        // With its physics step off, the player stays exactly where stand_at puts it, which the
        // reach checks below depend on.
        world->player->set_physics_process(false);
        stand_at({0.0f, 1.0f, 0.0f});
    }
    void stand_at(const glm::vec3& p) { world->player->set_global_position(p); }
    int64_t held(const std::string& id) const { return records::held(game->state, id); }
    // The world's list also holds entries of other types, such as the rifts one test adds, so only
    // the collectibles' type is counted.
    size_t caches() const {
        size_t n = 0;
        for (const NodeEntry& e : world->interactables) {
            n += engine::text_field(e.data, "type") == "v151_collectible" ? 1 : 0;
        }
        return n;
    }
};

// A count of zero or less is free. From 1 on, the colour follows (count - 1) % 3 through red, blue
// and green: 4 gives 0 and is red again, 6 gives 2 and is green.
TEST_F(V151ProgressTest, LessonsCostNothingFirstThenTwoCrystalsOfRedBlueGreenInTurn) {
    struct Case {
        int count;
        Variant cost;
        std::string text;
    };
    const std::vector<Case> cases{
        {0, Variant::object(), "Prima lecție este gratuită."},
        {-3, Variant::object(), "Prima lecție este gratuită."},
        {1, Variant{{"crystal_red", 2}}, "2 × Cristal roșu"},
        {2, Variant{{"crystal_blue", 2}}, ""},
        {3, Variant{{"crystal_green", 2}}, ""},
        {4, Variant{{"crystal_red", 2}}, ""},
        {6, Variant{{"crystal_green", 2}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(P::lesson_cost(c.count), c.cost);
        // An empty text in a case means that only the cost is compared.
        if (!c.text.empty()) {
            EXPECT_EQ(P::cost_text(*game, P::lesson_cost(c.count)), c.text);
        }
    }
}

TEST_F(V151ProgressTest, MalformedSavesAreRepairedOnLoad) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        Variant rifts;
        Variant expected;
    };
    // This row has every field in its proper form, so it must come through the repair unchanged.
    const Variant good{{"id", "0_1_3_4"}, {"dest", 1}, {"position", Variant::array({3.0, 1.0, 4.0})}, {"label", "X"}};
    // The repair works at two levels. An era that is unknown, or whose value is no list,
    // disappears with its key. A known era keeps its key even when each of its rows is dropped,
    // which leaves an empty list. A row needs an id and three finite numbers as its position,
    // while a bad dest or a missing label is filled in, with 0 and "Falie", and the row stays.
    const std::vector<Case> cases{
        {"not a dictionary", Variant::array({1, 2}), Variant::object()},
        {"unknown era and a list that is none", Variant{{"9", Variant::array({good})}, {"1", "x"}}, Variant::object()},
        {"a good row kept", Variant{{"0", Variant::array({good})}}, Variant{{"0", Variant::array({good})}}},
        {"two position values dropped",
         Variant{{"2", Variant::array({Variant{{"id", "a"}, {"position", Variant::array({1.0, 2.0})}}})}},
         Variant{{"2", Variant::array()}}},
        {"a non-finite value dropped",
         Variant{{"2", Variant::array({Variant{{"id", "a"}, {"position", Variant::array({1.0, inf, 2.0})}}})}},
         Variant{{"2", Variant::array()}}},
        {"a text position value dropped",
         Variant{{"2", Variant::array({Variant{{"id", "a"}, {"position", Variant::array({1.0, "x", 2.0})}}})}},
         Variant{{"2", Variant::array()}}},
        {"no id, or no dictionary, dropped",
         Variant{{"3", Variant::array({Variant{{"position", Variant::array({1.0, 2.0, 3.0})}}, 7})}},
         Variant{{"3", Variant::array()}}},
        {"no label gets the default, dest from a text",
         Variant{{"4", Variant::array({Variant{{"id", "b"}, {"dest", "?"}, {"position", Variant::array({1, 2, 3})}}})}},
         Variant{{"4",
                  Variant::array({Variant{
                      {"id", "b"}, {"dest", 0}, {"position", Variant::array({1.0, 2.0, 3.0})}, {"label", "Falie"}}})}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->state["v151_rifts"] = c.rifts;
        P::ensure(*game);
        EXPECT_EQ(game->state["v151_rifts"], c.expected);
    }

    struct Owned {
        const char* name;
        Variant companions;
        Variant companion;
        Variant kept;
        std::string follower;
    };
    // The list is cleaned before the follower is judged against it. From cat, 3, robot,
    // gunslinger, robot the unknown kind, the number and the second robot go, and the rest keep
    // their order. A follower missing from the cleaned list becomes the empty text: the plain text
    // "dog" is no list, so it leaves nobody owned and the follower "dog" goes too.
    const std::vector<Owned> owned{
        {"a follower not owned loads with none", Variant::array({"dog"}), "dragon", Variant::array({"dog"}), ""},
        {"unknown kinds and non-texts dropped", Variant::array({"cat", 3, "robot", "gunslinger", "robot"}),
         "gunslinger", Variant::array({"robot", "gunslinger"}), "gunslinger"},
        {"not a list", "dog", "dog", Variant::array(), ""},
        {"a follower that is no text", Variant::array({"tiger"}), Variant::array(), Variant::array({"tiger"}), ""},
    };
    for (const Owned& c : owned) {
        SCOPED_TRACE(c.name);
        game->state["companions"] = c.companions;
        game->state["companion"] = c.companion;
        P::ensure(*game);
        EXPECT_EQ(game->state["companions"], c.kept);
        EXPECT_EQ(game->state["companion"], c.follower);
    }
}

TEST_F(V151ProgressTest, TheStartingFlasksAreGivenOncePerSaveAndEveryCollectibleHasACount) {
    // Without flags, the save looks like one that has not had its starting flasks yet.
    game->state["flags"] = Variant::object();
    game->state["inventory"] = Variant{{"mana_flask", 2}, {"crystal_red", -4}};
    P::ensure(*game);
    // The second call stands for loading the same save again. The first turns 2 flasks into 5, and
    // giving them twice would make 8.
    P::ensure(*game);
    EXPECT_EQ(held("mana_flask"), 5);
    // A negative count is raised to zero, and a collectible absent from the inventory gets an
    // entry, as the two checks below show.
    EXPECT_EQ(game->state["inventory"]["crystal_red"], 0);
    EXPECT_TRUE(game->state["inventory"].contains("crystal_green"));
    EXPECT_TRUE(game->state["inventory"].contains("secret_dog_2"));
}

TEST_F(V151ProgressTest, ACompanionIsTamedOnlyInItsEraWithItsThreeRelics) {
    struct Case {
        std::string kind;
        int era;
        bool relics;
        bool tamed;
        std::string notice;
    };
    // The dog can be tamed in both era 4 and era 5. The wrong era and missing relics each have
    // their own notice, while an unknown kind such as the cat is refused without one.
    const std::vector<Case> cases{
        {"dog", 4, true, true, ""},
        {"dog", 5, true, true, ""},
        {"dog", 0, true, false, P::ERA_TEXT},
        {"raptor", 0, true, true, ""},
        {"raptor", 5, true, false, P::ERA_TEXT},
        {"tiger", 3, true, true, ""},
        {"dragon", 1, true, true, ""},
        {"robot", 2, true, true, ""},
        {"robot", 5, true, false, P::ERA_TEXT},
        {"tiger", 3, false, false, P::RELICS_TEXT},
        {"cat", 0, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + " in era " + std::to_string(c.era));
        game->state["companions"] = Variant::array();
        game->state["companion"] = "";
        game->state["era"] = c.era;
        for (int n = 0; n < 3; ++n) {
            game->state["inventory"][P::relic(c.kind, n)] = c.relics ? 1 : 0;
        }
        // Clearing the list first makes last_notice tell of this call alone, and an empty text
        // then means that nothing was said.
        notices.clear();
        EXPECT_EQ(P::adopt(*game, c.kind), c.tamed);
        EXPECT_EQ(last_notice(), c.notice);
        EXPECT_EQ(records::holds(game->state["companions"], c.kind), c.tamed);
        // Relics are spent only when the taming succeeds. A refused call leaves the one that was
        // given, and a case without relics has 0 either way.
        EXPECT_EQ(held(P::relic(c.kind, 1)), c.relics && !c.tamed ? 1 : 0);
    }
    // Owned, it is called again anywhere without relics.
    game->state["era"] = 0;
    game->state["companions"] = Variant::array({"robot"});
    game->state["companion"] = "";
    EXPECT_TRUE(P::adopt(*game, "robot"));
    EXPECT_EQ(game->state["companion"], "robot");
}

TEST_F(V151ProgressTest, AFlaskGivesSixtyManaUpToAHundred) {
    struct Case {
        const char* name;
        double mana;
        int64_t flasks;
        bool arena;
        bool drunk;
        double after;
    };
    // A flask adds 60 and the result stops at 100: 70 + 60 gives 100, 10 + 60 gives 70. At full
    // mana, with no flask left or in the arena, the call is refused and both mana and flasks stay
    // as they were.
    const std::vector<Case> cases{
        {"at 70", 70.0, 2, false, true, 100.0},       {"at 10", 10.0, 1, false, true, 70.0},
        {"full", 100.0, 2, false, false, 100.0},      {"none left", 20.0, 0, false, false, 20.0},
        {"in the arena", 20.0, 2, true, false, 20.0},
    };
    auto* arena = tree.find<V10Arena>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        arena->local_active = c.arena;
        game->state["mana"] = c.mana;
        game->state["inventory"]["mana_flask"] = c.flasks;
        notices.clear();
        EXPECT_EQ(P::use_flask(*game), c.drunk);
        EXPECT_DOUBLE_EQ(engine::float_field(game->state, "mana"), c.after);
        EXPECT_EQ(held("mana_flask"), c.flasks - (c.drunk ? 1 : 0));
        EXPECT_EQ(last_notice(), c.drunk ? P::FLASK_TEXT : "");
    }
    // The last case left the arena active, and the brewing below is meant to happen outside it.
    arena->local_active = false;
    // One brew takes 2 of the 3 herbs and gives 2 flasks. The single herb left is too few for
    // another.
    game->state["inventory"] = Variant{{"herb", 3}, {"crystal", 1}, {"mana_flask", 0}};
    EXPECT_TRUE(P::brew(*game));
    EXPECT_EQ(held("mana_flask"), 2);
    EXPECT_EQ(held("herb"), 1);
    EXPECT_FALSE(P::brew(*game));
    EXPECT_EQ(last_notice(), P::BREW_TEXT);
    EXPECT_EQ(held("herb"), 1) << "a refused brew takes nothing";
}

TEST_F(V151ProgressTest, ACompanionRisesALevelForItsMaterialsUpToFive) {
    struct Case {
        int level;
        double health;
        double dragon_bite;
        double bite;
        Variant cost;
    };
    // Each level above the first adds 25 health and 22 percent of the base bite: at level 4 the
    // health is 80 + 3 × 25 = 155 and the dragon's bite is 18 × 1.66 = 29.88. The cost is the
    // first level's cost times the current level, so level 4 asks 4 × 6 = 24 metal. At level 5 the
    // cost is empty because there is no level left to buy, not because the next one is free.
    const std::vector<Case> cases{
        {1, 80, 18, 14, Variant{{"metal", 6}, {"crystal", 3}, {"fiber", 5}, {"solz_lava", 1}}},
        {2, 105, 21.96, 17.08, Variant{{"metal", 12}, {"crystal", 6}, {"fiber", 10}, {"solz_lava", 2}}},
        {4, 155, 29.88, 23.24, Variant{{"metal", 24}, {"crystal", 12}, {"fiber", 20}, {"solz_lava", 4}}},
        {5, 180, 33.84, 26.32, Variant::object()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        game->state["v16_pet_levels"] = Variant{{"dragon", c.level}, {"dog", c.level}};
        EXPECT_DOUBLE_EQ(QNV16Progress::health(*game, "dragon"), c.health);
        // The bites are compared with a tolerance because products of fractions such as 1.22 are
        // not exact in binary.
        EXPECT_NEAR(QNV16Progress::damage(*game, "dragon"), c.dragon_bite, 1e-9);
        EXPECT_NEAR(QNV16Progress::damage(*game, "dog"), c.bite, 1e-9);
        EXPECT_EQ(QNV16Progress::cost(*game, "dragon"), c.cost);
    }
    game->state["companions"] = Variant::array({"dragon"});
    // This is exactly the price of leaving level 2. One upgrade uses it up, so the next try at
    // level 3 has nothing to pay with.
    game->state["inventory"] = Variant{{"metal", 12}, {"crystal", 6}, {"fiber", 10}, {"solz_lava", 2}};
    game->state["v16_pet_levels"] = Variant{{"dragon", 2}};
    EXPECT_FALSE(QNV16Progress::upgrade(*game, "dog")) << "not owned";
    ASSERT_TRUE(QNV16Progress::upgrade(*game, "dragon"));
    EXPECT_EQ(QNV16Progress::level(*game, "dragon"), 3);
    EXPECT_EQ(held("metal"), 0);
    EXPECT_FALSE(QNV16Progress::upgrade(*game, "dragon")) << "nothing left to pay";
    game->state["v16_pet_levels"]["dragon"] = 5;
    // With plenty of every material, the refusal can only come from the level.
    game->state["inventory"] = Variant{{"metal", 99}, {"crystal", 99}, {"fiber", 99}, {"solz_lava", 99}};
    EXPECT_FALSE(QNV16Progress::upgrade(*game, "dragon")) << "the last level";
    EXPECT_EQ(QNV16Progress::level(*game, "dragon"), 5);

    // The repair brings a level above the last down to 5, and sets a text or a missing level to 1.
    // For the statistics, a negative number, a text and a missing entry all become 0.
    game->state["v16_pet_levels"] = Variant{{"dragon", 9}, {"dog", "x"}};
    game->state["v16_stats"] = Variant{{"parries", -2}, {"bosses", "many"}};
    QNV16Progress::ensure(*game);
    EXPECT_EQ(game->state["v16_pet_levels"]["dragon"], 5);
    EXPECT_EQ(game->state["v16_pet_levels"]["dog"], 1);
    EXPECT_EQ(game->state["v16_pet_levels"]["robot"], 1);
    EXPECT_EQ(game->state["v16_stats"]["parries"], 0);
    EXPECT_EQ(game->state["v16_stats"]["bosses"], 0);
    EXPECT_EQ(game->state["v16_stats"]["swim_meters"], 0);
}

TEST_F(V151ProgressTest, AnErasCachesAreTakenOnceWithinReach) {
    struct Case {
        int era;
        size_t caches;
    };
    // Three relics where a companion is tamed, twelve crystals and three flasks everywhere.
    for (const Case c : {Case{0, 18}, Case{5, 15}, Case{3, 18}}) {
        SCOPED_TRACE(c.era);
        // Both the world's list and the placed record are emptied, so that each era's count starts
        // from nothing.
        world->interactables.clear();
        progress->placed = Variant::object();
        game->state["era"] = c.era;
        progress->setup(*world);
        EXPECT_EQ(caches(), c.caches);
    }
    world->interactables.clear();
    progress->placed = Variant::object();
    game->state["era"] = 0;
    game->state["inventory"]["crystal_blue"] = 0;
    progress->pickup("crystal_blue", {5.0f, 0.0f, 0.0f}, 4, engine::Color::white(), "t");
    // The id is made of the current era and the last argument of pickup, here 0 and "t".
    const std::string id = "v151_pick_0_t";
    ASSERT_EQ(caches(), 1u);
    stand_at({12.0f, 1.0f, 0.0f});
    EXPECT_FALSE(progress->collect(id)) << "7 m away";
    // The cache lies at x 5, so the player is now 2 m away along x, which is within reach. The
    // wrong id is tried from here so that distance cannot be the cause of its refusal.
    stand_at({7.0f, 1.0f, 0.0f});
    EXPECT_FALSE(progress->collect("v151_pick_0_other")) << "no such cache";
    ASSERT_TRUE(progress->collect(id));
    EXPECT_EQ(held("crystal_blue"), 4);
    EXPECT_EQ(caches(), 0u);
    EXPECT_FALSE(progress->collect(id)) << "taken";
    // The same arguments give the same id again, and the cache was already taken under it.
    progress->pickup("crystal_blue", {5.0f, 0.0f, 0.0f}, 4, engine::Color::white(), "t");
    EXPECT_EQ(caches(), 0u) << "a taken cache is not placed again";
}

TEST_F(V151ProgressTest, ACrossedRiftIsRecordedOnceWithItsDestinationsName) {
    game->state["v151_rifts"] = Variant::object();
    // A rift consists of a node that gives its place and an entry in the world's list that gives
    // its destination. Recording needs both, since the row holds the position as well as dest.
    const auto rift = [this](const glm::vec3& at, int dest) {
        auto* node = world->zone->add_new<engine::Node3D>("Rift");
        node->set_position(at);
        world->interactables.push_back(
            {engine::NodeRef<engine::Node3D>(node), Variant{{"type", "rift"}, {"dest", dest}}});
    };
    rift({10.4f, 1.0f, -20.6f}, 2);
    rift({30.0f, 1.0f, 5.0f}, 3);
    P::record_crossing(*world, 0, 2);
    // Crossing again gives the same id, so no second row is added.
    P::record_crossing(*world, 0, 2);
    // The id joins the era, the destination and the rounded x and z. Rounding goes to the nearest
    // whole number, not towards zero: 10.4 becomes 10 and -20.6 becomes -21. The position itself
    // keeps its fractions. Of the two rifts, the one whose dest is 2 was picked.
    const Variant expected = Variant::array({Variant{{"id", "0_2_10_-21"},
                                                     {"dest", 2},
                                                     {"position", engine::from_vec3({10.4f, 1.0f, -20.6f})},
                                                     {"label", "Viitorul"}}});
    EXPECT_EQ(game->state["v151_rifts"]["0"], expected);
    // Arriving in era 4 from era 3 records the rift of this era that leads back.
    game->state["era"] = 4;
    // The argument is the era the player came from, while the era under which the row is filed
    // comes from the state. The rift with dest 3 stands at x 30 and z 5, hence the id 4_3_30_5.
    P::record_arrival(*world, 3);
    ASSERT_EQ(game->state["v151_rifts"]["4"].size(), 1u);
    EXPECT_EQ(game->state["v151_rifts"]["4"][0]["id"], "4_3_30_5");
}

TEST_F(V151ProgressTest, OnlineTheCachesStayAndTheFlaskAndBrewGoToTheServer) {
    // The cache is placed while still offline and close to the player at the origin, so the
    // refusal below is not a matter of distance.
    progress->pickup("crystal_red", {0.0f, 0.0f, 1.0f}, 4, engine::Color::white(), "t");
    // If going online failed, the checks below would run against the offline rules, so the test
    // stops here.
    ASSERT_NO_FATAL_FAILURE(go_online());
    game->state["inventory"]["crystal_red"] = 0;
    EXPECT_FALSE(progress->collect("v151_pick_0_t"));
    EXPECT_EQ(caches(), 1u);
    game->state["mana"] = 20.0;
    // Offline, 20 mana and 2 flasks would be enough to drink, so unchanged numbers show that
    // nothing was applied locally.
    game->state["inventory"]["mana_flask"] = 2;
    P::use_flask(*game);
    EXPECT_EQ(held("mana_flask"), 2) << "the server takes the flask";
    EXPECT_DOUBLE_EQ(engine::float_field(game->state, "mana"), 20.0);
    // The same holds for the brew: these amounts cover what one took offline.
    game->state["inventory"]["herb"] = 2;
    game->state["inventory"]["crystal"] = 1;
    P::brew(*game);
    EXPECT_EQ(held("herb"), 2) << "the server pays the brew";
    EXPECT_FALSE(P::adopt(*game, "raptor"));
}

TEST_F(V151ProgressTest, TheSarcophagusOpensOnceAfterTheFourMummies) {
    // Starting from no coins and an empty inventory, the amounts checked after the opening are the
    // treasure alone.
    game->state["coins"] = 0;
    game->state["inventory"] = Variant::object();
    stand_at({0.0f, 1.0f, 0.0f});
    // Distance is checked first and refuses silently. Only a player near enough is told about the
    // mummies.
    EXPECT_FALSE(progress->sarcophagus()) << "far away";
    EXPECT_EQ(last_notice(), "");
    // This point is about 2.2 m from the centre, within reach. It stays the same for the rest of
    // the test, so the later refusals have other causes.
    stand_at(QNV151Egypt::CENTER + glm::vec3(1.0f, 0.2f, 2.0f));
    game->state["dead"] = Variant::array({"v151_mummy_0", "v151_mummy_1", "v151_mummy_2"});
    EXPECT_FALSE(progress->sarcophagus());
    EXPECT_EQ(last_notice(), P::MUMMIES_TEXT);
    game->state["dead"].push_back("v151_mummy_3");
    ASSERT_TRUE(progress->sarcophagus());
    EXPECT_EQ(last_notice(), P::TREASURE_TEXT);
    EXPECT_EQ(held("mana_flask"), 3);
    EXPECT_EQ(held("crystal_green"), 3);
    EXPECT_EQ(engine::int_field(game->state, "coins"), 180);
    // All four mummies are still in the dead list, so this refusal comes from the earlier opening,
    // and the coins are not paid a second time.
    EXPECT_FALSE(progress->sarcophagus());
    EXPECT_EQ(last_notice(), P::EMPTIED_TEXT);
    EXPECT_EQ(engine::int_field(game->state, "coins"), 180);
}

TEST_F(V151ProgressTest, TheCentreRecoveryTakesTheFirstFreePointOrRefuses) {
    const glm::vec3 far{60.0f, 5.0f, 60.0f};
    const float ground = static_cast<float>(QNTerrain::surface_height(tree.service<QNTerrainState>(), 0.0, 0.0));
    stand_at(far);
    // The terrain height alone does not count as ground here. Until a collider is added below, no
    // point has anything to stand on and the player is left in place.
    EXPECT_FALSE(progress->reset_center()) << "no ground at all";
    EXPECT_EQ(last_notice(), P::CENTER_BUSY_TEXT);
    EXPECT_EQ(world->player->global_position(), far);

    // The floor's top is exactly at the terrain height, since its centre is half a metre lower and
    // it is 1 m thick. It reaches 30 m to each side, wide enough for every ring used here.
    QNVisual::collider(world->zone.get(), {0.0f, ground - 0.5f, 0.0f}, {60.0f, 1.0f, 60.0f});
    // A building over the origin only: the first free point of the 2 m ring.
    QNVisual::collider(world->zone.get(), {0.0f, ground + 1.0f, 0.0f}, {1.0f, 2.0f, 1.0f});
    // A moving player shows that the recovery also stops it. Otherwise the old speed would carry
    // on from the new place.
    world->player->velocity = glm::vec3(3.0f);
    ASSERT_TRUE(progress->reset_center());
    EXPECT_EQ(last_notice(), P::CENTER_TEXT);
    const glm::vec3 at = world->player->global_position();
    // Only the distance from the centre is checked, so the direction in which the ring is searched
    // may change without breaking this test.
    EXPECT_NEAR(glm::length(glm::vec2(at.x, at.z)), 2.0f, 1e-3f);
    // The player is set down 0.12 m above the floor, not level with it.
    EXPECT_NEAR(at.y, ground + 0.12f, 1e-3f);
    EXPECT_EQ(world->player->velocity, glm::vec3(0.0f));
    EXPECT_GE(world->player->invulnerable, 2.0f);

    // Buildings over the centre out past 18 m leave no point free.
    stand_at(far);
    // This box reaches 20 m to each side, past the 18 m ring, and from 8.5 m below the ground to
    // 11.5 m above it, so every point of the search lies inside it.
    QNVisual::collider(world->zone.get(), {0.0f, ground + 1.5f, 0.0f}, {40.0f, 20.0f, 40.0f});
    EXPECT_FALSE(progress->reset_center());
    EXPECT_EQ(last_notice(), P::CENTER_BUSY_TEXT);
    EXPECT_EQ(world->player->global_position(), far);

    stand_at(far);
    ASSERT_NO_FATAL_FAILURE(go_online());
    // The blocking box is still there, so a local search would refuse as it did above. True here
    // means that the request was made, not that the player has moved.
    EXPECT_TRUE(progress->reset_center()) << "asked of the server";
    EXPECT_EQ(world->player->global_position(), far) << "the server moves the player";
}

} // namespace
