// The gear kinds on the server ("equip", "upgrade", "craft_gear", "v22_gear"): bad client data and every refusal
// leave the account as it was; what succeeds pays from the account's own coins and inventory.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/items/v15_equipment.h"
#include "game/items/v22_gear.h"
#include "tests/game_online/mutate_host.h"

namespace {

using engine::Variant;
namespace E = QNV15Equipment;

class GearKindsTest : public testing_env::MutateTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MutateTest::SetUp());
        account["coins"] = 1000;
        account["inventory"] = Variant{{"fiber", 100}, {"hide", 100}, {"metal", 100}, {"crystal", 100}};
        // An owned piece maps its id to an upgrade level, and level 0 still counts as owned. The
        // boots at 2 can go up once more, to 3; the helmet at 3 is refused a further upgrade.
        account["gear"] = Variant{{"gear_0_boots_rare", 0}, {"gear_4_boots_common", 2}, {"gear_1_helmet_epic", 3}};
        account["equipped"] = Variant{{"boots", "gear_0_boots_rare"}};
        // The dispatcher's own account defaults go in first, so that what a rule changes is all that differs.
        mutate("equip");
    }
};

TEST_F(GearKindsTest, DataThatIsNoKnownPieceIdIsRefusedAndChangesNothing) {
    // The id may arrive as a value of another type, so the rows cover wrong types as well as wrong
    // texts. "gear_9_boots_rare" has the shape of a real id but names no known piece.
    const std::vector<std::pair<const char*, Variant>> bad = {
        {"missing", Variant::object()},
        {"a number", Variant{{"id", 7}}},
        {"not finite", Variant{{"id", std::numeric_limits<double>::quiet_NaN()}}},
        {"a boolean", Variant{{"id", true}}},
        {"a list", Variant{{"id", Variant::array({"gear_0_boots_rare"})}}},
        {"null", Variant{{"id", nullptr}}},
        {"an unknown text", Variant{{"id", "gear_9_boots_rare"}}},
        {"an empty text", Variant{{"id", ""}}},
    };
    // The first three kinds share one refusal; v22_gear answers with its own text, the same one it
    // gives for a neon piece already owned.
    const std::vector<std::pair<const char*, std::string>> kinds = {{"equip", E::UNKNOWN_PIECE},
                                                                    {"upgrade", E::UNKNOWN_PIECE},
                                                                    {"craft_gear", E::UNKNOWN_PIECE},
                                                                    {"v22_gear", QNV22Gear::UNKNOWN_OR_OWNED}};
    for (const auto& [kind, refusal] : kinds) {
        for (const auto& [name, data] : bad) {
            SCOPED_TRACE(std::string(kind) + ": " + name);
            const Variant before = account;
            EXPECT_EQ(mutate(kind, data), refusal);
            EXPECT_EQ(account, before);
        }
    }
}

TEST_F(GearKindsTest, EachKindsRefusalsLeaveTheAccountAsItWas) {
    struct Case {
        const char* name;
        const char* kind;
        const char* id;
        std::string refusal;
        int64_t coins = 1000;
    };
    // The unaffordable rows sit one coin under the price: 794 against 795 for the upgrade, 529
    // against 530 for the tier-4 Rare, 179 against 180 for the neon Legendary. Materials stay at
    // 100, so coins alone decide them. Crafting a piece already owned gives the same refusal as a
    // tier that cannot be crafted.
    const std::vector<Case> cases = {
        {"equip not owned", "equip", "gear_2_torso_rare", E::NOT_OWNED},
        {"upgrade not owned", "upgrade", "gear_2_torso_rare", E::NO_UPGRADE},
        {"upgrade at level 3", "upgrade", "gear_1_helmet_epic", E::NO_UPGRADE},
        {"upgrade unaffordable", "upgrade", "gear_4_boots_common", E::NO_UPGRADE, 794},
        {"craft Epic", "craft_gear", "gear_0_gloves_epic", E::LOOT_ONLY},
        {"craft Mythic", "craft_gear", "gear_2_gloves_mythic", E::LOOT_ONLY},
        {"craft Legendary", "craft_gear", "gear_4_gloves_legendary", E::LOOT_ONLY},
        {"craft neon", "craft_gear", "gear_v22_gloves_epic", E::LOOT_ONLY},
        {"craft owned", "craft_gear", "gear_0_boots_rare", E::LOOT_ONLY},
        {"craft unaffordable", "craft_gear", "gear_4_gloves_rare", E::NO_RESOURCES, 529},
        {"neon not neon", "v22_gear", "gear_0_gloves_epic", QNV22Gear::UNKNOWN_OR_OWNED},
        {"neon unknown", "v22_gear", "gear_v22_wings_epic", QNV22Gear::UNKNOWN_OR_OWNED},
        {"neon unaffordable", "v22_gear", "gear_v22_gloves_legendary", QNV22Gear::NO_SERVER_RESOURCES, 179},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The account is built anew for each row, and the row's coins go in afterwards because
        // SetUp sets them to 1000.
        SetUp();
        account["coins"] = c.coins;
        const Variant before = account;
        EXPECT_EQ(mutate(c.kind, Variant{{"id", c.id}}), c.refusal);
        EXPECT_EQ(account, before);
    }
    SetUp();
    // The table has no field for an extra owned piece, so this case stands apart. The entry at
    // level 0 has to be enough for the refusal, since coins are back at 1000.
    account["gear"]["gear_v22_gloves_epic"] = 0;
    EXPECT_EQ(mutate("v22_gear", Variant{{"id", "gear_v22_gloves_epic"}}), QNV22Gear::UNKNOWN_OR_OWNED) << "owned";
}

// The steps share one account: the boots equipped first are the ones upgraded. The later steps set
// the coins to the exact price, so paying down to 0 must be allowed.
TEST_F(GearKindsTest, WhatSucceedsChangesJustThePieceAndThePrice) {
    EXPECT_EQ(mutate("equip", Variant{{"id", "gear_4_boots_common"}}), "");
    EXPECT_EQ(account["equipped"]["boots"], "gear_4_boots_common");
    EXPECT_EQ(account["coins"], 1000) << "equipping is free";

    EXPECT_EQ(mutate("upgrade", Variant{{"id", "gear_4_boots_common"}}), "");
    EXPECT_EQ(account["gear"]["gear_4_boots_common"], 3);
    EXPECT_EQ(account["coins"], 1000 - 795);
    // Hide is no part of this price. The modern_medkit entry at 0 is not an effect of the upgrade
    // but one of the defaults that SetUp's mutate call put in.
    EXPECT_EQ(
        account["inventory"],
        (Variant{{"fiber", 100 - 36}, {"hide", 100}, {"metal", 100 - 33}, {"crystal", 100 - 9}, {"modern_medkit", 0}}));

    // No unlocked-tier gate on the server: a tier-4 Rare is crafted at twice the Common price.
    account["coins"] = 530;
    EXPECT_EQ(mutate("craft_gear", Variant{{"id", "gear_4_gloves_rare"}}), "");
    EXPECT_EQ(account["gear"]["gear_4_gloves_rare"], 0);
    EXPECT_EQ(account["coins"], 0);
    EXPECT_EQ(account["equipped"].size(), 1u) << "a crafted piece is not worn";

    account["coins"] = 180;
    EXPECT_EQ(mutate("v22_gear", Variant{{"id", "gear_v22_gloves_legendary"}}), "");
    EXPECT_EQ(account["gear"]["gear_v22_gloves_legendary"], 0);
    EXPECT_EQ(account["coins"], 0);
}

TEST_F(GearKindsTest, AMasterSmithUpgradesForLess) {
    account["skills"] = Variant::array({"master_smith"});
    EXPECT_EQ(mutate("upgrade", Variant{{"id", "gear_4_boots_common"}}), "");
    // The same step from level 2 to 3 costs 756 instead of 795, so 244 coins remain rather than
    // 205.
    EXPECT_EQ(account["coins"], 1000 - 756);
}

} // namespace
