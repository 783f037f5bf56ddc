// QNUI's HUD readouts: the refresh on every change of the game, the per-frame lines and tints, the notices on the
// toast line and the hit flash.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/style_box.h"
#include "engine/ui/texture_rect.h"
#include "game/core/localization.h"
#include "game/core/v73_platform.h"
#include "game/courses/v27_arena_standin.h"
#include "game/creatures/magic.h"
#include "game/creatures/v11_magic.h"
#include "game/creatures/v22_magic.h"
#include "game/creatures/v62_spell_selector.h"
#include "game/online/online.h"
#include "game/player/v28_movement.h"
#include "game/quests/v102_events.h"
#include "game/quests/v30_quests.h"
#include "game/ui/ui.h"
#include "game/ui/v27_storage.h"
#include "game/vehicles/v26_horse.h"
#include "game/vehicles/v26_mounts.h"
#include "game/world/v47_rifts.h"
#include "tests/support/construction_site.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// Runs QNUI against an idle world and a player with physics switched off, so the readouts follow
// from what each case writes. The HUD is refreshed on two paths: update_hud, called directly or
// through game->changed, and the per-frame update that frame() drives with a chosen time step. A
// case sets state, takes one or both paths and reads the widgets' source texts, tints and
// tooltips. Mana, toast and flash carry over from frame to frame, so the order and length of the
// steps in those cases matter.
class HudTest : public testing_env::GameTreeTest {
protected:
    QNWorld* world = nullptr;
    QNPlayer* player = nullptr;
    QNUI* ui = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        game->started = true;
        world = testing_env::add_idle_world(tree);
        player = world->player.get();
        ASSERT_NE(player, nullptr);
        // Without its physics step the player keeps the position, yaw, stamina and timers that a
        // case writes.
        player->set_physics_process(false);
        // The staff's cooldowns and spring flag stay as each case sets them, and the red staff's passive
        // regeneration leaves the mana the readouts are checked against.
        player->magic->set_physics_process(false);
        player->red_magic->set_physics_process(false);
        player->set_global_position({0.0f, 1.0f, 0.0f});
        ui = tree.root()->add_new<QNUI>();
        game->paused = false;
    }
    // The flag is static and outlives the fixture. TearDown also runs after a failed assertion, so
    // a case that stops with the arena running does not pass that on to the next one.
    void TearDown() override { QNV27Arena::running = false; }

    // The text a widget was given, before translation.
    static std::string source(const engine::Node* node) { return engine::find<Localization>()->source_text(node); }
    // Reads the untranslated tooltip from the control's metadata, so the expected texts do not
    // depend on the language in use.
    static std::string tooltip(const engine::Control* control) {
        return engine::to_text(control->get_meta("v59_source_tooltip_text"));
    }
    // at() rejects an unknown name, where operator[] would add an empty entry and hand back a null
    // control.
    engine::Button* control(const std::string& name) { return ui->controls.at(name).get(); }
    // A bar whose fill is not a flat style box gives the default colour, so the comparison with
    // the expected colour decides instead of a null pointer being read.
    static engine::Color fill_of(engine::ProgressBar* bar) {
        const auto box = std::dynamic_pointer_cast<const engine::StyleBoxFlat>(bar->get_theme_stylebox("fill"));
        return box != nullptr ? box->bg_color : engine::Color{};
    }
    // Advances the whole tree by one step of dt seconds; the toast, the flash and the spent mana
    // count down by that amount.
    void frame(double dt = 0.1) { tree.step(dt); }
};

// ---------------------------------------------------------------------------------------------------------
// update_hud

TEST_F(HudTest, TheXpBarIsFullWithMaxLevelFromLevel99AndShowsTheLevelsShareBelow) {
    struct Case {
        int level;
        bool full;
        std::string tooltip_start;
    };
    // 99 is the first full level and 98 the last one that counts experience. Only the start of the
    // tooltip is compared, so the experience a level needs can change without touching these rows.
    for (const Case& c : std::vector<Case>{{99, true, "MAX LEVEL"}, {98, false, "XP 0 / "}, {5, false, "XP 0 / "}}) {
        SCOPED_TRACE(c.level);
        game->state["level"] = c.level;
        game->state["xp"] = 0;
        ui->update_hud();
        engine::ProgressBar* bar = ui->xp.get();
        // The second half keeps a bar with value 0 and maximum 0 from passing as full.
        EXPECT_EQ(bar->get_value() == bar->get_max() && bar->get_max() > 0.0, c.full);
        EXPECT_TRUE(tooltip(bar).starts_with(c.tooltip_start)) << tooltip(bar);
    }
}

TEST_F(HudTest, TheWeaponLineAndTheCaptionsFollowTheWeapon) {
    struct Case {
        std::string weapon;
        Variant extra;
        std::string line;
        std::string attack;
        std::string block;
        std::string glyph;
        bool red_tint;
    };
    // The glyph does not simply follow the spell's id: shockwave shows spell_wave and v62_void
    // shows spell_v22_tornado. An unknown spell takes the name Flacără but keeps spell_unknown as
    // its glyph. In the last row the bear form wins over the sword in hand, for the line and both
    // captions.
    const std::vector<Case> cases{
        {"sword", Variant::object(), "Sabie de explorator • combo I / II / III", "ATAC", "BLOC", "attack", false},
        {"dragon_sword", Variant::object(), "Sabia Dragonului", "ATAC", "BLOC", "attack", false},
        {"bow", {{"inventory", {{"arrow", 7}}}}, "Arc de vânătoare • 7", "FOC", "ȚINTEȘTE", "attack", false},
        {"chainsaw", {{"inventory", {{"ulei_ferastrau", 3}}}}, "Drujbă • 3", "ATAC", "BLOC", "attack", false},
        {"tnt", {{"inventory", {{"tnt_charge", 2}}}}, "Dinamită TNT • 2", "TNT • 5 s", "ȚINTEȘTE", "tnt", false},
        {"staff", {{"spell", "ice"}}, "Toiag • Îngheț", "ATAC", "ȚINTEȘTE", "spell_ice", false},
        {"staff", {{"spell", "ra"}}, "Toiag • Sigiliul lui Ra", "ATAC", "ȚINTEȘTE", "spell_ra", false},
        {"staff", {{"spell", "v62_void"}}, "Toiag • Void Resonance", "ATAC", "ȚINTEȘTE", "spell_v22_tornado", false},
        {"staff", {{"spell", "unknown"}}, "Toiag • Flacără", "ATAC", "ȚINTEȘTE", "spell_unknown", false},
        {"red_staff", {{"v11_spell", "shockwave"}}, "◈ Shockwave", "ATAC", "ȚINTEȘTE", "spell_wave", true},
        {"sword", {{"v22_form", "bear"}}, "FORMA • Urs • atac fără arme", "MUȘCĂ", "—", "attack", false},
    };
    // The shell gives the attack button its glyph child; the HUD only sets its image and tint.
    auto* glyph = dynamic_cast<engine::TextureRect*>(ui->attack_button->find_child("Glyph", false));
    // If the shell has made no such child, one is added under the same name, so that the tint
    // check in the loop has a node to read.
    if (glyph == nullptr) {
        glyph = ui->attack_button->add_new<engine::TextureRect>("Glyph");
    }
    // Each row starts by assigning this state back, so what a row depends on has to stand in its
    // weapon and extra columns.
    const Variant fresh = game->state;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        game->state = fresh;
        game->state["weapon"] = c.weapon;
        for (const auto& [key, value] : c.extra.items()) {
            // Inventory counts are written item by item, so the rest of the starting inventory
            // stays; any other key replaces the whole field. The bow row writes just arrow = 7,
            // which ends its line with "• 7".
            if (key == "inventory") {
                for (const auto& [item, count] : value.items()) {
                    game->state["inventory"][item] = count;
                }
            } else {
                game->state[key] = value;
            }
        }
        // The caption is blanked first; otherwise the text from when the button was built would
        // satisfy the check even if update_hud left it alone.
        QNUI::show_text(ui->controls["spells"].get(), "");
        ui->update_hud();
        EXPECT_EQ(source(ui->controls["spells"].get()), "VRĂJI") << "the update refreshes the spells button";
        EXPECT_EQ(glyph->modulate, ui->attack_glyph_tint);
        EXPECT_EQ(source(ui->weapon_label.get()), c.line);
        EXPECT_EQ(source(ui->attack_button.get()), c.attack);
        EXPECT_EQ(source(ui->block_button.get()), c.block);
        EXPECT_EQ(ui->attack_glyph, c.glyph);
        // Comparing two truth values tests both directions: the red staff must have this tint and
        // the other rows must not.
        EXPECT_EQ(ui->attack_glyph_tint == engine::Color::hex("ff8c96"), c.red_tint);
    }
}

TEST_F(HudTest, BuildingModeShowsTheBarAndTheRecipeAndCaptionsTheAttackPlace) {
    // The bow's own caption is FOC, so PUNE below shows that building mode takes the attack button
    // over, and FOC at the end that it gives it back.
    game->state["weapon"] = "bow";
    world->building = true;
    world->recipe_index = 0;
    ui->update_hud();
    EXPECT_TRUE(ui->build_bar->is_visible());
    EXPECT_FALSE(ui->prompt->is_visible());
    EXPECT_EQ(source(ui->attack_button.get()), "PUNE");
    EXPECT_EQ(source(ui->build_text.get()),
              "Fundație • 6 Lemn, 2 Piatră\nVerde: poți plasa. Roșu: ocupat sau lipsesc resurse.");

    const Variant& recipes = game->data["recipes"];
    // Finds a recipe by id, so the case does not depend on the order of the table; -1 means that
    // no recipe has the id.
    const auto index_of = [&recipes](const std::string& id) {
        for (size_t i = 0; i < recipes.size(); ++i) {
            if (engine::text_field(recipes[i], "id") == id) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    // The stored preview supplies the cost and size of both recipes below: the 12 wood appears in
    // each text, and the 4 by 6 is looked for at the end of the roof's.
    world->set_meta("v21_preview", Variant{{"cost", {{"wood", 12}}}, {"width", 4}, {"length", 6}});
    world->recipe_index = index_of("stairs_upper");
    ui->update_hud();
    EXPECT_EQ(source(ui->build_text.get()),
              "Scară între etaje • 12 Lemn\nAșază planșeul de sus înaintea scării. Golul se deschide automat.");
    world->recipe_index = index_of("roof_full");
    ui->update_hud();
    EXPECT_TRUE(source(ui->build_text.get()).ends_with(" • 4 × 6")) << source(ui->build_text.get());
    EXPECT_NE(source(ui->build_text.get()).find(" • 12 Lemn\n"), std::string::npos);
    // The roof's size after the placing hint is still the translated line.
    engine::find<Localization>()->load_catalogue();
    // Translates the finished line as a whole. The size is appended after the hint, and the check
    // shows that this suffix does not stop the hint from being found in the catalogue.
    const std::string english = engine::find<Localization>()->t(source(ui->build_text.get()));
    EXPECT_TRUE(english.ends_with("\nGreen: you can place. Red: occupied or missing resources. • 4 × 6")) << english;

    world->building = false;
    ui->update_hud();
    EXPECT_FALSE(ui->build_bar->is_visible());
    EXPECT_TRUE(ui->prompt->is_visible());
    EXPECT_EQ(source(ui->attack_button.get()), "FOC");
}

TEST_F(HudTest, TheTextLinesCountTheResourcesAndTheBreachKillsLeft) {
    game->state["inventory"] = Variant{{"wood", 3}, {"stone", 4}, {"metal", 5}, {"fiber", 6}, {"food", 7}};
    game->state["coins"] = 80;
    game->state["inventory"]["mana_flask"] = 3;
    struct Case {
        int stage;
        int kills;
        std::string event;
    };
    // At stage 5 the breach asks for two kills, so one kill leaves 1. Three kills leave 0 and not
    // -1, and at stage 4 the line is empty.
    for (const Case& c : std::vector<Case>{
             {4, 0, ""},
             {5, 1, "EROARE TEMPORALĂ / NIVEL 2: BREACH\nJURASSIC → DRAGON AGE  •  1 / 2 rămași"},
             {5, 3, "EROARE TEMPORALĂ / NIVEL 2: BREACH\nJURASSIC → DRAGON AGE  •  0 / 2 rămași"},
         }) {
        // Stage and kills make one number for the failure message: stage 5 with 3 kills is traced
        // as 53.
        SCOPED_TRACE(c.stage * 10 + c.kills);
        game->state["stage"] = c.stage;
        game->state["event_kills"] = Variant::array();
        for (int i = 0; i < c.kills; ++i) {
            game->state["event_kills"].push_back("raptor_" + std::to_string(i));
        }
        ui->update_hud();
        EXPECT_EQ(source(ui->event_text.get()), c.event);
    }
    // Checked after the loop, since the rows change neither the inventory nor the coins.
    EXPECT_EQ(source(ui->resources.get()), "Lemn 3   Piatră 4   Metal 5\nFibre 6   Fructe 7   ◈ 80");
    EXPECT_EQ(source(control("mana")), "+ MANA • 3");
    // The shell keeps the line hidden under the default compact setting; the text is there for when it shows.
    EXPECT_TRUE(engine::bool_field(game->settings, "compact"));
}

TEST_F(HudTest, TheResourceLineShowsHeldCountsWithinTheInventorysBounds) {
    // One value for each kind of bad count: -4 is raised to 0, 12000 is cut to 9999, the text "7"
    // counts as 0 and 2.5 is cut to 2. 1e300 becomes 0 and not the upper bound, so a number that
    // large is not treated like 12000.
    game->state["inventory"] = Variant{{"wood", -4}, {"stone", 12000}, {"metal", "7"}, {"fiber", 2.5}, {"food", 1e300}};
    game->state["coins"] = 80;
    ui->update_hud();
    EXPECT_EQ(source(ui->resources.get()), "Lemn 0   Piatră 9999   Metal 0\nFibre 2   Fructe 0   ◈ 80");
}

TEST_F(HudTest, TheStatisticsLineShowsLevelAndHealthAndTheEraLineTheMapTitle) {
    game->state["level"] = 7;
    // The text drops the fraction and shows 41, while the bar is given the exact 41.6.
    game->state["hp"] = 41.6;
    ui->update_hud();
    const std::string expected = "NIVEL 7   •   41 / " + std::to_string(static_cast<int>(game->max_hp())) + " HP";
    EXPECT_EQ(source(ui->stats.get()), expected);
    EXPECT_EQ(tooltip(ui->stats.get()), "");
    EXPECT_EQ(ui->hp->get_value(), 41.6);
    EXPECT_EQ(ui->hp->get_max(), game->max_hp());

    game->state["era"] = 3;
    ui->update_hud();
    EXPECT_EQ(source(ui->era.get()), "Antichitatea");
    // The era is still 3 here, so the map's own title takes precedence over the era's name.
    world->map_key = "nexus";
    ui->update_hud();
    EXPECT_EQ(source(ui->era.get()), "TEMPORAL NEXUS • SAFE ZONE");
}

TEST_F(HudTest, TheEraLineAddsTheConnectionAndTheStatisticsTheirPingWhileOnline) {
    auto* online = tree.root()->add_new<QNOnline>();
    game->state["era"] = 1;
    ui->update_hud();
    EXPECT_EQ(source(ui->era.get()), "Evul Mediu");
    // The add-on's own status is shown, whichever of the session's marks holds.
    auto* network = tree.find<V7Network>();
    // A status alone must not show: neither a reconnect address nor a session is set yet, so the
    // era line stays bare.
    network->set_status("Reconectare", "Conexiunea cu serverul s-a pierdut. • încercarea 1 / 6");
    ui->update_hud();
    EXPECT_EQ(source(ui->era.get()), "Evul Mediu");
    // Either mark is enough by itself. This one is set alone and cleared again before in_session
    // is tried.
    online->reconnect_address = "127.0.0.1:7777";
    ui->update_hud();
    EXPECT_EQ(source(ui->era.get()), "Evul Mediu • Reconectare");
    online->reconnect_address.clear();
    online->in_session = true;
    network->set_status("Se conectează…", "127.0.0.1:7777");
    ui->update_hud();
    EXPECT_EQ(source(ui->era.get()), "Evul Mediu • Se conectează…");
    // The status is shown while connecting, but there is no ping in the tooltip yet.
    EXPECT_EQ(tooltip(ui->stats.get()), "");

    ASSERT_NO_FATAL_FAILURE(go_online());
    // The ping loses its fraction, so 84.6 reads "84 ms" and not 85.
    tree.find<V9World>()->ping_ms = 84.6;
    ui->update_hud();
    EXPECT_EQ(source(ui->era.get()), "Evul Mediu • Găzduiești");
    EXPECT_EQ(tooltip(ui->stats.get()), "84 ms");
    tree.find<V7Network>()->close();
}

TEST_F(HudTest, TouchControlsShowReloadOnlyForAmmunitionAndHeavyOnlyForMelee) {
    struct Case {
        bool touch;
        std::string weapon;
        std::string form;
        bool reload;
        bool heavy;
    };
    auto* platform = tree.find<V73Platform>();
    // The chainsaw needs both buttons, as it uses up a supply and strikes at close range. The bear
    // form takes reload away from the bow without adding heavy, and without a touch screen neither
    // button shows.
    for (const Case& c : std::vector<Case>{
             {true, "sword", "", false, true},
             {true, "bow", "", true, false},
             {true, "bow", "bear", false, false},
             {true, "chainsaw", "", true, true},
             {false, "bow", "", false, false},
             {false, "sword", "", false, false},
         }) {
        SCOPED_TRACE(c.weapon + (c.touch ? " touch" : " desktop") + c.form);
        // The platform's facts are replaced for each row, so the result does not depend on the
        // machine that runs the test.
        platform->facts = c.touch ? PlatformFacts{.os = "android", .touchscreen = true} : PlatformFacts{.os = "linux"};
        game->state["weapon"] = c.weapon;
        game->state["v22_form"] = c.form;
        ui->update_hud();
        EXPECT_EQ(control("reload")->is_visible(), c.reload);
        EXPECT_EQ(control("heavy")->is_visible(), c.heavy);
    }
}

// ---------------------------------------------------------------------------------------------------------
// The per-frame readouts

TEST_F(HudTest, SpentManaShowsRoundedUpForASecondAndAHalfAndRegainShowsNoSignAwayFromASpring) {
    // The first frame gives the HUD the amount that later ones are compared with. Going from 100
    // to 87.7 spends 12.3, shown rounded up as −13, while the amount left is cut to 87.
    game->state["mana"] = 100.0;
    frame();
    EXPECT_EQ(source(ui->mana_label.get()), "100 / 100 MANA");
    game->state["mana"] = 87.7;
    frame(0.1);
    EXPECT_EQ(source(ui->mana_label.get()), "87 / 100 MANA −13");
    EXPECT_EQ(ui->mana_label->modulate, engine::Color::hex("efbbff"));
    // The sign is still there 1.3 s after the frame that showed it and gone 0.2 s later, which
    // makes the 1.5 s of the test's name.
    frame(1.3);
    EXPECT_EQ(source(ui->mana_label.get()), "87 / 100 MANA −13");
    frame(0.2);
    EXPECT_EQ(source(ui->mana_label.get()), "87 / 100 MANA");
    EXPECT_EQ(ui->mana_label->modulate, engine::Color::white());

    struct Case {
        bool spring;
        std::string text;
    };
    // In the second row the mana falls from 95 back to 87.7, which counts as spending; the 2 s
    // frame lets that sign run out before the regain is measured. The same gain of 7.3 shows a
    // plus sign only near a spring.
    for (const Case& c : std::vector<Case>{{false, "95 / 100 MANA"}, {true, "95 / 100 MANA +"}}) {
        SCOPED_TRACE(c.spring);
        game->state["mana"] = 87.7;
        frame();
        // Past the shown spending of that drop.
        frame(2.0);
        player->magic->near_spring = c.spring;
        game->state["mana"] = 95.0;
        frame();
        EXPECT_EQ(source(ui->mana_label.get()), c.text);
    }
    // A drop of 0.1 or less is not a cast.
    player->magic->near_spring = false;
    game->state["mana"] = 94.95;
    frame();
    EXPECT_EQ(source(ui->mana_label.get()), "94 / 100 MANA");
}

TEST_F(HudTest, TheHealthBarTurnsRedBelowThirtyPercent) {
    struct Case {
        double share;
        std::string fill;
    };
    // The limit itself belongs to the normal colour: 0.30 stays green and 0.29 is red.
    for (const Case& c : std::vector<Case>{{0.29, "f57864"}, {0.30, "72e7a1"}, {0.0, "f57864"}, {1.0, "72e7a1"}}) {
        SCOPED_TRACE(c.share);
        game->state["hp"] = c.share * game->max_hp();
        frame();
        EXPECT_EQ(fill_of(ui->hp.get()), engine::Color::hex(c.fill));
    }
}

TEST_F(HudTest, TheDirectionArrowSaysAheadOnlyWithinTheConeAndTheCompassNamesTheHeading) {
    struct Case {
        double relative;
        std::vector<std::string> arrows;
    };
    // A heading other than 0 makes the arrow depend on the goal's angle relative to the player;
    // with yaw 0 a mix-up of relative and absolute angles would go unnoticed.
    player->yaw = 0.4f;
    const double pi = std::numbers::pi;
    // The works quest's second step is the one objective; the player stands 20 m from it.
    game->state["era"] = 5;
    game->state["flags"]["v30_tracking"] = "works";
    game->state["flags"]["v30_works_step"] = 2;
    // With no target the fallback is the origin, which fails the assertion below and ends the case
    // before any arrow is read.
    const glm::vec3 goal = QNV30Quests::current_target().value_or(glm::vec3(0.0f));
    ASSERT_EQ(goal, glm::vec3(-55.0f, 1.52f, -60.0f));
    // Positive angles lie to the left and negative ones to the right. Exactly behind, at pi,
    // rounding may decide the sign, so both arrows pass there, while 0.001 to either side fixes
    // one. The cone ahead takes in 0.6 on both sides but not 1.0.
    for (const Case& c : std::vector<Case>{{pi, {"←", "→"}},
                                           {-pi + 0.001, {"→"}},
                                           {pi - 0.001, {"←"}},
                                           {0.6, {"↑"}},
                                           {-0.6, {"↑"}},
                                           {0.0, {"↑"}},
                                           {1.0, {"←"}},
                                           {-1.0, {"→"}}}) {
        SCOPED_TRACE(c.relative);
        const double heading = player->yaw + c.relative;
        // Puts the player 20 units from the goal, on the side from which the goal is seen at the
        // chosen heading. With heading 0 the offset is +20 on z, so the goal lies towards -z, the
        // direction the compass calls N at yaw 0.
        player->set_global_position(goal + glm::vec3(20.0 * std::sin(heading), 1.0, 20.0 * std::cos(heading)));
        frame();
        const std::string text = source(ui->direction.get());
        bool matched = false;
        for (const std::string& arrow : c.arrows) {
            matched = matched || text.find("•  " + arrow + " 20 m\nOBIECTIV") != std::string::npos;
        }
        EXPECT_TRUE(matched) << text;
    }

    struct Heading {
        double degrees;
        std::string compass;
    };
    // Each of the eight names covers 45 degrees around its own direction, so N ends at 22.5: 22
    // still reads N and 23 reads NV. Yaw grows from north towards west, hence V at 90. -45 and 360
    // check that angles outside one turn wrap round, to NE and N.
    for (const Heading& h : std::vector<Heading>{{0, "N"},
                                                 {22, "N"},
                                                 {23, "NV"},
                                                 {90, "V"},
                                                 {135, "SV"},
                                                 {180, "S"},
                                                 {225, "SE"},
                                                 {270, "E"},
                                                 {315, "NE"},
                                                 {-45, "NE"},
                                                 {-90, "E"},
                                                 {360, "N"}}) {
        SCOPED_TRACE(h.degrees);
        // The table is in degrees and yaw in radians.
        player->yaw = static_cast<float>(h.degrees * std::numbers::pi / 180.0);
        frame();
        EXPECT_TRUE(source(ui->direction.get()).starts_with(h.compass + "  •  ")) << source(ui->direction.get());
    }
    // The western points read as English ones in English.
    engine::find<Localization>()->load_catalogue();
    for (const auto& [degrees, english] :
         std::vector<std::pair<double, std::string>>{{45, "NW"}, {90, "W"}, {135, "SW"}}) {
        player->yaw = static_cast<float>(degrees * std::numbers::pi / 180.0);
        frame();
        const std::string shown = engine::find<Localization>()->t(source(ui->direction.get()));
        EXPECT_TRUE(shown.starts_with(english + "  •  ")) << shown;
    }
}

TEST_F(HudTest, TheDirectionLabelNamesTheRunningWorldEvent) {
    auto* events = world->zone->add_new<QNV102Events>();
    // The node needs its world before a frame runs, and the world has to refer to it in
    // v102_events; this case sets up both links by hand.
    events->w = world;
    world->v102_events.reset(events);
    struct Case {
        std::string phase;
        std::string kind;
        std::string label;
    };
    // The phase decides whether the event is named at all: while it is waiting the label stays the
    // general OBIECTIV. In the other three phases the kind picks the text.
    for (const Case& c : std::vector<Case>{{"waiting", "supply", "OBIECTIV"},
                                           {"reward", "supply", "PROVIZII RIFT"},
                                           {"wave", "breach", "BREȘĂ TEMPORALĂ"},
                                           {"available", "breach", "BREȘĂ TEMPORALĂ"}}) {
        SCOPED_TRACE(c.phase);
        game->state["temporal"] = Variant{{QNV102Events::key(0), Variant{{"phase", c.phase},
                                                                         {"kind", c.kind},
                                                                         {"wave", 2},
                                                                         {"id", "v102_event_0_1"},
                                                                         {"site", Variant::array({8, 0, 0})}}}};
        frame();
        // Only the end of the text is compared, so the compass point, the arrow and the distance
        // to the site do not matter here.
        EXPECT_TRUE(source(ui->direction.get()).ends_with(" m\n" + c.label)) << source(ui->direction.get());
    }
}

TEST_F(HudTest, HeldAttackRepeatsOutsideBuildingModeOnly) {
    struct Case {
        bool building;
        bool repeats;
    };
    for (const Case& c : std::vector<Case>{{false, true}, {true, false}}) {
        SCOPED_TRACE(c.building);
        world->building = c.building;
        testing_env::ready_to_build(*game, *world);
        ui->attack_held = true;
        // Counted after the preparation and before the frames, so the check at the end sees just
        // what the held button did.
        const size_t placed = testing_env::placed(*world);
        for (int i = 0; i < 3; ++i) {
            // A light attack clears the heavy flag: set it again, with the last swing over, to see every call.
            player->heavy_attack = true;
            player->attack_timer = 0.0f;
            frame();
            // The cleared flag stands for an attack: it goes in every frame outside building mode
            // and stays set inside it. The count below then shows that holding the button places
            // no piece either.
            EXPECT_EQ(!player->heavy_attack, c.repeats);
        }
        EXPECT_EQ(testing_env::placed(*world), placed);
    }
}

TEST_F(HudTest, PromptAndInteractCaptionFollowTheNearestEntryAndRiding) {
    auto* mounts = world->zone->add_new<QNV26Mounts>();
    world->v26_mounts.reset(mounts);
    // The horse is registered under the same id that the loop writes to mounts->current; that pair
    // is what makes the player count as riding.
    auto* horse = world->zone->add_new<QNV26Horse>();
    horse->build("medieval_bay");
    mounts->horses["medieval_bay"] = horse;
    struct Case {
        bool riding;
        Variant nearest;
        std::string prompt;
        std::string caption;
    };
    // Prompt and caption follow different rules while riding. A rift nearby replaces the dismount
    // prompt, yet the button still says COBOARĂ; a delivery stop changes both. On foot the rift
    // gives the button its own caption, and a plain local entry leaves it at ACȚIUNE.
    for (const Case& c : std::vector<Case>{
             {false, Variant::object(), "", "ACȚIUNE"},
             {false, {{"type", "rift"}, {"text", "Falie spre Evul Mediu"}}, "Falie spre Evul Mediu", "FALIE"},
             {false, {{"type", "local"}, {"text", "Vorbește: Mara"}}, "Vorbește: Mara", "ACȚIUNE"},
             {true, Variant::object(), "Coboară de pe cal • E / ACȚIUNE", "COBOARĂ"},
             {true, {{"type", "v26_london_stop"}, {"text", "Livrare"}}, "Livrare", "LIVREAZĂ"},
             {true, {{"type", "rift"}, {"text", "Falie"}}, "Falie", "COBOARĂ"},
         }) {
        SCOPED_TRACE(c.prompt + c.caption);
        mounts->current = c.riding ? "medieval_bay" : "";
        // The world's own search finds the entry at the player's feet.
        world->interactables.clear();
        // A row without an entry leaves the list empty, which gives the empty prompt on foot.
        // Spots added by earlier rows stay in the zone but are no longer listed, so they are not
        // found.
        if (!c.nearest.empty()) {
            auto* spot = world->zone->add_new<engine::Node3D>();
            spot->set_global_position(player->global_position());
            world->interactables.push_back({engine::NodeRef<engine::Node3D>(spot), c.nearest});
        }
        frame(0.2);
        EXPECT_EQ(source(ui->prompt.get()), c.prompt);
        EXPECT_EQ(source(ui->interact_button.get()), c.caption);
    }
}

TEST_F(HudTest, GuardAndSprintTintAndTheStaminaBarFollowThePlayer) {
    struct Case {
        bool blocking;
        bool aiming;
        bool sprinting;
    };
    const engine::Color active = engine::Color::hex("83eadb");
    // Blocking and aiming light the same button, and each row that lights it sets just one of
    // them. The last row also sprints, to show that the two tints work side by side.
    for (const Case& c : std::vector<Case>{{false, false, false}, {true, false, false}, {false, true, true}}) {
        // Packs the three flags into one number for the failure message: the row with aiming and
        // sprinting is 2 + 1 = 3.
        SCOPED_TRACE(c.blocking * 4 + c.aiming * 2 + c.sprinting);
        player->blocking = c.blocking;
        player->aiming = c.aiming;
        player->sprinting = c.sprinting;
        player->stamina = 42.0;
        frame();
        EXPECT_EQ(ui->block_button->modulate == active, c.blocking || c.aiming);
        EXPECT_EQ(control("sprint")->modulate == active, c.sprinting);
        EXPECT_EQ(ui->stamina_bar->get_value(), 42.0);
        EXPECT_EQ(ui->stamina_bar->get_max(), game->max_stamina());
    }
}

TEST_F(HudTest, StaffCooldownsShowOnTheAttackButtonAndShortManaDimsIt) {
    auto* supreme = tree.find<V22Magic>();
    ASSERT_NE(supreme, nullptr);
    struct Case {
        std::string weapon;
        std::string spell;
        double cooldown;
        double mana;
        std::string caption;
        engine::Color tint;
    };
    const engine::Color white = engine::Color::white();
    const engine::Color dim{1.0f, 1.0f, 1.0f, 0.6f};
    const engine::Color red{1.0f, 0.65f, 0.65f, 0.6f};
    // Mana equal to the cost is enough: fire is dimmed at 10.9 and not at 11.0. Times are rounded
    // to one decimal, 0.84 to 0.8 and 2.26 to 2.3. A cooldown alone leaves the plain staff's
    // button white but turns the red staff's button red, as short mana also does. The sword
    // ignores mana, so it stays white at 0.
    for (const Case& c : std::vector<Case>{
             {"staff", "fire", 0.0, 100.0, "ATAC", white},
             {"staff", "fire", 0.84, 100.0, "0.8 s", white},
             {"staff", "fire", 0.0, 10.9, "ATAC", dim},
             {"staff", "fire", 0.0, 11.0, "ATAC", white},
             {"staff", "aegis", 0.0, 19.0, "ATAC", dim},
             {"staff", "v22_meteor", 2.26, 100.0, "2.3 s", white},
             {"staff", "v22_meteor", 0.0, 44.0, "ATAC", dim},
             {"red_staff", "red_bolt", 0.0, 100.0, "ATAC", white},
             {"red_staff", "red_bolt", 0.3, 100.0, "0.3 s", red},
             {"red_staff", "temporal_storm", 0.0, 45.0, "ATAC", red},
             {"sword", "", 0.0, 0.0, "ATAC", white},
         }) {
        SCOPED_TRACE(c.weapon + " " + c.spell + " " + c.caption);
        game->state["weapon"] = c.weapon;
        // The red staff keeps its choice in a field of its own. The sword row names no spell, so
        // it gets "fire" as a valid value that must have no effect.
        game->state[c.weapon == "red_staff" ? "v11_spell" : "spell"] = c.spell.empty() ? "fire" : c.spell;
        game->state["mana"] = c.mana;
        // Cooldowns live in three separate places; clearing all of them keeps one row's waiting
        // time from showing in the next.
        player->magic->cooldowns.clear();
        player->red_magic->cooldowns.clear();
        supreme->clocks.clear();
        if (c.weapon == "red_staff") {
            player->red_magic->cooldowns[c.spell] = c.cooldown;
        } else if (c.spell.starts_with("v22_")) {
            // The process clock runs on while the frame is drawn; a running cooldown leaves room for that.
            if (c.cooldown > 0.0) {
                // This store holds the end time in milliseconds instead of the seconds left. For
                // 2.26 s that is now + 2260 + 30, and the text stays at "2.3 s" until less than
                // 2250 ms are left, about 40 ms later.
                supreme->clocks["hud:" + c.spell] = tree.clock().ticks_msec() + std::llround(c.cooldown * 1000.0) + 30;
            }
        } else {
            player->magic->cooldowns[c.spell] = c.cooldown;
        }
        // Both refresh paths run before the check, so the caption and tint tested are those left
        // standing after the per-frame update.
        ui->update_hud();
        frame();
        EXPECT_EQ(source(ui->attack_button.get()), c.caption);
        EXPECT_EQ(ui->attack_button->modulate, c.tint);
    }
}

TEST_F(HudTest, TheMapTooltipNamesTheArenaWhileOneIsActive) {
    // The active arena comes first, so the second pass also shows that the tooltip goes back to
    // the map's name on the same HUD.
    for (const bool arena : {true, false}) {
        SCOPED_TRACE(arena);
        QNV27Arena::running = arena;
        frame();
        EXPECT_EQ(tooltip(control("map")), arena ? "ARENĂ" : "HARTĂ");
    }
}

// ---------------------------------------------------------------------------------------------------------
// Notices, the flash and the rift transition

TEST_F(HudTest, ANoticeReplacesThePreviousOneAndRestartsItsTime) {
    // A notice starts with 4.8 s, so 2.8 are left after this frame of 2 s. The second notice sets
    // the full 4.8 again and does not add to the rest.
    ui->notify("Primul mesaj", "83e4d8");
    frame(2.0);
    EXPECT_NEAR(ui->toast_time, 2.8, 1e-9);
    ui->notify("Al doilea mesaj", "ffd785");
    EXPECT_EQ(source(ui->toast.get()), "Al doilea mesaj");
    EXPECT_EQ(ui->toast_time, 4.8);
    EXPECT_TRUE(ui->toast->is_visible());
    EXPECT_EQ(ui->toast->get_theme_color("font_color"), engine::Color::hex("ffd785"));
    // Fully shown until its last second, then fading with the time left; gone at 0.
    struct Step {
        double dt;
        float alpha;
        bool visible;
    };
    // Counting down from 4.8 leaves 1.8, 0.5, 0.25 and then less than nothing. The alpha is the
    // time left, limited to the range from 0 to 1, so 1.8 s is still fully opaque and the last
    // step hides the label.
    for (const Step& s :
         std::vector<Step>{{3.0, 1.0f, true}, {1.3, 0.5f, true}, {0.25, 0.25f, true}, {0.5, 0.0f, false}}) {
        SCOPED_TRACE(ui->toast_time);
        frame(s.dt);
        EXPECT_NEAR(ui->toast->modulate.a, s.alpha, 1e-5);
        EXPECT_EQ(ui->toast->is_visible(), s.visible);
    }
}

TEST_F(HudTest, ToastAndFlashFadeWhilePausedButTheReadoutsFreeze) {
    game->state["mana"] = 100.0;
    frame();
    ui->notify("Pauză", "83e4d8");
    ui->damage_flash();
    EXPECT_EQ(ui->flash->color, (engine::Color{0.9f, 0.08f, 0.04f, 0.23f}));
    game->paused = true;
    // Changed after the pause began: the mana line below must keep the 100 it showed before.
    game->state["mana"] = 50.0;
    frame(0.2);
    EXPECT_NEAR(ui->toast_time, 4.6, 1e-9);
    // The flash loses 0.1 of alpha in 0.2 s, a rate of 0.5 per second. The next frame of 1 s would
    // take it below zero, so the exact 0 afterwards shows that it stops there.
    EXPECT_NEAR(ui->flash->color.a, 0.23f - 0.1f, 1e-5);
    EXPECT_EQ(source(ui->mana_label.get()), "100 / 100 MANA");
    frame(1.0);
    EXPECT_EQ(ui->flash->color.a, 0.0f);
}

TEST_F(HudTest, DuringARiftTransitionOnlyTheRefreshOnChangeUpdatesTheHud) {
    ui->notify("Falie", "83e4d8");
    game->state["mana"] = 100.0;
    frame();
    const double left = ui->toast_time;
    // The course's ready button is laid out by the per-frame update only: moved by hand, it stays put meanwhile.
    auto* ready = dynamic_cast<engine::Control*>(ui->hud->find_child(QNV28Movement::READY_NODE, false));
    ASSERT_NE(ready, nullptr);
    // Where the per-frame update put the button; the last part of the case expects it back in this
    // place after the transition.
    const glm::vec2 placed = ready->get_position();
    ready->set_position({1.0f, 1.0f});
    tree.find<V47Rifts>()->transition_in_progress = true;
    // Mana and weapon change together, one for each refresh path: the mana line waits for the
    // per-frame update, while the attack caption follows as soon as changed is emitted.
    game->state["mana"] = 40.0;
    game->state["weapon"] = "bow";
    frame(1.0);
    // A whole second passes in this frame, yet the toast loses none of its time, unlike during a
    // pause.
    EXPECT_EQ(ui->toast_time, left);
    EXPECT_EQ(ready->get_position(), glm::vec2(1.0f, 1.0f));
    EXPECT_EQ(source(ui->mana_label.get()), "100 / 100 MANA");
    game->changed.emit();
    EXPECT_EQ(source(ui->attack_button.get()), "FOC");
    tree.find<V47Rifts>()->transition_in_progress = false;
    frame();
    EXPECT_EQ(ready->get_position(), placed);
    // The amount to compare with was not moved on during the transition, so the first frame after
    // it sees the whole drop from 100 to 40 and shows −60.
    EXPECT_EQ(source(ui->mana_label.get()), "40 / 100 MANA −60");

    // The open storage dialog follows the backpack every frame, but not during the transition.
    game->state["inventory"]["wood"] = 4;
    QNV27Storage::show(*ui, "chest_1");
    // Written after the dialog has opened with 4, so the text tells whether a frame has refreshed
    // it: still 4 during the transition and 7 in the first frame after it.
    game->state["inventory"]["wood"] = 7;
    tree.find<V47Rifts>()->transition_in_progress = true;
    frame();
    EXPECT_EQ(source(ui->storage_dialog->info.get()), "Lemn • Rucsac: 4 • Cufăr: 0");
    tree.find<V47Rifts>()->transition_in_progress = false;
    frame();
    EXPECT_EQ(source(ui->storage_dialog->info.get()), "Lemn • Rucsac: 7 • Cufăr: 0");
}

} // namespace
