// The deep caves' shape rules (mountain height, doorway cuts, reserved zones, depth inside, the point put back
// to safety) by era and point, their tile lists, and the one-time claim of a reward chest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/variant.h"
#include "game/core/game.h"
#include "game/core/records.h"
#include "game/creatures/creature.h"
#include "game/scenery/v11_caves.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

namespace {

using engine::Variant;
namespace C = QNV11Caves;

// Cave 0's centre, cave 1's centre and the rift chamber's.
constexpr double X0 = -147.0, Z0 = -70.0;
// The expected heights in the tables below rest on three floors: 7 for cave 0, 5 for cave 1 and 0
// for the rift chamber.
constexpr double X1 = -267.0, Z1 = 85.0;

// Each row feeds an existing ground height and expects it raised, lowered or left alone. Cave 0's
// mountain uses a scaled distance d with 35 m to the unit along x, so d = 1.28 lies 44.8 m out and
// is where the old height takes over again. The mouth path goes the other way and lowers ground of
// 20 to the floor at 7, while the roof beside it stands at 7 + 6.8 = 13.8. The rift mound only
// raises: 1 becomes 18, but 25 stays 25.
TEST(V11CavesShape, MountainHeightByEraAndPoint) {
    struct Case {
        const char* name;
        int era;
        double x, z, old, expected;
    } cases[] = {
        {"cave 0's summit over an old 3", 0, X0, Z0, 3.0, 42.0},
        {"cave 1's summit", 1, X1, Z1, 0.0, 41.0},
        {"cave 0's summit in era 2", 2, X0, Z0, 3.0, 42.0},
        {"at d = 1.28 the old height", 0, X0 + 35.0 * 1.28, Z0, 10.0, 10.0},
        {"beyond d = 1.28 the old height, even below the floor", 0, X0 + 35.0 * 1.3, Z0, 3.0, 3.0},
        {"the mouth path 60 m out is at floor level", 0, X0, Z0 + 60.0, 20.0, 7.0},
        {"... on both sides", 0, X0, Z0 - 60.0, 20.0, 7.0},
        {"the buried roof stands 6.8 m over the passage", 0, X0 + 15.0, Z0 + 50.0, 0.0, 13.8},
        {"the rift mound's top in era 1", 1, 29.0, -8.0, 1.0, 18.0},
        {"... not lowering a higher ground", 0, 29.0, -8.0, 25.0, 25.0},
        {"no rift mound in era 2", 2, 29.0, -8.0, 1.0, 1.0},
        {"open ground unchanged", 0, -60.0, -100.0, 2.5, 2.5},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(C::mountain_height(c.era, c.x, c.z, c.old), c.expected, 1e-6) << c.name;
    }
}

// A cut returns the floor height to open the ground down to, or NO_CUT where the terrain stays
// whole. The rows bracket the strip from both sides: 3.7 m off the axis is still cut and 3.9 m is
// not, 60 m along is cut and 66 m is not. A change to the doorway's size has to stay between these
// pairs or move them.
TEST(V11CavesShape, DoorwayCutsByEraAndPoint) {
    struct Case {
        const char* name;
        int era;
        glm::dvec2 at;
        double expected;
    } cases[] = {
        {"cave 0's doorway 60 m out", 0, {X0, Z0 + 60.0}, 7.0},
        {"... its inner end at 49.5 m", 2, {X0 + 3.7, Z0 - 49.5}, 7.0},
        {"none at 66 m", 0, {X0, Z0 + 66.0}, C::NO_CUT},
        {"none beside the strip", 0, {X0 + 3.9, Z0 + 60.0}, C::NO_CUT},
        {"cave 1's doorway at 40 m", 1, {X1, Z1 - 40.0}, 5.0},
        {"the rift doorway in era 1", 1, {10.0, -8.0}, 0.0},
        {"no rift doorway in era 2", 2, {10.0, -8.0}, C::NO_CUT},
        {"open ground", 0, {-60.0, -100.0}, C::NO_CUT},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(C::cut_floor(c.era, c.at), c.expected) << c.name;
    }
}

// The points at 65 m and 67 m pin the end of cave 0's ellipse to a 2 m band. The two mountain
// sites stay reserved in eras 0 to 5, while the rift's zone is free from era 2 on.
TEST(V11CavesShape, ReservedZonesByEra) {
    struct Case {
        const char* name;
        glm::vec3 p;
        bool in_early; // eras 0 and 1
        bool in_late;  // eras 2 to 5
    } cases[] = {
        {"cave 0's site", {X0, 0.0f, Z0}, true, true},
        {"cave 0's ellipse 65 m along", {X0, 0.0f, Z0 + 65.0}, true, true},
        {"past it at 67 m", {X0, 0.0f, Z0 + 67.0}, false, false},
        {"cave 1's site", {X1, 0.0f, Z1}, true, true},
        {"cave 1's ellipse 34 m across", {X1 + 34.0, 0.0f, Z1}, true, true},
        {"the rift chamber", {29.0f, 0.0f, -8.0f}, true, false},
        {"the rift's ellipse 25 m across", {54.0f, 0.0f, -8.0f}, true, false},
        {"open ground", {-60.0f, 0.0f, -100.0f}, false, false},
    };
    for (const Case& c : cases) {
        // Every era from 0 to 5 is run for each point, so a zone that opens or closes in a single
        // era is caught.
        for (int era = 0; era <= 5; ++era) {
            EXPECT_EQ(C::reserve_position(era, c.p), era <= 1 ? c.in_early : c.in_late) << c.name << " era " << era;
        }
    }
}

// The result runs from 0 outside to 1 deep inside and is gated by height. With cave 0's floor at
// 7, a point at 6.0 still counts and one at 5.9 does not, while 15.0, exactly 8 m up, is already
// out. Along the axis it is 0 at 59 m and 0.5 at 50.5 m, so 8.5 m of walking covers half the
// change.
TEST(V11CavesShape, DepthInsideByEraAndPoint) {
    struct Case {
        const char* name;
        int era;
        glm::vec3 p;
        double expected;
    } cases[] = {
        {"cave 0's centre at height 8", 0, {X0, 8.0f, Z0}, 1.0},
        {"more than 1 m below the floor", 0, {X0, 5.9f, Z0}, 0.0},
        {"at the floor's lower bound", 0, {X0, 6.0f, Z0}, 1.0},
        {"8 m above the floor", 0, {X0, 15.0f, Z0}, 0.0},
        {"at the mouth", 0, {X0, 8.0f, Z0 + 59.0}, 0.0},
        {"halfway in from the mouth", 1, {X0, 8.0f, Z0 - 50.5}, 0.5},
        {"cave 1's centre", 2, {X1, 6.0f, Z1}, 1.0},
        {"era 3 has no caves", 3, {X0, 8.0f, Z0}, 0.0},
        {"nor era 4", 4, {X1, 6.0f, Z1}, 0.0},
        {"era 5 keeps the site boxes", 5, {X0, 8.0f, Z0}, 1.0},
        {"the rift chamber's depth", 1, {13.0f, 1.0f, -8.0f}, 0.5},
        {"no rift chamber in era 2", 2, {13.0f, 1.0f, -8.0f}, 0.0},
        {"open ground", 0, {-60.0f, 8.0f, -100.0f}, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(C::inside(c.era, c.p), c.expected, 1e-6) << c.name;
    }
}

// Inside a cave the cave's own floor decides, not the surface passed in: at cave 1 the surface is
// 30, yet the point lands at 5 + 0.2 = 5.2. In the rift chamber the lift is 0.3 over a floor of 0.
// In the open it is the surface plus 0.35 and never under 0.7, so a surface of 3 gives 3.35 and a
// surface of 0 gives 0.7 rather than 0.35.
TEST(V11CavesShape, RestoredPointByEraAndPoint) {
    struct Case {
        const char* name;
        int era;
        glm::vec3 p;
        double surface;
        float expected_y;
    } cases[] = {
        {"cave 1 at 4.5 onto its floor", 0, {X1, 4.5f, Z1}, 30.0, 5.2f},
        {"cave 0 above its floor stays", 1, {X0, 9.0f, Z0}, 40.0, 9.0f},
        {"open field 2 m under the ground", 0, {-60.0f, 1.0f, -100.0f}, 3.0, 3.35f},
        {"open field over low ground: at least 0.7", 2, {-60.0f, -2.0f, -100.0f}, 0.0, 0.7f},
        {"above the ground stays", 0, {-60.0f, 9.0f, -100.0f}, 3.0, 9.0f},
        {"the rift chamber's floor", 1, {20.0f, -1.0f, -8.0f}, 18.0, 0.3f},
        {"era 3 leaves the point", 3, {-60.0f, -5.0f, -100.0f}, 3.0, -5.0f},
        {"era 4 too", 4, {X1, 4.5f, Z1}, 3.0, 4.5f},
        {"era 5 lifts into the cave", 5, {X1, 4.5f, Z1}, 30.0, 5.2f},
    };
    for (const Case& c : cases) {
        const glm::vec3 got = C::restore_at(c.era, c.p, c.surface);
        EXPECT_NEAR(got.y, c.expected_y, 1e-5) << c.name;
        // The sideways position is compared exactly, since a restore may change the height and
        // nothing else.
        EXPECT_EQ(got.x, c.p.x) << c.name;
        EXPECT_EQ(got.z, c.p.z) << c.name;
    }
}

// The order is part of the contract, so the first, one middle and the last tile are pinned besides
// the count. The size is asserted first because indexing a shorter list would be undefined. An
// index with no cave gives an empty list.
TEST(V11CavesShape, TileListsInBuildOrder) {
    const std::vector<C::Tile> mountain = C::tiles(0);
    ASSERT_EQ(mountain.size(), 48u);
    EXPECT_EQ(mountain.front(), (C::Tile{0, 3}));
    EXPECT_EQ(mountain[23], (C::Tile{0, -16}));
    EXPECT_EQ(mountain.back(), (C::Tile{1, -5}));
    const std::vector<C::Tile> gallery = C::tiles(1);
    ASSERT_EQ(gallery.size(), 61u);
    EXPECT_EQ(gallery.front(), (C::Tile{0, -10}));
    EXPECT_EQ(gallery[21], (C::Tile{-2, -2}));
    EXPECT_EQ(gallery.back(), (C::Tile{1, -6}));
    EXPECT_TRUE(C::tiles(2).empty());
}

// Cave 0 in era 0 keeps a side chest id of its own, v102_fork_loot, while the other rows follow
// v11_cave_side_ plus index and era. These ids are what the save and the guard check are matched
// by, so changing one breaks that match.
TEST(V11CavesShape, IdsOfEachCaveAndEra) {
    struct Case {
        int index, era;
        const char* guard;
        const char* reward;
        const char* side;
        const char* weapon;
    } cases[] = {
        {0, 0, "v101_cave_guard_0", "v101_cave_0", "v102_fork_loot", "dragon_sword"},
        {0, 1, "v101_cave_guard_1", "v101_cave_1", "v11_cave_side_0_1", "dragon_sword"},
        {1, 2, "v11_deep_guard_2", "v11_deep_reward_2", "v11_cave_side_1_2", "red_staff"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(C::guard_id(c.index, c.era), c.guard);
        EXPECT_EQ(C::reward_id(c.index, c.era), c.reward);
        EXPECT_EQ(C::side_chest_id(c.index, c.era), c.side);
        // The weapon is looked up from the reward id alone, which is all that a claim has to go on
        // besides the guard's id.
        EXPECT_EQ(C::nominal_weapon(C::reward_id(c.index, c.era)), c.weapon);
        const Variant entry = C::reward_entry(c.index, c.era);
        EXPECT_EQ(engine::text_field(entry, "type"), "v11_cave_reward");
        EXPECT_EQ(engine::text_field(entry, "guard"), c.guard);
        EXPECT_EQ(engine::text_field(entry, "text"), C::CHEST_TEXT);
    }
}

// The restore on a terrain state: the surface is the walkable terrain's.
class V11CavesTerrain : public testing_env::GameTreeTest {};

// The expected height is worked out from the same terrain service that the restore reads, so the
// test holds whatever the ground height at this point is.
TEST_F(V11CavesTerrain, RestoringOnTheTerrainLiftsAboveItsSurface) {
    QNTerrainState& terrain = tree.service<QNTerrainState>();
    const double surface = QNTerrain::surface_height(terrain, -60.0, -100.0);
    const glm::vec3 got = C::restore_position(terrain, {-60.0f, static_cast<float>(surface - 2.0), -100.0f});
    EXPECT_NEAR(got.y, std::max(0.7, surface + 0.35), 1e-5);
}

// The claim of a reward chest on the solo save.
class V11CavesClaim : public testing_env::GameTreeTest {
protected:
    QNWorld* world = nullptr;
    // Every notice text in order of arrival; the tests read the last one to see how a claim was
    // answered.
    std::vector<std::string> notices;

    void SetUp() override {
        // A fatal failure in the base set-up only returns from that function, so it is checked
        // here before the world is used.
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        world = testing_env::add_idle_world(tree);
        game->notice.connect([this](const std::string& text, const std::string&) { notices.push_back(text); });
    }
    int64_t count(const char* key) { return engine::int_field(game->state, key); }
};

TEST_F(V11CavesClaim, TheFirstClaimPaysOnceAndNamesTheWeapon) {
    // ALIVE and DEAD place a creature with the cave's guard id, OTHER places a living one with a
    // different id, and NONE places nothing.
    enum Guard { NONE, ALIVE, DEAD, OTHER };
    struct Case {
        const char* name;
        int index;
        bool owned;
        Guard guard;
        const char* said;
        int64_t coins;
    } cases[] = {
        {"the mountain cave grants the sword", 0, false, NONE, "Recompensă Legendary: Sabia Dragonului", 0},
        {"the gallery cave with the staff owned pays coins", 1, true, NONE, "Recompensă Legendary: Toiagul roșu", 180},
        {"a living guard bars it", 0, false, ALIVE, C::GUARD_ALIVE, 0},
        {"a dead guard does not", 1, false, DEAD, "Recompensă Legendary: Toiagul roșu", 0},
        {"nor another living creature", 0, false, OTHER, "Recompensă Legendary: Sabia Dragonului", 0},
    };
    for (const Case& c : cases) {
        // The row's position serves as its era, so each row claims a reward id of its own. Rows 0,
        // 2 and 4 share cave 0 and one save, and would otherwise meet an earlier row's claim. The
        // subtraction needs c to be a reference into the array.
        const int era = static_cast<int>(&c - cases);
        const Variant entry = C::reward_entry(c.index, era);
        const std::string weapon = C::nominal_weapon(engine::text_field(entry, "id"));
        world->enemies.clear();
        if (c.guard != NONE) {
            auto* guard = world->zone->add_new<QNCreature>();
            guard->id = c.guard == OTHER ? "wolf_1" : C::guard_id(c.index, era);
            guard->dead = c.guard == DEAD;
            world->enemies.emplace_back(guard);
        }
        game->state["weapons"] = c.owned ? Variant::array({weapon}) : Variant::array();
        game->state["coins"] = 0;
        game->state["xp"] = 0;
        game->state["level"] = 1;
        // Crystals are not reset between rows, so the reward of 20 is measured from here.
        const int64_t crystal = records::held(game->state, "crystal");
        C::claim(*world, entry);
        ASSERT_FALSE(notices.empty()) << c.name;
        EXPECT_EQ(notices.back(), c.said) << c.name;
        const bool paid = c.guard != ALIVE;
        EXPECT_EQ(count("coins"), c.coins) << c.name;
        EXPECT_EQ(records::held(game->state, "crystal"), crystal + (paid ? 20 : 0)) << c.name;
        // One weapon is expected after a paid claim in both cases: a new one is added to an empty
        // list, and an owned one is not added twice but turned into 180 coins.
        EXPECT_EQ(engine::field(game->state, "weapons").size(), paid ? 1u : 0u) << c.name;
        // The experience may have been spent on a level-up, so either a level above 1 or at least
        // 240 points counts as paid. For the barred row both must be false.
        EXPECT_EQ(engine::int_field(game->state, "level", 1) > 1 || engine::float_field(game->state, "xp") >= 240.0,
                  paid)
            << c.name;
        // The same entry is claimed again with the same creature in place: a paid chest now
        // answers that it was taken, and a guarded one is still barred rather than used up by the
        // first try.
        C::claim(*world, entry);
        EXPECT_EQ(notices.back(), paid ? C::ALREADY_CLAIMED : C::GUARD_ALIVE) << c.name;
        EXPECT_EQ(records::held(game->state, "crystal"), crystal + (paid ? 20 : 0)) << c.name << ": paid once";
    }
}
} // namespace
