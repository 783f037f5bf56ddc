// Equipment: the catalogue's rows and their order, protection of a piece and of a worn set, shield efficiency,
// costs, the repair of a solo save, and the solo craft, upgrade, equip and mentor grant.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/arena/v10_arena_standin.h"
#include "game/core/game.h"
#include "game/items/v15_equipment.h"
#include "game/items/v22_gear.h"
#include "tests/support/game_tree.h"

using engine::Variant;
namespace E = QNV15Equipment;

namespace {

// The whole worn set of one kind of piece: {slot: id(slot)}, each owned at the level.
template <typename Id> Variant wearing(Id id, int level) {
    // The callable receives each slot and returns the piece for it, so one helper serves any
    // naming scheme. The record uses the account keys "gear" (piece to level) and "equipped" (slot
    // to piece), the pair read through E::ACCOUNT; a solo save keeps the same data under
    // "v15_gear" and "v15_equipped". Both maps must be filled, because a worn piece that is not
    // owned protects nothing.
    Variant record{{"gear", Variant::object()}, {"equipped", Variant::object()}};
    for (const std::string_view slot : E::SLOTS) {
        const std::string piece = id(slot);
        record["gear"][piece] = level;
        record["equipped"][std::string(slot)] = piece;
    }
    return record;
}

// At level 3 this set protects 0.734 in total, the figure the tests below start from. Its torso
// alone gives 0.34 * 0.734 = 0.24956.
Variant tier4_legendary(int level) {
    return wearing([](std::string_view slot) { return E::item_id(4, slot, "Legendary"); }, level);
}

// The set number is part of the id, so astral(90, 3) wears "gear_v61_90_boots" and its six
// companions, all at level 3.
Variant astral(int set, int level) {
    return wearing([set](std::string_view slot) { return "gear_v61_" + std::to_string(set) + "_" + std::string(slot); },
                   level);
}

TEST(EquipmentCatalogueTest, HoldsEveryRowOnceWithItsIdInTheOrderOfItsSets) {
    const Variant& catalog = E::catalog();
    // The total is the sum of the sets: 7 slots * 5 tiers * 5 rarities = 175 rows, then 14, 2, 2,
    // 1 and 2 rows, then 7 * 5 = 35 and 7 * 6 = 42, which makes 273. An assertion is needed here
    // because the order check further down indexes up to 272 and must not run on a shorter list.
    ASSERT_EQ(catalog.size(), 273u);
    std::vector<std::string> order;
    std::set<std::string> names;
    // Iteration order is part of what is tested: the ids are collected as the catalogue yields
    // them and compared by position afterwards. A new row inside an earlier set therefore shifts
    // the start of every later set in the table.
    for (const auto& [id, row] : catalog.items()) {
        SCOPED_TRACE(id);
        order.push_back(id);
        EXPECT_EQ(engine::text_field(row, "id"), id);
        EXPECT_GE(E::slot_index(engine::text_field(row, "slot")), 0);
        EXPECT_GE(E::rarity_index(engine::text_field(row, "rarity")), 0);
        EXPECT_TRUE(row["tier"].is_number_integer());
        EXPECT_GE(row["tier"].get<int>(), 0);
        EXPECT_LE(row["tier"].get<int>(), 4);
        EXPECT_FALSE(engine::text_field(row, "name").empty());
    }
    // The first row of each set, where it stands.
    const std::vector<std::pair<size_t, std::string>> firsts = {
        {0, "gear_0_boots_common"},         {174, "gear_4_shield_legendary"},   {175, "gear_v22_boots_epic"},
        {189, "gear_v23_torso_mythic"},     {191, "gear_v25_sky_torso_mythic"}, {193, "gear_v38_temporal_torso"},
        {194, "gear_v52_floodguard_torso"}, {196, "gear_v61_50_boots"},         {231, "gear_v83_40_boots"},
        {272, "gear_v83_90_shield"},
    };
    // The differences between the positions give the set sizes. For example 189 - 175 = 14 is
    // seven slots in two rarities, and 231 - 196 = 35 is seven slots in five level sets.
    for (const auto& [at, id] : firsts) {
        EXPECT_EQ(order[at], id) << at;
    }
}

TEST(EquipmentCatalogueTest, RowsCarryTheirNamesAndTheFieldsOfTheirSet) {
    struct Case {
        const char* id;
        Variant fields;
    };
    // Each case lists just the fields it cares about, and the loop compares those alone, so a row
    // may carry more than is written here. The v83 row has both "v61" and "v83_siege" set, so code
    // that tests "v61" also takes in the v83 rows.
    const std::vector<Case> cases = {
        {"gear_2_helmet_epic", {{"slot", "helmet"}, {"tier", 2}, {"rarity", "Epic"}, {"name", "Coif • oțel"}}},
        {"gear_2_helmet_legendary", {{"rarity", "Legendary"}, {"name", "Coif • oțel • Moștenire"}}},
        {"gear_0_boots_common", {{"name", "Încălțăminte • piele"}}},
        {"gear_v22_gloves_legendary", {{"tier", 0}, {"rarity", "Legendary"}, {"name", "Mănuși • Soare astral"}}},
        {"gear_v22_shield_epic", {{"rarity", "Epic"}, {"name", "Scut • Furtună violetă"}}},
        {"gear_v23_torso_legendary", {{"tier", 2}, {"name", "Mantia Zeului Lavei • OBBY"}}},
        {"gear_v25_sky_helmet_legendary", {{"slot", "helmet"}, {"name", "Coroana lui Zeus • OBBY în cer"}}},
        {"gear_v38_temporal_torso", {{"tier", 3}, {"rarity", "Epic"}}},
        {"gear_v52_serpent_helmet", {{"rarity", "Mythic"}, {"color", "a3ed6c"}}},
        {"gear_v61_50_helmet",
         {{"tier", 4},
          {"rarity", "Mythic"},
          {"name", "Astral Vanguard • Coif • Lv.50"},
          {"required_level", 50},
          {"v61", true}}},
        {"gear_v61_90_boots", {{"name", "Eternal Ascendant • Încălțăminte • Lv.90"}, {"required_level", 90}}},
        {"gear_v83_40_shield", {{"rarity", "Legendary"}, {"required_level", 40}, {"v61", true}, {"v83_siege", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const Variant& row = E::row(c.id);
        // Stops before the fields are read, so a misspelt id fails once here and not once per
        // field.
        ASSERT_TRUE(row.is_object());
        for (const auto& [key, value] : c.fields.items()) {
            EXPECT_EQ(engine::field(row, key), value) << key;
        }
    }
    // A plain row has no "v61" key at all, which is different from carrying it as false. An id
    // with a tier outside the catalogue gives a null row, which callers can test for.
    EXPECT_FALSE(engine::has_field(E::row("gear_2_helmet_epic"), "v61"));
    EXPECT_TRUE(E::row("gear_5_helmet_epic").is_null());
}

TEST(EquipmentProtectionTest, OnePieceAbsorbsItsSlotsShareAtItsLevel) {
    struct Case {
        const char* id;
        int64_t level;
        double share;
    };
    // A share is the slot's part of the whole multiplied by the piece's own percentage. The
    // torso's part is 0.34, so the floodguard torso at level 1 gives 0.34 * 45.8 / 100 = 0.15572.
    // Levels 3 and 7 give the same result because 3 is the last level that counts, and the
    // shield's part is 0 since it helps through its efficiency instead. An unknown id gives 0.
    const std::vector<Case> cases = {
        {"gear_0_torso_common", 0, 0.034},
        {"gear_4_torso_legendary", 3, 0.24956},
        {"gear_4_torso_legendary", 7, 0.24956},
        {"gear_2_helmet_rare", -2, 0.18 * 39.0 / 100.0},
        {"gear_4_shield_legendary", 3, 0.0},
        {"gear_v61_90_torso", 3, 0.34 * 0.764},
        {"gear_v83_40_boots", 0, 0.12 * 0.565},
        {"gear_v52_floodguard_torso", 1, 0.34 * (10 + 26 + 9 + 0.8) / 100.0},
        {"no_such_piece", 2, 0.0},
    };
    for (const Case& c : cases) {
        // The tolerance absorbs the last-digit differences of floating-point products; it is far
        // smaller than the effect of one level.
        EXPECT_NEAR(E::protection(c.id, c.level), c.share, 1e-12) << c.id << " at " << c.level;
    }
}

TEST(EquipmentProtectionTest, AWornSetAddsItsPiecesAndTheServerCapsItPerMap) {
    // A full set in one tier, rarity and level sums to the percentage of a single piece, because
    // the slot parts add up to 1. Torso 0.34, helmet 0.18 and boots 0.12 leave 0.36 for pants,
    // gloves and elbows together.
    EXPECT_NEAR(E::worn_protection(tier4_legendary(3), E::ACCOUNT), 0.734, 1e-12);
    EXPECT_NEAR(E::worn_protection(astral(90, 3), E::ACCOUNT), 0.764, 1e-12);
    // The same record is reduced by 0.764 with the flag off and by 0.55 with it on. The cap
    // applies to the finished sum, so the Legendary set at level 0 reaches it as well.
    EXPECT_NEAR(E::account_reduction(astral(90, 3), false), 0.764, 1e-12);
    EXPECT_NEAR(E::account_reduction(astral(90, 3), true), 0.55, 1e-12);
    EXPECT_NEAR(E::account_reduction(tier4_legendary(0), true), 0.55, 1e-12);

    Variant odd = tier4_legendary(3);
    odd["equipped"]["boots"] = "gear_4_torso_legendary"; // a torso worn on the feet protects nothing
    odd["gear"].erase("gear_4_helmet_legendary");        // nor does a piece not owned
    // Boots and helmet drop out, so 0.12 and 0.18 of the set's 0.734 are lost and 0.734 * 0.70 =
    // 0.5138 remains. The torso in its own slot still counts; the copy on the feet neither
    // replaces nor doubles it.
    EXPECT_NEAR(E::worn_protection(odd, E::ACCOUNT), 0.734 - 0.12 * 0.734 - 0.18 * 0.734, 1e-12);
    // A worn map that is not an object reads as nothing worn, so a damaged record yields exactly 0
    // and no exception.
    odd["equipped"] = "text";
    EXPECT_EQ(E::worn_protection(odd, E::ACCOUNT), 0.0);
}

TEST(EquipmentShieldTest, EfficiencyRisesWithTierRarityAndLevelUpToItsCap) {
    struct Case {
        const char* id;
        int64_t level;
        double efficiency;
    };
    // A tier-0 Common shield starts at 0, so its 0.075 at level 9 comes from levels alone. The
    // best row here ends at the cap of 0.35.
    const std::vector<Case> cases = {
        {"gear_4_shield_legendary", 3, 0.35}, {"gear_4_shield_epic", 0, 0.23},    {"gear_2_shield_rare", 1, 0.145},
        {"gear_0_shield_common", 0, 0.0},     {"gear_0_shield_common", 9, 0.075}, {"no_such_shield", 3, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(E::shield_efficiency(c.id, c.level), c.efficiency, 1e-12) << c.id << " at " << c.level;
    }
}

TEST(EquipmentCostTest, CraftAndUpgradePricesFollowTheTierAndTheMultiplier) {
    // The skill lowers the coin part and leaves the materials alone: 795 * 0.95 = 755.25, rounded
    // up to 756.
    const Variant smith{{"skills", Variant::array({"master_smith"})}, {"gear", {{"gear_4_boots_common", 2}}}};
    struct Case {
        const char* name;
        Variant record;
        const char* id;
        bool upgrade;
        Variant price;
    };
    // An upgrade is charged by the level it leads to. For tier 4 the first step costs 265 coins,
    // 12 fiber, 11 metal and 3 crystal, and the step from 2 to 3 costs three times that: 795, 36,
    // 33 and 9. A piece that is not owned is priced like one at level 0, so a price says nothing
    // about whether the upgrade is allowed. An unknown piece has an empty price, which asks for
    // nothing; refusing it is the task of the operation.
    const std::vector<Case> cases = {
        {"tier-0 Common craft", {}, "gear_0_boots_common", false, {{"coins", 45}, {"fiber", 4}, {"hide", 3}}},
        {"tier-2 Rare craft",
         {},
         "gear_2_helmet_rare",
         false,
         {{"coins", 310}, {"fiber", 16}, {"metal", 14}, {"crystal", 2}}},
        {"tier-4 upgrade 2 to 3",
         {{"gear", {{"gear_4_boots_common", 2}}}},
         "gear_4_boots_common",
         true,
         {{"coins", 795}, {"fiber", 36}, {"metal", 33}, {"crystal", 9}}},
        {"with the smith",
         smith,
         "gear_4_boots_common",
         true,
         {{"coins", 756}, {"fiber", 36}, {"metal", 33}, {"crystal", 9}}},
        {"astral at tier-4 prices",
         {{"gear", {{"gear_v61_90_torso", 0}}}},
         "gear_v61_90_torso",
         true,
         {{"coins", 265}, {"fiber", 12}, {"metal", 11}, {"crystal", 3}}},
        {"upgrade of a piece not owned", {}, "gear_1_boots_epic", true, {{"coins", 100}, {"fiber", 6}, {"metal", 5}}},
        {"unknown piece", {}, "gear_x", false, Variant::object()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(E::cost(c.record, E::ACCOUNT, c.id, c.upgrade), c.price) << c.name;
    }
    // A Rare craft costs double the Common one in every tier and for every material. Comparing the
    // sizes first makes sure that Rare asks for no extra material, which the loop over the Common
    // keys would not notice.
    for (int tier = 0; tier < E::TIERS; ++tier) {
        const Variant common = E::cost(Variant::object(), E::ACCOUNT, E::item_id(tier, "gloves", "Common"), false);
        const Variant rare = E::cost(Variant::object(), E::ACCOUNT, E::item_id(tier, "gloves", "Rare"), false);
        ASSERT_EQ(common.size(), rare.size());
        for (const auto& [key, count] : common.items()) {
            EXPECT_EQ(rare[key], 2 * count.get<int64_t>()) << tier << " " << key;
        }
    }
}

TEST(EquipmentCostTest, PayingTakesCoinsAndInventoryOnlyWhenAllAreHeld) {
    const Variant price{{"coins", 100}, {"metal", 5}};
    // The coins suffice but one metal is lacking, so a payment that took items one by one would
    // already have removed the coins. The copy proves that the record is untouched after the
    // refusal.
    Variant record{{"coins", 100}, {"inventory", {{"metal", 4}}}};
    const Variant before = record;
    EXPECT_FALSE(E::afford(record, price));
    EXPECT_FALSE(E::pay(record, price));
    EXPECT_EQ(record, before);
    record["inventory"]["metal"] = 5;
    EXPECT_TRUE(E::pay(record, price));
    // Paying the last of a material leaves its key with the count 0; the entry is not erased.
    EXPECT_EQ(record, (Variant{{"coins", 0}, {"inventory", {{"metal", 0}}}}));
    EXPECT_FALSE(E::afford(Variant{{"coins", "lots"}}, Variant{{"coins", 1}})) << "a malformed purse holds nothing";
}

class SoloEquipmentTest : public testing_env::PlayingWorldTest {
protected:
    void SetUp() override {
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // passed on here before the game pointer is used.
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        game->reset();
    }
    // The amounts are round and well above the prices used with them, so the tests can write what
    // remains as the start minus the price.
    void rich() {
        game->state["coins"] = 100000;
        for (const char* item : {"fiber", "hide", "metal", "crystal"}) {
            game->state["inventory"][item] = 1000;
        }
    }
    // Looks the map up again on each call, so it stays right after a test assigns a whole new
    // value to "v15_gear". A reference kept across such an assignment would not.
    Variant& gear() { return game->state["v15_gear"]; }
};

TEST_F(SoloEquipmentTest, AFreshStateOwnsAndWearsTheSevenCommonPiecesOutsideGearMode) {
    Variant owned = Variant::object();
    Variant worn = Variant::object();
    for (const std::string_view slot : E::SLOTS) {
        owned[E::item_id(0, slot)] = 0;
        worn[std::string(slot)] = E::item_id(0, slot);
    }
    EXPECT_EQ(gear(), owned);
    EXPECT_EQ(game->state["v15_equipped"], worn);
    EXPECT_EQ(game->state["v15_gear_mode"], false);
    // With gear mode off the protection comes from the legacy armour named in the state, and the
    // seven worn Common pieces do not count. The check that it is above 0 keeps the comparison
    // from passing on two zeros.
    const double legacy =
        engine::float_field(game->data["armors"][engine::text_field(game->state, "armor")], "reduction");
    EXPECT_GT(legacy, 0.0);
    EXPECT_DOUBLE_EQ(E::reduction(*game), legacy);
    EXPECT_EQ(E::shield_efficiency(*game), 0.0);
}

TEST_F(SoloEquipmentTest, EnsureRepairsAStateItCannotRead) {
    // One entry for each kind of damage: an id outside the catalogue is dropped, a level above 3
    // becomes 3, a negative one becomes 0, and a text level becomes 0 while the piece stays owned.
    game->state["v15_gear"] = Variant{
        {"gear_9_boots_common", 1}, {"gear_1_boots_rare", 7}, {"gear_2_helmet_epic", -2}, {"gear_3_pants_rare", "two"}};
    // A worn entry survives only if the piece is known, belongs to that slot and is owned.
    // Otherwise the slot falls back to its Common tier-0 piece, which ensure also puts among the
    // owned ones. The shield slot is left out on purpose of the check that an absent slot is
    // filled the same way.
    game->state["v15_equipped"] = Variant{{"torso", "gear_nope"},
                                          {"helmet", "gear_2_helmet_epic"},
                                          {"boots", "gear_2_helmet_epic"},
                                          {"gloves", "gear_4_gloves_rare"},
                                          {"pants", "gear_3_pants_rare"}};
    // Text is not taken as a truth value, so the mode falls back to off.
    game->state["v15_gear_mode"] = "yes";
    E::ensure(*game);
    EXPECT_FALSE(gear().contains("gear_9_boots_common"));
    EXPECT_EQ(gear()["gear_1_boots_rare"], 3);
    EXPECT_EQ(gear()["gear_2_helmet_epic"], 0);
    EXPECT_EQ(gear()["gear_3_pants_rare"], 0);
    EXPECT_EQ(gear().size(), 10u) << "three kept and the seven Common pieces";
    const Variant& worn = game->state["v15_equipped"];
    EXPECT_EQ(worn["torso"], "gear_0_torso_common") << "an unknown piece";
    EXPECT_EQ(worn["helmet"], "gear_2_helmet_epic");
    EXPECT_EQ(worn["boots"], "gear_0_boots_common") << "a helmet is no boot";
    EXPECT_EQ(worn["gloves"], "gear_0_gloves_common") << "a piece not owned";
    EXPECT_EQ(worn["pants"], "gear_3_pants_rare");
    EXPECT_EQ(worn["shield"], "gear_0_shield_common");
    EXPECT_EQ(game->state["v15_gear_mode"], false);

    // Here the containers themselves have the wrong type, so nothing can be kept and both are
    // rebuilt with the seven Common pieces.
    game->state["v15_gear"] = "lost";
    game->state["v15_equipped"] = Variant::array({1});
    E::ensure(*game);
    EXPECT_EQ(gear().size(), 7u);
    EXPECT_EQ(game->state["v15_equipped"].size(), 7u);
}

TEST_F(SoloEquipmentTest, InGearModeTheWornSetProtectsAndTheShieldHelpsTheBlock) {
    game->state["v15_gear_mode"] = true;
    // Each Common tier-0 piece gives 10 percent of its slot's part, and the parts sum to 1.
    EXPECT_NEAR(E::reduction(*game), 0.10, 1e-12) << "the seven Common pieces at level 0";
    for (const std::string_view slot : E::SLOTS) {
        // The level has to be stored along with the worn entry, since protection looks up
        // ownership as well.
        gear()[E::item_id(4, slot, "Legendary")] = 3;
        game->state["v15_equipped"][std::string(slot)] = E::item_id(4, slot, "Legendary");
    }
    EXPECT_NEAR(E::reduction(*game), 0.734, 1e-12);
    EXPECT_NEAR(E::shield_efficiency(*game), 0.35, 1e-12);
    tree.find<V10Arena>()->local_active = true;
    EXPECT_EQ(E::shield_efficiency(*game), 0.0) << "an arena match levels the shields";
    tree.find<V10Arena>()->local_active = false;
    game->state["v15_gear_mode"] = false;
    // With the mode off again the legacy value is used, and 0.95 is cut to the limit of 0.78.
    game->data["armors"][engine::text_field(game->state, "armor")]["reduction"] = 0.95;
    EXPECT_DOUBLE_EQ(E::reduction(*game), 0.78) << "the legacy armour is capped too";
}

TEST_F(SoloEquipmentTest, CraftRefusesWhatOnlyLootGivesWhatIsOwnedLockedOrUnaffordable) {
    rich();
    game->state["era"] = 1; // Medieval: tier 2 unlocked
    game->state["visited"] = Variant::array();
    struct Case {
        const char* name;
        const char* id;
    };
    const std::vector<Case> refused = {
        {"Epic", "gear_0_boots_epic"},           {"Mythic", "gear_1_boots_mythic"},
        {"Legendary", "gear_0_boots_legendary"}, {"owned", "gear_0_boots_common"},
        {"unknown", "gear_0_boots_gold"},        {"tier above unlocked", "gear_3_boots_rare"},
    };
    // The whole state is compared, not just the gear, so a refused craft may not charge, count a
    // statistic or leave a new key behind.
    for (const Case& c : refused) {
        const Variant before = game->state;
        EXPECT_FALSE(E::craft(*game, c.id)) << c.name;
        EXPECT_EQ(game->state, before) << c.name;
    }
    // One coin below the price of 310, with all materials plentiful, so coins alone cause the
    // refusal.
    game->state["coins"] = 309;
    const Variant poor = game->state;
    EXPECT_FALSE(E::craft(*game, "gear_2_helmet_rare")) << "310 coins asked";
    EXPECT_EQ(game->state, poor);

    game->state["coins"] = 310;
    // Zeroed right before the craft, so changes counted during the set-up cannot satisfy the check
    // below.
    changes = 0;
    EXPECT_TRUE(E::craft(*game, "gear_2_helmet_rare"));
    EXPECT_EQ(gear()["gear_2_helmet_rare"], 0);
    EXPECT_EQ(game->state["coins"], 0);
    EXPECT_EQ(game->state["inventory"]["fiber"], 1000 - 16);
    EXPECT_EQ(game->state["inventory"]["metal"], 1000 - 14);
    EXPECT_EQ(game->state["inventory"]["crystal"], 1000 - 2);
    EXPECT_EQ(game->state["v15_stats"]["crafted"], 1);
    EXPECT_EQ(game->state["v15_equipped"]["helmet"], "gear_0_helmet_common") << "a crafted piece is not worn";
    EXPECT_GE(changes, 1);

    tree.find<V10Arena>()->local_active = true;
    EXPECT_FALSE(E::craft(*game, "gear_1_boots_common")) << "in an arena match";
}

TEST_F(SoloEquipmentTest, UpgradeRaisesAnOwnedPieceToThreeAndNeverPastIt) {
    rich();
    gear()["gear_4_boots_common"] = 2;
    EXPECT_TRUE(E::upgrade(*game, "gear_4_boots_common"));
    EXPECT_EQ(gear()["gear_4_boots_common"], 3);
    // The step from 2 to 3 costs 3 * 265 = 795 coins and 3 * 3 = 9 crystal.
    EXPECT_EQ(game->state["coins"], 100000 - 795);
    EXPECT_EQ(game->state["inventory"]["crystal"], 1000 - 9);
    EXPECT_EQ(game->state["v15_stats"]["upgrades"], 1);
    // Three reasons to refuse: the piece just raised is at its last level, the helmet is not
    // owned, and the third id is unknown. None of them may cost anything.
    for (const char* id : {"gear_4_boots_common", "gear_4_helmet_common", "gear_nope"}) {
        const Variant before = game->state;
        EXPECT_FALSE(E::upgrade(*game, id)) << id;
        EXPECT_EQ(game->state, before) << id;
    }
}

TEST_F(SoloEquipmentTest, EquippingOverTheLegacyArmourStartsTheCustomSlotsAndEachNextPieceAddsItsSlot) {
    gear()["gear_1_boots_rare"] = 0;
    gear()["gear_2_helmet_epic"] = 1;
    gear()["gear_0_shield_rare"] = 0;
    EXPECT_FALSE(E::equip(*game, "gear_3_torso_rare")) << "not owned";
    // The list is created by the first successful equip, not by an attempt.
    EXPECT_FALSE(game->state.contains("v24_custom_slots"));
    EXPECT_TRUE(E::equip(*game, "gear_1_boots_rare"));
    EXPECT_EQ(game->state["v24_custom_slots"], Variant::array({"boots"}));
    EXPECT_EQ(game->state["v15_gear_mode"], true);
    EXPECT_EQ(game->state["v15_equipped"]["boots"], "gear_1_boots_rare");
    EXPECT_TRUE(E::equip(*game, "gear_2_helmet_epic"));
    // Equipping a worn piece again succeeds and does not list its slot twice.
    EXPECT_TRUE(E::equip(*game, "gear_2_helmet_epic"));
    EXPECT_EQ(game->state["v24_custom_slots"], Variant::array({"boots", "helmet"}));
    // The state has its own flag for carrying a shield, and equipping a gear shield must turn it
    // on.
    game->state["shield"] = false;
    EXPECT_TRUE(E::equip(*game, "gear_0_shield_rare"));
    EXPECT_TRUE(engine::bool_field(game->state, "shield"));
    EXPECT_EQ(game->state["v24_custom_slots"], Variant::array({"boots", "helmet", "shield"}));

    game->state.erase("v24_custom_slots"); // gear mode from a profile keeps no custom slots
    // Gear mode is already on and there is no list, so none may be started. A list naming just the
    // boots would switch the other six slots back to the legacy look.
    EXPECT_TRUE(E::equip(*game, "gear_1_boots_rare"));
    EXPECT_FALSE(game->state.contains("v24_custom_slots"));
}

TEST_F(SoloEquipmentTest, AMentorsLegendaryPieceIsGrantedOnceAndKeepsItsLevel) {
    struct Case {
        int tier;
        int mentor;
        const char* id;
    };
    for (const Case& c : std::vector<Case>{{0, 0, "gear_0_boots_legendary"},
                                           {0, 1, "gear_0_gloves_legendary"},
                                           {3, 1, "gear_3_boots_legendary"},
                                           {4, 0, "gear_4_helmet_legendary"},
                                           {4, 1, "gear_4_pants_legendary"}}) {
        EXPECT_EQ(E::award(*game, c.tier, c.mentor), c.id);
        EXPECT_EQ(gear()[c.id], 0) << c.id;
    }
    // The piece is raised first, so a second grant that wrote level 0 again would show. The id is
    // returned both times, so the return value does not tell a new piece from one already owned.
    gear()["gear_4_pants_legendary"] = 2;
    EXPECT_EQ(E::award(*game, 4, 1), "gear_4_pants_legendary");
    EXPECT_EQ(gear()["gear_4_pants_legendary"], 2);
}

TEST_F(SoloEquipmentTest, ANeonPieceIsBoughtOnceForItsPrice) {
    rich();
    // The id is a valid catalogue row, but this purchase accepts the neon set alone.
    EXPECT_FALSE(QNV22Gear::buy(*game, "gear_0_boots_epic")) << "no neon row";
    EXPECT_TRUE(QNV22Gear::buy(*game, "gear_v22_torso_legendary"));
    EXPECT_EQ(gear()["gear_v22_torso_legendary"], 0);
    EXPECT_EQ(game->state["coins"], 100000 - 180);
    EXPECT_EQ(game->state["inventory"]["crystal"], 1000 - 12);
    EXPECT_EQ(game->state["inventory"]["metal"], 1000 - 8);
    EXPECT_FALSE(QNV22Gear::buy(*game, "gear_v22_torso_legendary")) << "already owned";
    // The materials left over, 988 crystal and 992 metal, are ample, so the coins are what stops
    // this purchase. Clearing the notices first ties the last one to this call.
    game->state["coins"] = 99;
    notices.clear();
    EXPECT_FALSE(QNV22Gear::buy(*game, "gear_v22_torso_epic"));
    EXPECT_EQ(last_notice(), QNV22Gear::NO_RESOURCES);
    EXPECT_FALSE(gear().contains("gear_v22_torso_epic"));
}

} // namespace

namespace {

// Online each operation only sends its request; the server applies it. In an arena match nothing is sent.
TEST_F(SoloEquipmentTest, OnlineTheOperationsSendTheirRequestAndChangeNothingHere) {
    ASSERT_NO_FATAL_FAILURE(go_online());
    auto* world = tree.find<V9World>();
    // The three operations share one signature, so a table of function pointers can run them
    // through the same checks.
    struct Case {
        const char* kind;
        bool (*operation)(Game&, const std::string&);
    };
    for (const Case& c : std::vector<Case>{{"craft_gear", &E::craft}, {"upgrade", &E::upgrade}, {"equip", &E::equip}}) {
        SCOPED_TRACE(c.kind);
        // Emptied for each operation, so the request read afterwards was written by that operation
        // and not by the one before.
        world->pending = Variant();
        const Variant before = game->state;
        // The piece is neither owned nor craftable in a solo game, and the call still returns
        // true. Online the result means that the request was sent, not that the server accepted
        // it.
        EXPECT_TRUE(c.operation(*game, "gear_4_gloves_epic"));
        EXPECT_EQ(engine::text_field(world->pending, "kind"), c.kind);
        EXPECT_EQ(world->pending["data"], (Variant{{"id", "gear_4_gloves_epic"}}));
        EXPECT_EQ(game->state, before);
    }
    world->pending = Variant();
    EXPECT_TRUE(QNV22Gear::buy(*game, "gear_v22_boots_epic"));
    EXPECT_EQ(engine::text_field(world->pending, "kind"), "v22_gear");

    world->pending = Variant();
    // The pending request is cleared before the arena flag is set, so the null check shows that
    // nothing was sent during a match.
    tree.find<V10Arena>()->local_active = true;
    EXPECT_FALSE(E::craft(*game, "gear_0_gloves_rare"));
    EXPECT_TRUE(world->pending.is_null());
}

} // namespace
