// Loadouts: whole groups put on and taken off on an account and on the solo state, every refusal before any
// change, and the solo entry's say, look and save.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/variant.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/game.h"
#include "game/items/v15_equipment.h"
#include "game/items/v61_gear.h"
#include "game/items/v68_consumables.h"
#include "game/items/v823_loadout.h"
#include "game/online/v9_world.h"
#include "tests/game_items/astral_sets.h"
#include "tests/support/game_tree.h"

using engine::Variant;
namespace L = QNV823Loadout;

namespace {

// Puts a tier 0 item of the given rarity in each slot of SLOTS; "Common" gives the torso
// gear_0_torso_common. The ids are worn without being entered in the owned gear, so a test can see
// whether taking a set off adds them.
Variant starters(const char* rarity) {
    Variant worn = Variant::object();
    for (const std::string_view slot : QNV15Equipment::SLOTS) {
        worn[std::string(slot)] = QNV15Equipment::item_id(0, slot, rarity);
    }
    return worn;
}

// The account shape keeps its gear under "gear" and "equipped" and has no "shield" key. The
// default level 60 is just enough for astral_set_60, and the second weapon gives a group to take
// off while the sword is held.
Variant account_owning(const Variant& gear, int64_t level = 60) {
    return Variant{{"level", level},         {"gear", gear},      {"equipped", starters("Rare")},
                   {"v15_gear_mode", false}, {"weapon", "sword"}, {"weapons", {"sword", "axe"}}};
}

// The solo shape uses the v15_ keys and carries a shield flag. It starts with gear mode off and
// Common pieces worn, against the account's Rare ones, so a set taken off shows which record's
// starters were used.
Variant solo_owning(const Variant& gear) {
    return Variant{{"level", 60},
                   {"v15_gear", gear},
                   {"v15_equipped", starters("Common")},
                   {"v15_gear_mode", false},
                   {"shield", false},
                   {"weapon", "sword"},
                   {"weapons", {"sword"}}};
}

} // namespace

TEST(LoadoutGroups, EveryGroupIsOfAKindAndItsArmourIsInTheCatalogue) {
    for (const auto& [key, row] : L::groups()) {
        EXPECT_TRUE(L::is_equipment(row)) << key;
        // An empty group would pass the item loop below without one check, so it ends the test
        // here.
        ASSERT_FALSE(row.items.empty()) << key;
        // Weapon groups hold weapon ids, which are not looked up in the armour catalogue.
        if (row.kind != "weapon") {
            for (const std::string& item : row.items) {
                EXPECT_TRUE(QNV15Equipment::catalog().contains(item)) << key << " " << item;
            }
        }
    }
    EXPECT_EQ(L::group("astral_set_70")->items.size(), 7u);
    // An unknown key gives a null pointer, not an empty group; apply turns the same key into
    // "Invalid equipment action." in the next test.
    EXPECT_EQ(L::group("knight"), nullptr);
    // The kind decides, not the items: a group with an item in it is still no equipment when its
    // kind is "cosmetic".
    EXPECT_FALSE(L::is_equipment(L::Group{"cosmetic", {"hat"}}));
}

TEST(LoadoutApply, RefusalsComeBeforeAnyChange) {
    // The whole set is owned and the level is one short of 60, so the level alone can refuse it.
    Variant weak = account_owning(astral_sets::owned(60));
    weak["level"] = 59;
    // Level 60 with the blade of level 70 already among the weapons: ownership passes and the
    // level message must come back.
    Variant blade_owner = account_owning(astral_sets::owned(60));
    blade_owner["weapons"].push_back("v61_astral_blade_70");
    // Taking off the held weapon means going back to the sword, so an account that holds an axe
    // and owns no sword has nothing to return to.
    Variant swordless = account_owning(astral_sets::owned(60));
    swordless["weapon"] = "axe";
    swordless["weapons"] = Variant::array({"axe"});
    const struct {
        const char* name;
        Variant record;
        const char* key;
        bool enable;
        std::string refusal;
    } cases[] = {
        {"a set with its gloves missing", account_owning(astral_sets::owned(60, "gloves")), "astral_set_60", true,
         "Armor unavailable."},
        {"a solo set with its shield missing", solo_owning(astral_sets::owned(60, "shield")), "astral_set_60", true,
         "Armor unavailable."},
        {"a set above the level", weak, "astral_set_60", true, QNV68Consumables::level_message(60)},
        {"a blade not owned", account_owning(Variant::object()), "astral_blade_50", true, "Weapon unavailable."},
        {"a blade above the level", blade_owner, "astral_blade_70", true, QNV68Consumables::level_message(70)},
        {"the held weapon off without a sword", swordless, "axe", false, "Standard weapon unavailable."},
        {"an unknown group", account_owning(astral_sets::owned(60)), "knight", true, "Invalid equipment action."},
    };
    for (const auto& c : cases) {
        // apply changes the record it is given, so it works on a copy and the case keeps the
        // untouched one to compare with. The comparison covers the whole record, so a half-done
        // change in any field fails.
        Variant record = c.record;
        EXPECT_EQ(L::apply(record, c.key, c.enable), c.refusal) << c.name;
        EXPECT_EQ(record, c.record) << c.name;
    }
}

TEST(LoadoutApply, ASetOnAnAccountIsWornInGearModeAndOffBringsBackTheRarePieces) {
    Variant gear = astral_sets::owned(60);
    // Levels 1 and 2 differ from the 0 a newly given piece gets, so the checks below can tell a
    // kept item from one written over.
    gear["gear_v61_60_boots"] = 1;
    gear["gear_0_torso_rare"] = 2;
    Variant account = account_owning(gear);
    ASSERT_EQ(L::apply(account, "astral_set_60", true), "");
    for (const std::string_view slot : QNV15Equipment::SLOTS) {
        EXPECT_EQ(engine::text_field(account["equipped"], slot), QNV61Gear::gear_id(60, slot));
    }
    EXPECT_TRUE(engine::bool_field(account, "v15_gear_mode"));
    // The list of custom slots and the shield flag belong to the solo state; an account must not
    // gain either from wearing a set.
    EXPECT_FALSE(account.contains("v24_custom_slots"));
    EXPECT_FALSE(account.contains("shield"));
    EXPECT_EQ(L::active_count(account, *L::group("astral_set_60")), 7);

    // One slot is changed by other means before the set goes off. Only slots still wearing a piece
    // of the set go back to starters, so this helmet must stay.
    account["equipped"]["helmet"] = "gear_3_helmet_epic";
    ASSERT_EQ(L::apply(account, "astral_set_60", false), "");
    Variant expected = starters("Rare");
    expected["helmet"] = "gear_3_helmet_epic";
    EXPECT_EQ(account["equipped"], expected);
    EXPECT_EQ(account["gear"]["gear_0_torso_rare"], 2) << "an owned starter keeps its level";
    EXPECT_EQ(account["gear"]["gear_0_boots_rare"], 0) << "a lost starter comes back at level 0";
    // The helmet slot was not returned to its starter, so no starter helmet is handed out either.
    EXPECT_FALSE(account["gear"].contains("gear_0_helmet_rare"));
    EXPECT_EQ(account["gear"]["gear_v61_60_boots"], 1) << "nothing owned is taken";
    EXPECT_EQ(L::active_count(account, *L::group("astral_set_60")), 0);
}

TEST(LoadoutApply, ASoloHelmetOverTheLegacyOutfitShowsOnlyThatSlotAndASetOffGivesCommonPieces) {
    Variant solo = solo_owning(astral_sets::owned(50));
    // The count compares what is worn with the group's items: the set is owned, but a Common
    // helmet is worn.
    EXPECT_EQ(L::active_count(solo, *L::group("astral_helmet_50")), 0);
    ASSERT_EQ(L::apply(solo, "astral_helmet_50", true), "");
    // Gear mode was off before, so turning it on must list just the new slot. The Common torso
    // stays recorded as worn but does not enter the list.
    EXPECT_EQ(solo["v24_custom_slots"], Variant::array({"helmet"}));
    EXPECT_EQ(solo["v15_equipped"]["helmet"], "gear_v61_50_helmet");
    EXPECT_EQ(solo["v15_equipped"]["torso"], "gear_0_torso_common");
    EXPECT_TRUE(engine::bool_field(solo, "v15_gear_mode"));
    EXPECT_FALSE(engine::bool_field(solo, "shield"));
    // The helmet belongs to both the single-piece group and the set, so wearing it alone already
    // counts as 1 of the set's 7.
    EXPECT_EQ(L::active_count(solo, *L::group("astral_set_50")), 1);

    ASSERT_EQ(L::apply(solo, "astral_set_50", true), "");
    // The list is compared in order and must hold each slot once, though the helmet was already in
    // it before the set went on.
    EXPECT_EQ(solo["v24_custom_slots"],
              Variant::array({"helmet", "boots", "pants", "torso", "elbows", "gloves", "shield"}));
    // The flag follows the shield slot: false after the helmet alone, true once the set brings its
    // shield.
    EXPECT_TRUE(engine::bool_field(solo, "shield"));
    ASSERT_EQ(L::apply(solo, "astral_set_50", false), "");
    EXPECT_EQ(solo["v15_equipped"], starters("Common"));
    EXPECT_EQ(solo["v15_gear"]["gear_0_pants_common"], 0);
}

TEST(LoadoutApply, WeaponGroupsHoldAndReturnToTheSword) {
    // Level 75 clears the blade's 70, and the empty gear shows that weapon groups ask for no
    // armour.
    Variant account = account_owning(Variant::object(), 75);
    account["weapons"].push_back("v61_astral_blade_70");
    const L::Group& blade = *L::group("astral_blade_70");
    ASSERT_EQ(L::apply(account, "astral_blade_70", true), "");
    EXPECT_EQ(account["weapon"], "v61_astral_blade_70");
    EXPECT_EQ(L::active_count(account, blade), 1);
    ASSERT_EQ(L::apply(account, "axe", false), "") << "another weapon's group off changes nothing";
    EXPECT_EQ(account["weapon"], "v61_astral_blade_70");
    ASSERT_EQ(L::apply(account, "astral_blade_70", false), "");
    EXPECT_EQ(account["weapon"], "sword");
    EXPECT_EQ(L::active_count(account, blade), 0);
}

namespace {

// Collects what the solo entry tells the player and counts the game's change signals, so a test
// can see a refusal, a silent stop and a success apart.
class SoloLoadout : public testing_env::GameTreeTest {
protected:
    std::vector<std::string> notices;
    int changes = 0;
    void SetUp() override {
        // The base set-up comes first because it provides the game whose signals are connected
        // below.
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        game->notice.connect([this](const std::string& text, const std::string&) { notices.push_back(text); });
        game->changed.connect([this] { ++changes; });
    }
};

} // namespace

TEST_F(SoloLoadout, TheSoloEntryAppliesSaysItsRefusalsAndStopsInAnArenaMatch) {
    game->state["level"] = 60;
    game->state["v15_gear"] = astral_sets::owned(60, "boots");
    EXPECT_FALSE(L::request(*game, "astral_set_60", true));
    EXPECT_EQ(notices, std::vector<std::string>{"Armor unavailable."});
    // A refusal is said but must not signal a change.
    EXPECT_EQ(changes, 0);

    // Level 0 still counts as owned: having the key is enough, and the same request succeeds below
    // with this value.
    game->state["v15_gear"]["gear_v61_60_boots"] = 0;
    // With the set now complete, the running match is the one thing left to stop the request.
    tree.find<V10Arena>()->local_active = true;
    EXPECT_FALSE(L::request(*game, "astral_set_60", true));
    EXPECT_FALSE(engine::bool_field(game->state, "v15_gear_mode"));
    tree.find<V10Arena>()->local_active = false;

    EXPECT_TRUE(L::request(*game, "astral_set_60", true));
    EXPECT_EQ(game->state["v15_equipped"]["boots"], "gear_v61_60_boots");
    EXPECT_TRUE(engine::bool_field(game->state, "v15_gear_mode"));
    EXPECT_EQ(changes, 1);
    // Still the single notice from the missing boots, so the stop during the match and the success
    // both said nothing.
    EXPECT_EQ(notices.size(), 1u);
}

// Online the entry only sends the group and the switch; the server applies them.
TEST_F(SoloLoadout, OnlineTheEntrySendsItsRequestAndChangesNothingHere) {
    ASSERT_NO_FATAL_FAILURE(go_online());
    auto* world = tree.find<V9World>();
    // Emptied first, so whatever is found after the request was put there by it.
    world->pending = Variant();
    const Variant before = game->state;
    // True here means the request was taken for sending; the state compared below shows that
    // nothing was put on or off.
    EXPECT_TRUE(L::request(*game, "astral_set_60", false));
    EXPECT_EQ(engine::text_field(world->pending, "kind"), "v823_loadout");
    EXPECT_EQ(world->pending["data"], (Variant{{"product", "astral_set_60"}, {"equip", false}}));
    EXPECT_EQ(game->state, before);
    EXPECT_EQ(changes, 0);
}
