// Liquid volumes and safe ground: water and lava at named points per map and era, the wet threshold, swimming,
// the ground under a player, safe positions remembered and restored, and the server's lava damage.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "game/arena/v10_arena_standin.h"
#include "game/courses/v31_arenas_standin.h"
#include "game/geometry/visual.h"
#include "game/online/v33_social_standin.h"
#include "game/online/v37_social_standin.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/scenery/v39_nexus.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/v42_surface.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"

using engine::Variant;
namespace S = QNV42Surface;

namespace {

// NaN stands for a coordinate that is not finite. INF is used below with a minus sign, as a floor
// so low that it never counts.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// The river's bed at z = 0 lies at -1.1 under its centre x = 111; the crater's floor at 17.5 under (145, 94).
constexpr double RIVER_X = 111.0;
// With the water at 0.38 the river is 1.48 m deep here, the depth that the swimming cases rely on.
constexpr double RIVER_BED = -1.1;

// A row states only what differs from dry ground in era 0 of the world map. Both levels are still
// checked for every row, so a lava row also shows that there is no water at its point.
struct LiquidCase {
    const char* name;
    const char* map = "world";
    int era = 0;
    glm::dvec3 p;
    double water = S::DRY;
    double lava = S::DRY;
    std::string_view kind = S::GROUND;
};

// gtest finds this operator for the parameter type and prints the case's name on a failure, where
// it would otherwise dump the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const LiquidCase& c) {
    return out << c.name;
}

// The level and the kind are separate answers. At 0.58 the river's level is still 0.38 although
// the point counts as ground. Below, the water reaches 0.2 m under the bed at -1.1, that is to
// -1.3: -1.29 is water and -1.31 is ground. Lava at 19.0 still counts at 19.015 but not at 19.025.
const LiquidCase LIQUIDS[] = {
    {.name = "0.1 m above the river is water", .p = {RIVER_X, 0.48, 0}, .water = 0.38, .kind = S::WATER},
    {.name = "0.2 m above the river is ground", .p = {RIVER_X, 0.58, 0}, .water = 0.38},
    {.name = "just above 0.2 m under the river bed is water",
     .p = {RIVER_X, RIVER_BED - 0.19, 0},
     .water = 0.38,
     .kind = S::WATER},
    {.name = "deeper under the river bed is ground", .p = {RIVER_X, RIVER_BED - 0.21, 0}, .water = 0.38},
    {.name = "the river in the ancient era", .era = 3, .p = {RIVER_X, 0, 0}, .water = 0.38, .kind = S::WATER},
    {.name = "the upper pool", .p = {-114, 13.0, 3}, .water = 13.1, .kind = S::WATER},
    {.name = "the lower pool", .era = 1, .p = {-114, 0.3, 21}, .water = 0.45, .kind = S::WATER},
    {.name = "the first lake", .p = {-185, 2.0, -45}, .water = 2.8, .kind = S::WATER},
    {.name = "the village stream in the medieval era", .era = 1, .p = {0, -0.5, -18}, .water = -0.12, .kind = S::WATER},
    {.name = "no village stream in the future era", .era = 2, .p = {0, -0.5, -18}},
    {.name = "era 2's pools stand at 7.55 over ground far above them",
     .era = 2,
     .p = {-183, 31.1, -234},
     .water = 7.55},
    {.name = "beside the pools era 2 needs ground under the level", .era = 2, .p = {-183, 26.5, -224}},
    {.name = "no river in the present era", .era = 4, .p = {RIVER_X, 0, 0}},
    {.name = "the canal in the industrial era", .era = 5, .p = {170, 0.3, -150}, .water = 0.45, .kind = S::WATER},
    {.name = "no canal in the present era", .era = 4, .p = {170, 0.3, -150}},
    {.name = "the Nexus has no water", .map = "nexus", .p = {RIVER_X, 0.3, 0}},
    {.name = "a point that is not finite has no liquid", .p = {RIVER_X, NaN, 0}},
    {.name = "lava 0.015 m above its level", .p = {145, 19.015, 94}, .lava = 19.0, .kind = S::LAVA},
    {.name = "0.025 m above the lava is ground", .p = {145, 19.025, 94}, .lava = 19.0},
    {.name = "lava just above -8", .p = {145, -7.99, 94}, .lava = 19.0, .kind = S::LAVA},
    {.name = "below -8 is not lava", .p = {145, -8.01, 94}, .lava = 19.0},
    {.name = "no crater lava in the industrial era", .era = 5, .p = {145, 18, 94}},
    {.name = "the lava course", .map = "lava", .era = 2, .p = {0, 42, -170}, .lava = 42.15, .kind = S::LAVA},
    {.name = "beside the lava course", .map = "lava", .p = {0, 42, -140}},
    {.name = "the course's lava is not on the world map", .p = {0, 42, -170}},
};

class LiquidTest : public ::testing::TestWithParam<LiquidCase> {};

TEST_P(LiquidTest, LevelsAndKind) {
    const LiquidCase& c = GetParam();
    // The state is loaded with era 0 whatever era the row asks for, so rows of eras 1 to 5 also
    // check answers for an era that is not loaded.
    QNTerrainState state(0, true);
    EXPECT_DOUBLE_EQ(S::water_level(state, c.map, c.era, c.p), c.water);
    EXPECT_DOUBLE_EQ(S::lava_level(state, c.map, c.era, c.p), c.lava);
    EXPECT_EQ(S::kind(state, c.map, c.era, c.p), c.kind);
}

INSTANTIATE_TEST_SUITE_P(Points, LiquidTest, ::testing::ValuesIn(LIQUIDS));

TEST(LiquidEdges, RectanglesHoldTheirLowerEdgesOnly) {
    // The four numbers are the lower x, the lower z, the width and the depth: x runs from -2 to 2
    // and z from 3 to 8. With the upper edges left out, two rectangles that share an edge never
    // both hold a point on it.
    const S::Rect r{-2, 3, 4, 5};
    EXPECT_TRUE(r.has(-2, 3));
    EXPECT_TRUE(r.has(1.999, 7.999));
    EXPECT_FALSE(r.has(2, 5));
    EXPECT_FALSE(r.has(0, 8));
    EXPECT_FALSE(r.has(-2.001, 5));
}

// Along z = -45 the first lake's bank rises through its level (2.8) between x = -202 and x = -201.
TEST(LiquidEdges, ALakeNeedsGroundMoreThan4CmBelowItsLevel) {
    QNTerrainState state(0, true);
    const double level = QNTerrain::LAKE_LEVELS[0];
    const auto ground = [&](double x) { return S::terrain(state, 0, {x, 0, -45}); };
    // Finds by bisection the place on the bank where the ground passes the given height. The
    // ground at deep stays below the height and the ground at high stays at or above it. Sixty
    // halvings of the 16 m between them go past the precision of a double, and returning deep
    // gives a point just under the height.
    const auto point_at = [&](double height) {
        double deep = -190;
        double high = -206;
        for (int i = 0; i < 60; ++i) {
            const double mid = (deep + high) / 2;
            (ground(mid) < height ? deep : high) = mid;
        }
        return glm::dvec3(deep, 0, -45);
    };
    // The dry end of the search still lies inside the lake's rectangle, so the last DRY below is
    // due to the height of the ground and not to the rectangle.
    ASSERT_TRUE(S::lake_rect(0).has(-206, -45));
    // The level is 2.8, so the limit for the ground is 2.76. The two points have ground at about
    // 2.759 and 2.761, one millimetre to either side.
    const glm::dvec3 wet = point_at(level - 0.041);
    const glm::dvec3 shallow = point_at(level - 0.039);
    // Confirms that the search ended on the intended sides of the limit before the water level is
    // judged by these points.
    ASSERT_LT(ground(wet.x), level - 0.04);
    ASSERT_GT(ground(shallow.x), level - 0.04);
    EXPECT_EQ(S::water_level(state, "world", 0, wet), level);
    EXPECT_EQ(S::water_level(state, "world", 0, shallow), S::DRY) << "0.04 m or less below the level";
    EXPECT_EQ(S::water_level(state, "world", 0, {-206, 0, -45}), S::DRY) << "ground above the level";
}

TEST(LiquidEdges, AnotherEraIsAnsweredWithoutTheLoadedOne) {
    // Era 4 has no river, so the bed and the level found below can only come from era 0.
    QNTerrainState present(4, true);
    EXPECT_NEAR(S::terrain(present, 0, {RIVER_X, 0, 0}), RIVER_BED, 1e-6);
    EXPECT_DOUBLE_EQ(S::water_level(present, "world", 0, {RIVER_X, 0, 0}), 0.38);
    // The state is new and nothing else has used it, so a single entry here would have been made
    // by the two queries above.
    EXPECT_TRUE(present.lattice_cache.empty()) << "the loaded era's cache is left alone";
}

// The default floor of minus infinity means that no floor lies over the bed, which leaves the
// terrain as the bottom.
struct SwimCase {
    const char* name;
    const char* map = "world";
    double y;
    double floor = -INF;
    bool swims;
};

// In the river at z = 0 the water (0.38) stands 1.48 m over the bed.
TEST(Swimming, NeedsMoreThan105MOverTheBottom) {
    // The bottom is the higher of the bed and the floor. A floor at -0.66 leaves 1.04 m of water,
    // too little to swim, and one at -0.68 leaves 1.06 m, which is enough. A floor at -5 is below
    // the bed, so the 1.48 m over the bed count.
    const SwimCase cases[] = {
        {.name = "over the river bed", .y = 0.2, .swims = true},
        {.name = "a floor 1.04 m under the water", .y = 0.2, .floor = 0.38 - 1.04, .swims = false},
        {.name = "a floor 1.06 m under the water", .y = 0.2, .floor = 0.38 - 1.06, .swims = true},
        {.name = "a floor below the bed counts as the bed", .y = 0.2, .floor = -5, .swims = true},
        {.name = "above the reach of the water", .y = 0.54, .swims = false},
        {.name = "no water on the Nexus", .map = "nexus", .y = 0.2, .swims = false},
    };
    QNTerrainState state(0, true);
    for (const SwimCase& c : cases) {
        const glm::dvec3 p(RIVER_X, c.y, 0);
        EXPECT_EQ(S::swimming(state, c.map, 0, p, c.floor), c.swims) << c.name;
    }
    // The kind takes no floor into account, so a point can be water and still not be deep enough
    // to swim in.
    EXPECT_EQ(S::kind(state, "world", 0, {RIVER_X, 0.2, 0}), S::WATER) << "water that does not hold a swimmer";
}

// A dedicated server's tree on the injected clock: the ledger, the arena roster, the social services and the
// network add-on hosting.
class ServerTest : public ::testing::Test {
protected:
    static constexpr int PEER = 5;
    const std::string IDENTITY = std::string(64, 'c');
    // Hosting prepares and writes the world ledger: in this test's own folder.
    testing_env::UserDir user_dir;
    // The tree's initialiser reads this clock, so it has to be declared before the tree. Members
    // are destroyed in reverse order, so the tree goes first, then the clock, and the user folder
    // last.
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::SceneTree tree{engine::SceneTreeOptions{{}, true, clock}};
    // The tree owns the services. These are plain pointers to them, set in SetUp and valid as long
    // as the tree lives.
    V9World* world = nullptr;
    V10Arena* arena = nullptr;
    V37Social* social = nullptr;
    V7Network* network = nullptr;

    void SetUp() override {
        world = tree.add_autoload(std::make_unique<V9World>());
        arena = tree.add_autoload(std::make_unique<V10Arena>());
        tree.add_autoload(std::make_unique<V33Social>());
        social = tree.add_autoload(std::make_unique<V37Social>());
        network = tree.add_autoload(std::make_unique<V7Network>());
        // Another process can take the port between the moment it is found free and the moment
        // hosting binds it, so up to five ports are tried.
        for (int attempt = 0; attempt < 5 && !network->active(); ++attempt) {
            const int port = testing_env::free_udp_port();
            ASSERT_GT(port, 0);
            // The variable has to be set before host_game runs. It is scoped to the loop body, so
            // each attempt sets its own port and nothing is left behind afterwards.
            testing_env::ScopedEnv env("VMN_SERVER_PORT", std::to_string(port));
            network->host_game(true);
        }
        ASSERT_TRUE(network->active());
        // The game's add-on rules prepare the ledger as hosting starts; these default ones do not.
        ASSERT_TRUE(world->prepare_host());
        // Set to zero after the ledger is prepared, so that the tests count only the writes caused
        // by their own calls.
        world->persists = 0;
        // An account is reached in two steps, from the peer to its identity and from the identity
        // to the account. A peer without the first entry has no account.
        world->peer_accounts[PEER] = IDENTITY;
        world->accounts[IDENTITY] = Variant{{"era", 0}, {"hp", 100.0}, {"position", Variant::array({0, 0, 0})}};
    }

    // Returns a reference into the ledger, so an assignment through it changes what the server
    // code reads.
    Variant& account() { return world->accounts[IDENTITY]; }
    // Writes straight into the ledger without a placement check, so a row may hang at any height.
    void floor_row(const std::string& uid, const std::string& id, int era, glm::vec3 pos) {
        world->structures[uid] = Variant{{"id", id}, {"era", era}, {"pos", engine::from_vec3(pos)}};
    }
};

// One metre under the lava's level of 19 and half a metre over the crater's floor at 17.5, so the
// point is well inside the lava.
constexpr glm::dvec3 CRATER{145, 18, 94};

TEST_F(ServerTest, GroundUnderAPlayerTakesFloorsOfItsEra) {
    floor_row("a", "wood_floor", 0, {30, 0.4f, 30});
    floor_row("b", "stone_floor", 1, {30, 0.9f, 30});
    floor_row("c", "wall", 0, {50, 0.6f, 50});
    floor_row("d", "big_floor", 0, {20, 3.0f, 20});
    struct Case {
        const char* name;
        const char* map;
        int era;
        glm::dvec3 p;
        double ground;
    };
    // A floor counts up to 1.5 m from its centre on each axis, so (31.5, 28.5) is the last point
    // on the one at (30, 30). It lifts the ground only if it is less than 0.45 m above the point:
    // with the floor at 3.0, a point at 2.56 takes it and one at 2.55 does not.
    const Case cases[] = {
        {.name = "the Nexus is flat", .map = "nexus", .era = 0, .p = {30, 9, 30}, .ground = 0.17},
        {.name = "a battle is flat", .map = "battle", .era = 3, .p = {0, 0, 0}, .ground = 0.17},
        {.name = "a floor of the era lifts the ground",
         .map = "world",
         .era = 0,
         .p = {31.5, 0.2, 28.5},
         .ground = 0.4},
        {.name = "a floor 1.6 m aside does not", .map = "world", .era = 0, .p = {31.6, 0.2, 30}, .ground = 0},
        {.name = "a floor of another era does not", .map = "world", .era = 2, .p = {30, 0.9, 30}, .ground = 0},
        {.name = "a wall is no floor", .map = "world", .era = 0, .p = {50, 0.6, 50}, .ground = 0},
        {.name = "a floor 0.45 m above does not", .map = "world", .era = 0, .p = {20, 2.55, 20}, .ground = 0},
        {.name = "a floor 0.44 m above does", .map = "world", .era = 0, .p = {20, 2.56, 20}, .ground = 3.0},
    };
    for (const Case& c : cases) {
        // The floor heights are stored from floats, and 0.4f is not exactly 0.4, so the comparison
        // needs a small tolerance.
        EXPECT_NEAR(S::ground_for(tree, c.map, c.era, c.p), c.ground, 1e-6) << c.name;
    }
}

TEST_F(ServerTest, RememberKeepsOnlyPosesStandingOnGround) {
    struct Case {
        const char* name;
        Variant extra;
        glm::dvec3 p;
        bool kept;
    };
    // The kept poses are 0.3 m over the world's ground and 0.33 m over the Nexus's 0.17, while
    // 0.46 m is too high. The mounted, vehicle and lava course rows use a point on the ground, so
    // the extra field alone is what refuses them.
    const Case cases[] = {
        {.name = "standing on the world map", .extra = Variant::object(), .p = {0, 0.3, 0}, .kept = true},
        {.name = "standing on the Nexus", .extra = {{"v32_map", "nexus"}}, .p = {20, 0.5, 20}, .kept = true},
        {.name = "on the lava course", .extra = {{"v24_return", {{"id", "obby"}}}}, .p = {0, 0, 0}, .kept = false},
        {.name = "mounted", .extra = {{"v26_mount_id", "horse"}}, .p = {0, 0, 0}, .kept = false},
        {.name = "in a vehicle", .extra = {{"v33_vehicle_id", "cart"}}, .p = {0, 0, 0}, .kept = false},
        {.name = "swimming in the river", .extra = Variant::object(), .p = {RIVER_X, 0.3, 0}, .kept = false},
        {.name = "in the crater's lava", .extra = Variant::object(), .p = CRATER, .kept = false},
        {.name = "0.46 m above the ground", .extra = Variant::object(), .p = {0, 0.46, 0}, .kept = false},
        {.name = "not finite", .extra = Variant::object(), .p = {0, NaN, 0}, .kept = false},
    };
    for (const Case& c : cases) {
        // A new account for each case, so a position remembered in one case cannot be taken for
        // the result of the next.
        Variant a{{"era", 0}};
        a.update(c.extra);
        S::remember(tree, a, c.p);
        // Has to stop the test on a mismatch, because the lines below read the field that this one
        // checks.
        ASSERT_EQ(engine::has_field(a, "v42_safe"), c.kept) << c.name;
        if (c.kept) {
            const Variant& safe = a["v42_safe"];
            EXPECT_EQ(safe["map"], engine::text_field(c.extra, "v32_map", "world")) << c.name;
            EXPECT_EQ(safe["era"], 0) << c.name;
            // The position is stored as it was given and is not moved to the ground: the first
            // case keeps its y of 0.3.
            EXPECT_EQ(safe["position"], Variant::array({c.p.x, c.p.y, c.p.z})) << c.name;
        }
    }
}

TEST_F(ServerTest, RestoreUsesTheSafePositionOrFallsBack) {
    // The 3 passed here is the same as in the restore call below, so both ask for the same spawn.
    const Variant nexus_spawn = [] {
        const glm::vec3 s = QNV39Nexus::restore_spawn(Variant{{"v32_map", "nexus"}}, 3);
        return Variant::array({s.x, s.y, s.z});
    }();
    const glm::vec3 safe_spawn = QNV31Arenas::safe_spawn(Variant::object());
    struct Case {
        const char* name;
        Variant a;
        glm::dvec3 expected;
    };
    const auto safe = [](const char* map, int era, Variant position) {
        return Variant{{"map", map}, {"era", era}, {"position", std::move(position)}};
    };
    const glm::vec3 ns = engine::to_vec3(nexus_spawn);
    // On the world map the remembered position comes first, then the account's own position, then
    // the safe spawn. The first two are raised by 0.06, so 0.4 becomes 0.46. The Nexus replaces
    // the stored height by 0.32 and falls back to its own spawn, taking 216.5 as inside and 217 as
    // outside. On another map the account's position comes back unchanged, even with a world
    // position remembered.
    const Case cases[] = {
        {.name = "the Nexus safe position at 0.32",
         .a = {{"v32_map", "nexus"}, {"v42_safe", safe("nexus", 0, {100, 7, -216.5})}},
         .expected = {100, 0.32, -216.5}},
        {.name = "a Nexus position at 217 falls back to the spawn with its own height",
         .a = {{"v32_map", "nexus"}, {"v42_safe", safe("nexus", 0, {100, 7, 217})}},
         .expected = ns},
        {.name = "a Nexus position at -217 on x falls back",
         .a = {{"v32_map", "nexus"}, {"v42_safe", safe("nexus", 0, {-217, 7, 0})}},
         .expected = ns},
        {.name = "a world safe position on the Nexus falls back",
         .a = {{"v32_map", "nexus"}, {"v42_safe", safe("world", 0, {1, 0, 1})}},
         .expected = ns},
        {.name = "a Nexus position that is not three numbers falls back",
         .a = {{"v32_map", "nexus"}, {"v42_safe", safe("nexus", 0, {1, 0})}},
         .expected = ns},
        {.name = "the world safe position raised 0.06",
         .a = {{"era", 1}, {"v42_safe", safe("world", 1, {10, 2, 10})}},
         .expected = {10, 2.06, 10}},
        {.name = "a safe position of another era gives the account's position on its ground",
         .a = {{"era", 1}, {"position", {5, 0.4, 5}}, {"v42_safe", safe("world", 0, {10, 2, 10})}},
         .expected = {5, 0.46, 5}},
        {.name = "a safe position in the river gives the account's position",
         .a = {{"era", 0}, {"position", {5, 0.4, 5}}, {"v42_safe", safe("world", 0, {RIVER_X, 0, 0})}},
         .expected = {5, 0.46, 5}},
        {.name = "a safe position beyond the bounds gives the account's position",
         .a = {{"era", 0}, {"position", {5, 0.4, 5}}, {"v42_safe", safe("world", 0, {333, 5, 0})}},
         .expected = {5, 0.46, 5}},
        {.name = "an own position 0.47 m off the ground gives the safe spawn",
         .a = {{"era", 0}, {"position", {5, 0.47, 5}}},
         .expected = safe_spawn},
        {.name = "an own position in lava gives the safe spawn",
         .a = {{"era", 0}, {"position", {CRATER.x, CRATER.y, CRATER.z}}},
         .expected = safe_spawn},
        {.name = "another map keeps the account's position",
         .a = {{"v24_return", {{"id", "obby"}}}, {"position", {1, 50, 2}}, {"v42_safe", safe("world", 0, {10, 2, 10})}},
         .expected = {1, 50, 2}},
    };
    for (const Case& c : cases) {
        const glm::dvec3 got = S::restore(tree, c.a, 3);
        // The spawns are float vectors widened to double, so the coordinates are compared with a
        // tolerance.
        EXPECT_NEAR(got.x, c.expected.x, 1e-5) << c.name;
        EXPECT_NEAR(got.y, c.expected.y, 1e-5) << c.name;
        EXPECT_NEAR(got.z, c.expected.z, 1e-5) << c.name;
    }
}

TEST_F(ServerTest, LavaDamagesAtMostOnceASecond) {
    // The result stays true while the player survives, whether this call did damage or not. It is
    // false for a fatal hit.
    EXPECT_TRUE(S::server_damage(tree, PEER, CRATER));
    EXPECT_EQ(account()["hp"], 90.0);
    // The clock counts microseconds, so this is 999 ms. The 1'000 added further down completes the
    // second.
    clock->advance_usec(999'000);
    EXPECT_TRUE(S::server_damage(tree, PEER, CRATER));
    EXPECT_EQ(account()["hp"], 90.0) << "999 ms after the last damage";
    clock->advance_usec(1'000);
    EXPECT_TRUE(S::server_damage(tree, PEER, CRATER));
    EXPECT_EQ(account()["hp"], 80.0) << "1000 ms after it";
    // Three calls but two hits: the call inside the wait sends no notice, no profile and writes
    // nothing. The size is asserted first because the elements are read next.
    ASSERT_EQ(social->notices.size(), 2u);
    EXPECT_EQ(social->notices[0].peer, PEER);
    EXPECT_EQ(social->notices[0].text, "Lavă fierbinte! Ieși din crater.");
    EXPECT_EQ(world->profiles_sent, (std::vector<int>{PEER, PEER}));
    EXPECT_EQ(world->persists, 2);
    // A hit that is not fatal moves nobody, so no warp is sent.
    EXPECT_TRUE(network->broadcasts.empty());
}

TEST_F(ServerTest, DamageTimesArePerTree) {
    EXPECT_TRUE(S::server_damage(tree, PEER, CRATER));
    engine::SceneTree other;
    // A second tree has its own table of times. With one shared table, a hit on one server would
    // delay the damage on another in the same process.
    EXPECT_TRUE(other.service<QNV42DamageTimes>().last_ms.empty());
    // The injected clock has not moved yet, so the hit is recorded at 0 ms. An entry of 0 is
    // therefore a real time and does not mean that there was no hit.
    EXPECT_EQ(tree.service<QNV42DamageTimes>().last_ms.at(PEER), 0);
}

TEST_F(ServerTest, AFatalHitRestoresHealthAtTheSafeSpawnAndWarps) {
    // A hit takes 10, so 7 is not enough to survive it.
    account()["hp"] = 7.0;
    EXPECT_FALSE(S::server_damage(tree, PEER, CRATER));
    EXPECT_EQ(account()["hp"], 100.0);
    const Variant spawn = engine::from_vec3(QNV31Arenas::safe_spawn(account()));
    EXPECT_EQ(account()["position"], spawn);
    ASSERT_EQ(network->broadcasts.size(), 1u);
    EXPECT_EQ(network->broadcasts[0].method, "_warp_player");
    // The arguments name the peer to move and then the same spawn that was saved in the account,
    // so the ledger and the warp agree on the place.
    EXPECT_EQ(network->broadcasts[0].args, Variant::array({PEER, spawn}));
    EXPECT_EQ(social->notices.size(), 1u);
    EXPECT_EQ(world->profiles_sent.size(), 1u);
}

TEST_F(ServerTest, AFailedPersistLeavesTheAccountAsItWas) {
    account()["hp"] = 5.0;
    // A nested value, so that the comparison with the earlier copy also covers data deeper than
    // the fields a hit changes.
    account()["note"] = Variant{{"kept", Variant::array({1, 2})}};
    const Variant before = account();
    // Every step of the verified write reports failure, so the persist cannot succeed.
    world->persist_faults.at_step = [](engine::WriteVerifiedStep) { return false; };
    // With 5 health the hit would be fatal, yet the result is true: the change could not be saved,
    // so the account is put back and the player is neither healed nor warped.
    EXPECT_TRUE(S::server_damage(tree, PEER, CRATER));
    EXPECT_EQ(account(), before);
    // The counter goes up for the try itself, although the write failed.
    EXPECT_EQ(world->persists, 1);
    EXPECT_TRUE(social->notices.empty());
    EXPECT_TRUE(world->profiles_sent.empty());
    EXPECT_TRUE(network->broadcasts.empty());

    world->persist_faults = {};
    clock->advance_usec(999'000);
    EXPECT_TRUE(S::server_damage(tree, PEER, CRATER));
    EXPECT_EQ(world->persists, 1) << "the failed try counts for the one-second wait";
    clock->advance_usec(1'000);
    // One second after the failed try the same hit goes through. It is fatal this time, because
    // the health was put back to 5.
    EXPECT_FALSE(S::server_damage(tree, PEER, CRATER));
    EXPECT_EQ(account()["hp"], 100.0);
}

TEST_F(ServerTest, NoDamageOutsideTheWorldMapsLava) {
    struct Case {
        const char* name;
        Variant extra;
        int peer = PEER;
        bool in_arena = false;
        glm::dvec3 p = CRATER;
    };
    // Each row changes one condition and leaves the rest as in a call that does damage. The point
    // above the lava is 0.1 m over the level, more than the 0.02 m at which lava still counts.
    const Case cases[] = {
        {.name = "a peer with no account", .extra = Variant::object(), .peer = PEER + 1},
        {.name = "a peer in an arena match", .extra = Variant::object(), .in_arena = true},
        {.name = "a peer on the Nexus", .extra = {{"v32_map", "nexus"}}},
        {.name = "an account in the industrial era", .extra = {{"era", 5}}},
        {.name = "beside the crater", .extra = Variant::object(), .p = {152, 18, 94}},
        {.name = "above the lava", .extra = Variant::object(), .p = {145, 19.1, 94}},
    };
    for (const Case& c : cases) {
        // The whole account is copied and put back at the end of the loop. A field such as v32_map
        // would otherwise stay and prevent the damage in the later cases for the wrong reason.
        const Variant before = account();
        account().update(c.extra);
        arena->roster.clear();
        if (c.in_arena) {
            arena->roster.insert(PEER);
        }
        EXPECT_TRUE(S::server_damage(tree, c.peer, c.p)) << c.name;
        EXPECT_EQ(account()["hp"], 100.0) << c.name;
        EXPECT_EQ(world->persists, 0) << c.name;
        account() = before;
    }
    // A refused call must not start the one-second wait either, or a player who then steps into
    // the lava would be spared at first.
    EXPECT_TRUE(tree.service<QNV42DamageTimes>().last_ms.empty());
}

// The local player in the river at z = 0, 1.48 m over its bed, with the solo save in era 0.
class LocalSample : public testing_env::GameTreeTest {
protected:
    QNWorld* root = nullptr;
    QNPlayer* player = nullptr;

    void SetUp() override {
        // A fatal failure in the base SetUp only returns from that function. This check stops here
        // as well, so that nothing is added to a tree that was not set up.
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        root = tree.root()->add_new<QNWorld>();
        player = tree.root()->add_new<QNPlayer>();
        game->state["era"] = 0;
        // 0.18 m under the water's level, so the player is within the water and only the depth
        // below decides about swimming.
        player->set_position({111.0f, 0.2f, 0.0f});
    }
};

TEST_F(LocalSample, AFloorUnderTheWaterIsTheBottom) {
    S::Sample open = S::local_sample(*player);
    EXPECT_EQ(open.kind, S::WATER);
    EXPECT_DOUBLE_EQ(open.level, 0.38);
    EXPECT_TRUE(open.swimming);

    // A slope facing up by less than 0.65 is no floor.
    auto* slope = QNVisual::collider(tree.root(), {111, -0.9f, 0}, {4, 1, 4});
    // Turned by 60 degrees, the top of the box faces up by cos 60° = 0.5, which is under the 0.65
    // that a floor needs.
    slope->set_rotation({0, 0, glm::radians(60.0f)});
    EXPECT_TRUE(S::local_sample(*player).swimming);
    // Removed before the pier is built in the same place, so that the next sample meets the pier
    // alone.
    slope->get_parent()->remove_child(slope);

    // A pier whose deck lies 0.78 m under the water.
    QNVisual::collider(tree.root(), {111, -0.9f, 0}, {4, 1, 4});
    // The deck is at -0.9 + 0.5 = -0.4, which leaves 0.78 m of water under the level of 0.38. That
    // is less than the 1.05 m needed, so the player stands in water without swimming.
    const S::Sample pier = S::local_sample(*player);
    EXPECT_EQ(pier.kind, S::WATER);
    EXPECT_FALSE(pier.swimming);
}

TEST_F(LocalSample, TheWorldRootsMapAndTheSavesEra) {
    game->state["era"] = 4;
    EXPECT_EQ(S::local_sample(*player).level, S::DRY) << "no river in the present era";
    // Back to the era that has the river, so that the dry result on the Nexus is due to the map
    // key alone.
    game->state["era"] = 0;
    root->map_key = "nexus";
    const S::Sample nexus = S::local_sample(*player);
    EXPECT_EQ(nexus.kind, S::GROUND);
    EXPECT_EQ(nexus.level, S::DRY);
    EXPECT_FALSE(nexus.swimming);
}

} // namespace
