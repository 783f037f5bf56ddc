// Enemy and chest loot: the rarity an enemy's id rolls (elite scale, the portal guardian), the rarity crystals
// and the era clean-up of a row, chests placed once per id, the ground under a bag, and the variant looks.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/hash.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/core/game.h"
#include "game/creatures/creature.h"
#include "game/geometry/visual.h"
#include "game/items/v102_loot.h"
#include "game/quests/v8_boss.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

using engine::Variant;
namespace L = QNV102Loot;

namespace {

// The first id of the prefix whose djb2 hash leaves that remainder by 1000.
std::string id_rolling(uint32_t roll, const std::string& prefix = "enemy_") {
    // The search has no upper limit. A roll from 0 to 999 takes about a thousand tries on average,
    // but a roll of 1000 or more can match no remainder and the loop would not end.
    for (int n = 0;; ++n) {
        std::string id = prefix + std::to_string(n);
        if (engine::djb2(id) % 1000 == roll) {
            return id;
        }
    }
}

// The rolls sit on both sides of each limit. An elite row is Legendary below 60, Epic below 600
// and Rare from there on, with no Common at all. An ordinary row is Legendary below 3, Epic below
// 28, Rare below 150 and Common from there on. So roll 59 on an elite gives Legendary and roll 60
// gives Epic. Moving a limit by one breaks a case here.
TEST(EnemyRarity, TheIdsRollGivesTheRarityOnTheScaleOfItsRow) {
    struct Case {
        bool elite;
        uint32_t roll;
        const char* rarity;
    };
    const std::vector<Case> cases = {
        {true, 0, "Legendary"}, {true, 59, "Legendary"}, {true, 60, "Epic"},      {true, 599, "Epic"},
        {true, 600, "Rare"},    {true, 999, "Rare"},     {false, 2, "Legendary"}, {false, 3, "Epic"},
        {false, 27, "Epic"},    {false, 28, "Rare"},     {false, 149, "Rare"},    {false, 150, "Common"},
        {false, 999, "Common"},
    };
    for (const Case& c : cases) {
        QNCreature enemy;
        enemy.id = id_rolling(c.roll);
        enemy.defn = Variant{{"elite", c.elite}, {"damage", 5}};
        ASSERT_EQ(engine::djb2(enemy.id) % 1000, c.roll) << enemy.id;
        EXPECT_EQ(L::enemy_rarity(enemy), c.rarity) << (c.elite ? "elite " : "") << "roll " << c.roll;
    }
}

// Roll 999 is the worst on either scale, Rare for an elite and Common for the others, so a
// Legendary here cannot come from the roll.
TEST(EnemyRarity, ThePortalGuardianIsAlwaysLegendary) {
    QNV8Boss guardian;
    guardian.id = id_rolling(999);
    EXPECT_EQ(L::enemy_rarity(guardian), "Legendary");
}

class LootTest : public testing_env::PlayingWorldTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp returns from that function alone. The wrapper stops
        // this one as well, before game is used.
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        game->state["era"] = 0;
    }
    // A node queued for deletion stays among the children until it is really removed. Leaving
    // those out keeps a bag that was redrawn from counting twice.
    size_t shown(const std::string& name) {
        size_t n = 0;
        for (const auto& child : world->zone->get_children()) {
            n += child->name == name && !child->is_queued_for_deletion() ? 1 : 0;
        }
        return n;
    }
};

// Rare adds 3 crystals, Epic 7 and Legendary 14, while Common and the unknown Mythic add neither
// crystals nor gear. The sum stops at 9999: 9990 + 14 would be 10004. The cell and the laser stay
// in the era 2 rows and are removed in the rows of eras 0, 3 and 4. The number in the added gear's
// id is not the row's era: era 3 gives era1_epic and era 2 gives era4_legendary.
TEST_F(LootTest, UpgradingAddsTheRaritysCrystalsAndCleansTheRowForItsEra) {
    struct Case {
        const char* rarity;
        int64_t era;
        int64_t crystals_before;
        Variant items;
        Variant gear;
    };
    const std::vector<Case> cases = {
        {"Common", 0, 2, {{"crystal", 2}, {"hide", 3}}, Variant::array({"axe"})},
        {"Rare", 0, 2, {{"crystal", 5}, {"hide", 3}}, Variant::array({"axe", "era0_rare"})},
        {"Epic", 3, 2, {{"crystal", 9}, {"hide", 3}}, Variant::array({"axe", "era1_epic"})},
        {"Legendary", 4, 2, {{"crystal", 16}, {"hide", 3}}, Variant::array({"axe", "era3_legendary"})},
        {"Mythic", 2, 2, {{"crystal", 2}, {"hide", 3}, {"cell", 4}}, Variant::array({"axe", "laser"})},
        {"Legendary",
         2,
         9990,
         {{"crystal", 9999}, {"hide", 3}, {"cell", 4}},
         Variant::array({"axe", "laser", "era4_legendary"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rarity) + " in era " + std::to_string(c.era));
        Variant row{{"id", "r"},
                    {"era", c.era},
                    {"rarity", c.rarity},
                    {"items", {{"crystal", c.crystals_before}, {"hide", 3}, {"cell", 4}}},
                    {"gear", Variant::array({"axe", "laser"})}};
        // The row is changed in place, so each case builds a fresh one.
        L::upgrade_drop(*game, row);
        EXPECT_EQ(row["items"], c.items);
        EXPECT_EQ(row["gear"], c.gear);
        EXPECT_EQ(row["rarity"], c.rarity);
    }
}

TEST_F(LootTest, AChestIsPlacedOncePerIdAndNeverAgainOnceEmptied) {
    game->state["era"] = 3;
    ASSERT_TRUE(L::chest(*world, "release102_cache_3_0", {5.0f, 1.0f, -4.0f}, "Epic", "Cufăr de templu"));
    // Place, rarity and name all differ from the first call, so the id alone causes the refusal.
    // The checks below show that the first row stays as it was.
    EXPECT_FALSE(L::chest(*world, "release102_cache_3_0", {9.0f, 1.0f, 9.0f}, "Rare", "Alt cufăr"));
    ASSERT_EQ(game->state["loot"].size(), 1u);
    EXPECT_EQ(game->state["loot"][0], (Variant{{"id", "release102_cache_3_0"},
                                               {"era", 3},
                                               {"pos", {5.0, 1.0, -4.0}},
                                               {"rarity", "Epic"},
                                               {"name", "Cufăr de templu"},
                                               {"items", {{"food", 3}, {"herb", 3}, {"crystal", 9}}},
                                               {"gear", Variant::array({"era1_epic"})},
                                               {"chest", true}}));
    EXPECT_EQ(shown("Loot_release102_cache_3_0"), 1u) << "the world redraws its bags";

    // No loot row has this id yet, so the refusal comes from the flag that bears the chest's id.
    game->state["flags"]["v11_deep_chest_0"] = true;
    EXPECT_FALSE(L::chest(*world, "v11_deep_chest_0", {0.0f, 0.0f, 0.0f}, "Rare", "Cufăr"));
    game->state["flags"]["v11_deep_chest_1"] = false;
    EXPECT_TRUE(L::chest(*world, "v11_deep_chest_1", {0.0f, 0.0f, 0.0f}, "Common", "Cufăr"))
        << "only a true flag marks an emptied chest";
    EXPECT_FALSE(L::chest(*world, "", {0.0f, 0.0f, 0.0f}, "Common", "Cufăr")) << "a chest needs its id";
    // Two rows remain, the cache and v11_deep_chest_1. The three refused calls added none.
    EXPECT_EQ(game->state["loot"].size(), 2u);
}

TEST_F(LootTest, TheGroundIsTheStaticWorldUnderThePointOrElseTheTerrain) {
    // A slab whose top is at 3 m, around x 40, z 40.
    world->solid({40.0f, 2.5f, 40.0f}, {4.0f, 1.0f, 4.0f}, engine::Color::hex("707070"), false);
    // The expected height comes from the terrain function itself, so these cases hold whatever the
    // terrain's shape is at those points.
    const auto terrain = [&](float x, float z) {
        return static_cast<float>(QNTerrain::surface_height(tree.service<QNTerrainState>(), x, z));
    };
    struct Case {
        const char* name;
        glm::vec3 point;
        float ground;
    };
    // The slab fills the heights 2 to 3 m and x and z from 38 to 42. A point at 2.6 is inside it
    // and still gets the top at 3, so the look down starts somewhat above the point, yet not so
    // high that a point at 1.0 finds the slab over its head. Its reach ends between 29 and 31 m:
    // from 32 the slab is found, from 34 the terrain answers.
    const std::vector<Case> cases = {
        {"on the slab from above", {40.0f, 4.0f, 40.0f}, 3.0f},
        {"just inside the slab's top", {40.5f, 2.6f, 40.0f}, 3.0f},
        {"29 m above the slab", {40.0f, 32.0f, 40.0f}, 3.0f},
        {"31 m above the slab", {40.0f, 34.0f, 40.0f}, terrain(40.0f, 40.0f)},
        {"beside the slab", {46.0f, 4.0f, 40.0f}, terrain(46.0f, 40.0f)},
        {"under the slab", {40.0f, 1.0f, 40.0f}, terrain(40.0f, 40.0f)},
        {"bare terrain", {-120.0f, 30.0f, 75.0f}, terrain(-120.0f, 75.0f)},
    };
    for (const Case& c : cases) {
        const glm::vec3 at = engine::to_vec3(L::ground_position(*world, c.point));
        EXPECT_NEAR(at.y, c.ground, 1e-3f) << c.name;
        // The comparison is exact because only the height may change.
        EXPECT_EQ(at.x, c.point.x) << c.name;
        EXPECT_EQ(at.z, c.point.z) << c.name;
    }
}

TEST_F(LootTest, TintedRowsWearShouldersAndEliteOnesHornsAndTheirMark) {
    struct Case {
        const char* key;
        const char* tint; // "" for none
        bool elite;
    };
    const std::vector<Case> cases = {
        {"alpha_raptor", "b84a3a", true},
        {"dire_wolf", "5b5f6e", false},
        {"heavy_sentinel", "c94f4f", true},
        {"raptor", "", false},
        {"elite", "", false}, // an elite row without a tint keeps its plain looks
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Each creature gets its own id and stands 4 m further along x than the one before. The
        // cast gives null if the spawned node is no QNCreature.
        auto* enemy = dynamic_cast<QNCreature*>(
            world->spawn_creature(c.key, std::string("looks_") + c.key, {x += 4.0f, 0.0f, 12.0f}, -1, true));
        ASSERT_NE(enemy, nullptr);
        const engine::Node3D* rig = enemy->model.rig.get();
        ASSERT_NE(rig, nullptr);
        std::vector<const engine::MeshInstance3D*> shoulders;
        std::vector<const engine::MeshInstance3D*> horns;
        // Only direct children of the rig are looked at, so a shoulder or horn hung deeper in the
        // tree would not be counted.
        for (const auto& part : rig->get_children()) {
            const auto* mesh = dynamic_cast<const engine::MeshInstance3D*>(part.get());
            if (mesh != nullptr && part->name == "VariantShoulder") {
                shoulders.push_back(mesh);
            } else if (mesh != nullptr && part->name == "EliteHorn") {
                horns.push_back(mesh);
            }
        }
        const bool tinted = std::string(c.tint).size() > 0;
        // The counts are asserted, not just expected, because the lines below index both
        // shoulders.
        ASSERT_EQ(shoulders.size(), tinted ? 2u : 0u);
        ASSERT_EQ(horns.size(), tinted && c.elite ? 2u : 0u);
        if (tinted) {
            EXPECT_EQ(shoulders[0]->material_override, QNVisual::mat(engine::Color::hex(c.tint)));
            EXPECT_NEAR(shoulders[0]->position().x, -shoulders[1]->position().x, 1e-6f) << "one at either side";
            // Two shoulders both at x 0 would pass the mirror check above, so this one rules them
            // out.
            EXPECT_NE(shoulders[0]->position().x, 0.0f);
        }
        for (const auto* horn : horns) {
            EXPECT_EQ(horn->material_override, QNVisual::mat(engine::Color::hex("d0b17b")));
        }
        // The mark needs the tint as well as the elite row, as with the horns: the untinted
        // "elite" key has neither.
        EXPECT_EQ(enemy->has_meta("elite"), tinted && c.elite);
    }
}

} // namespace
