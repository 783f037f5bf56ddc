// The solo economy's dialogs: the shop's tabs and their offers, the buy-back rows ten at a time, the buttons
// online, the abilities with the HUD button's choice, and the seal journal's one button and portal line.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/core/game.h"
#include "game/core/localization.h"
#include "game/items/economy.h"
#include "game/player/player.h"
#include "game/quests/v8_ui.h"
#include "game/ui/ui.h"
#include "tests/support/game_tree.h"

using engine::Variant;
namespace E = QNEconomy;

namespace {

// Opens the dialogs on a real interface node and reads back the controls they build, so the tests
// depend on the exact Romanian button and label texts.
class ShopDialogs : public testing_env::PlayingWorldTest {
protected:
    QNUI* ui = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        // Keeps the player's own physics step from moving them away from where a test puts them.
        world->player->set_physics_process(false);
        ui = tree.root()->add_new<QNUI>();
        game->ui.reset(ui);
        game->state["era"] = 0;
        game->state["coins"] = 10000;
        game->state["inventory"] = Variant::object();
        game->state["weapons"] = Variant::array({"sword"});
        // The block is erased before `ensure` so that it is built anew, with nothing owned or
        // carried over from the world's start.
        game->state.erase("v8");
        E::ensure(*game);
        tree.step(0.016);
    }

    // Walks depth first and appends in child order, so the result follows the order in the dialog;
    // the journal test compares whole lists and depends on that. Subclasses of `T` are found as
    // well.
    template <typename T> void collect(engine::Node* node, std::vector<T*>& out) const {
        if (auto* found = dynamic_cast<T*>(node)) {
            out.push_back(found);
        }
        for (const auto& child : node->get_children()) {
            collect(child.get(), out);
        }
    }
    // Gathers the buttons anew on each call. Pressing one can rebuild the dialog, so look a button
    // up again after a press instead of keeping the old pointer.
    std::vector<engine::Button*> buttons() const {
        std::vector<engine::Button*> out;
        collect(ui->body.get(), out);
        return out;
    }
    // Matches the whole tooltip and returns the first button that has it, or null when there is
    // none.
    engine::Button* button(const std::string& text) const {
        for (engine::Button* b : buttons()) {
            if (b->tooltip_text == text) {
                return b;
            }
        }
        return nullptr;
    }
    // Asks `Localization` for the label's source text instead of reading the label itself. The
    // match is exact, so part of a line is not enough.
    bool shows(const std::string& text) const {
        std::vector<engine::Label*> labels;
        collect(ui->body.get(), labels);
        return std::ranges::any_of(labels, [this, &text](const engine::Label* l) {
            return engine::find<Localization>()->source_text(l) == text;
        });
    }
    // The offer names a tab lists, as its rows show them.
    std::vector<std::string> categories_of(int64_t tab) const {
        std::vector<std::string> out;
        for (const std::string& id : QNV8UI::tab_offers(*ui, tab)) {
            out.push_back(engine::text_field(E::offer(id), "category"));
        }
        return out;
    }
};

TEST_F(ShopDialogs, EachTabListsItsCategoriesOfTheErasReached) {
    struct Case {
        int64_t tab;
        std::vector<std::string> absent;
    };
    // Tab 0 has no forbidden categories and only has to list something. The other two must not
    // offer each other's kinds of goods.
    for (const Case& c :
         std::vector<Case>{{0, {}}, {1, {"power", "spell", "skill", "currency"}}, {2, {"weapon", "armor", "pack"}}}) {
        const auto listed = categories_of(c.tab);
        EXPECT_FALSE(listed.empty()) << c.tab;
        for (const std::string& category : c.absent) {
            EXPECT_EQ(std::ranges::count(listed, category), 0) << "tab " << c.tab << " lists a " << category;
        }
    }
    for (const int64_t tab : {0, 1, 2}) {
        const auto ids = QNV8UI::tab_offers(*ui, tab);
        EXPECT_EQ(std::ranges::count(ids, "dragon_sword"), 0) << "the Medieval sword in era 0, tab " << tab;
        EXPECT_EQ(std::ranges::count(ids, "time_slow"), 0) << "a Future power in era 0, tab " << tab;
    }
    // The offers are worked out from the state at each call, so raising the era is enough to bring
    // the sword in, and it must appear once and not twice.
    game->state["era"] = 1;
    EXPECT_EQ(std::ranges::count(QNV8UI::tab_offers(*ui, 1), "dragon_sword"), 1);
    QNV8UI::market(*ui, 2);
    EXPECT_EQ(ui->current_menu, QNV8UI::MARKET);
    EXPECT_NE(button("CUMPĂRĂ • 500 monede + 2 lingouri"), nullptr) << "the fury power's price";
    EXPECT_EQ(button("CUMPĂRĂ • 120 monede + 0 lingouri"), nullptr) << "the supply pack is in tab 1";
}

TEST_F(ShopDialogs, ABuyButtonBuysReopensTheTabAndThenReadsOwned) {
    game->state["era"] = 1;
    // Together with the 10000 coins from the setup, this covers the price of 500 coins and 2
    // bullion.
    game->state["v8"]["bullion"] = 5;
    QNV8UI::market(*ui, 2);
    engine::Button* buy = button("CUMPĂRĂ • 500 monede + 2 lingouri");
    ASSERT_NE(buy, nullptr);
    buy->press();
    EXPECT_TRUE(E::owns(*game, "fury"));
    EXPECT_EQ(ui->current_menu, QNV8UI::MARKET);
    // Looked up again because the purchase redrew the tab. The offer stays listed, but its button
    // is now disabled.
    engine::Button* owned = button("DEȚINUT ✓");
    ASSERT_NE(owned, nullptr);
    EXPECT_TRUE(owned->is_disabled());
    // Bullion bought one at a time raises the balance by one.
    const int64_t before = E::bullion(game->state);
    button("CUMPĂRĂ • 400 monede + 0 lingouri")->press();
    EXPECT_EQ(E::bullion(game->state), before + 1);
}

TEST_F(ShopDialogs, ResourcesSellTenAtATime) {
    game->state["inventory"]["hide"] = 25;
    QNV8UI::market(*ui, 0);
    struct Step {
        std::string button;
        int64_t left_after;
    };
    // A row sells ten or whatever is left: 25 hides go as 10, 10 and 5. The label is part of the
    // check, since the last step must show the smaller amount and price.
    for (const Step& s :
         std::vector<Step>{{"VINDE 10 • +30 monede", 15}, {"VINDE 10 • +30 monede", 5}, {"VINDE 5 • +15 monede", 0}}) {
        engine::Button* sell = button(s.button);
        ASSERT_NE(sell, nullptr) << s.button;
        sell->press();
        EXPECT_EQ(engine::int_field(game->state["inventory"], "hide"), s.left_after) << s.button;
    }
    // Hides fetch 3 coins each, so the three sales add 30 + 30 + 15 = 75 to the starting 10000.
    EXPECT_EQ(engine::int_field(game->state, "coins"), 10075);
    EXPECT_EQ(button("VINDE 5 • +15 monede"), nullptr) << "no row for what the backpack no longer holds";
}

TEST_F(ShopDialogs, OnlineTheShopsButtonsAreDisabled) {
    // Without something to sell there would be no sell row, and only the buy buttons would be
    // tested.
    game->state["inventory"]["hide"] = 3;
    ASSERT_NO_FATAL_FAILURE(go_online());
    QNV8UI::market(*ui, 0);
    int shop_buttons = 0;
    for (engine::Button* b : buttons()) {
        if (b->tooltip_text.starts_with("CUMPĂRĂ") || b->tooltip_text.starts_with("VINDE")) {
            ++shop_buttons;
            EXPECT_TRUE(b->is_disabled()) << b->tooltip_text;
        }
    }
    // Keeps the test from passing on an empty dialog, where the loop would check nothing.
    EXPECT_GT(shop_buttons, 0);
    tree.find<V7Network>()->close();
}

TEST_F(ShopDialogs, TheAbilitiesChooseAnOwnedPowerOrSpellForTheButton) {
    // One power, one spell and one skill. The skill gets no choice button and shows up only
    // through its level line further down.
    game->state["v8"]["owned"] = Variant::array({"fury", "meteor", "double_jump"});
    game->state["v8"]["selected"] = "fury";
    QNV8UI::abilities(*ui);
    EXPECT_EQ(ui->current_menu, QNV8UI::ABILITIES);
    const auto all = buttons();
    const auto count = [&all](const std::string& text, bool disabled) {
        return std::ranges::count_if(
            all, [&](const engine::Button* b) { return b->tooltip_text == text && b->is_disabled() == disabled; });
    };
    // The three counts make six choices: the selected fury, the owned meteor, and four disabled
    // ones that are not owned.
    EXPECT_EQ(count("SELECTAT ✓", false), 1);
    EXPECT_EQ(count("ALEGE", false), 1) << "the owned meteor";
    EXPECT_EQ(count("ALEGE", true), 4) << "two powers and two spells not owned";
    EXPECT_TRUE(shows("Salt dublu • NIVEL 1"));
    EXPECT_TRUE(shows("Regenerare • ÎNCUIAT"));
    for (engine::Button* b : all) {
        if (b->tooltip_text == "ALEGE" && !b->is_disabled()) {
            b->press();
            // Stops at once, because the press may rebuild the dialog and leave the other pointers
            // in `all` dangling.
            break;
        }
    }
    EXPECT_EQ(engine::text_field(game->state["v8"], "selected"), "meteor");
}

TEST_F(ShopDialogs, TheJournalHasOneButtonOnTheNextMissionAndTellsWhenThePortalOpens) {
    struct Case {
        std::vector<int> steps;
        std::vector<std::string> buttons;
        std::string portal;
    };
    // A mission at step 0 can be accepted, one at step 1 can be handed in and one at step 3 is
    // finished. In the second row the first mission is finished, so the single button belongs to
    // the second, and the later ones show none.
    const std::vector<Case> cases = {
        {{0, 0, 0, 0, 0}, {"ACCEPTĂ"}, "Portal SIGILAT • sunt necesare toate cele 5 misiuni."},
        {{3, 1, 0, 0, 0}, {"PREDARE / VERIFICĂ"}, "Portal SIGILAT • sunt necesare toate cele 5 misiuni."},
        {{3, 3, 3, 3, 3}, {}, "Portal DESCHIS"},
    };
    for (const Case& c : cases) {
        Variant steps = Variant::array();
        for (const int s : c.steps) {
            steps.push_back(s);
        }
        game->state["v8"]["quest_steps"] = steps;
        QNV8UI::journal(*ui);
        EXPECT_EQ(ui->current_menu, QNV8UI::QUESTS);
        std::vector<std::string> shown;
        for (engine::Button* b : buttons()) {
            shown.push_back(b->tooltip_text);
        }
        // Compares the full list, so an extra button on a later mission fails the test just as a
        // missing one does.
        EXPECT_EQ(shown, c.buttons) << c.portal;
        EXPECT_TRUE(shows(c.portal)) << c.portal;
    }
}

TEST_F(ShopDialogs, TheJournalsButtonAsksTheArchivistAndRedraws) {
    game->state["era"] = 1;
    // The request is made from the archivist's side, so that distance can't be what decides it.
    world->player->set_global_position(E::guide_position(*world));
    QNV8UI::journal(*ui);
    button("ACCEPTĂ")->press();
    EXPECT_EQ(E::step(game->state, 0), 1);
    // A new lookup finds the changed button, which shows that the journal redrew itself after the
    // press.
    EXPECT_NE(button("PREDARE / VERIFICĂ"), nullptr);
}

} // namespace
