// The terrain state held per scene tree: a dedicated server and an online client in one process compute the
// same ground, a solo client keeps its save's structures, and no tree sees another's state.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "game/world/terrain.h"
#include "tests/support/session_tree.h"

namespace T = QNTerrain;

namespace {

using testing_env::Session;

// One side of the game, with its terrain state.
struct Side : testing_env::SessionTree {
    using SessionTree::SessionTree;
    // A tree hands out one terrain state however often it is asked, so a test can set the era or
    // the structures here and the terrain functions given the same reference work from those
    // values.
    QNTerrainState& state() { return tree.service<QNTerrainState>(); }
};

// One point compared on all three sides. The difference between solo and server is checked in both
// directions: a row left at false fails if solo departs from the server, and a row set to true
// fails if it does not. Without a flat height the row checks agreement alone.
struct AgreeRow {
    std::string name;
    int era = 0;
    double x = 0.0;
    double z = 0.0;
    // Whether the solo client's ground differs here, and why.
    bool solo_differs = false;
    // The height both sides must find where a present-day building levels the ground.
    std::optional<double> flat{};
};

// The solo save holds a structure beside the lake of (187, 33).
const glm::vec3 SAVED_STRUCTURE = {190.0f, 1.0f, 36.0f};

// Several rows sit on the edge or inside the blend of a levelled area, where a small disagreement
// between the sides would show first. Some heights can be checked by hand: the bay halfway down is
// the middle of its shelf and its basin, (1.85 - 8.0) / 2 = -3.075. The lake rows differ in solo
// because the saved structure is near: (187, 33) lies about 4.2 m from it and the shore point
// about 9.8 m, both under the 15 m within which a structure spares the ground.
const std::vector<AgreeRow> AGREE = {
    {.name = "the centre", .era = 0, .x = 0, .z = 0},
    {.name = "the crater floor", .era = 0, .x = 145, .z = 94},
    {.name = "the river", .era = 0, .x = 111.4, .z = 1.6},
    {.name = "the solo lane is the ramp online", .era = 0, .x = 208, .z = -130, .solo_differs = true},
    {.name = "the lake by the saved structure", .era = 0, .x = 187, .z = 33, .solo_differs = true},
    {.name = "the lake shore by the saved structure", .era = 0, .x = 199.5, .z = 38.5, .solo_differs = true},
    {.name = "the ramp of era 1", .era = 1, .x = 208, .z = -130},
    {.name = "a lake of era 2 with the structure", .era = 2, .x = 187, .z = 33, .solo_differs = true},
    {.name = "the southern sea", .era = 4, .x = 200, .z = 400},
    {.name = "the present-day land", .era = 4, .x = 200, .z = 300},
    {.name = "the industrial ground", .era = 5, .x = -20, .z = 50},
    {.name = "karnak's court", .era = 3, .x = 184, .z = 119},
    {.name = "karnak's court at its flat edge", .era = 3, .x = 203.9, .z = 151.9},
    {.name = "karnak's blend", .era = 3, .x = 206, .z = 119},
    {.name = "past karnak's blend", .era = 3, .x = 208.5, .z = 119},
    {.name = "ivan's court", .era = 1, .x = 180, .z = -95},
    {.name = "dracula's court", .era = 1, .x = -224, .z = 67},
    {.name = "crusader's court", .era = 1, .x = -222, .z = 245},
    {.name = "musketeer's court", .era = 1, .x = 185, .z = 160},
    {.name = "the musketeers' kept edge", .era = 1, .x = 185 + 21, .z = 160 - 34},
    {.name = "the factory floor", .era = 4, .x = 92, .z = 160, .flat = 3.0},
    {.name = "the factory's kept edge", .era = 4, .x = 92 + 19, .z = 160},
    {.name = "the stadium pitch", .era = 4, .x = -103, .z = -157, .flat = 3.5},
    {.name = "the stadium's blend", .era = 4, .x = -103 - 37.4, .z = -157},
    {.name = "cave 0's summit", .era = 0, .x = -147, .z = -70, .flat = 42.0},
    {.name = "cave 0's mouth path", .era = 2, .x = -147, .z = -10, .flat = 7.0},
    {.name = "cave 1's mountain side", .era = 1, .x = -267 + 20, .z = 85 + 10},
    {.name = "the rift mound's top", .era = 1, .x = 29, .z = -8, .flat = 18.0},
    {.name = "the road's start", .era = 1, .x = -89, .z = -148, .flat = 4.2},
    {.name = "the road's first turn", .era = 1, .x = -108, .z = -142, .flat = 7.2},
    {.name = "the road's end in era 2", .era = 2, .x = -132, .z = -108, .flat = 13.2},
    {.name = "the plateau's centre", .era = 1, .x = -132, .z = -112, .flat = 13.2},
    {.name = "the plateau's blend edge", .era = 2, .x = -132 + 21.7, .z = -112 - 21.7},
    {.name = "the shelter trail's middle marker", .era = 0, .x = 208, .z = -173 + 3.15 * 10, .solo_differs = true},
    {.name = "the shelter trail's last marker", .era = 0, .x = 208, .z = -173 + 3.15 * 19, .solo_differs = true},
    {.name = "the shelter trail of era 2", .era = 2, .x = 208, .z = -173 + 3.15 * 10},
    {.name = "the bay's shelf", .era = 0, .x = 162, .z = 250, .flat = 1.85},
    {.name = "the bay halfway down", .era = 0, .x = 162, .z = 272, .flat = -3.075},
    {.name = "the medieval bay's basin", .era = 1, .x = -82, .z = 290, .flat = -8.0},
    {.name = "the bay's side blend", .era = 1, .x = -82 + 45, .z = 260},
    {.name = "a landmark's pad", .era = 0, .x = 309, .z = 30, .flat = 6.0},
    {.name = "a landmark's pad 13 m out", .era = 1, .x = -310 + 13, .z = 170, .flat = 6.0},
    {.name = "a landmark pad's blend", .era = 2, .x = -190 + 18, .z = 296},
};

// Three separate scene trees that differ in their session. The framework builds a new fixture for
// each test, so eras, structures and caches set by one test do not reach the next.
class TerrainSides : public ::testing::Test {
protected:
    Side server{Session::Dedicated};
    Side client{Session::Online};
    Side solo{Session::Solo};

    // Asserts rather than expectations: if a tree did not come up in its role, the comparisons
    // could pass between two sides of the same kind and prove nothing.
    void SetUp() override {
        ASSERT_TRUE(server.network->active());
        ASSERT_TRUE(server.network->dedicated);
        ASSERT_TRUE(client.network->active());
        ASSERT_FALSE(client.network->dedicated);
    }

    // The world root's era load: the era, and on the client the save's structures of it.
    void load(int era) {
        server.state().water_era = era;
        for (Side* side : {&client, &solo}) {
            side->state().water_era = era;
            // The online client receives the same structure as the solo one, so the session is
            // what separates their ground. The server is given none.
            side->state().preserved_buildings = {SAVED_STRUCTURE};
            // A height left in the cache answers later lattice queries without being computed
            // again, so entries from an earlier era have to go before the next one is queried.
            side->state().lattice_cache.clear();
        }
    }
};

TEST_F(TerrainSides, TheServerAndAnOnlineClientComputeTheSameGround) {
    for (const AgreeRow& row : AGREE) {
        load(row.era);
        // The server's height is the reference for the rest of the row: the client must match it
        // almost to the last bit, a flat height to 1e-9, and solo is measured against it with a
        // threshold of 1e-6.
        const double on_server = T::height_at(server.state(), row.x, row.z);
        EXPECT_DOUBLE_EQ(T::height_at(client.state(), row.x, row.z), on_server) << row.name;
        EXPECT_DOUBLE_EQ(T::surface_height(client.state(), row.x, row.z),
                         T::surface_height(server.state(), row.x, row.z))
            << row.name;
        if (row.flat) {
            EXPECT_NEAR(on_server, *row.flat, 1e-9) << row.name;
        }
        const double on_solo = T::height_at(solo.state(), row.x, row.z);
        EXPECT_EQ(std::abs(on_solo - on_server) > 1e-6, row.solo_differs) << row.name << ": solo " << on_solo;
    }
}

TEST_F(TerrainSides, EachTreeHasItsOwnState) {
    EXPECT_EQ(&client.tree.service<QNTerrainState>(), &client.tree.service<QNTerrainState>());
    EXPECT_NE(&client.tree.service<QNTerrainState>(), &server.tree.service<QNTerrainState>());
    load(3);
    // Both trees were just loaded with era 3. Moving the server alone to era 4 shows that the
    // client's era is not shared.
    server.state().water_era = 4;
    // The load emptied the client's cache, so this single query must leave exactly one entry there
    // and none in the server's.
    T::lattice_height(client.state(), 0, 0);
    EXPECT_EQ(client.state().water_era, 3);
    EXPECT_TRUE(server.state().preserved_buildings.empty());
    EXPECT_TRUE(server.state().lattice_cache.empty());
    EXPECT_EQ(client.state().lattice_cache.size(), 1u);
}

TEST_F(TerrainSides, OnlineFollowsTheSessionOfTheTree) {
    EXPECT_TRUE(server.state().online());
    EXPECT_TRUE(client.state().online());
    EXPECT_FALSE(solo.state().online());
    load(0);
    // The client still holds the saved structure in its list; it is left out when the list is read
    // through preserved(). That is why the same structure counts again once the session closes,
    // with no new load.
    EXPECT_TRUE(client.state().preserved().empty());
    EXPECT_EQ(solo.state().preserved().size(), 1u);
    // The session ends: the client's saved structures count again.
    client.network->close();
    EXPECT_FALSE(client.state().online());
    EXPECT_EQ(client.state().preserved().size(), 1u);
    // A tree without the network add-on plays solo.
    engine::SceneTree bare;
    EXPECT_FALSE(bare.service<QNTerrainState>().online());
}

} // namespace
