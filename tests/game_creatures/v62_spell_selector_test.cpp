// The spells button: a tap cycles the available spells, a two-second hold opens the spell menu, and a press that
// is cancelled, paused or interrupted by a rift does neither; which spells are offered with each staff, online and
// offline, and the button's look.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/texture_rect.h"
#include "game/core/localization.h"
#include "game/creatures/v62_spell_selector.h"
#include "game/ui/ui.h"
#include "game/world/v47_rifts.h"
#include "tests/game_creatures/supreme_site.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"

namespace {

using engine::Variant;
using Selector = QNV62SpellSelector;

// Puts a started UI on top of the SupremeSite world and keeps plain pointers to the spells button
// and its selector. Tests work the button through its signals or call the selector's static
// functions on the game state.
class SpellSelectorTest : public testing_env::SupremeSite {
protected:
    QNUI* ui = nullptr;
    Selector* selector = nullptr;
    engine::Button* button = nullptr;

    void SetUp() override {
        // A fatal failure in the base SetUp() returns from that function alone. The macro stops
        // this one as well, before it uses a tree that was not fully built.
        ASSERT_NO_FATAL_FAILURE(SupremeSite::SetUp());
        ui = tree.root()->add_new<QNUI>();
        frame();
        ui->start_play();
        selector = ui->spell_selector.get();
        ASSERT_NE(selector, nullptr);
        button = ui->controls["spells"].get();
        ASSERT_NE(button, nullptr);
        // The starting state offers five spells with the classic staff: fire, ice and lightning
        // from learned_spells = 3, then one from v22_spells and one from temple_spells. With fire
        // selected, one step of the cycle gives ice.
        game->state["weapon"] = "staff";
        game->state["weapons"] = Variant::array({"sword", "staff"});
        game->state["learned_spells"] = 3;
        game->state["spell"] = "fire";
        game->state["v22_spells"] = Variant::array({"v22_meteor"});
        game->state["temple_spells"] = Variant::array({"ra"});
    }
    std::string spell() const { return engine::text_field(game->state, "spell"); }
    bool menu_opened() const { return ui->current_menu == "spells"; }
    // Another process can take a free port between finding it and opening it, so hosting is tried
    // up to five times, with a newly found port each time.
    void go_online() {
        auto* network = tree.find<V7Network>();
        for (int attempt = 0; attempt < 5 && !network->active(); ++attempt) {
            testing_env::ScopedEnv env("VMN_SERVER_PORT", std::to_string(testing_env::free_udp_port()));
            network->host_game(false);
        }
        // This leaves go_online() alone when it fails, so callers have to wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop too.
        ASSERT_TRUE(network->active());
    }
};

// The cases at 1.9 s and 2.0 s stand on either side of the hold time. All interrupted presses last
// 0.5 s, which would count as a tap if nothing had come between.
TEST_F(SpellSelectorTest, ATapCyclesAHoldOpensTheMenuAndAnInterruptedPressDoesNeither) {
    struct Case {
        const char* name;
        double seconds;
        const char* interrupt; // "", "slide", "pause", "rift"
        bool cycles;
        bool opens_while_down;
    };
    const std::vector<Case> cases{
        {"tap", 0.2, "", true, false},
        {"tap_1_9", 1.9, "", true, false},
        {"hold_2_0", 2.0, "", false, true},
        {"hold_3_0", 3.0, "", false, true},
        {"slide_off", 0.5, "slide", false, false},
        {"paused", 0.5, "pause", false, false},
        {"rift", 0.5, "rift", false, false},
    };
    auto* rifts = tree.find<V47Rifts>();
    ASSERT_NE(rifts, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->state["spell"] = "fire";
        ui->clear_modal();
        button->button_down.emit();
        ASSERT_TRUE(selector->held);
        // Turned into a string so that the comparisons below go by the text and not by the
        // pointer.
        const std::string interrupt = c.interrupt;
        if (interrupt == "slide") {
            button->mouse_exited.emit();
        } else if (interrupt == "pause") {
            game->paused = true;
        } else if (interrupt == "rift") {
            rifts->transition_in_progress = true;
        }
        // Time passes in frames of 0.1 s, 19 of them for 1.9 s and 20 for 2.0 s. The small margin
        // guards against a running sum that ends a hair below the target and would add one frame
        // too many.
        for (double t = 0.0; t < c.seconds - 1e-9; t += 0.1) {
            frame(0.1);
        }
        EXPECT_EQ(menu_opened(), c.opens_while_down) << "before the release";
        // Pause and rift are lifted before the release, so the button comes up under normal
        // conditions. The spell may still not change: the interruption has to have ended the press
        // for good.
        game->paused = false;
        rifts->transition_in_progress = false;
        // Remembers what is open while the button is down, nothing after a tap and the menu after
        // a hold, so the release can be shown to change neither.
        const engine::Node* shown = ui->modal.get();
        button->button_up.emit();
        EXPECT_EQ(spell(), c.cycles ? "ice" : "fire");
        EXPECT_EQ(ui->modal.get(), shown) << "the release opens nothing more";
        EXPECT_FALSE(selector->held);
        if (ui->current_menu != "") {
            ui->clear_modal();
        }
        game->paused = false;
    }
}

TEST_F(SpellSelectorTest, EachStaffOffersItsOwnSpellsInOrder) {
    using List = std::vector<std::string>;
    EXPECT_EQ(Selector::available(*game), (List{"fire", "ice", "lightning", "v22_meteor", "ra"}));
    // The red staff has a list of its own that does not depend on learned_spells, so setting that
    // to 0 leaves all seven.
    game->state["weapon"] = "red_staff";
    game->state["learned_spells"] = 0;
    ASSERT_EQ(Selector::available(*game).size(), 7u) << "whatever is learned";
    std::vector<std::string> seen;
    // Eight steps through seven spells. The choice starts on the first, so step one lands on entry
    // 1 and step seven is back on entry 0.
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(Selector::cycle(*game));
        seen.push_back(engine::text_field(game->state, "v11_spell"));
    }
    EXPECT_EQ(seen.front(), Selector::available(*game)[1]);
    EXPECT_EQ(seen[6], Selector::available(*game)[0]) << "wraps to the first";
    // The two staffs keep their choice in separate fields, v11_spell and spell, so cycling one
    // leaves the other alone.
    EXPECT_EQ(spell(), "fire") << "the classic staff's choice stays";
}

// The state is the same as for the classic staff offline, where ra closes the list. Being online
// takes out that entry and leaves the order of the others.
TEST_F(SpellSelectorTest, OnlineTheTempleSpellsAreNeverOffered) {
    ASSERT_NO_FATAL_FAILURE(go_online());
    EXPECT_EQ(Selector::available(*game), (std::vector<std::string>{"fire", "ice", "lightning", "v22_meteor"}));
}

TEST_F(SpellSelectorTest, WithNothingLearnedATapSaysWhereToLearn) {
    game->state["learned_spells"] = 0;
    game->state["v22_spells"] = Variant::array();
    game->state["temple_spells"] = Variant::array();
    // Emptied so that the notice found below must come from this tap and not from the set-up.
    notices.clear();
    EXPECT_FALSE(Selector::cycle(*game));
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), "Learn a spell at the academy first.");
}

TEST_F(SpellSelectorTest, ChoosingAClassicSpellTakesAnOwnedStaffIntoTheHand) {
    struct Case {
        const char* name;
        Variant weapons;
        std::string weapon_after;
    };
    for (const Case& c : std::vector<Case>{{"owns_staff", Variant::array({"sword", "staff"}), "staff"},
                                           {"no_staff", Variant::array({"sword"}), "sword"}}) {
        SCOPED_TRACE(c.name);
        game->state["weapons"] = c.weapons;
        // Back to the sword before each case, since the first one leaves the staff in the hand.
        game->state["weapon"] = "sword";
        // Choosing succeeds without a staff too: the spell is stored either way, and the weapon
        // changes if a staff is among those owned.
        EXPECT_TRUE(Selector::select(*game, "ice"));
        EXPECT_EQ(spell(), "ice");
        EXPECT_EQ(engine::text_field(game->state, "weapon"), c.weapon_after);
    }
    EXPECT_FALSE(Selector::select(*game, "blink")) << "not learned";
}

TEST_F(SpellSelectorTest, TheButtonReadsVrajiWithTheSelectedSpellsGlyph) {
    // Looks among the button's direct children. If there is no glyph the test adds one under the
    // same name, so that refresh() has something to paint.
    auto* glyph = dynamic_cast<engine::TextureRect*>(button->find_child("Glyph", false));
    if (glyph == nullptr) {
        glyph = button->add_new<engine::TextureRect>("Glyph");
    }
    struct Case {
        const char* weapon;
        const char* key;
        const char* id;
        std::string icon;
        engine::Color tint;
    };
    // The field that holds the choice changes with the staff. The last row also shows that an
    // icon's name need not be the spell's id with a prefix, as shockwave uses spell_wave, and that
    // the red staff tints its glyph.
    for (const Case& c : std::vector<Case>{
             {"staff", "spell", "ice", "spell_ice", engine::Color::white()},
             {"staff", "spell", "v22_meteor", "spell_v22_meteor", engine::Color::white()},
             {"red_staff", "v11_spell", "shockwave", "spell_wave", engine::Color::hex("ff8c96")},
         }) {
        SCOPED_TRACE(c.id);
        game->state["weapon"] = c.weapon;
        game->state[c.key] = c.id;
        EXPECT_EQ(Selector::icon_id(*game), c.icon);
        selector->refresh();
        EXPECT_EQ(glyph->modulate, c.tint);
        EXPECT_EQ(glyph->get_texture(), ui->icon_texture(c.icon));
    }
    auto* localization = tree.find<Localization>();
    // Compares the label's source text, so the result does not hang on the language in use.
    EXPECT_EQ(localization->source_text(button), "VRĂJI");
}

} // namespace
