// The HUD's power button: shown for an owned selected legendary power while playing solo, its press casts it, and it
// is disabled while the power cools down and for the passives.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "engine/ui/button.h"
#include "game/core/localization.h"
#include "game/creatures/v8_combat.h"
#include "game/items/economy.h"
#include "game/player/player.h"
#include "game/ui/ui.h"
#include "game/ui/v8_hud.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// Checks that the HUD's power button follows the "v8" record in the game state and the player's
// legendary controller. own() writes the record, a tree step lets the HUD read it, and button()
// finds the button for the checks. A press goes the other way, through the HUD to the controller,
// and shows up as a running power and a cooldown caption. State must therefore be laid before the
// step and the button read after it.
class PowerButton : public testing_env::PlayingWorldTest {
protected:
    QNPlayer* player = nullptr;
    QNUI* ui = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        player = world->player.get();
        ASSERT_NE(player, nullptr);
        player->set_physics_process(false);
        // Stops the controller's own frame work, so tree.step refreshes the HUD while laid
        // cooldowns and power timers keep their exact values.
        player->legendary->set_process(false);
        ui = tree.root()->add_new<QNUI>();
        game->paused = false;
        tree.step(0.016);
    }

    // Replaces the whole record, so nothing from an earlier case survives in it.
    void own(const std::vector<std::string>& ids, const std::string& selected, Variant cooldowns = Variant::object()) {
        Variant owned = Variant::array();
        for (const auto& id : ids) {
            owned.push_back(id);
        }
        game->state["v8"] = Variant{{"owned", owned}, {"selected", selected}, {"cooldowns", cooldowns}};
    }
    engine::Button* button() {
        // Gives null when the HUD layer is missing or of another type; the table test asserts on
        // this before using the button.
        auto* layer = dynamic_cast<QNV8HUD*>(ui->root->find_child("QNV8HUD", false));
        return layer != nullptr ? layer->power.get() : nullptr;
    }
    static std::string source(const engine::Node* node) { return engine::find<Localization>()->source_text(node); }
};

TEST_F(PowerButton, ShowsTheSelectedOwnedPowerWithItsCaptionOrWholeSecondsLeft) {
    struct Case {
        const char* name;
        std::vector<std::string> owned;
        std::string selected;
        // Seconds left are rounded up: 2.3 reads "3 s" and 12.2 reads "13 s", while an exact 4.0
        // stays "4 s".
        double cooldown;
        bool shown;
        bool disabled;
        std::string caption;
    };
    const std::vector<Case> cases{
        {"not owned", {"meteor"}, "fury", 0.0, false, false, ""},
        {"nothing selected", {"fury"}, "", 0.0, false, false, ""},
        {"ready", {"fury"}, "fury", 0.0, true, false, "PUTERE"},
        {"cooling down", {"fury"}, "fury", 2.3, true, true, "3 s"},
        {"a whole second left", {"meteor"}, "meteor", 4.0, true, true, "4 s"},
        {"twelve seconds and a fifth", {"meteor"}, "meteor", 12.2, true, true, "13 s"},
        {"a passive", {"regeneration"}, "regeneration", 0.0, true, true, "PUTERE"},
    };
    for (const Case& c : cases) {
        // With nothing selected the cooldown goes under the key "none", so the record still has a
        // well-formed entry.
        own(c.owned, c.selected, Variant{{c.selected.empty() ? "none" : c.selected, c.cooldown}});
        tree.step(0.016);
        ASSERT_NE(button(), nullptr);
        EXPECT_EQ(button()->is_visible(), c.shown) << c.name;
        if (c.shown) {
            EXPECT_EQ(button()->is_disabled(), c.disabled) << c.name;
            EXPECT_EQ(source(button()), c.caption) << c.name;
        }
    }
}

TEST_F(PowerButton, APressCastsTheSelectedPowerAndShowsItsCooldown) {
    own({"fury"}, "fury");
    tree.step(0.016);
    // Measured before the press, as the baseline for the fury multiplier.
    const double plain = player->strike_damage();
    button()->press();
    EXPECT_DOUBLE_EQ(player->legendary->fury, QNV8Combat::FURY_TIME);
    EXPECT_NEAR(player->strike_damage(), plain * QNV8Combat::FURY_DAMAGE, 1e-6);
    EXPECT_TRUE(button()->is_disabled());
    EXPECT_EQ(source(button()), "28 s");
    // A second press while it cools down costs nothing and casts nothing.
    player->legendary->fury = 0.0;
    // fury was set to 0 by hand, so a second cast would be visible as a new value.
    button()->press();
    EXPECT_EQ(player->legendary->fury, 0.0);
}

TEST_F(PowerButton, OnlineTheButtonIsHidden) {
    own({"fury"}, "fury");
    tree.step(0.016);
    ASSERT_TRUE(button()->is_visible());
    ASSERT_NO_FATAL_FAILURE(go_online());
    tree.step(0.016);
    EXPECT_FALSE(button()->is_visible());
    tree.find<V7Network>()->close();
}

} // namespace
