// The arsenal with its weapon ranks and gender choice, the equipment workshop, a loot bag's screen and the storage
// dialog between backpack and chest, pressed through their buttons in a headless tree with the game's services.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/core/localization.h"
#include "game/core/records.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/ui/item_preview.h"
#include "game/ui/ui.h"
#include "game/ui/ui_arsenal.h"
#include "game/ui/v27_storage.h"
#include "game/world/world.h"
#include "tests/game_ui/screen_nodes.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// Opens the equipment and storage screens on a prepared game state, presses their buttons by
// caption and checks the state, notices and labels that result. The base fixture provides the
// running world; the loot and storage fixtures add a bag builder and access to the open dialog.
// Data goes from the state into a screen, and a press changes the state and often rebuilds the
// screen, so buttons are looked up again after a press. Online, a transfer first becomes a pending
// request in the ledger, and the dialog follows once the answer is in place.
class ArsenalScreensTest : public testing_env::PlayingWorldTest {
protected:
    QNUI* ui = nullptr;
    Localization* loc = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        loc = tree.find<Localization>();
        ASSERT_NE(loc, nullptr);
        ui = tree.root()->add_new<QNUI>();
        game->state["era"] = 0;
        game->state["inventory"] = Variant::object();
        ASSERT_NE(world->player.get(), nullptr);
        // With both kinds of processing off the player stays where it is put and changes nothing
        // by itself between a press and its check.
        world->player->set_physics_process(false);
        world->player->set_process(false);
        // About 1.7 units from the spot (1, 0, 1) where the loot tests lay their bag.
        world->player->set_global_position({0.0f, 1.0f, 0.0f});
    }

    template <typename T> static void collect(engine::Node* node, std::vector<T*>& out) {
        screen_nodes::collect(node, out);
    }
    // Searches only the current screen body, by the caption's source text. The tests take entries
    // with at(), so a missing button raises an exception and fails the test instead of reading
    // past the end.
    std::vector<engine::Button*> buttons(const std::string& source) const {
        return screen_nodes::buttons(*loc, ui->body.get(), source);
    }
    bool has_label(const std::string& text) const { return screen_nodes::has_label(*loc, ui->body.get(), text); }
    // Notices pile up over a test, so the tables look at the newest one; with none yet the result
    // is an empty text.
    std::string last_notice() const { return notices.empty() ? "" : notices.back(); }
    int64_t held(const std::string& id) const { return records::held(game->state, id); }
};

// Each rank adds 12% of the base damage, and the number in brackets is the lead over the equipped
// axe: at rank 3, 40 × 1.36 = 54.4 is shown as 54, and 54 - 36 gives +18. The damage per second
// follows the uncut power: rank 2 shows 90.2, which is 72.7 scaled by 1.24, where the cut 49 would
// give about 89.1.
TEST_F(ArsenalScreensTest, AWeaponsPowerFollowsItsRankAndTheRankButtonStopsAtThree) {
    game->data["weapons"]["sword"]["damage"] = 40;
    game->state["weapons"] = Variant::array({"sword", "axe"});
    game->state["weapon"] = "axe";
    struct Case {
        int rank;
        std::string line;
        // The axe stays at rank 0 and keeps its button throughout, so the count falls from 2 to 1
        // when the sword reaches rank 3.
        size_t rank_buttons;
    };
    // The axe (36, rank 0) is equipped; the sword's power is cut to a whole number: 40 × 1.24 = 49.6.
    const std::vector<Case> cases = {
        {0, "Putere 40 (+4) • 72.7 DPS • rang 0 / 3", 2},
        {2, "Putere 49 (+13) • 90.2 DPS • rang 2 / 3", 2},
        {3, "Putere 54 (+18) • 98.9 DPS • rang 3 / 3", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rank);
        game->state["gear_levels"] = Variant{{"sword", c.rank}};
        EXPECT_EQ(QNArsenal::power_line(*game, "sword"), c.line);
        ui->show_arsenal();
        ASSERT_EQ(ui->current_menu, "arsenal");
        EXPECT_EQ(buttons("+ RANG").size(), c.rank_buttons);
    }
    // Saved levels may hold something other than a number; such text must not stop the arsenal
    // from working out a rank.
    game->state["gear_levels"] = Variant{{"sword", "lots"}};
    EXPECT_EQ(QNArsenal::rank(*game, "sword"), 0) << "a damaged rank reads as none";
}

// The price is 6 metal and 1 crystal times the rank being bought, so going from 2 to 3 costs 18
// and 3. The accepted cases hold exactly the price and end with no metal; the refused ones are
// short of one material and must keep both their metal and their rank.
TEST_F(ArsenalScreensTest, ARankCostsMetalAndCrystalsByTheNextRank) {
    struct Case {
        int from;
        int64_t metal;
        int64_t crystal;
        bool done;
        std::string notice;
    };
    const std::vector<Case> cases = {
        {0, 6, 1, true, "Armă îmbunătățită: +12% putere per rang."},
        {2, 18, 3, true, "Armă îmbunătățită: +12% putere per rang."},
        {2, 17, 3, false, "Rang 3: 18 metal și 3 cristale."},
        {0, 6, 0, false, "Rang 1: 6 metal și 1 cristale."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        game->state["inventory"] = Variant{{"metal", c.metal}, {"crystal", c.crystal}};
        game->state["gear_levels"] = Variant{{"sword", c.from}};
        EXPECT_EQ(ui->upgrade_weapon("sword"), c.done);
        EXPECT_EQ(QNArsenal::rank(*game, "sword"), c.done ? c.from + 1 : c.from);
        EXPECT_EQ(held("metal"), c.done ? 0 : c.metal);
        EXPECT_EQ(last_notice(), c.notice);
    }
    game->state["gear_levels"] = Variant{{"sword", 3}};
    EXPECT_FALSE(ui->upgrade_weapon("sword")) << "nothing past rank 3";
}

// Fifty of each material is far more than the 6 and 1 asked for, so a shortage cannot explain the
// refusal. The player sees the same price notice as when solo and short of materials.
TEST_F(ArsenalScreensTest, OnlineARankIsAlwaysRefusedWithItsPrice) {
    ASSERT_NO_FATAL_FAILURE(go_online());
    game->state["inventory"] = Variant{{"metal", 50}, {"crystal", 50}};
    game->state["gear_levels"] = Variant::object();
    EXPECT_FALSE(ui->upgrade_weapon("sword"));
    EXPECT_EQ(QNArsenal::rank(*game, "sword"), 0);
    EXPECT_EQ(last_notice(), "Rang 1: 6 metal și 1 cristale.");
}

// Choosing a character uses the arsenal screen itself, with an added notice. The first preview in
// the body is the hero's portrait, and its asset shows which gender the screen was built for.
TEST_F(ArsenalScreensTest, SwitchingGenderReopensWithTheOtherHerosPortrait) {
    game->state["gender"] = "male";
    ui->show_character_choice();
    EXPECT_EQ(ui->current_menu, "arsenal");
    EXPECT_EQ(last_notice(), "Alege BĂRBAT sau FEMEIE. Fiecare companion cere trei relicve secrete din epoca sa.");
    std::vector<QNItemPreview*> previews;
    collect(ui->body.get(), previews);
    ASSERT_FALSE(previews.empty());
    EXPECT_EQ(previews.front()->asset_id, "hero_male");
    buttons("FEMEIE").at(0)->press();
    EXPECT_EQ(game->state["gender"], Variant("female"));
    // The previews gathered before the press belong to the earlier screen, so the list is emptied
    // and filled from the present body.
    previews.clear();
    collect(ui->body.get(), previews);
    ASSERT_FALSE(previews.empty());
    EXPECT_EQ(previews.front()->asset_id, "hero_female");
    EXPECT_TRUE(engine::to_bool(buttons("FEMEIE").at(0)->get_meta("primary"))) << "the chosen gender stands out";
    EXPECT_FALSE(engine::to_bool(buttons("BĂRBAT").at(0)->get_meta("primary")));
    ASSERT_EQ(buttons("DOSAR / HAINE").size(), 1u);
    buttons("DOSAR / HAINE").at(0)->press();
    EXPECT_NE(ui->current_menu, "arsenal") << "the record and clothes lead on from the arsenal";
}

// Rows come from recipes and not from the lists of owned gear: three pieces are owned here, yet
// one row carries the owned mark. That row's button is disabled, so the piece cannot be made
// twice.
TEST_F(ArsenalScreensTest, TheWorkshopListsOpenRecipesAndMarksOwnedResults) {
    game->state["weapons"] = Variant::array({"sword", "throwing_axe"});
    game->state["armors"] = Variant::array({"explorer"});
    game->state["shield_owned"] = false;
    game->state["inventory"] = Variant{{"wood", 50}, {"stone", 50}};
    ui->show_equipment_crafting();
    ASSERT_EQ(ui->current_menu, "equipment_craft");
    // SetUp leaves the state at era 0, which is what keeps this recipe off the list.
    EXPECT_FALSE(has_label("Buzdugan")) << "the mace's era is not open yet";
    const auto owned = buttons("DEȚINUT ✓");
    ASSERT_EQ(owned.size(), 1u);
    EXPECT_TRUE(owned[0]->is_disabled());
    EXPECT_FALSE(buttons("CREEAZĂ").empty());
    buttons("ÎNAPOI LA ARSENAL").at(0)->press();
    EXPECT_EQ(ui->current_menu, "arsenal");
}

class LootScreenTest : public ArsenalScreensTest {
protected:
    // Replaces all loot with a single bag, so the tests can rely on its id and on what it holds.
    // Items map an id to a count, while gear is a plain list of ids.
    void bag(const Variant& items, const Variant& gear) {
        game->state["loot"] = Variant::array({Variant{{"id", "bag_1"},
                                                      {"name", "Lup"},
                                                      {"era", 0},
                                                      {"pos", Variant::array({1.0, 0.0, 1.0})},
                                                      {"items", items},
                                                      {"gear", gear}}});
    }
};

// A stack counts as one entry: the three pieces of wood go with a single press, and the armour
// needs its own. Items are listed before gear, so the first button belongs to the wood. Taking the
// last entry also removes the bag from the state, which is why the final lookup finds nothing.
TEST_F(LootScreenTest, EachTakeTakesOneEntryAndTheLastClosesTheMenu) {
    bag(Variant{{"wood", 3}}, Variant::array({"leather"}));
    ui->show_loot("bag_1");
    ASSERT_EQ(ui->current_menu, "loot");
    EXPECT_TRUE(has_label("× 3"));
    EXPECT_TRUE(has_label("Echipament recuperabil"));
    ASSERT_EQ(buttons("IA").size(), 2u);
    buttons("IA").at(0)->press();
    EXPECT_EQ(held("wood"), 3);
    ASSERT_EQ(ui->current_menu, "loot") << "the bag still holds the armour";
    ASSERT_EQ(buttons("IA").size(), 1u);
    buttons("IA").at(0)->press();
    EXPECT_EQ(ui->current_menu, "");
    EXPECT_EQ(QNArsenal::find_loot(*game, "bag_1"), nullptr);
}

// Both stacks arrive in full with one press. Asking for the same id afterwards must leave the menu
// closed instead of showing an empty bag.
TEST_F(LootScreenTest, TakeAllEmptiesTheBagAndClosesAndNoBagOpensNothing) {
    bag(Variant{{"wood", 2}, {"stone", 1}}, Variant::array());
    ui->show_loot("bag_1");
    buttons("IA TOT").at(0)->press();
    EXPECT_EQ(ui->current_menu, "");
    EXPECT_EQ(held("wood"), 2);
    EXPECT_EQ(held("stone"), 1);
    ui->show_loot("bag_1");
    EXPECT_EQ(ui->current_menu, "") << "the bag is gone";
}

// The sources are tried in turn, and an id that none of them knows is shown as it stands, so the
// row still has a name.
TEST_F(LootScreenTest, GearNamesFallBackFromTheCatalogueToWeaponArmourAndId) {
    // The whole catalogue is replaced by one entry, so the sword and the leather armour have to
    // get their names from the weapon and armour data.
    game->data["equipment"] = Variant{{"helm_x", {{"name", "Coif"}}}};
    struct Case {
        std::string id;
        std::string name;
    };
    const std::vector<Case> cases = {
        {"helm_x", "Coif"},
        {"sword", "Sabie de explorator"},
        {"leather", "Armură de piele"},
        {"mystery_piece", "mystery_piece"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QNArsenal::loot_gear_name(*game, c.id), c.name) << c.id;
    }
}

class StorageDialogTest : public ArsenalScreensTest {
protected:
    // Valid only once show_storage has run, since the pointer is followed without a check.
    QNV27Storage::Dialog& dialog() { return *ui->storage_dialog; }
    // Depositing moves items from the backpack to the chest; withdrawing goes the other way.
    bool deposit_disabled() { return dialog().deposit->is_disabled(); }
    bool withdraw_disabled() { return dialog().withdraw->is_disabled(); }
};

// With nothing to list the dialog still needs a chosen item and falls back to wood. Neither side
// holds any, so neither transfer can be made.
TEST_F(StorageDialogTest, AnEmptyChestAndBackpackListNothingAndDisableBothTransfers) {
    ui->show_storage("chest_1");
    ASSERT_EQ(ui->current_menu, QNV27Storage::MENU);
    EXPECT_TRUE(dialog().items.empty());
    EXPECT_EQ(dialog().item, "wood");
    EXPECT_TRUE(deposit_disabled());
    EXPECT_TRUE(withdraw_disabled());
}

// The step buttons stop at the bounds instead of passing them: from 999 one press gives 1000 and a
// second changes nothing. The upper bound on the quantity is separate from what is held, so 1000
// can be chosen with 999 in the backpack, but the deposit stays disabled until the quantity is
// back at 999.
TEST_F(StorageDialogTest, TheQuantityStaysWithinOneAndAThousand) {
    game->state["inventory"] = Variant{{"stone", 999}};
    ui->show_storage("chest_1");
    EXPECT_EQ(dialog().item, "stone") << "the first listed item is chosen";
    buttons("−").at(0)->press();
    EXPECT_EQ(dialog().count, 1);
    buttons("100").at(0)->press();
    EXPECT_EQ(dialog().count, 100);
    QNV27Storage::set_count(*ui, 999);
    buttons("+").at(0)->press();
    EXPECT_EQ(dialog().count, 1000);
    EXPECT_TRUE(deposit_disabled()) << "999 in the backpack";
    buttons("+").at(0)->press();
    EXPECT_EQ(dialog().count, 1000);
    buttons("−").at(0)->press();
    EXPECT_FALSE(deposit_disabled());
}

// A deposit needs enough in the backpack and room in the chest, a withdrawal the same with the
// sides swapped. Each side may hold up to 9999 of an item: 9995 + 5 = 10000 is refused, while 9989
// + 10 = 9999 is still allowed.
TEST_F(StorageDialogTest, ATransferThatWouldPassTheLimitOnEitherSideIsDisabled) {
    struct Case {
        const char* name;
        int64_t held;
        int64_t kept;
        int64_t count;
        bool deposit_off;
        bool withdraw_off;
    };
    const std::vector<Case> cases = {
        {"room on both sides", 10, 10, 10, false, false},
        {"the chest would pass 9999", 10, 9995, 5, true, false},
        {"the backpack would pass 9999", 9995, 10, 5, false, true},
        {"exactly 9999 after the move", 9989, 9989, 10, false, false},
        {"the chest holds too little", 10, 4, 5, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->state["inventory"] = Variant{{"wood", c.held}};
        game->state["storage"] = Variant{{"chest_1", {{"wood", c.kept}}}};
        // The dialog is opened afresh for each case so that it shows the new counts, and it must
        // be open before a quantity can be set.
        ui->show_storage("chest_1");
        QNV27Storage::set_count(*ui, c.count);
        EXPECT_EQ(deposit_disabled(), c.deposit_off);
        EXPECT_EQ(withdraw_disabled(), c.withdraw_off);
    }
}

TEST_F(StorageDialogTest, ASoloTransferMovesTheItemsAndSaysSo) {
    game->state["inventory"] = Variant{{"wood", 5}};
    // The chest holds an id the game data does not know and a count that is not a number. Neither
    // may appear in the list, which leaves the wood from the backpack.
    game->state["storage"] = Variant{{"chest_1", {{"bogus_item", 3}, {"stone", "many"}}}};
    ui->show_storage("chest_1");
    EXPECT_EQ(dialog().items, std::vector<std::string>{"wood"}) << "only items of the game data, held counts only";
    QNV27Storage::set_count(*ui, 3);
    buttons("DEPUNE ÎN CUFĂR →").at(0)->press();
    EXPECT_EQ(held("wood"), 2);
    // The chest had no entry for wood, so the transfer has to create one.
    EXPECT_EQ(engine::int_field(game->state["storage"]["chest_1"], "wood"), 3);
    EXPECT_EQ(loc->source_text(dialog().status.get()), "Transfer salvat.");
    EXPECT_EQ(loc->source_text(dialog().info.get()), "Lemn • Rucsac: 2 • Cufăr: 3");
    // Each line pairs two labels, the backpack's count first and the chest's second.
    EXPECT_EQ(loc->source_text(dialog().lines.at("wood").first.get()), "2");
    EXPECT_EQ(loc->source_text(dialog().lines.at("wood").second.get()), "3");
    // The quantity is still 3 but only 2 are left. Calling the transfer directly gets past the
    // disabled button and shows that the transfer checks the amounts itself.
    QNV27Storage::transfer(*ui, true);
    EXPECT_EQ(loc->source_text(dialog().status.get()), "Cantitate insuficientă sau cufăr plin.");
    EXPECT_EQ(held("wood"), 2);
}

// Online the chest's contents come from the ledger's structures, not from the saved storage. A
// transfer only records a request and locks both buttons, although 5 wood would cover the 2 asked
// for, so a second request cannot be pressed while the first is open.
TEST_F(StorageDialogTest, OnlineTheRequestWaitsForTheServersAnswer) {
    ASSERT_NO_FATAL_FAILURE(go_online());
    auto* ledger = tree.find<V9World>();
    game->state["inventory"] = Variant{{"wood", 5}};
    ledger->structures["chest_9"] = Variant{{"storage", {{"stone", 4}, {"not_an_item", 2}}}};
    ui->show_storage("chest_9");
    EXPECT_EQ(dialog().items, (std::vector<std::string>{"wood", "stone"}));
    QNV27Storage::set_count(*ui, 2);
    QNV27Storage::transfer(*ui, true);
    ASSERT_TRUE(ledger->pending.is_object()) << "the request went out";
    EXPECT_EQ(engine::text_field(ledger->pending, "kind"), "storage");
    const Variant& data = engine::field(ledger->pending, "data");
    EXPECT_EQ(data, (Variant{{"uid", "chest_9"}, {"item", "wood"}, {"count", 2}, {"deposit", true}}));
    EXPECT_TRUE(deposit_disabled());
    EXPECT_TRUE(withdraw_disabled());
    EXPECT_EQ(loc->source_text(dialog().status.get()), "Se confirmă transferul…");

    // These lines play the server's part: the request is cleared, two wood have moved from the
    // backpack to the chest, and the profile carries the message. The dialog shows none of it
    // until the refresh.
    ledger->pending = Variant();
    game->state["inventory"]["wood"] = 3;
    ledger->structures["chest_9"]["storage"]["wood"] = 2;
    ledger->profile["last_message"] = "Depozitat.";
    QNV27Storage::refresh(*ui);
    EXPECT_FALSE(deposit_disabled());
    // The server's message is compared as displayed, unlike the dialog's own texts, which are
    // compared by their source text.
    EXPECT_EQ(dialog().status->get_text(), "Depozitat.");
    EXPECT_EQ(loc->source_text(dialog().info.get()), "Lemn • Rucsac: 3 • Cufăr: 2");
}

// The dialog's labels remain readable after the pause menu replaces it, so the old count shows
// that the refresh stopped early: the backpack now holds 1, but the text still says 5.
TEST_F(StorageDialogTest, ARefreshIgnoresTheRecordWhileAnotherMenuIsOpen) {
    game->state["inventory"] = Variant{{"wood", 5}};
    ui->show_storage("chest_1");
    ui->show_pause();
    game->state["inventory"]["wood"] = 1;
    QNV27Storage::refresh(*ui);
    EXPECT_EQ(loc->source_text(dialog().info.get()), "Lemn • Rucsac: 5 • Cufăr: 0");
}

} // namespace
