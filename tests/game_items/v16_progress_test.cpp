// Equipment drops: the chance and rarity of a piece in a solo enemy's bag from the injected draws, the spider
// queen's certain Mythic drop and crystals, and taking dropped pieces into the gear (or coins for an owned one).
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/game.h"
#include "game/core/records.h"
#include "game/creatures/creature.h"
#include "game/items/v16_progress.h"
#include "tests/support/game_tree.h"

using engine::Variant;
namespace P = QNV16Progress;

namespace {

// Hands out the draws in order; a draw past the end fails the test.
P::Uniform draws(std::vector<double> values) {
    // The closure holds the list through a shared_ptr, so copies of it take from the same queue
    // and a value used through one copy is gone for the others.
    auto left = std::make_shared<std::vector<double>>(std::move(values));
    return [left] {
        if (left->empty()) {
            // ADD_FAILURE marks the test failed without stopping it, so a number still has to be
            // returned for gear_drop to finish its call.
            ADD_FAILURE() << "a draw more than expected";
            return 0.5;
        }
        const double u = left->front();
        left->erase(left->begin());
        return u;
    };
}

class GearDropTest : public testing_env::GameTreeTest {
protected:
    QNCreature enemy;

    void SetUp() override {
        // The base set-up has to succeed before a test touches game; the macro leaves SetUp at
        // once if it failed fatally.
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        enemy.id = "wolf_7";
        // A damage above zero makes the wolf able to drop gear; the last test of this fixture
        // changes only this field to rule drops out.
        enemy.defn = Variant{{"damage", 8.0}};
    }
    // Built anew on each call, so a test can change its row and still compare with a fresh bag.
    // The axe shows that a drop is appended after existing gear.
    static Variant bag() {
        return Variant{
            {"id", "wolf_7"}, {"rarity", "Common"}, {"items", {{"hide", 3}}}, {"gear", Variant::array({"axe"})}};
    }
};

TEST_F(GearDropTest, ADrawWithinTheChanceAddsAPieceOfTheErasTierWhoseRarityTheBagTakes) {
    struct Case {
        const char* name;
        int era;
        // The number of values matters too: the first case supplies only the chance, so asking for
        // a rarity after a failed chance would fail it.
        std::vector<double> draws; // chance, rarity, slot
        const char* piece;         // nullptr: no piece
        const char* rarity;
    };
    // Together the cases fix one ladder for the rarity draw: Legendary below 0.025, Mythic below
    // 0.10, Epic below 0.36, otherwise Rare. The slot is the draw times seven, rounded down: 3.5 /
    // 7.0 gives index 3, elbows, and 1.0 is held to the last index, shield. Tiers do not rise with
    // the era number: eras 0 to 5 give tiers 0, 2, 4, 1, 3, 2.
    const std::vector<Case> cases = {
        {"above the chance", 0, {0.3201}, nullptr, "Common"},
        {"at the chance, a Rare", 0, {0.32, 0.36, 0.0}, "gear_0_boots_rare", "Rare"},
        {"an Epic just below 0.36", 3, {0.0, 0.3599, 0.99}, "gear_1_shield_epic", "Epic"},
        {"a Mythic just below 0.10", 1, {0.1, 0.0999, 3.5 / 7.0}, "gear_2_elbows_mythic", "Mythic"},
        {"an Epic at 0.10", 4, {0.1, 0.1, 0.2}, "gear_3_pants_epic", "Epic"},
        {"a Legendary just below 0.025", 2, {0.05, 0.0249, 0.8}, "gear_4_helmet_legendary", "Legendary"},
        {"the Industrial era's tier", 5, {0.05, 0.5, 2.5 / 7.0}, "gear_2_torso_rare", "Rare"},
        {"draws out of range are held inside", 0, {-3.0, 7.0, 1.0}, "gear_0_shield_rare", "Rare"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->state["era"] = c.era;
        Variant row = bag();
        P::gear_drop(*game, enemy, row, draws(c.draws));
        Variant gear = Variant::array({"axe"});
        if (c.piece != nullptr) {
            gear.push_back(c.piece);
        }
        EXPECT_EQ(row["gear"], gear);
        EXPECT_EQ(row["rarity"], c.rarity);
        EXPECT_EQ(row["items"], (Variant{{"hide", 3}})) << "only the queen adds items";
    }
}

TEST_F(GearDropTest, APieceTheBagHoldsIsNotAddedTwice) {
    Variant row = bag();
    row["gear"] = Variant::array({"gear_0_boots_epic"});
    // Rarity draw 0.2 is an Epic and slot draw 0.0 is boots, the very piece already held. The list
    // stays as it was, yet the bag's rarity still rises from Common to Epic.
    P::gear_drop(*game, enemy, row, draws({0.0, 0.2, 0.0}));
    EXPECT_EQ(row["gear"], Variant::array({"gear_0_boots_epic"}));
    EXPECT_EQ(row["rarity"], "Epic");
}

TEST_F(GearDropTest, TheSpiderQueenAlwaysDropsAMythicPieceAndHerCrystals) {
    enemy.id = "v16_spider_queen";
    game->state["era"] = 1;
    // One value serves every draw. 0.5 and 0.99 would miss the ordinary 0.32 chance and the Mythic
    // range, so passing shows that neither applies to the queen.
    for (const double u : {0.0, 0.5, 0.99}) {
        SCOPED_TRACE(u);
        Variant row = bag();
        row["rarity"] = "Legendary";
        // The two stacks behave differently: crystal gains 12 (14 + 12 = 26), while crystal_green
        // goes from 40 to 6 instead of growing.
        row["items"] = {{"crystal", 14}, {"crystal_green", 40}};
        P::gear_drop(*game, enemy, row, [u] { return u; });
        ASSERT_EQ(row["gear"].size(), 2u);
        EXPECT_TRUE(row["gear"][1].get<std::string>().starts_with("gear_2_")) << row["gear"];
        EXPECT_TRUE(row["gear"][1].get<std::string>().ends_with("_mythic")) << row["gear"];
        EXPECT_EQ(row["rarity"], "Mythic");
        EXPECT_EQ(row["items"], (Variant{{"crystal", 26}, {"crystal_green", 6}}));
    }
    Variant full = bag();
    // Five short of the cap, a gain of 12 would overshoot by 7.
    full["items"] = {{"crystal", records::MAX_ITEM_COUNT - 5}};
    P::gear_drop(*game, enemy, full, [] { return 0.5; });
    EXPECT_EQ(full["items"]["crystal"], records::MAX_ITEM_COUNT) << "the crystals stop at the stack cap";
}

TEST_F(GearDropTest, NothingDropsOnlineOrFromACreatureThatDealsNoDamage) {
    Variant row = bag();
    // Zero, negative, text and null damage all count as none; the string "9" is not read as a
    // number. The empty draw list also proves that the refusal comes before the first draw.
    for (const Variant& damage : {Variant(0.0), Variant(-4.0), Variant("9"), Variant()}) {
        enemy.defn = Variant{{"damage", damage}};
        P::gear_drop(*game, enemy, row, draws({}));
    }
    // Damage is made valid again so that being online is the only reason left for no drop, even
    // for the queen.
    enemy.defn = Variant{{"damage", 8.0}};
    ASSERT_NO_FATAL_FAILURE(go_online());
    enemy.id = "v16_spider_queen";
    P::gear_drop(*game, enemy, row, draws({}));
    // The same row went through all five calls, so this one comparison catches a change made by
    // any of them.
    EXPECT_EQ(row, bag());
}

class ReceiveTest : public testing_env::GameTreeTest {
protected:
    int64_t coins() { return engine::int_field(game->state, "coins"); }
    int64_t received() { return engine::int_field(game->state["v16_stats"], "gear_drops"); }
};

TEST_F(ReceiveTest, ANewPieceJoinsTheGearAndAnOwnedOneIsPaidForByItsTier) {
    struct Case {
        const char* name;
        const char* id;
        // Null is kept apart from level 0, because a newly received piece is itself stored at
        // level 0.
        Variant owned; // the piece's level before, null for not owned
        int64_t coins_added;
        Variant level_after;
    };
    // The payment is 20 coins plus 15 per tier: tier 3 gives 20 + 45 = 65 and tier 4 gives 80. The
    // owned piece's level stays unchanged.
    const std::vector<Case> cases = {
        {"a new piece", "gear_2_gloves_epic", Variant(), 0, 0},
        {"an owned tier-0 piece", "gear_0_boots_rare", 1, 20, 1},
        {"an owned tier-3 piece", "gear_3_helmet_legendary", 2, 65, 2},
        {"an owned tier-4 piece", "gear_4_shield_mythic", 3, 80, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->state["coins"] = 100;
        game->state["v16_stats"]["gear_drops"] = 4;
        // Emptied for each case, so that only the piece set below counts as owned.
        game->state["v15_gear"] = Variant::object();
        if (!c.owned.is_null()) {
            game->state["v15_gear"][c.id] = c.owned;
        }
        EXPECT_TRUE(P::receive(*game, c.id));
        EXPECT_EQ(coins(), 100 + c.coins_added);
        EXPECT_EQ(game->state["v15_gear"][c.id], c.level_after);
        EXPECT_EQ(received(), 5) << "every piece received counts";
    }
}

TEST_F(ReceiveTest, AnIdThatIsNoPieceIsRefusedAndCountsNothing) {
    // The rarity part is case-sensitive, and tier 5 lies beyond the highest tier, 4.
    for (const char* id : {"axe", "gear_0_boots_Rare", "gear_5_boots_rare", ""}) {
        EXPECT_FALSE(P::receive(*game, id)) << id;
    }
    EXPECT_EQ(received(), 0);
    EXPECT_EQ(game->state["v15_gear"].size(), 7u) << "only the seven starting pieces";
}

TEST_F(ReceiveTest, BrokenSaveKeysAreRepairedAndCountsStayBounded) {
    // A missing gear key is refilled with the starting pieces before the new one joins, hence
    // eight entries below.
    game->state.erase("v15_gear");
    game->state["v16_stats"] = "broken";
    EXPECT_TRUE(P::receive(*game, "gear_1_pants_common"));
    EXPECT_EQ(game->state["v15_gear"]["gear_1_pants_common"], 0);
    EXPECT_EQ(game->state["v15_gear"].size(), 8u) << "the seven starting pieces and the received one";
    EXPECT_EQ(received(), 1);

    // The piece is owned since the call above, so this receipt pays coins, and the sum is held at
    // the cap with only 10 to spare.
    game->state["coins"] = records::MAX_COINS - 10;
    game->state["v16_stats"]["gear_drops"] = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(P::receive(*game, "gear_1_pants_common"));
    EXPECT_EQ(coins(), records::MAX_COINS);
    EXPECT_EQ(received(), 1) << "an unreadable counter starts again";
    game->state["v16_stats"]["gear_drops"] = records::MAX_COUNTER;
    EXPECT_TRUE(P::receive(*game, "gear_1_pants_common"));
    EXPECT_EQ(received(), records::MAX_COUNTER);
}

} // namespace
