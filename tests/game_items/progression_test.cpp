// Era tiers: the ladder of the eras, the tier of an item and whether the player may obtain it, solo and online.
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/variant.h"
#include "game/core/game.h"
#include "game/items/progression.h"
#include "game/online/v9_world.h"
#include "tests/support/game_tree.h"

using engine::Variant;
namespace P = QNProgression;

TEST(EraTier, TheLadderByEraWithIndustrialBesideMedieval) {
    const std::vector<std::pair<int64_t, int>> cases = {{0, 0}, {3, 1},  {1, 2}, {5, 2}, {4, 3},
                                                        {2, 4}, {-1, 0}, {6, 0}, {99, 0}};
    for (const auto& [era, tier] : cases) {
        EXPECT_EQ(P::tier(era), tier) << "era " << era;
    }
}

TEST(EraTier, TheUnlockedTierIsTheBestOfTheCurrentAndVisitedEras) {
    EXPECT_EQ(P::unlocked_tier(Variant{{"era", 0}, {"visited", Variant::array({3, 4})}}), 3);
    EXPECT_EQ(P::unlocked_tier(Variant{{"era", 2}, {"visited", Variant::array({0})}}), 4);
    EXPECT_EQ(P::unlocked_tier(Variant{{"era", 0}, {"visited", Variant::array({"2", nullptr, 9})}}), 0)
        << "entries that are no era count for nothing";
    EXPECT_EQ(P::unlocked_tier(Variant::object()), 0);
}

class ProgressionTest : public testing_env::GameTreeTest {
protected:
    void solo_in(int era, std::vector<int> visited) {
        game->state["era"] = era;
        game->state["visited"] = Variant::array();
        for (int v : visited) {
            game->state["visited"].push_back(v);
        }
    }
};

TEST_F(ProgressionTest, ItemTiersComeFromTheGameDataThenTheBuiltInTable) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"gear_3_boots_Epic", 3},
        {"gear_0_shield_Common", 0},
        {"sword", 0},
        {"mace", 1},
        {"laser", 4},
        {"bronze", 1},
        {"exo_armor", 4},
        {"blade", 1},
        {"fury", 2},
        {"ammo", 3},
        {"cell", 4},
        {"helmet", 4},
        {"no_such_item", 0},
    };
    for (const auto& [id, tier] : cases) {
        EXPECT_EQ(P::item_tier(*game, id), tier) << id;
    }
}

TEST_F(ProgressionTest, SoloAnItemOpensWithItsEraTier) {
    const struct {
        const char* name;
        int era;
        std::vector<int> visited;
        const char* id;
        bool open;
    } cases[] = {
        {"tier 0 weapon from the start", 0, {0}, "sword", true},
        {"Ancient weapon before the Ancient era", 0, {0}, "mace", false},
        {"Ancient weapon once the Ancient era was visited", 0, {0, 3}, "mace", true},
        {"Ancient weapon while standing in the Ancient era", 3, {}, "mace", true},
        {"Future armour in the Present", 4, {0, 3, 1, 5}, "exo_armor", false},
        {"ammunition in the Industrial era despite its tier", 5, {}, "ammo", true},
        {"ammunition after the Industrial era was visited", 0, {5}, "ammo", true},
        {"ammunition before the Industrial era", 1, {0, 3}, "ammo", false},
        {"Industrial firearm before its era was visited", 1, {0, 3, 1}, "v25_revolver", false},
        {"Industrial firearm once its era was visited", 0, {5}, "v25_revolver", true},
        {"Industrial firearm once a later era was visited", 0, {4}, "v25_revolver", true},
        {"Future firearm after the Present only", 0, {4}, "v25_ion_repeater", false},
        {"Future firearm after the Future", 0, {2}, "v25_ion_repeater", true},
    };
    for (const auto& c : cases) {
        solo_in(c.era, c.visited);
        EXPECT_EQ(P::can_acquire(*game, c.id), c.open) << c.name;
    }
}

TEST_F(ProgressionTest, OnlineTheAccountsEraAccessDecidesFirearmsAndAmmunition) {
    ASSERT_NO_FATAL_FAILURE(go_online());
    auto* world = tree.autoload<V9World>();
    // Solo progress counts for nothing online: every era was visited.
    solo_in(2, {0, 3, 1, 5, 4, 2});
    const struct {
        const char* name;
        int account_tier;
        const char* id;
        bool open;
    } cases[] = {
        {"Industrial firearm below the Industrial tier", 2, "v25_revolver", false},
        {"Industrial firearm at the Industrial tier", 3, "v25_revolver", true},
        {"ammunition below the Industrial tier", 2, "ammo", false},
        {"ammunition at the Industrial tier", 3, "ammo", true},
        {"energy cells below the Future tier", 4, "cell", false},
        {"energy cells at the Future tier", 5, "cell", true},
    };
    for (const auto& c : cases) {
        world->profile["v20_progress"] = Variant{{"tier", c.account_tier}};
        EXPECT_EQ(P::can_acquire(*game, c.id), c.open) << c.name;
    }
}

TEST_F(ProgressionTest, TheBankIsRepairedWithoutLosingWhatItHolds) {
    const Variant potions{{"potion", 2}};
    const struct {
        const char* name;
        Variant bank;
        Variant expected;
    } cases[] = {
        {"missing", Variant(), Variant{{"coins", 0}, {"items", Variant::object()}}},
        {"not a record", Variant::array({5}), Variant{{"coins", 0}, {"items", Variant::object()}}},
        {"negative coins", Variant{{"coins", -40}, {"items", potions}}, Variant{{"coins", 0}, {"items", potions}}},
        {"coins as text", Variant{{"coins", "9"}, {"items", potions}}, Variant{{"coins", 0}, {"items", potions}}},
        {"coins not finite", Variant{{"coins", std::numeric_limits<double>::quiet_NaN()}, {"items", potions}},
         Variant{{"coins", 0}, {"items", potions}}},
        {"items missing", Variant{{"coins", 12}}, Variant{{"coins", 12}, {"items", Variant::object()}}},
        {"sound", Variant{{"coins", 12}, {"items", potions}}, Variant{{"coins", 12}, {"items", potions}}},
    };
    for (const auto& c : cases) {
        game->state.erase("bank");
        if (!c.bank.is_null()) {
            game->state["bank"] = c.bank;
        }
        game->state["temple_spells"] = Variant::array({"aegis"});
        P::ensure(*game);
        EXPECT_EQ(engine::int_field(game->state["bank"], "coins", -1), engine::int_field(c.expected, "coins"))
            << c.name;
        EXPECT_EQ(game->state["bank"]["items"], c.expected["items"]) << c.name;
        EXPECT_EQ(game->state["temple_spells"], Variant::array({"aegis"})) << c.name;
    }
}
