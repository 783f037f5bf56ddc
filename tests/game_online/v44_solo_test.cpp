// The solo places kept apart from online play: the keys a state is given, the pose check, what is remembered
// and when, and the safe place of an era that loads and rollbacks return to.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "game/online/online.h"
#include "game/online/v44_solo.h"
#include "game/player/player.h"
#include "game/world/v18_catalog.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

using SoloPlacesTest = testing_env::GameTreeTest;

// Builds a position as a list of three doubles, the form in which the states below hold it.
Variant at(double x, double y, double z) {
    return Variant::array({x, y, z});
}

} // namespace

// Pins the limits exactly: eras 0 to 5, x and z strictly between -450 and 450, and height from -5,
// which still passes, up to 120, which does not.
TEST(SoloPose, OnlyAKnownEraAndAFinitePlaceInsideTheWorldPass) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        int64_t era;
        Variant position;
        bool valid;
    };
    // The rows come in pairs on either side of a limit, such as 449.9 and 450 or -5 and -5.01, so
    // a change from < to <= in the check fails here. Whole numbers pass like decimals, but a
    // number written as text does not.
    const std::vector<Case> cases{
        {"a place in era 0", 0, at(-21, 1, 15), true},
        {"the last era", 5, at(0, 0, 0), true},
        {"an era before the first", -1, at(0, 0, 0), false},
        {"an era after the last", 6, at(0, 0, 0), false},
        {"x at the edge", 0, at(450, 0, 0), false},
        {"x just inside", 0, at(449.9, 0, 0), true},
        {"z at the edge", 0, at(0, 0, -450), false},
        {"the lowest height", 0, at(0, -5, 0), true},
        {"below it", 0, at(0, -5.01, 0), false},
        {"the top height", 0, at(0, 120, 0), false},
        {"an infinite coordinate", 0, at(inf, 0, 0), false},
        {"two numbers", 0, Variant::array({1, 2}), false},
        {"four numbers", 0, Variant::array({1, 2, 3, 4}), false},
        {"a text", 0, Variant::array({1, "2", 3}), false},
        {"no list", 0, Variant{{"x", 1}}, false},
        {"whole numbers", 3, Variant::array({4, 5, 6}), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QNV44Solo::valid_pose(c.era, c.position), c.valid) << c.name;
    }
}

// A value that can't be read is marked by an infinite x instead of by an error. An infinite
// coordinate also fails valid_pose, so an unreadable position can't pass as a place.
TEST(SoloPose, AVectorIsThreeNumbersOrInfinite) {
    EXPECT_EQ(QNV44Solo::vector(Variant::array({1, 2.5, -3})), glm::dvec3(1.0, 2.5, -3.0));
    // A null, a list that is too short, a list holding a boolean and a text: a boolean does not
    // count as a number, even though C++ would convert it.
    for (const Variant& bad : {Variant(), Variant::array({1, 2}), Variant::array({1, true, 3}), Variant("1,2,3")}) {
        EXPECT_TRUE(std::isinf(QNV44Solo::vector(bad).x)) << engine::to_json(bad);
    }
}

// A last solo place already held is kept. Otherwise v32_last_world wins over the state's own
// position, and a state with neither gets its own era with the starting place (-21, 1, 15).
TEST(SoloPose, AStateGetsItsSoloKeysFromItsLastWorldVisitOrItsOwnPlace) {
    struct Case {
        const char* name;
        Variant state;
        Variant last_solo;
    };
    const std::vector<Case> cases{
        {"the last world visit",
         {{"era", 0}, {"position", at(1, 1, 1)}, {"v32_last_world", {{"era", 3}, {"position", at(7, 2, 9)}}}},
         {{"era", 3}, {"position", at(7, 2, 9)}}},
        {"the state's own place", {{"era", 4}, {"position", at(5, 2, 6)}}, {{"era", 4}, {"position", at(5, 2, 6)}}},
        {"no place at all", {{"era", 1}}, {{"era", 1}, {"position", at(-21, 1, 15)}}},
        {"one already held",
         {{"era", 1}, {"v44_last_solo", {{"era", 2}, {"position", at(3, 3, 3)}}}},
         {{"era", 2}, {"position", at(3, 3, 3)}}},
    };
    for (const Case& c : cases) {
        // ensure writes its keys into the state it is given, so each case works on a copy.
        Variant s = c.state;
        QNV44Solo::ensure(s);
        EXPECT_EQ(s["v44_last_solo"], c.last_solo) << c.name;
        EXPECT_EQ(s["v44_solo_places"], Variant::object()) << c.name;
    }
    // A list under the key of the places is replaced by an empty dictionary, because places are
    // stored there by era.
    Variant odd{{"v44_solo_places", Variant::array()}};
    QNV44Solo::ensure(odd);
    EXPECT_TRUE(odd["v44_solo_places"].is_object());
}

// A place is written twice, under the era's number as text ("3") and as the last solo place.
// Another map, a height of 200 or an era of 9 each stop it.
TEST_F(SoloPlacesTest, OnlyAValidSoloPlaceOnTheWorldMapIsRemembered) {
    struct Case {
        const char* name;
        Variant state;
        bool remembered;
    };
    const std::vector<Case> cases{
        {"a solo place", {{"era", 3}, {"position", at(4, 2, 8)}}, true},
        {"on another map", {{"era", 3}, {"position", at(4, 2, 8)}, {"v32_map", "nexus"}}, false},
        {"an invalid pose", {{"era", 3}, {"position", at(4, 200, 8)}}, false},
        {"an unknown era", {{"era", 9}, {"position", at(4, 2, 8)}}, false},
    };
    for (const Case& c : cases) {
        Variant s = c.state;
        // This test adds no world with a live player, so the position remembered is the one in the
        // state itself.
        QNV44Solo::remember(*game, s);
        const Variant place{{"era", c.state["era"]}, {"position", at(4, 2, 8)}};
        EXPECT_EQ(s["v44_solo_places"].contains("3"), c.remembered) << c.name;
        if (c.remembered) {
            EXPECT_EQ(s["v44_last_solo"], place) << c.name;
            EXPECT_EQ(s["v44_solo_places"]["3"], place) << c.name;
        }
    }

    // The session is opened only after the table has run, as it would block every row of it. The
    // state used here equals the first row, so the open session is the only difference.
    auto* online = tree.root()->add_new<QNOnline>();
    online->in_session = true;
    Variant s{{"era", 3}, {"position", at(4, 2, 8)}};
    QNV44Solo::remember(*game, s);
    EXPECT_FALSE(s["v44_solo_places"].contains("3")) << "nothing is remembered while a session is open";
}

TEST_F(SoloPlacesTest, TheLivePlayerOnTheWorldMapGivesThePlaceRemembered) {
    QNWorld* world = testing_env::add_idle_world(tree);
    ASSERT_NE(world->player.get(), nullptr);
    // With its physics running the player could fall or be pushed before its position is read.
    world->player->set_physics_process(false);
    world->player->set_global_position({30.0f, 4.0f, -12.0f});
    Variant s{{"era", 2}, {"position", at(1, 1, 1)}};
    QNV44Solo::remember(*game, s);
    // The live player's place wins over the (1, 1, 1) in the state. The three numbers are exact as
    // floats, so an exact comparison works.
    EXPECT_EQ(QNV44Solo::vector(s["v44_solo_places"]["2"]["position"]), glm::dvec3(30.0, 4.0, -12.0));

    // On another map the live player is passed over, but the state is still remembered with its
    // own position: this state names no other map itself.
    world->map_key = "nexus";
    Variant away{{"era", 2}, {"position", at(1, 1, 1)}};
    QNV44Solo::remember(*game, away);
    EXPECT_EQ(QNV44Solo::vector(away["v44_solo_places"]["2"]["position"]), glm::dvec3(1.0, 1.0, 1.0))
        << "a player in another scene is not in the solo world";
}

TEST_F(SoloPlacesTest, TheSafePlaceIsTheErasOwnThenTheLastOfThatEraElseBesideTheVillage) {
    // The fallback is worked out as the ground height at (-21, 15) in era 2 plus 0.2, so the test
    // holds if the terrain changes.
    const glm::vec3 village = QNV18Catalog::ground(&tree, 2, -21.0, 15.0) + glm::vec3(0.0f, 0.2f, 0.0f);
    const float ground_at_place = QNV18Catalog::ground(&tree, 2, 40.0, 30.0).y;
    struct Case {
        const char* name;
        Variant state;
        glm::vec3 expected;
    };
    // The first row also holds a last place at (9, 9, 9), which must lose to the era's own. A last
    // place from era 4 is of no use for era 2, and x = 900 fails the pose check. Height -4 passes
    // that check, as the limit is -5, but is then raised to 0.15 above the ground: with ground at
    // 1.0 the result is 1.15.
    const std::vector<Case> cases{
        {"the era's own place",
         {{"v44_solo_places", {{"2", {{"era", 2}, {"position", at(40, ground_at_place + 3.0, 30)}}}}},
          {"v44_last_solo", {{"era", 2}, {"position", at(9, 9, 9)}}}},
         {40.0f, ground_at_place + 3.0f, 30.0f}},
        {"the last solo place of that era",
         {{"v44_last_solo", {{"era", 2}, {"position", at(40, ground_at_place + 2.0, 30)}}}},
         {40.0f, ground_at_place + 2.0f, 30.0f}},
        {"the last solo place of another era",
         {{"v44_last_solo", {{"era", 4}, {"position", at(40, 50, 30)}}}},
         village},
        {"an invalid remembered pose",
         {{"v44_solo_places", {{"2", {{"era", 2}, {"position", at(900, 1, 0)}}}}}},
         village},
        {"below the ground",
         {{"v44_solo_places", {{"2", {{"era", 2}, {"position", at(40, -4, 30)}}}}}},
         {40.0f, std::max(-4.0f, ground_at_place + 0.15f), 30.0f}},
    };
    for (const Case& c : cases) {
        // The tolerance allows for positions stored as doubles and returned as floats.
        const glm::vec3 got = QNV44Solo::target(*game, c.state, 2);
        EXPECT_NEAR(got.x, c.expected.x, 1e-4) << c.name;
        EXPECT_NEAR(got.y, c.expected.y, 1e-4) << c.name;
        EXPECT_NEAR(got.z, c.expected.z, 1e-4) << c.name;
    }
}
