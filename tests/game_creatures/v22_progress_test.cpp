// The supreme magic's purchases in solo play (forms for bullion, spells for crystals, neon gear, flasks), the
// cleaning of the save at load and of an account at sign-in, and the forms menu.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "game/core/localization.h"
#include "game/core/records.h"
#include "game/creatures/v22_progress.h"
#include "game/items/v151_progress.h"
#include "game/ui/ui.h"
#include "tests/support/game_tree.h"
#include "tests/support/text_file.h"

namespace {

using engine::Variant;
using testing_env::PlayingWorldTest;

// The buttons under node whose source text is text, in tree order.
void buttons(engine::Node* node, const std::string& text, std::vector<engine::Button*>& out) {
    // An absent menu body gives an empty list, which the caller's own check on the count then
    // reports.
    if (node == nullptr) {
        return;
    }
    for (const auto& child : node->get_children()) {
        if (auto* b = dynamic_cast<engine::Button*>(child.get());
            b != nullptr && engine::find<Localization>()->source_text(b) == text) {
            out.push_back(b);
        }
        // Recursing after the button itself is added puts a parent before its children, the order
        // on which picking the nth button relies.
        buttons(child.get(), text, out);
    }
}

// Fixture that starts each test with no bullion, forms or spells and in human shape, so whatever a
// test finds afterwards it has put there or bought itself. The helpers read the state afresh on
// each call.
class V22ProgressTest : public PlayingWorldTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        game->state["v8"]["bullion"] = 0;
        game->state["v22_forms"] = Variant::array();
        game->state["v22_form"] = "";
        game->state["v22_spells"] = Variant::array();
    }
    // Bullion lies inside the "v8" record, not at the top level of the state as coins do.
    int64_t bullion() const { return engine::int_field(engine::field(game->state, "v8"), "bullion"); }
    std::vector<std::string> forms() const {
        std::vector<std::string> out;
        for (const Variant& id : game->state["v22_forms"]) {
            out.push_back(engine::to_text(id));
        }
        return out;
    }
};

// One table serves buying and wearing. The bear costs 5 and the fox 8, so with 5 bullion one
// purchase empties the purse and the other is refused. Wearing the empty id means returning to
// human shape and succeeds without being owned.
TEST_F(V22ProgressTest, AFormIsBoughtWithBullionOnceAndWornOnlyWhenOwned) {
    struct Case {
        const char* name;
        int64_t bullion;
        std::vector<std::string> owned;
        bool buy; // else wear
        std::string id;
        bool done;
        int64_t bullion_after;
        std::string notice;
        std::string worn;
    };
    const std::vector<Case> cases{
        {"bear_for_5", 5, {}, true, "bear", true, 0, "", ""},
        {"fox_needs_8", 5, {}, true, "chrono_fox", false, 5, "Ai nevoie de 8 lingouri.", ""},
        {"owned_again", 9, {"bear"}, true, "bear", false, 9, "", ""},
        {"unknown", 99, {}, true, "unicorn", false, 99, "", ""},
        {"wear_owned", 0, {"tiger"}, false, "tiger", true, 0, "", "tiger"},
        {"wear_unowned", 0, {"tiger"}, false, "bear", false, 0, "", ""},
        {"back_to_human", 0, {"tiger"}, false, "", true, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->state["v8"]["bullion"] = c.bullion;
        game->state["v22_forms"] = Variant::array();
        for (const std::string& id : c.owned) {
            game->state["v22_forms"].push_back(id);
        }
        // Every case starts in human shape, so a worn form at the end comes from this case's call
        // alone.
        game->state["v22_form"] = "";
        notices.clear();
        const bool done = c.buy ? QNV22Progress::buy_form(*game, c.id) : QNV22Progress::equip_form(*game, c.id);
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(bullion(), c.bullion_after);
        // Of the refusals here, only too little bullion is explained to the player. An owned or
        // unknown form and wearing an unowned one give no notice.
        EXPECT_EQ(last_notice(), c.notice);
        EXPECT_EQ(engine::text_field(game->state, "v22_form"), c.worn);
        // The other branch also takes a successful wear, which must leave the list of owned forms
        // as it was.
        if (c.buy && c.done) {
            EXPECT_TRUE(records::holds(game->state["v22_forms"], c.id));
        } else {
            EXPECT_EQ(forms(), c.owned) << "a refusal leaves the owned forms";
        }
    }
}

// Covers the repair that ensure makes in place: unknown ids and entries that are not text drop
// out, a worn form survives only if it is still owned, and a value of the wrong type becomes an
// empty list or an empty text.
TEST_F(V22ProgressTest, TheSaveKeepsOnlyKnownFormsAndSpellsAndTheWornFormOwned) {
    struct Case {
        const char* name;
        Variant forms;
        Variant worn;
        Variant spells;
        std::vector<std::string> forms_after;
        std::string worn_after;
        size_t spells_after;
    };
    const std::vector<Case> cases{
        {"unknown_ids_vanish",
         Variant::array({"bear", "ghost", 7}),
         "bear",
         Variant::array({"v22_meteor", "nope"}),
         {"bear"},
         "bear",
         1},
        {"worn_not_owned", Variant::array({"bear"}), "tiger", Variant::array(), {"bear"}, "", 0},
        {"worn_unknown", Variant::array(), "ghost", Variant::array(), {}, "", 0},
        {"not_lists", "bear", 3, Variant::object(), {}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->state["v22_forms"] = c.forms;
        game->state["v22_form"] = c.worn;
        game->state["v22_spells"] = c.spells;
        QNV22Progress::ensure(*game);
        EXPECT_EQ(forms(), c.forms_after);
        // Comparing Variants checks the type as well: the number 3 in the last case must end as an
        // empty text.
        EXPECT_EQ(game->state["v22_form"], Variant(c.worn_after));
        // The size alone would not do, since the empty object in the last case also has size 0 and
        // would pass without being turned into a list.
        ASSERT_TRUE(game->state["v22_spells"].is_array());
        EXPECT_EQ(game->state["v22_spells"].size(), c.spells_after);
    }
}

// Goes through a real file, so it shows that loading applies the same repair as ensure. In the
// second case the trex is a known form but not owned, so the player starts as a human and keeps
// only the tiger.
TEST_F(V22ProgressTest, ALoadedSaveWearingAnUnownedFormStartsInHumanShape) {
    struct Case {
        const char* name;
        Variant forms;
        std::string worn;
        Variant forms_after;
        std::string worn_after;
    };
    for (const Case& c : std::vector<Case>{
             {"owned", Variant::array({"bear"}), "bear", Variant::array({"bear"}), "bear"},
             {"not_owned", Variant::array({"ghost", "tiger"}), "trex", Variant::array({"tiger"}), ""},
         }) {
        SCOPED_TRACE(c.name);
        // A copy is changed and written out, so the running state does not already hold the case's
        // values and a load that did nothing would be noticed.
        Variant saved = game->state;
        saved["v22_forms"] = c.forms;
        saved["v22_form"] = c.worn;
        testing_env::write_text(user_dir.file(Game::SAVE),
                                engine::to_json(Variant{{"state", saved}, {"settings", Variant::object()}}));
        ASSERT_TRUE(game->load_game());
        EXPECT_EQ(game->state["v22_forms"], c.forms_after);
        EXPECT_EQ(game->state["v22_form"], Variant(c.worn_after));
    }
}

// An account is treated more gently than a save: the unknown id "ghost" stays, and may stay worn
// because the account lists it. Wearing still needs ownership, so the tiger is taken off an
// account that has only the bear.
TEST_F(V22ProgressTest, AnAccountKeepsItsIdsAndGetsAWholeBullionCount) {
    struct Case {
        const char* name;
        Variant account;
        Variant forms_after;
        std::string worn_after;
        int64_t bullion_after;
    };
    // Bullion must end as a whole number of at least zero: 3.7 becomes 3, while -5, a text and a
    // missing count all become 0.
    const std::vector<Case> cases{
        {"kept_ids",
         {{"v22_forms", Variant::array({"ghost", "bear"})}, {"v22_form", "ghost"}, {"bullion", 3.7}},
         Variant::array({"ghost", "bear"}),
         "ghost",
         3},
        {"not_owned",
         {{"v22_forms", Variant::array({"bear"})}, {"v22_form", "tiger"}, {"bullion", -5}},
         Variant::array({"bear"}),
         "",
         0},
        {"missing", Variant::object(), Variant::array(), "", 0},
        {"wrong_types",
         {{"v22_forms", "bear"}, {"v22_form", 4}, {"v22_spells", 2}, {"bullion", "lots"}},
         Variant::array(),
         "",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // migrate_account edits its argument in place, and the table's cases are const.
        Variant a = c.account;
        QNV22Progress::migrate_account(a);
        EXPECT_EQ(a["v22_forms"], c.forms_after);
        EXPECT_EQ(a["v22_form"], Variant(c.worn_after));
        EXPECT_TRUE(a["v22_spells"].is_array());
        // Checked before the value is read, because a count that still held a fraction or a text
        // should fail here and not be converted by the read.
        ASSERT_TRUE(a["bullion"].is_number_integer());
        EXPECT_EQ(a["bullion"].get<int64_t>(), c.bullion_after);
    }
}

// The wave costs 45 crystals: 44 are too few and 50 leave 5. The void costs nothing, so it unlocks
// with an empty backpack, and an unknown id takes nothing and gives no notice.
TEST_F(V22ProgressTest, ASpellIsUnlockedWithCrystalsFromTheBackpack) {
    struct Case {
        const char* name;
        std::string id;
        int64_t crystals;
        bool done;
        int64_t crystals_after;
        std::string notice;
    };
    const std::vector<Case> cases{
        {"short", "v22_wave", 44, false, 44, "Cristale insuficiente pentru această vrajă."},
        {"paid", "v22_wave", 50, true, 5, ""},
        {"free_v62", "v62_void", 0, true, 0, ""},
        {"unknown", "fire", 500, false, 500, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->state["v22_spells"] = Variant::array();
        game->state["inventory"]["crystal"] = c.crystals;
        notices.clear();
        EXPECT_EQ(QNV22Progress::buy_spell(*game, c.id), c.done);
        EXPECT_EQ(records::held(game->state, "crystal"), c.crystals_after);
        EXPECT_EQ(records::holds(game->state["v22_spells"], c.id), c.done);
        EXPECT_EQ(last_notice(), c.notice);
    }
    // The last case left the spell list empty, so this first purchase counts as new. As the spell
    // is free, the second can only be refused because it is already unlocked.
    ASSERT_TRUE(QNV22Progress::buy_spell(*game, "v62_void"));
    EXPECT_FALSE(QNV22Progress::buy_spell(*game, "v62_void")) << "an unlocked spell is not bought again";
}

// The piece costs 100 of the 150 coins and all five crystals. Coins are read from the state's own
// "coins" entry, separate from the backpack that holds the materials.
TEST_F(V22ProgressTest, ANeonPieceTakesItsCoinsFromTheCoinBalance) {
    game->state["coins"] = 150;
    game->state["inventory"] = Variant{{"crystal", 5}, {"fiber", 5}, {"metal", 5}};
    ASSERT_TRUE(QNV22Progress::buy_gear(*game, "gear_v22_torso_epic"));
    EXPECT_EQ(engine::int_field(game->state, "coins"), 50);
    EXPECT_EQ(records::held(game->state, "crystal"), 0);
    // An owned piece is an entry whose value starts at 0, so ownership shows in the entry's
    // presence and not in a value above zero.
    EXPECT_EQ(engine::field(game->state["v15_gear"], "gear_v22_torso_epic"), Variant(0));
    EXPECT_FALSE(QNV22Progress::buy_gear(*game, "gear_v22_torso_epic")) << "owned";
    EXPECT_FALSE(QNV22Progress::buy_gear(*game, "sword"));
}

// Each refusal has one possible cause: full mana is tried with three flasks in hand, and the lack
// of a flask at only 20 mana. A flask leaves the backpack only when it is drunk.
TEST_F(V22ProgressTest, AFlaskIsDrunkOnlyBelowFullManaAndWithAFlask) {
    struct Case {
        const char* name;
        double mana;
        int64_t flasks;
        bool done;
        std::string notice;
    };
    const std::vector<Case> cases{
        {"full", 100.0, 3, false, "Mana este completă."},
        {"no_flask", 20.0, 0, false, "Nu ai flacoane. Prepară 2 cu 2 plante + 1 cristal în meniul VRĂJI."},
        {"drunk", 20.0, 1, true, "+60 mana • flacon folosit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->state["mana"] = c.mana;
        game->state["inventory"]["mana_flask"] = c.flasks;
        notices.clear();
        EXPECT_EQ(QNV22Progress::mana(*game), c.done);
        EXPECT_EQ(records::held(game->state, "mana_flask"), c.flasks - (c.done ? 1 : 0));
        EXPECT_EQ(last_notice(), c.notice);
    }
}

// Drives the menu by pressing its buttons, so it checks that each one is wired to the right form
// as well as what the purchase does.
TEST_F(V22ProgressTest, TheFormsMenuBuysAndWearsAndReturnsToHumanShape) {
    auto* ui = tree.root()->add_new<QNUI>();
    game->ui.reset(ui);
    engine::SceneTree::Scope scope(tree);
    // Buttons are searched for again on each press and no pointer is kept, as the menu is shown
    // anew between presses. The fatal check leaves only this lambda when too few are found, so the
    // test itself goes on to its next line.
    const auto press = [&](const std::string& text, size_t nth) {
        std::vector<engine::Button*> found;
        buttons(ui->body.get(), text, found);
        ASSERT_GT(found.size(), nth) << text;
        found[nth]->press();
    };
    // Six bullion pay for the bear at 5 and leave 1, which tells a correct price from a purse that
    // was simply emptied.
    game->state["v8"]["bullion"] = 6;
    QNV22Progress::show_forms(*ui);
    EXPECT_EQ(ui->current_menu, "v22_forms");
    // Table order: chrono_fox, dragon, bear, tiger, trex; none owned, so the third "CUMPĂRĂ" is the bear's.
    press("CUMPĂRĂ", 2);
    EXPECT_EQ(forms(), std::vector<std::string>{"bear"});
    EXPECT_EQ(bullion(), 1);
    // The menu is shown again so that its buttons match the new state. The bear is now the only
    // owned form, so the first button offering a change of shape belongs to it.
    QNV22Progress::show_forms(*ui);
    press("TRANSFORMĂ", 0);
    EXPECT_EQ(game->state["v22_form"], Variant("bear"));
    QNV22Progress::show_forms(*ui);
    press("REVINO LA OM", 0);
    EXPECT_EQ(game->state["v22_form"], Variant(""));
}

} // namespace
