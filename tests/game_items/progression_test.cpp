// Era tiers: the ladder of the eras, the tier of an item and whether the player may obtain it, solo and online.
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/variant.h"
#include "game/core/game.h"
#include "game/core/records.h"
#include "game/items/progression.h"
#include "game/online/v9_world.h"
#include "tests/support/game_tree.h"

using engine::Variant;
namespace P = QNProgression;

// Era numbers do not follow the ladder: 0, 3, 1, 4, 2 is the order of rising tiers, with 5 sharing
// tier 2 with 1. A number outside 0 to 5 falls to tier 0, the most restrictive one.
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
    // The maximum is taken over tiers, not era numbers: era 2 gives tier 4, although 3 and 4 are
    // larger numbers.
    EXPECT_EQ(P::unlocked_tier(Variant{{"era", 0}, {"visited", Variant::array({2})}}), 4)
        << "a visit to the Future counts back in the Prehistoric era";
    // The text "2" is not read as a number; if it were, the result would be 4.
    EXPECT_EQ(P::unlocked_tier(Variant{{"era", 0}, {"visited", Variant::array({"2", nullptr, 9})}}), 0)
        << "entries that are no era count for nothing";
    EXPECT_EQ(P::unlocked_tier(Variant::object()), 0);
}

// Supplies a game without a playing world; the tests set era and visited directly and ask what
// that progress opens.
class ProgressionTest : public testing_env::GameTreeTest {
protected:
    // Replaces the visited list and does not add the current era to it, so a case can test
    // standing in an era apart from having visited it.
    void solo_in(int era, std::vector<int> visited) {
        game->state["era"] = era;
        game->state["visited"] = Variant::array();
        for (int v : visited) {
            game->state["visited"].push_back(v);
        }
    }
};

TEST_F(ProgressionTest, ItemTiersComeFromTheGameDataThenTheBuiltInTable) {
    // Gear ids carry their tier as a number, so gear_3_boots_epic gives 3. An id that is not known
    // gives 0, which means the tier alone does not lock it.
    const std::vector<std::pair<std::string, int>> cases = {
        {"gear_3_boots_epic", 3},
        {"gear_0_shield_common", 0},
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
    // Most items open when the unlocked tier reaches their own. Ammunition is tier 3 but opens
    // with the Industrial era, which is tier 2. The revolver stays shut for a player with eras 1,
    // 0 and 3, although era 1 shares the Industrial tier; it takes era 5 itself or a later one
    // such as 4.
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
    auto* world = tree.find<V9World>();
    // Solo progress counts for nothing online: every era was visited.
    solo_in(2, {0, 3, 1, 5, 4, 2});
    const struct {
        const char* name;
        // Not the scale of P::tier: the account counts the Industrial era as a step of its own.
        // Industrial goods open at 3, where P::tier(5) is 2, and Future goods at 5, where
        // P::tier(2) is 4.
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
        // The profile is rewritten for every row, so can_acquire must read it afresh at each call.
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
        // Erased first, so the "missing" row has no bank and no row inherits the one before it.
        game->state.erase("bank");
        if (!c.bank.is_null()) {
            game->state["bank"] = c.bank;
        }
        game->state["temple_spells"] = Variant::array({"aegis"});
        P::ensure(*game);
        // The default of -1 makes a missing coins field fail; with a default of 0 it would pass as
        // a repaired one.
        EXPECT_EQ(engine::int_field(game->state["bank"], "coins", -1), engine::int_field(c.expected, "coins"))
            << c.name;
        EXPECT_EQ(game->state["bank"]["items"], c.expected["items"]) << c.name;
        EXPECT_EQ(game->state["temple_spells"], Variant::array({"aegis"})) << c.name;
    }
}

TEST(LootWeapon, TheIndustrialFirearmsThereAndTheTiersLootLineElsewhere) {
    // Outside the Industrial era the id is built from the tier and not the era: era 4 is tier 3
    // and gives era3_legendary, and the unknown era 9 gives era0_rare. In the Industrial era a
    // rarity without a firearm of its own, here Mythic, gets the Rare one.
    const struct {
        int64_t era;
        const char* rarity;
        const char* weapon;
    } cases[] = {
        {5, "Common", "v25_revolver"},    {5, "Rare", "v25_lever_rifle"},
        {5, "Epic", "v25_crank_gun"},     {5, "Legendary", "v25_double_barrel"},
        {5, "Mythic", "v25_lever_rifle"}, {4, "Legendary", "era3_legendary"},
        {1, "Epic", "era2_epic"},         {0, "Rare", "era0_rare"},
        {2, "Common", "era4_common"},     {3, "Legendary", "era1_legendary"},
        {9, "Rare", "era0_rare"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(P::loot_weapon(c.era, c.rarity), c.weapon) << "era " << c.era << " " << c.rarity;
    }
}

TEST_F(ProgressionTest, EveryLootWeaponIsAWeaponOfTheGameDataOfItsErasTier) {
    // Six eras by four rarities, 24 ids in all, so a name the function can form but the data lacks
    // shows up here.
    for (int64_t era = 0; era <= 5; ++era) {
        for (const char* rarity : {"Common", "Rare", "Epic", "Legendary"}) {
            const std::string id = P::loot_weapon(era, rarity);
            const Variant& row = engine::field(game->data["weapons"], id);
            // Fatal, because the tier and rarity checks below mean nothing without a row.
            ASSERT_TRUE(row.is_object()) << id;
            EXPECT_EQ(P::item_tier(*game, id), P::tier(era)) << id;
            EXPECT_EQ(engine::text_field(row, "rarity"), rarity) << id;
        }
    }
}

TEST_F(ProgressionTest, ALabelNamesTheRowsTierOrTheIndustrialEraAndItsRarity) {
    // Two rows made for the gaps: one has no rarity and the other has values out of range.
    game->data["weapons"]["plain_rod"] = Variant{{"name", "Băț"}, {"tier", 3}};
    game->data["armors"]["odd_vest"] = Variant{{"name", "Vestă"}, {"tier", 77}, {"rarity", 5}};
    // plain_rod has no rarity and reads as Common. odd_vest has tier 77, which is held to the
    // highest, and a number for rarity, which also reads as Common. gear_3_boots_epic gets the
    // label of an unknown id, although item_tier gives it 3.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"era2_epic", "Medieval • Epic"},      {"v25_revolver", "Industrială • Common"},
        {"knight", "Medieval • Rare"},         {"era4_legendary", "Viitor • Legendary"},
        {"plain_rod", "Prezent • Common"},     {"odd_vest", "Viitor • Common"},
        {"no_such_item", "Jurassic • Common"}, {"gear_3_boots_epic", "Jurassic • Common"},
    };
    for (const auto& [id, text] : cases) {
        EXPECT_EQ(P::label(*game, id), text) << id;
    }
}

TEST_F(ProgressionTest, ARowIsCleanedForTheTierOfItsEra) {
    // Holds gear of tiers 0, 4, 1, 0 and 2 with a bare number among them, so each era keeps a
    // different part; the number is dropped everywhere.
    const Variant mixed_gear =
        Variant::array({"axe", "laser", "gear_1_boots_rare", "gear_0_boots_rare", 7, "crossbow"});
    // The same idea for items: wood and crystal pass in every era, blade needs tier 1, ammo tier 3
    // and cell tier 4.
    const Variant mixed_items{{"wood", 5}, {"cell", 18}, {"ammo", 16}, {"blade", 1}, {"crystal", 3}};
    // Entries above the era's tier are removed and the order of the rest is kept. For Rare, Epic
    // and Legendary the era's loot weapon is then added at the end; Common and Mythic get none.
    // Ammo goes from an Industrial row, because that era is tier 2, and stays in a Present one.
    const struct {
        const char* name;
        Variant era; // null: the row names none
        const char* rarity;
        Variant gear;
        Variant items;
    } cases[] = {
        {"Prehistoric Common",
         0,
         "Common",
         Variant::array({"axe", "gear_0_boots_rare"}),
         {{"wood", 5}, {"crystal", 3}}},
        {"Prehistoric Mythic",
         0,
         "Mythic",
         Variant::array({"axe", "gear_0_boots_rare"}),
         {{"wood", 5}, {"crystal", 3}}},
        {"Prehistoric Rare",
         0,
         "Rare",
         Variant::array({"axe", "gear_0_boots_rare", "era0_rare"}),
         {{"wood", 5}, {"crystal", 3}}},
        {"Ancient Epic",
         3,
         "Epic",
         Variant::array({"axe", "gear_1_boots_rare", "gear_0_boots_rare", "era1_epic"}),
         {{"wood", 5}, {"blade", 1}, {"crystal", 3}}},
        {"Industrial Legendary",
         5,
         "Legendary",
         Variant::array({"axe", "gear_1_boots_rare", "gear_0_boots_rare", "crossbow", "v25_double_barrel"}),
         {{"wood", 5}, {"blade", 1}, {"crystal", 3}}},
        {"Present Legendary",
         4,
         "Legendary",
         Variant::array({"axe", "gear_1_boots_rare", "gear_0_boots_rare", "crossbow", "era3_legendary"}),
         {{"wood", 5}, {"ammo", 16}, {"blade", 1}, {"crystal", 3}}},
        {"Future Rare", 2, "Rare",
         Variant::array({"axe", "laser", "gear_1_boots_rare", "gear_0_boots_rare", "crossbow", "era4_rare"}),
         mixed_items},
        {"no era: the current one (Ancient)",
         Variant(),
         "Common",
         Variant::array({"axe", "gear_1_boots_rare", "gear_0_boots_rare"}),
         {{"wood", 5}, {"blade", 1}, {"crystal", 3}}},
        {"an era of text reads as none of the eras",
         "2",
         "Rare",
         Variant::array({"axe", "gear_0_boots_rare", "era0_rare"}),
         {{"wood", 5}, {"crystal", 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The current era is Ancient, tier 1. It matters only when the row names no era; the text
        // era "2" gives tier 0 and not this one.
        solo_in(3, {0});
        // normalize_drop changes the row in place, so each case builds its own.
        Variant row{{"id", "bag"}, {"rarity", c.rarity}, {"items", mixed_items}, {"gear", mixed_gear}};
        if (!c.era.is_null()) {
            row["era"] = c.era;
        }
        P::normalize_drop(*game, row);
        EXPECT_EQ(row["gear"], c.gear);
        EXPECT_EQ(row["items"], c.items);
        // The second pass must not add the loot weapon again or remove it, so cleaning a row
        // repeatedly does no harm.
        P::normalize_drop(*game, row);
        EXPECT_EQ(row["gear"], c.gear) << "a clean row stays as it is";
    }
}

TEST_F(ProgressionTest, ARowOfTheWrongShapeIsCleanedToTheRightOne) {
    solo_in(0, {});
    // A list of items and a map of gear are replaced by empty ones of the right kind and not
    // converted. The rarity is a number, so no loot weapon is added and the gear stays empty.
    Variant row{{"era", 0}, {"rarity", 4}, {"items", Variant::array({"cell"})}, {"gear", {{"a", "axe"}}}};
    P::normalize_drop(*game, row);
    EXPECT_EQ(row["items"], Variant::object());
    EXPECT_EQ(row["gear"], Variant::array());
    // A value that is no record is left untouched, so the caller gets back exactly what it passed.
    Variant not_a_row = Variant::array({1, 2});
    P::normalize_drop(*game, not_a_row);
    EXPECT_EQ(not_a_row, Variant::array({1, 2}));
}

TEST_F(ProgressionTest, AGrantGivesTheWeaponOrTheCurrentErasRareLootWeaponOnce) {
    // A locked weapon is swapped for the Rare loot weapon of the current era, whatever its own
    // rarity: laser in era 4 gives era3_rare, and era3_epic in the Industrial era gives
    // v25_lever_rifle. The function returns the id that was really granted.
    const struct {
        const char* name;
        int era;
        std::vector<int> visited;
        const char* id;
        const char* granted;
    } cases[] = {
        {"an open weapon", 0, {0}, "bow", "bow"},
        {"a weapon of an era not yet open", 0, {0}, "mace", "era0_rare"},
        {"a Future weapon in the Present", 4, {0, 3, 1, 5}, "laser", "era3_rare"},
        {"a locked weapon in the Industrial era", 5, {0, 3, 1}, "era3_epic", "v25_lever_rifle"},
        {"an Industrial firearm after a later era", 0, {4}, "v25_revolver", "v25_revolver"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        solo_in(c.era, c.visited);
        game->state["weapons"] = Variant::array({"sword"});
        EXPECT_EQ(P::grant_weapon(*game, c.id), c.granted);
        // A repeated grant returns the same id but adds nothing, which the list of two below
        // confirms.
        EXPECT_EQ(P::grant_weapon(*game, c.id), c.granted);
        EXPECT_EQ(game->state["weapons"], Variant::array({"sword", c.granted})) << "granted once";
    }
    // A weapon list of the wrong kind is replaced by a new one that holds just the granted weapon.
    game->state["weapons"] = "broken";
    EXPECT_EQ(P::grant_weapon(*game, "sword"), "sword");
    EXPECT_EQ(game->state["weapons"], Variant::array({"sword"}));
}

// Runs transfers in a playing world, comparing four balances: coins and wood, in hand and in the
// bank.
class BankTest : public testing_env::PlayingWorldTest {
protected:
    // Sets all four balances at once and replaces the whole bank, so nothing from an earlier row
    // remains in it.
    void hold(int64_t coins, int64_t banked_coins, int64_t wood, int64_t banked_wood) {
        game->state["coins"] = coins;
        game->state["inventory"]["wood"] = wood;
        game->state["bank"] = Variant{{"coins", banked_coins}, {"items", {{"wood", banked_wood}}}};
    }
    int64_t coins() { return engine::int_field(game->state, "coins"); }
    int64_t banked_coins() { return engine::int_field(game->state["bank"], "coins"); }
    int64_t wood() { return engine::int_field(game->state["inventory"], "wood"); }
    int64_t banked_wood() { return engine::int_field(game->state["bank"]["items"], "wood"); }
};

TEST_F(BankTest, ATransferMovesTheWholeAmountOrNothing) {
    // Both ends of each limit are tried. A stack holds 9999, so 4 wood fit on 9995 and 5 do not,
    // and nothing is moved in part. Coins in hand stop at records::MAX_COINS: from 100 below it,
    // 100 can be withdrawn and 101 cannot. Zero and negative amounts are refused in either
    // direction.
    const struct {
        const char* name;
        int64_t coins, banked_coins, wood, banked_wood;
        const char* id;
        int64_t amount;
        bool deposit;
        bool moved;
    } cases[] = {
        {"10 coins with 9 held", 9, 0, 0, 0, "coins", 10, true, false},
        {"9 coins with 9 held", 9, 0, 0, 0, "coins", 9, true, true},
        {"coins into a rich bank", 5, 900'000'000'000, 0, 0, "coins", 5, true, true},
        {"withdraw what the bank holds", 0, 100, 0, 0, "coins", 100, false, true},
        {"withdraw more than it holds", 0, 99, 0, 0, "coins", 100, false, false},
        {"withdraw up to the coin cap", records::MAX_COINS - 100, 500, 0, 0, "coins", 100, false, true},
        {"withdraw past the coin cap", records::MAX_COINS - 100, 500, 0, 0, "coins", 101, false, false},
        {"5 wood into a stack of 9995", 0, 0, 20, 9995, "wood", 5, true, false},
        {"4 wood into a stack of 9995", 0, 0, 20, 9995, "wood", 4, true, true},
        {"more wood than held", 0, 0, 3, 0, "wood", 4, true, false},
        {"withdraw wood into a full backpack", 0, 0, 9999, 5, "wood", 1, false, false},
        {"withdraw wood", 0, 0, 9990, 5, "wood", 5, false, true},
        {"nothing", 50, 50, 50, 50, "coins", 0, true, false},
        {"a negative amount", 50, 50, 50, 50, "wood", -5, false, false},
        {"not an item of the game", 50, 50, 50, 50, "no_such_item", 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hold(c.coins, c.banked_coins, c.wood, c.banked_wood);
        const int before = changes;
        EXPECT_EQ(P::bank_transfer(*game, c.id, c.amount, c.deposit), c.moved);
        const bool is_coins = std::string(c.id) == "coins";
        // Signed from the bank's side: a deposit of 4 is +4 and a withdrawal of 4 is -4. What the
        // bank gains the player loses, so one number serves all four checks, and a refusal makes
        // it 0.
        const int64_t moved = c.moved ? (c.deposit ? c.amount : -c.amount) : 0;
        EXPECT_EQ(coins(), c.coins - (is_coins ? moved : 0));
        EXPECT_EQ(banked_coins(), c.banked_coins + (is_coins ? moved : 0));
        EXPECT_EQ(wood(), c.wood - (is_coins ? 0 : moved));
        EXPECT_EQ(banked_wood(), c.banked_wood + (is_coins ? 0 : moved));
        // A change is announced when something moved and not for a refusal, so listeners are not
        // woken for nothing.
        EXPECT_EQ(changes > before, c.moved);
    }
}

TEST_F(BankTest, ATransferIsSavedAtOnce) {
    hold(40, 0, 0, 0);
    // Without this, a save made earlier would let the last check pass whatever the transfer did.
    ASSERT_FALSE(game->has_save());
    ASSERT_TRUE(P::bank_transfer(*game, "coins", 10, true));
    EXPECT_TRUE(game->has_save());
}

TEST_F(BankTest, TheBankRefusesOnline) {
    // Both transfers below would succeed solo with these amounts, so the refusal comes from being
    // online.
    hold(40, 0, 5, 0);
    ASSERT_NO_FATAL_FAILURE(go_online());
    EXPECT_FALSE(P::bank_transfer(*game, "coins", 10, true));
    EXPECT_FALSE(P::bank_transfer(*game, "wood", 1, true));
    EXPECT_EQ(coins(), 40);
    EXPECT_EQ(wood(), 5);
    EXPECT_EQ(banked_coins(), 0);
}

TEST_F(BankTest, BrokenBankRowsAreRepairedAndReadWithinBounds) {
    game->state["coins"] = 30;
    game->state["bank"] = "broken";
    EXPECT_TRUE(P::bank_transfer(*game, "coins", 30, true));
    // The extra parentheses keep the preprocessor from splitting the braced value at its commas.
    EXPECT_EQ(game->state["bank"], (Variant{{"coins", 30}, {"items", Variant::object()}}));

    game->state["coins"] = 30;
    game->state["bank"] = Variant{{"coins", 1e300}, {"items", {{"wood", "lots"}, {"stone", -7}}}};
    EXPECT_TRUE(P::bank_transfer(*game, "coins", 30, true));
    // 1e300 is read as the largest int64, and adding 30 stays there; a plain addition would
    // overflow.
    EXPECT_EQ(banked_coins(), std::numeric_limits<int64_t>::max()) << "the bank's coins saturate";
    EXPECT_FALSE(P::bank_transfer(*game, "wood", 1, false)) << "an unreadable stack holds nothing";
    EXPECT_FALSE(P::bank_transfer(*game, "stone", 1, false));
    game->state["inventory"]["stone"] = 2;
    // The banked -7 counts as an empty stack, so depositing 2 gives 2 and not -5.
    EXPECT_TRUE(P::bank_transfer(*game, "stone", 2, true));
    EXPECT_EQ(game->state["bank"]["items"]["stone"], 2);
}
