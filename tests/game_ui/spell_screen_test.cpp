// The spell list in both its forms (the red staff's, the academy's with the temple spells), its choices and the
// mana flask buttons, pressed in a headless tree with the game's services.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/core/localization.h"
#include "game/core/records.h"
#include "game/creatures/magic.h"
#include "game/creatures/temple_magic.h"
#include "game/creatures/v11_magic.h"
#include "game/ui/ui.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// Opens the spell menu of a QNUI in a headless tree, finds its buttons and labels below ui->modal
// by their source text, presses some and checks what they write to the game state. Each case
// writes the state first and calls show_spells after it, so the list is built from those values.
// The lookups walk the modal anew at each call and hand out raw pointers into it, so the cases
// look a button up again after the menu has been shown again.
class SpellScreenTest : public testing_env::GameTreeTest {
protected:
    QNUI* ui = nullptr;
    Localization* loc = nullptr;

    void SetUp() override {
        // A fatal failure in the base SetUp returns from that function alone; the macro makes this
        // one return too, before it uses tree and game.
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        loc = tree.find<Localization>();
        ui = tree.root()->add_new<QNUI>();
        tree.step(0.016);
        game->started = true;
        game->state["weapon"] = "staff";
    }
    // Walks depth first and takes a node before its children, so the result is in tree order,
    // which the choice by index relies on. A null node adds nothing: without a modal the lookups
    // come back empty.
    void collect(engine::Node* node, std::vector<engine::Node*>& out) const {
        if (node == nullptr) {
            return;
        }
        if (dynamic_cast<engine::Label*>(node) != nullptr || dynamic_cast<engine::Button*>(node) != nullptr) {
            out.push_back(node);
        }
        for (const auto& child : node->get_children()) {
            collect(child.get(), out);
        }
    }
    // Compares the source text, not the translated one, and needs an exact match, so a caption
    // with a count or a mark must be given whole.
    std::vector<engine::Button*> buttons(const std::string& source) const {
        std::vector<engine::Node*> all;
        collect(ui->modal.get(), all);
        std::vector<engine::Button*> out;
        for (engine::Node* n : all) {
            if (auto* b = dynamic_cast<engine::Button*>(n); b != nullptr && loc->source_text(b) == source) {
                out.push_back(b);
            }
        }
        return out;
    }
    bool shows(const std::string& text) const {
        std::vector<engine::Node*> all;
        collect(ui->modal.get(), all);
        return std::any_of(all.begin(), all.end(), [&](engine::Node* n) { return loc->source_text(n) == text; });
    }
    // Returns the first id in the weapons table that the red magic accepts as its staff, or an
    // empty text when no row is accepted; the case asserts on that before it equips the id.
    std::string red_staff() const {
        for (const auto& [id, row] : game->data["weapons"].items()) {
            if (QNV11Magic::red_staff_held(*game, id)) {
                return id;
            }
        }
        return "";
    }
};

TEST_F(SpellScreenTest, TheRedStaffListsItsSevenSpellsAndTheChoiceIsStored) {
    const std::string staff = red_staff();
    ASSERT_FALSE(staff.empty());
    game->state["weapon"] = staff;
    ui->show_spells();
    EXPECT_EQ(ui->current_menu, "spells");
    EXPECT_TRUE(shows("RED MAGIC STAFF • 7 VRĂJI"));
    const auto choose = buttons("ALEGE");
    // One button for each entry of ORDER, laid out in that order, is what makes choose[1] the
    // button of ORDER[1]; the assertion also keeps the index in range.
    ASSERT_EQ(choose.size(), QNV11Magic::ORDER.size());
    const Variant& second = QNV11Magic::SPELLS[std::string(QNV11Magic::ORDER[1])];
    char line[96];
    // Builds the row's text from the spell's own data, with the cost as a whole number and the
    // cooldown to one decimal: a cost of 12 and a cooldown of 1.5 would give "12 mana • 1.5 s
    // cooldown".
    std::snprintf(line, sizeof line, "%d mana • %.1f s cooldown", static_cast<int>(engine::to_int(second["cost"])),
                  engine::to_float(second["cooldown"]));
    EXPECT_TRUE(shows(line));
    choose[1]->press();
    EXPECT_EQ(engine::text_field(game->state, "v11_spell"), std::string(QNV11Magic::ORDER[1]));
    EXPECT_EQ(ui->current_menu, "");
}

TEST_F(SpellScreenTest, ClassicSpellsAreLockedUntilTaughtAndTempleSpellsUntilLearnedOrWhileOnline) {
    // The two kinds are stored differently: classic spells as a count, so 2 leaves SPELLS.size() -
    // 2 locked, and temple spells as a list of ids, so one id leaves SPELLS.size() - 1 to be
    // learned.
    game->state["learned_spells"] = 2;
    game->state["temple_spells"] = Variant::array({"aegis"});
    game->state["spell"] = "fire";
    ui->show_spells();
    EXPECT_TRUE(shows("MAGIE • ACADEMIE ȘI TEMPLE"));
    const auto locked = buttons("ÎNCUIAT");
    EXPECT_EQ(locked.size(), QNMagic::SPELLS.size() - 2);
    EXPECT_TRUE(std::all_of(locked.begin(), locked.end(), [](engine::Button* b) { return b->is_disabled(); }));
    const auto trials = buttons("PROBA TEMPLULUI");
    EXPECT_EQ(trials.size(), QNTempleMagic::SPELLS.size() - 1);
    EXPECT_TRUE(std::all_of(trials.begin(), trials.end(), [](engine::Button* b) { return b->is_disabled(); }));
    const std::string fire = engine::text_field(QNMagic::SPELLS["fire"], "name");
    EXPECT_TRUE(shows(fire + " ✓")) << "the selected spell carries the mark";

    // The second classic spell taught: choosing it stores it and equips the staff.
    const auto choose = buttons("ALEGE");
    const std::string ice = engine::text_field(QNMagic::SPELLS["ice"], "name");
    engine::Button* pick = nullptr;
    // The choice buttons share one caption, so the right one is found through its row: the texts
    // below its parent's children are searched for the spell's bare name. The selected spell has "
    // ✓" after its name and would not match.
    for (engine::Button* b : choose) {
        for (const auto& sibling : b->get_parent()->get_children()) {
            std::vector<engine::Node*> texts;
            collect(sibling.get(), texts);
            for (engine::Node* t : texts) {
                pick = loc->source_text(t) == ice ? b : pick;
            }
        }
    }
    ASSERT_NE(pick, nullptr);
    pick->press();
    EXPECT_EQ(engine::text_field(game->state, "spell"), "ice");
    EXPECT_EQ(engine::text_field(game->state, "weapon"), "staff");

    ASSERT_NO_FATAL_FAILURE(go_online());
    ui->show_spells();
    size_t temple_enabled = 0;
    for (engine::Button* b : buttons("ALEGE")) {
        // The minimum width of 175 tells the temple spells' buttons from the classic ones with the
        // same caption, which may stay enabled online.
        temple_enabled += b->get_custom_minimum_size().x == 175.0f && !b->is_disabled() ? 1 : 0;
    }
    EXPECT_EQ(temple_enabled, 0u) << "temple spells are solo only";
}

TEST_F(SpellScreenTest, TheDrinkButtonNeedsAFlaskAndRoomForManaWhileBrewingStaysOpen) {
    struct Case {
        double mana;
        int flasks;
        bool drink_disabled;
    };
    // Either reason alone disables drinking: full mana with 5 flasks, or 40 mana with none. The
    // enabled row stands last because the press after the loop uses the menu and the 5 flasks it
    // leaves.
    const Case cases[] = {{100.0, 5, true}, {40.0, 0, true}, {40.0, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mana << " mana, " << c.flasks << " flasks");
        game->state["mana"] = c.mana;
        game->state["inventory"]["mana_flask"] = c.flasks;
        ui->show_spells();
        const auto drink = buttons("BEA FLACON • +60 MANA • " + std::to_string(c.flasks) + " disponibile");
        ASSERT_EQ(drink.size(), 1u);
        EXPECT_EQ(drink[0]->is_disabled(), c.drink_disabled);
        const auto brew = buttons("PREPARĂ 2 FLACOANE • 2 plante + 1 cristal");
        ASSERT_EQ(brew.size(), 1u);
        EXPECT_FALSE(brew[0]->is_disabled());
    }
    buttons("BEA FLACON • +60 MANA • 5 disponibile")[0]->press();
    EXPECT_EQ(records::held(game->state, "mana_flask"), 4);
    EXPECT_EQ(ui->current_menu, "spells") << "the list reopens";
}

} // namespace
