// The market rules on account maps and the game data: what may never change hands, what may be listed now, the
// fee, whether an open listing may still be sold, the listing details, and the one-time hand-back of legacy
// listings at sign-in.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/items/v15_equipment.h"
#include "game/items/v38_items.h"
#include "game/items/v47_market.h"
#include "game/root/singletons.h"
#include "tests/support/test_env.h"

using engine::Variant;
namespace M = QNV47Market;

namespace {

const std::string OWNER(64, 'a');

// Each test gets a tree of its own with a new Game, because the market rules read the game data
// and some tests edit it. The item ids are built in the member initialisers, before SetUp has
// added the Game, so item_id has to work without one.
class MarketTest : public ::testing::Test {
protected:
    testing_env::UserDir user_dir;
    engine::SceneTree tree;
    // Borrowed: SetUp moves the unique_ptr into the tree, so this pointer is good only as long as
    // the tree keeps its Game.
    Game* game = nullptr;
    const std::string mythic = QNV15Equipment::item_id(2, "helmet", "Mythic");
    const std::string legendary = QNV15Equipment::item_id(3, "boots", "Legendary");
    const std::string epic = QNV15Equipment::item_id(2, "torso", "Epic");

    void SetUp() override {
        game = tree.add_autoload(std::make_unique<Game>(singletons::game_hooks()));
        // No armour of the game data is Mythic; one is added for the rules that list them.
        game->data["armors"]["mythic_plate"] = Variant{{"name", "Mythic Plate"}, {"rarity", "Mythic"}};
    }
};

TEST_F(MarketTest, OnlyMythicAndLegendaryItemsNotInUseMayBeListed) {
    // Both Mythic pieces and dragon_sword are in use here. The Legendary boots are owned at
    // upgrade 1 but missing from equipped, so they may be listed from this account as well. Gear
    // maps an id to its upgrade; weapons and armors are plain lists.
    const Variant worn{{"bullion", 2},
                       {"weapons", {"sword", "dragon_sword", "era0_epic"}},
                       {"weapon", "dragon_sword"},
                       {"gear", {{mythic, 0}, {legendary, 1}, {epic, 0}}},
                       {"equipped", {{"helmet", mythic}}},
                       {"armors", {"explorer", "mythic_plate", "leather"}},
                       {"armor", "mythic_plate"},
                       {"inventory", {{"metal", 40}}},
                       {"v38_collectibles", {{QNV38Items::COSMETIC, 2}}}};
    // Only what is worn or held changes and the owned items stay, so a case whose two answers
    // differ turns on use alone.
    Variant spare = worn;
    spare["weapon"] = "sword";
    spare["equipped"] = Variant::object();
    spare["armor"] = "explorer";
    struct Case {
        const char* kind;
        std::string id;
        bool in_use;
        bool spare;
    };
    // Rows that are false twice fail for a reason other than use: era0_epic and the Epic torso are
    // owned but too low in rarity, and titan_hammer is owned by neither account. Bullion needs the
    // matching id too, so gold is refused although the account holds 2.
    const std::vector<Case> cases{
        {"weapon", "dragon_sword", false, true},
        {"gear", mythic, false, true},
        {"gear", legendary, true, true},
        {"armor", "mythic_plate", false, true},
        {"weapon", "era0_epic", false, false},
        {"weapon", "titan_hammer", false, false},
        {"gear", epic, false, false},
        {"armor", "leather", false, false},
        {"resource", "metal", false, false},
        {"collectible", std::string(QNV38Items::COSMETIC), false, false},
        {"bullion", "bullion", true, true},
        {"bullion", "gold", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(M::eligible(worn, c.kind, c.id), c.in_use) << c.kind << " " << c.id << " in use";
        EXPECT_EQ(M::eligible(spare, c.kind, c.id), c.spare) << c.kind << " " << c.id << " unequipped";
    }
    spare["bullion"] = 0;
    EXPECT_FALSE(M::eligible(spare, "bullion", "bullion")) << "bullion needs at least one in the backpack";
    spare["bullion"] = "7";
    EXPECT_FALSE(M::eligible(spare, "bullion", "bullion"));
}

TEST_F(MarketTest, AstralSiegeBoundAndQuestItemsAreBlocked) {
    // These two marks sit in the game data and block an item whoever holds it, while quest_items
    // on an account blocks it for that account.
    game->data["weapons"]["titan_hammer"]["bound"] = true;
    game->data["armors"]["dragon_armor"]["quest_item"] = true;
    const Variant account{{"quest_items", {{"era1_legendary", true}}}, {"weapons", {"era1_legendary"}}};
    struct Case {
        const char* kind;
        std::string id;
        bool blocked;
    };
    // The astral and siege rows go by the start of the id, whatever the kind: gear_v61_anything is
    // blocked even as a resource. gear_v6_x lacks the 1 of that prefix and passes. False means
    // only that nothing blocks the item; rarity and ownership are left to eligible.
    const std::vector<Case> cases{
        {"gear", "gear_v61_50_helmet", true},
        {"gear", "gear_v83_siege_torso", true},
        {"weapon", "v61_astral_blade_70", true},
        {"resource", "gear_v61_anything", true},
        {"weapon", "titan_hammer", true},
        {"armor", "dragon_armor", true},
        {"weapon", "era1_legendary", true},
        {"weapon", "era2_legendary", false},
        {"gear", legendary, false},
        {"weapon", "gear_v6_x", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(M::blocked(account, c.kind, c.id), c.blocked) << c.kind << " " << c.id;
    }
    // No weapon is held, so use cannot refuse either item. era1_legendary passes until the
    // quest_items entry is added below, and that entry counts with 1 as well as with true.
    Variant holder{{"weapons", {"era1_legendary", "titan_hammer"}}};
    EXPECT_TRUE(M::eligible(holder, "weapon", "era1_legendary"));
    EXPECT_FALSE(M::eligible(holder, "weapon", "titan_hammer")) << "a bound Legendary is never listed";
    holder["quest_items"] = Variant{{"era1_legendary", 1}};
    EXPECT_FALSE(M::eligible(holder, "weapon", "era1_legendary"));
}

TEST_F(MarketTest, TheFeeIsAFifthOfAPercentRoundedUp) {
    // The fee is one twentieth of the price, rounded up: 901 / 20 = 45.05 gives 46, while 900
    // gives exactly 45. A price of zero or less costs nothing. The last row guards the rounding:
    // adding 19 before dividing would overflow at INT64_MAX.
    const std::vector<std::pair<int64_t, int64_t>> cases{{900, 45},
                                                         {901, 46},
                                                         {999'999, 50'000},
                                                         {1'000'000, 50'000},
                                                         {1, 1},
                                                         {20, 1},
                                                         {0, 0},
                                                         {-40, 0},
                                                         {INT64_MAX, INT64_MAX / 20 + 1}};
    for (const auto& [price, fee] : cases) {
        EXPECT_EQ(M::fee(price), fee) << price;
    }
}

TEST_F(MarketTest, AnOpenListingStaysValidOnlyWhileItsItemMayBeListed) {
    // The seller's account is empty, so validity cannot depend on finding the item there; the row
    // and the current game data decide.
    const Variant seller = Variant::object();
    // The defaults make an acceptable row, and the bad cases spoil a part of it. Variant() stores
    // a null v47, which counts as legacy, and the text true is not taken for the boolean.
    const auto listing = [](const char* kind, const std::string& item, Variant qty = 1, Variant v47 = true) {
        return Variant{{"kind", kind}, {"item", item}, {"qty", qty}, {"v47", v47}};
    };
    struct Case {
        const char* name;
        Variant row;
        bool valid;
    };
    const std::vector<Case> cases{
        {"Legendary weapon", listing("weapon", "dragon_sword"), true},
        {"Mythic gear", listing("gear", mythic), true},
        {"Mythic armour", listing("armor", "mythic_plate"), true},
        {"bullion", listing("bullion", "bullion"), true},
        {"bullion of another id", listing("bullion", "gold"), false},
        {"legacy row", listing("weapon", "dragon_sword", 1, Variant()), false},
        {"v47 as text", listing("weapon", "dragon_sword", 1, "true"), false},
        {"a stack", listing("weapon", "dragon_sword", 2), false},
        {"Epic weapon", listing("weapon", "era0_epic"), false},
        {"unknown gear", listing("gear", "gear_9_helmet_mythic"), false},
        {"astral blade", listing("weapon", "v61_astral_blade_50"), false},
        {"resource", listing("resource", "metal"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(M::listing_valid(c.row, seller), c.valid) << c.name;
    }
    // The same row passed in the table above. Validity is worked out from the game data at the
    // time of the call, so an open listing stops being sellable once its item is marked bound or
    // loses its rarity.
    game->data["weapons"]["dragon_sword"]["bound"] = true;
    EXPECT_FALSE(M::listing_valid(listing("weapon", "dragon_sword"), seller)) << "marked bound since";
    game->data["weapons"]["titan_hammer"]["rarity"] = "Epic";
    EXPECT_FALSE(M::listing_valid(listing("weapon", "titan_hammer"), seller)) << "rarity changed since";
}

TEST_F(MarketTest, DetailsDescribeEachKind) {
    const Variant gear = M::details("gear", legendary, 2);
    EXPECT_EQ(gear["name"], QNV15Equipment::row(legendary)["name"]);
    EXPECT_EQ(gear["rarity"], "Legendary");
    EXPECT_EQ(gear["category"], "Armor");
    EXPECT_DOUBLE_EQ(gear["armor"].get<double>(), 100.0 * QNV15Equipment::protection(legendary, 2));
    EXPECT_EQ(gear["upgrade"], 2);
    EXPECT_EQ(gear["qty"], 1);

    const Variant weapon = M::details("weapon", "dragon_sword");
    EXPECT_EQ(weapon["category"], "Weapons");
    EXPECT_EQ(weapon["rarity"], "Legendary");
    EXPECT_DOUBLE_EQ(weapon["damage"].get<double>(),
                     engine::float_field(game->data["weapons"]["dragon_sword"], "damage"));
    EXPECT_EQ(weapon["required_level"], 1);

    const Variant armour = M::details("armor", "leather");
    EXPECT_EQ(armour["category"], "Armor");
    EXPECT_DOUBLE_EQ(armour["armor"].get<double>(), 8.0);

    const Variant bullion = M::details("bullion", "bullion");
    EXPECT_EQ(bullion["rarity"], "Bullion");
    EXPECT_EQ(bullion["category"], "Bullion");
    EXPECT_EQ(bullion["name"], "Bullion");

    // An id the data does not know still gives details: the id serves as the name, the rarity
    // falls back to Common and the cooldown to 0.
    const Variant unknown = M::details("weapon", "no_such_weapon");
    EXPECT_EQ(unknown["rarity"], "Common");
    EXPECT_EQ(unknown["name"], "no_such_weapon");
    EXPECT_EQ(unknown["cooldown"], 0.0);
}

TEST_F(MarketTest, LegacyListingsGoBackOnceAndWhatDoesNotFitWaitsInTheReturns) {
    // Rows without v47 are legacy. Of the owner's rows l1, l2, l3 and l7 leave the market, while
    // l4 is already current; l5 belongs to someone else.
    Variant market{
        {"serial", 4},
        {"listings",
         {{"l1", {{"owner", OWNER}, {"kind", "resource"}, {"item", "metal"}, {"qty", 30}}},
          {"l2", {{"owner", OWNER}, {"kind", "weapon"}, {"item", "dragon_sword"}, {"qty", 1}}},
          {"l3", {{"owner", OWNER}, {"kind", "gear"}, {"item", legendary}, {"qty", 1}, {"upgrade", 2}}},
          {"l4", {{"owner", OWNER}, {"kind", "weapon"}, {"item", "titan_hammer"}, {"qty", 1}, {"v47", true}}},
          {"l5", {{"owner", "someone"}, {"kind", "resource"}, {"item", "metal"}, {"qty", 5}}},
          {"l7", {{"owner", OWNER}, {"kind", "pet"}, {"item", "dog"}, {"qty", 1}}}}},
        {"log", Variant::array()}};
    Variant account{{"inventory", {{"metal", 9990}}}, {"weapons", {"sword"}}, {"gear", Variant::object()}};
    M::migrate(account, market, OWNER);
    EXPECT_EQ(account["inventory"]["metal"], 9990) << "30 metal do not fit on 9990";
    // ASSERT, since the lines below index both entries. The stack of 30 is not split to fill up
    // the inventory: all of it goes into the returns and the 9990 stay as they were.
    ASSERT_EQ(account["v47_market_returns"].size(), 2u);
    EXPECT_EQ(account["v47_market_returns"][0]["qty"], 30) << "the whole stack waits";
    EXPECT_EQ(account["v47_market_returns"][1]["item"], "dog") << "a kind nothing gives back waits too";
    EXPECT_EQ(account["weapons"], Variant::array({"sword", "dragon_sword"}));
    EXPECT_EQ(account["gear"][legendary], 2);
    EXPECT_EQ(account["v47_market_schema"], 2);
    std::vector<std::string> left;
    for (const auto& [id, row] : market["listings"].items()) {
        left.push_back(id);
    }
    EXPECT_EQ(left, (std::vector<std::string>{"l4", "l5"})) << "current and others' listings stay";

    // This row would leave the market as l1 did if migrate ran in full again. It stays because the
    // schema 2 written by the first call marks the account as done.
    market["listings"]["l6"] = Variant{{"owner", OWNER}, {"kind", "resource"}, {"item", "wood"}, {"qty", 3}};
    const Variant before = account;
    M::migrate(account, market, OWNER);
    EXPECT_EQ(account, before) << "a second sign-in changes nothing";
    EXPECT_TRUE(market["listings"].contains("l6"));

    // The text 2 does not count as the done mark, so migrate runs and stores the number. Listings
    // that are not an object are replaced by one.
    Variant damaged{{"v47_market_schema", "2"}};
    Variant other{{"listings", Variant::array()}};
    M::migrate(damaged, other, OWNER);
    EXPECT_EQ(damaged["v47_market_schema"], 2);
    EXPECT_TRUE(other["listings"].is_object());
}

} // namespace
