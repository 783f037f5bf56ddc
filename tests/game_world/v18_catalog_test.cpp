// The supply catalogue: an era's ground without its scene, the supply nodes, extents and the placement
// check, and the server, an online client and a solo client side by side.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/scene_tree.h"
#include "game/scenery/v11_caves.h"
#include "game/world/terrain.h"
#include "game/world/v18_catalog.h"
#include "game/world/waters.h"
#include "tests/support/session_tree.h"

namespace C = QNV18Catalog;
using engine::Variant;
using testing_env::Session;
using testing_env::SessionTree;

namespace {

// Builds a structure row in the shape that place_ok takes. The rotation comes before the era, so a
// row of another era has to state its rotation too, as row("foundation", CAMP, 0, 1) does for era
// 1.
Variant row(const std::string& id, glm::vec3 pos, int rotation = 0, int era = 0) {
    return Variant{{"id", id}, {"era", era}, {"pos", engine::from_vec3(pos)}, {"rotation", rotation}};
}

// A camp centre: flat at 0 within 11 m.
constexpr glm::vec3 CAMP{-59.0f, 0.08f, -53.0f};

// gtest builds a new fixture for each test, so a loaded era or a preserved structure set by one
// test does not reach the next.
class Catalog : public ::testing::Test {
protected:
    engine::SceneTree tree;
    // Refers into the tree's own service, so the tree has to be declared first and the terrain
    // must not be used after it.
    QNTerrainState& terrain = tree.service<QNTerrainState>();

    // Only the height of C::ground, which lies 0.08 above the terrain surface. That lift is why
    // CAMP has y = 0.08 on ground that is flat at 0.
    float g(double x, double z, int era = 0) { return C::ground(terrain, era, x, z).y; }
};

TEST_F(Catalog, GroundOfAnotherEraLeavesTheLoadedOneAlone) {
    terrain.water_era = 0;
    // The height is read before the cache size is taken. If this query adds a lattice, it is
    // already counted, and a later change in size can only come from the C::ground calls.
    const double before = QNTerrain::surface_height(terrain, 60.5, 100.5);
    const size_t cached = terrain.lattice_cache.size();
    // Era 4 is asked for while era 0 is loaded. The surface there is at -6, so the lift gives
    // -5.92, and x and z come back as they went in.
    EXPECT_EQ(C::ground(terrain, 4, 200, 400), glm::vec3(200.0f, -6.0f + 0.08f, 400.0f)) << "the southern sea";
    // The lift is added in double and the sum is narrowed once. Adding 0.08f to a height already
    // narrowed could differ in the last bit and fail this exact comparison.
    EXPECT_EQ(C::ground(terrain, 0, 60.5, 100.5).y, static_cast<float>(before + 0.08)) << "the loaded era";
    EXPECT_EQ(terrain.water_era, 0);
    EXPECT_EQ(terrain.lattice_cache.size(), cached);
    EXPECT_EQ(QNTerrain::surface_height(terrain, 60.5, 100.5), before);
}

TEST_F(Catalog, OnlyTheLoadedEraKeepsTheSavesPreservedStructures) {
    // A solo save's structure beside the lake of (187, 33): the loaded era leaves the basin uncarved there.
    terrain.preserved_buildings = {{190.0f, 1.0f, 36.0f}};
    // Each of the two eras is loaded in turn while the other is asked for: with 0 loaded,
    // elsewhere is era 2's ground, and with 2 loaded it is era 0's.
    for (const int era : {0, 2}) {
        terrain.water_era = era;
        const float here = g(187, 33, era);
        const float elsewhere = g(187, 33, era == 0 ? 2 : 0);
        QNTerrainState bare(era, false);
        EXPECT_EQ(here, static_cast<float>(QNTerrain::surface_height(terrain, 187, 33) + 0.08)) << era;
        // The other era is the lake's, without the structure.
        EXPECT_EQ(elsewhere,
                  static_cast<float>(QNTerrain::era_surface_height(terrain, era == 0 ? 2 : 0, 187, 33) + 0.08));
        // Shows that the structure really changes the height at this point. Without it, the two
        // equalities above would also hold if preserved structures had no effect at all.
        EXPECT_NE(here, static_cast<float>(QNTerrain::surface_height(bare, 187, 33) + 0.08)) << era;
    }
    // A null state gives the same ground as a state loaded with era -1, which matches no era asked
    // for, so era 0 is answered as an era that is not loaded.
    EXPECT_EQ(C::ground(nullptr, 0, 187, 33), C::ground(QNTerrainState(-1, false), 0, 187, 33));
}

TEST_F(Catalog, SupplyNodesSitOnTheGridWithTheirItems) {
    struct Case {
        int i, j;
        const char* item;
        int amount;
    };
    // The cells (-1, 0) and (0, -1) cover negative indices, whose sign goes straight into the id:
    // the first of them is v18_supply_0_-1_0.
    const Case cases[] = {
        {.i = 0, .j = 0, .item = "wood", .amount = 6},   {.i = 1, .j = 0, .item = "fiber", .amount = 6},
        {.i = 2, .j = 0, .item = "herb", .amount = 3},   {.i = -1, .j = 0, .item = "food", .amount = 3},
        {.i = 0, .j = -1, .item = "fiber", .amount = 6},
    };
    // Held by reference, not copied, because the address is compared with that of a second call
    // further down.
    const Variant& nodes = C::resources(0);
    QNTerrainState server_side(0, true);
    for (const Case& c : cases) {
        const std::string id = "v18_supply_0_" + std::to_string(c.i) + "_" + std::to_string(c.j);
        // Stops the test at a missing node, so that the lines below do not index a key that is not
        // there.
        ASSERT_TRUE(nodes.contains(id)) << id;
        const Variant& node = nodes[id];
        EXPECT_EQ(node["id"], id);
        EXPECT_EQ(node["era"], 0);
        EXPECT_EQ(node["item"], c.item) << id;
        EXPECT_EQ(node["amount"], c.amount) << id;
        // Cells are 44 m apart with an offset of 14 on x and 18 on z: cell (-1, 0) gives x = -44 +
        // 14 = -30 and z = 18.
        const double x = 44.0 * c.i + 14.0;
        const double z = 44.0 * c.j + 18.0;
        EXPECT_EQ(C::vector(node["pos"]), C::ground(server_side, 0, x, z)) << id;
    }
    EXPECT_EQ(&C::resources(0), &nodes) << "cached";
    // Cell (0, 0) has no grid step, so its position is the bare offset. The ground there is at 0,
    // which leaves the lift as its whole height.
    EXPECT_EQ(nodes["v18_supply_0_0_0"]["pos"], Variant::array({14.0, 0.08, 18.0}));
    EXPECT_FALSE(C::resources(3).empty());
    // Eras 6 and -1 lie outside the catalogue and give an empty result instead of failing.
    EXPECT_TRUE(C::resources(6).empty());
    EXPECT_TRUE(C::resources(-1).empty());
}

TEST_F(Catalog, NoSupplyNodeUnderWaterOrHighUp) {
    QNTerrainState server_side(0, true);
    // These count how often each reason for leaving out a node occurs. The comparison in the loop
    // would also pass on a grid without water, cliffs or caves, so the counts are required to be
    // above zero at the end.
    int below = 0;
    int above = 0;
    int caves = 0;
    // 13 by 13 cells, with x from -250 to 278 and z from -246 to 282.
    for (int i = -6; i <= 6; ++i) {
        for (int j = -6; j <= 6; ++j) {
            const float y = C::ground(server_side, 0, 44.0 * i + 14.0, 44.0 * j + 18.0).y;
            // Both limits are strict here, to match the inclusive range in the expectation below:
            // ground at exactly -0.2 or 24 still carries a node.
            below += y < -0.2f;
            above += y > 24.0f;
            const std::string id = "v18_supply_0_" + std::to_string(i) + "_" + std::to_string(j);
            // The cave mountains keep their reserved ground free as well.
            const bool cave = QNV11Caves::reserve_position(0, {44.0f * i + 14.0f, y, 44.0f * j + 18.0f});
            caves += cave;
            // Compares both ways: a node on forbidden ground fails, and so does a missing node on
            // ground that allows one.
            EXPECT_EQ(C::resources(0).contains(id), y >= -0.2f && y <= 24.0f && !cave) << id << " at " << y;
        }
    }
    EXPECT_GT(below, 0) << "the river and the sea";
    EXPECT_GT(above, 0) << "the northern cliffs";
    EXPECT_GT(caves, 0) << "the cave mountains";
}

TEST_F(Catalog, ExtentsByIdAndRotation) {
    struct Case {
        const char* id;
        int rotation;
        glm::vec3 size;
    };
    // An odd rotation swaps x and z: the wall is 3 by 0.25 m at rotation 2 and 0.25 by 3 m at
    // rotation 1. An unknown id gets the wall's size. For square pieces such as the lamp or the
    // castle the rotation makes no difference.
    const Case cases[] = {
        {.id = "wall", .rotation = 1, .size = {0.25f, 2.5f, 3.0f}},
        {.id = "wall", .rotation = 2, .size = {3.0f, 2.5f, 0.25f}},
        {.id = "door", .rotation = 0, .size = {3.0f, 2.5f, 0.25f}},
        {.id = "no_such_piece", .rotation = 0, .size = {3.0f, 2.5f, 0.25f}},
        {.id = "chest", .rotation = 0, .size = {2.0f, 1.0f, 2.0f}},
        {.id = "lamp", .rotation = 3, .size = {0.7f, 3.0f, 0.7f}},
        {.id = "foundation", .rotation = 1, .size = {3.0f, 0.24f, 3.0f}},
        {.id = "v31_halfwall", .rotation = 1, .size = {0.23f, 1.14f, 3.0f}},
        {.id = "v31_pillar", .rotation = 0, .size = {0.30f, 2.5f, 0.30f}},
        {.id = "castle5", .rotation = 1, .size = {22.0f, 17.6f, 22.0f}},
        // The furnishing sizes come first, for floor_upper too.
        {.id = "floor_upper", .rotation = 0, .size = {3.0f, 0.2f, 3.0f}},
        {.id = "lodge", .rotation = 1, .size = {8.5f, 6.5f, 8.5f}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(C::extent(c.id, c.rotation), c.size) << c.id << " at " << c.rotation;
    }
}

TEST_F(Catalog, RecipesAndStoredPositions) {
    // Two recipes share one id with costs 8 and 9. The lookup has to return the first, so the
    // order of the list matters.
    const Variant data{{"recipes", Variant::array({{{"id", "wall"}, {"cost", 8}}, {{"id", "wall"}, {"cost", 9}}})}};
    EXPECT_EQ(C::recipe(data, "wall")["cost"], 8);
    EXPECT_EQ(C::recipe(data, "roof"), Variant::object());
    // Data without a recipe list gives the same empty object as an unknown id, so a caller can
    // read fields from either result in the same way.
    EXPECT_EQ(C::recipe(Variant(), "wall"), Variant::object());
    EXPECT_EQ(C::vector(Variant::array({1, 2.5, -3})), glm::vec3(1.0f, 2.5f, -3.0f));
    // Text that looks like an array is not parsed. What is not an array gives the zero vector
    // here.
    EXPECT_EQ(C::vector("[1,2,3]"), glm::vec3(0.0f));
}

// One placement question: the row to be placed, the rows already standing, and whether place_ok
// has to accept it.
struct PlaceCase {
    std::string name;
    Variant row;
    std::vector<Variant> placed;
    bool ok;
};

// The heights of the cliff, edge and terrace rows come from g0, so these rows sit on the ground of
// the same terrain state that place_ok is given.
std::vector<PlaceCase> place_cases(const std::function<float(double, double)>& g0) {
    // A foundation is 3 m wide, so 1.5 m from its centre is its edge, and a wall placed here
    // stands on that edge.
    const glm::vec3 beside = CAMP + glm::vec3(0.0f, 0.0f, 1.5f);
    // 1.12 m over CAMP's 0.08 makes the 1.2 m named in the balcony cases.
    const glm::vec3 hung = CAMP + glm::vec3(0.0f, 1.12f, 0.0f);
    // The northern cliffs rise steeply along x.
    const glm::vec3 cliff{162.0f, g0(162, -200), -200.0f};
    // Many rows come in pairs around one limit. Chests are 2 m wide, so centres 1.8 m apart
    // overlap by 0.2 m while centres 2 m apart only meet. The greatest height lies between 44 and
    // 46 m for a wall and between 9 and 11 m for a chest. On the cliff the lodge's 8.5 m footprint
    // is refused and the chest's 2 m one is accepted.
    return {
        {.name = "a foundation on open ground", .row = row("foundation", CAMP), .placed = {}, .ok = true},
        {.name = "the same foundation twice",
         .row = row("foundation", CAMP),
         .placed = {row("foundation", CAMP)},
         .ok = false},
        {.name = "a wall beside a foundation",
         .row = row("wall", beside),
         .placed = {row("foundation", CAMP)},
         .ok = true},
        {.name = "the same wall twice", .row = row("wall", beside), .placed = {row("wall", beside)}, .ok = false},
        {.name = "a roof over a foundation", .row = row("roof", CAMP), .placed = {row("foundation", CAMP)}, .ok = true},
        {.name = "an upper floor over a stair",
         .row = row("floor_upper", CAMP),
         .placed = {row("stairs_upper", CAMP)},
         .ok = true},
        {.name = "a chest over a stair", .row = row("chest", CAMP), .placed = {row("stairs_upper", CAMP)}, .ok = false},
        {.name = "a chest under a full roof's box",
         .row = row("chest", CAMP),
         .placed = {row("roof_full", CAMP)},
         .ok = false},
        {.name = "two chests touching",
         .row = row("chest", CAMP),
         .placed = {row("chest", CAMP + glm::vec3(1.8f, 0.0f, 0.0f))},
         .ok = false},
        {.name = "two chests side by side",
         .row = row("chest", CAMP),
         .placed = {row("chest", CAMP + glm::vec3(2.0f, 0.0f, 0.0f))},
         .ok = true},
        {.name = "a foundation over another era's",
         .row = row("foundation", CAMP),
         .placed = {row("foundation", CAMP, 0, 1)},
         .ok = true},
        {.name = "a home on level ground", .row = row("lodge", CAMP), .placed = {}, .ok = true},
        {.name = "a home 0.2 m below its ground",
         .row = row("lodge", CAMP - glm::vec3(0.0f, 0.2f, 0.0f)),
         .placed = {},
         .ok = false},
        {.name = "a home on a cliff", .row = row("lodge", cliff), .placed = {}, .ok = false},
        {.name = "a chest on the same cliff", .row = row("chest", cliff), .placed = {}, .ok = true},
        {.name = "a wall 44 m up", .row = row("wall", CAMP + glm::vec3(0.0f, 44.0f, 0.0f)), .placed = {}, .ok = true},
        {.name = "a wall 46 m up", .row = row("wall", CAMP + glm::vec3(0.0f, 46.0f, 0.0f)), .placed = {}, .ok = false},
        {.name = "a chest 9 m up", .row = row("chest", CAMP + glm::vec3(0.0f, 9.0f, 0.0f)), .placed = {}, .ok = true},
        {.name = "a chest 11 m up",
         .row = row("chest", CAMP + glm::vec3(0.0f, 11.0f, 0.0f)),
         .placed = {},
         .ok = false},
        {.name = "a chest sunk 0.6 m",
         .row = row("chest", CAMP - glm::vec3(0.0f, 0.6f, 0.0f)),
         .placed = {},
         .ok = false},
        {.name = "beyond the east edge", .row = row("wall", {319.0f, g0(319, 0), 0.0f}), .placed = {}, .ok = false},
        {.name = "on the monument terrace",
         .row = row("wall", {228.0f, g0(228, -28), -10.0f}),
         .placed = {},
         .ok = false},
        {.name = "a balcony 1.2 m up, hung from a foundation behind it",
         .row = row("v25_balcony", hung),
         .placed = {row("foundation", hung + glm::vec3(0.0f, 0.0f, 3.0f))},
         .ok = true},
        {.name = "the same balcony with nothing behind it", .row = row("v25_balcony", hung), .placed = {}, .ok = false},
        {.name = "a row of no era", .row = row("foundation", CAMP, 0, 9), .placed = {}, .ok = false},
    };
}

// Turns the list into the object keyed by uid that place_ok reads. An empty list gives an empty
// object, not a null Variant, and equal rows stay separate because the key comes from the index.
Variant rows_of(const std::vector<Variant>& placed) {
    Variant rows = Variant::object();
    for (size_t k = 0; k < placed.size(); ++k) {
        rows["uid" + std::to_string(k)] = placed[k];
    }
    return rows;
}

TEST_F(Catalog, PlacementRules) {
    // place_cases calls the lambda only while it builds the rows. The vector it returns holds
    // plain values, so the loop does not depend on the lambda.
    for (const PlaceCase& c : place_cases([&](double x, double z) { return g(x, z); })) {
        EXPECT_EQ(C::place_ok(terrain, c.row, rows_of(c.placed)), c.ok) << c.name;
    }
}

// One table of points and structure rows, checked on a dedicated server, an online client and a solo client:
// the server and the online client agree on every row; the solo client differs only where a row says so.
TEST(CatalogSides, TheServerAndAnOnlineClientGiveTheSameAnswers) {
    SessionTree server(Session::Dedicated);
    SessionTree client(Session::Online);
    SessionTree solo(Session::Solo);
    ASSERT_TRUE(server.network->active() && server.network->dedicated);
    ASSERT_TRUE(client.network->active() && !client.network->dedicated);

    // A state apart from the three trees. It supplies the online heights from which the table's
    // structure rows are built, before any side is asked.
    QNTerrainState online_terrain(0, true);
    const auto online_ground = [&](int era, double x, double z) { return C::ground(online_terrain, era, x, z); };
    struct Row {
        std::string name;
        int era;
        double x, z;
        std::optional<Variant> structure;
        // Covers the ground and the placement answer together: where it is true, the solo client
        // has to differ in both, as far as the row has a structure.
        bool solo_differs = false;
    };
    // The lane of solo play south of the frontier home is the ramp online; a table on the ramp (a home's
    // footprint is too long to stand level on it).
    const glm::vec3 rise{0.0f, 0.2f, 0.0f};
    // The table stands 0.2 m over the online ramp. The solo ground at this point has another
    // height, and the solo client refuses the same row.
    const glm::vec3 on_ramp = online_ground(0, 208, -130) + rise;
    const std::vector<Row> table = {
        {.name = "the centre", .era = 0, .x = 0, .z = 0, .structure = row("foundation", CAMP)},
        {.name = "the crater", .era = 0, .x = 145, .z = 94, .structure = std::nullopt},
        {.name = "the river", .era = 0, .x = 111.4, .z = 1.6, .structure = std::nullopt},
        {.name = "the lake by the solo save's structure",
         .era = 0,
         .x = 187,
         .z = 33,
         .structure = std::nullopt,
         .solo_differs = true},
        {.name = "the solo lane is the ramp online",
         .era = 0,
         .x = 208,
         .z = -130,
         .structure = row("table", on_ramp),
         .solo_differs = true},
        {.name = "the ramp of era 1",
         .era = 1,
         .x = 208,
         .z = -130,
         .structure = row("table", online_ground(1, 208, -130) + rise, 0, 1)},
        {.name = "the southern sea", .era = 4, .x = 200, .z = 400, .structure = std::nullopt},
        {.name = "a foundation in era 4",
         .era = 4,
         .x = 0,
         .z = 0,
         .structure = row("foundation", online_ground(4, 0, 0), 0, 4)},
    };
    // A solo save's structure of era 0 does not change any other era's ground, nor the server's.
    solo.tree.service<QNTerrainState>().preserved_buildings = {{190.0f, 1.0f, 36.0f}};
    // All three sides load era 0, so the rows of eras 1 and 4 are answered for an era that is not
    // loaded.
    for (SessionTree* side : {&server, &client, &solo}) {
        side->tree.service<QNTerrainState>().water_era = 0;
    }
    // The wall must not block the foundation at CAMP: the foundation reaches 1.5 m along x, and
    // the 3 m wall, centred 5 m away, begins at 3.5 m.
    const Variant placed = rows_of({row("wall", CAMP + glm::vec3(5.0f, 0.0f, 0.0f))});
    int wet = 0;
    for (const Row& r : table) {
        const QNTerrainState& on_server = server.tree.service<QNTerrainState>();
        const QNTerrainState& on_client = client.tree.service<QNTerrainState>();
        const QNTerrainState& on_solo = solo.tree.service<QNTerrainState>();
        const glm::vec3 at_server = C::ground(on_server, r.era, r.x, r.z);
        EXPECT_EQ(C::ground(on_client, r.era, r.x, r.z), at_server) << r.name;
        // Compares the difference with the flag, so a solo client that agrees where it should
        // differ fails as well.
        EXPECT_EQ(C::ground(on_solo, r.era, r.x, r.z) != at_server, r.solo_differs) << r.name;
        // The liquids of the loaded era.
        if (r.era == 0) {
            // The QNWaters calls take a tree and no era. They answer for the loaded era, which is
            // why only rows of era 0 get here.
            const glm::dvec3 p{r.x, -1.5, r.z};
            EXPECT_EQ(QNWaters::water_level(client.tree, p), QNWaters::water_level(server.tree, p)) << r.name;
            EXPECT_EQ(QNWaters::is_wet(client.tree, p), QNWaters::is_wet(server.tree, p)) << r.name;
            wet += QNWaters::is_wet(server.tree, p);
        }
        if (r.structure) {
            const bool answer = C::place_ok(on_server, *r.structure, placed);
            // Every structure row has to be accepted by the server. Otherwise two sides that both
            // refuse everything would pass as agreeing.
            EXPECT_TRUE(answer) << r.name;
            EXPECT_EQ(C::place_ok(on_client, *r.structure, placed), answer) << r.name;
            EXPECT_EQ(C::place_ok(on_solo, *r.structure, placed) != answer, r.solo_differs) << r.name;
        }
    }
    EXPECT_GE(wet, 2) << "the river and the lake hold water on both sides";
}

} // namespace
