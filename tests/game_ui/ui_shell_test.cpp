// QNUI's shell: the logical resolution, the safe area, the HUD's placement by size, orientation, device and
// settings, the control actions, and the modal frame's size, pause and shade.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/gui.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/style_box.h"
#include "engine/ui/texture_rect.h"
#include "game/arena/v15_leaderboard_standin.h"
#include "game/core/game.h"
#include "game/core/records.h"
#include "game/core/v73_platform.h"
#include "game/courses/v27_arena_standin.h"
#include "game/items/v151_progress.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/ui/ui.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"
#include "tests/support/construction_site.h"
#include "tests/support/game_tree.h"
#include "tests/support/test_env.h"

using engine::Variant;

namespace {

// The two devices the tests run on. Cases that need a notch or a shifted window copy one of these
// and fill in the area fields.
const PlatformFacts DESKTOP{"linux", false, false};
const PlatformFacts PHONE{"android", true, true};

// Each test gets its own scene tree with the game's singletons, and opens the shell through
// open_ui. The tests then press controls or change state directly and read the resulting rects,
// menus and flags.
class UIShellTest : public ::testing::Test {
protected:
    testing_env::UserDir user_dir;
    engine::SceneTree tree{engine::SceneTreeOptions{{}, true, std::make_shared<engine::ManualClock>()}};
    Game* game = nullptr;
    V73Platform* platform = nullptr;

    // The singletons must be in the tree before any shell is opened: open_ui writes to the
    // platform found here, and the tests change settings and state through the game.
    void SetUp() override {
        singletons::add_all(tree);
        game = tree.find<Game>();
        platform = tree.find<V73Platform>();
    }
    // The arena flag is static, so it outlives the fixture's tree. A test that ends with it on
    // would otherwise leave the arena running for the next test.
    void TearDown() override { QNV27Arena::running = false; }

    // The shell on a window of the given pixels, after the frame that lays it out.
    QNUI* open_ui(glm::ivec2 window, const PlatformFacts& facts = DESKTOP) {
        // Device facts and window size go in before the shell is added, so its first layout
        // already uses them. The step then runs one frame, after which the rects can be read.
        platform->facts = facts;
        tree.set_view_size(window);
        QNUI* ui = tree.root()->add_new<QNUI>();
        tree.step(0.016);
        return ui;
    }
    // The root's size in logical units rather than window pixels: a 2400 x 1080 window gives 1600
    // x 720.
    glm::vec2 logical(QNUI* ui) { return ui->root->get_size(); }
};

// Global rects share one coordinate space, so pieces under different parents can be compared with
// each other and with the safe area.
engine::Rect2 rect_of(engine::Control* control) {
    return control->get_global_rect();
}

// True when inner lies within outer on all four sides. The slack absorbs float rounding, since
// pixel sizes are divided by factors such as 1.5 and edges that should touch may differ by a hair.
bool inside(const engine::Rect2& outer, const engine::Rect2& inner) {
    constexpr float SLACK = 0.01f;
    return inner.position.x >= outer.position.x - SLACK && inner.position.y >= outer.position.y - SLACK &&
           inner.position.x + inner.size.x <= outer.position.x + outer.size.x + SLACK &&
           inner.position.y + inner.size.y <= outer.position.y + outer.size.y + SLACK;
}

TEST_F(UIShellTest, TheShorterSideIsAlways720Units) {
    struct Case {
        glm::ivec2 window;
        glm::ivec2 logical;
    };
    // The shorter side sets the scale: 1080 pixels over 720 units is 1.5, so 2400 becomes 1600 in
    // either orientation. A 1280 x 720 window has scale 1 and keeps its size.
    for (const Case& c :
         {Case{{1080, 2400}, {720, 1600}}, Case{{2400, 1080}, {1600, 720}}, Case{{1280, 720}, {1280, 720}}}) {
        QNUI* ui = open_ui(c.window);
        EXPECT_EQ(tree.service<engine::Gui>().content_scale_size(), c.logical) << c.window.x << "x" << c.window.y;
        EXPECT_EQ(logical(ui), glm::vec2(c.logical));
        ui->queue_free();
        // queue_free only marks the shell for removal. The step lets it go before the next case
        // opens another, so two shells don't share the tree.
        tree.step(0.016);
    }
}

TEST_F(UIShellTest, ANarrowRootLeavesThePreviousLayout) {
    QNUI* ui = open_ui({2400, 1080});
    // Taken while the root is still 1600 wide, as the reference for a layout that must not move
    // anything.
    const engine::Rect2 before = rect_of(ui->controls["pause"].get());
    // The shell keeps its logical view 720 units on the shorter side, so only a root resized by hand is narrow.
    ui->root->set_size({380.0f, 720.0f});
    ASSERT_EQ(ui->root->get_size().x, 380.0f);
    // At 380 units the layout is expected to stop without touching the controls, so the pause
    // button keeps its place even though it now lies far outside the root.
    ui->layout_hud();
    EXPECT_EQ(rect_of(ui->controls["pause"].get()).position, before.position);
    // Also pins the wide position, 1600 - 362 + 292 = 1530, so the check above can't pass on a
    // button that was never laid out.
    EXPECT_EQ(before.position, glm::vec2(1600.0f - 362.0f + 292.0f, 18.0f));
}

TEST_F(UIShellTest, TheControlScaleGrowsTheClusterButNotTheWeaponButtons) {
    struct Case {
        Variant stored;
        float used;
    };
    // The stored scale is held between 1.0 and 1.15: 2.0 is used as 1.15 and 0.5 as 1.0.
    for (const Case& c : {Case{1.0, 1.0f}, Case{1.15, 1.15f}, Case{2.0, 1.15f}, Case{0.5, 1.0f}}) {
        // Stored before the shell opens, so the first layout already reads it.
        game->settings["control_scale"] = c.stored;
        QNUI* ui = open_ui({2400, 1080}, PHONE);
        // The cluster is measured back from this point near the bottom right corner, (1580, 684),
        // so a larger scale pushes buttons up and to the left as well as enlarging them.
        const glm::vec2 base{1600.0f - 20.0f, 720.0f - 36.0f};
        const engine::Rect2 attack = rect_of(ui->attack_button.get());
        // At 1.15 the offset is 118 x 1.15 = 135.7, which puts the left edge at 1444.3, and the
        // button is 128.8 wide instead of 112.
        EXPECT_NEAR(attack.position.x, base.x - 118.0f * c.used, 0.01f) << engine::to_float(c.stored);
        EXPECT_NEAR(attack.position.y, base.y - 136.0f * c.used, 0.01f);
        EXPECT_NEAR(attack.size.x, 112.0f * c.used, 0.01f);
        const engine::Rect2 heavy = rect_of(ui->controls["heavy"].get());
        EXPECT_NEAR(heavy.position.y, base.y - 310.0f * c.used, 0.01f);
        // No scale enters here: swap stays at (1374, 664) and reload stays 108 x 44 in each of the
        // four cases.
        EXPECT_EQ(rect_of(ui->controls["swap"].get()).position, glm::vec2(1600.0f - 226.0f, 720.0f - 56.0f));
        EXPECT_EQ(rect_of(ui->controls["reload"].get()).size, glm::vec2(108.0f, 44.0f));
        ui->queue_free();
        tree.step(0.016);
    }
}

TEST_F(UIShellTest, TouchControlsShowOnlyWithTheTouchHud) {
    // Controls tied to the touch HUD. The four checked further down, bag, arsenal, map and pause,
    // must stay visible on both devices.
    const std::vector<std::string> touch{"sprint",   "build", "food",  "mana",  "spells", "attack", "jump",
                                         "interact", "block", "dodge", "heavy", "swap",   "reload"};
    for (const PlatformFacts& facts : {DESKTOP, PHONE}) {
        QNUI* ui = open_ui({2400, 1080}, facts);
        const bool shown = facts.touchscreen;
        EXPECT_EQ(ui->stick_base->is_visible(), shown) << facts.os;
        for (const std::string& name : touch) {
            EXPECT_EQ(ui->controls[name]->is_visible(), shown) << facts.os << " " << name;
        }
        for (const char* name : {"bag", "arsenal", "map", "pause"}) {
            EXPECT_TRUE(ui->controls[name]->is_visible()) << facts.os << " " << name;
        }
        ui->queue_free();
        tree.step(0.016);
    }
}

TEST_F(UIShellTest, TheResourceLineShowsOnlyWhenNotCompact) {
    QNUI* ui = open_ui({2400, 1080});
    EXPECT_FALSE(ui->resources->is_visible());
    // Changing the setting does nothing by itself here; layout_hud reads it and shows or hides the
    // line, so each change is followed by a layout.
    game->settings["compact"] = false;
    ui->layout_hud();
    EXPECT_TRUE(ui->resources->is_visible());
    game->settings["compact"] = true;
    ui->layout_hud();
    EXPECT_FALSE(ui->resources->is_visible());
}

TEST_F(UIShellTest, TheSafeAreaIsTheDisplaysFreePartInLogicalUnits) {
    struct Case {
        const char* what;
        glm::ivec2 window;
        glm::ivec2 area_position, area_size, window_position;
        engine::Rect2 safe;
    };
    // Both window sizes have 1.5 pixels per unit. The notch of 120 pixels becomes 80 units and the
    // 2280 left become 1520. With the window 60 pixels down the display, 120 - 60 = 60 pixels, or
    // 40 units. In the last case the area runs from -300 to 2250, is cut to 0 to 2250, and so is
    // 1500 units wide.
    const std::vector<Case> cases{
        {"empty area: the whole screen", {1080, 2400}, {0, 0}, {0, 0}, {0, 0}, {{0, 0}, {720, 1600}}},
        {"a notch at the top", {1080, 2400}, {0, 120}, {1080, 2280}, {0, 0}, {{0, 80}, {720, 1520}}},
        {"a window shifted on the display", {1080, 2400}, {0, 120}, {1080, 2280}, {0, 60}, {{0, 40}, {720, 1520}}},
        {"an area past the window is cut to it", {2400, 1080}, {-300, 0}, {2550, 1080}, {0, 0}, {{0, 0}, {1500, 720}}},
    };
    for (const Case& c : cases) {
        PlatformFacts facts = PHONE;
        facts.safe_area_position = c.area_position;
        facts.safe_area_size = c.area_size;
        facts.window_position = c.window_position;
        QNUI* ui = open_ui(c.window, facts);
        const engine::Rect2 safe = ui->safe_rect();
        EXPECT_NEAR(safe.position.x, c.safe.position.x, 0.01f) << c.what;
        EXPECT_NEAR(safe.position.y, c.safe.position.y, 0.01f) << c.what;
        EXPECT_NEAR(safe.size.x, c.safe.size.x, 0.01f) << c.what;
        EXPECT_NEAR(safe.size.y, c.safe.size.y, 0.01f) << c.what;
        ui->queue_free();
        tree.step(0.016);
    }
}

TEST_F(UIShellTest, OnADesktopTheSafeAreaIsTheWholeRoot) {
    // The desktop facts carry a smaller area on purpose. It must be ignored, leaving the full 1280
    // x 720 root.
    PlatformFacts facts = DESKTOP;
    facts.safe_area_position = {0, 100};
    facts.safe_area_size = {1280, 500};
    QNUI* ui = open_ui({1280, 720}, facts);
    EXPECT_EQ(ui->safe_rect().position, glm::vec2(0.0f));
    EXPECT_EQ(ui->safe_rect().size, glm::vec2(1280.0f, 720.0f));
}

TEST_F(UIShellTest, TheHudStaysInsideTheSafeAreaInBothOrientations) {
    struct Case {
        glm::ivec2 window, area_position, area_size;
    };
    // One inset from the top and one from the left, each with some room cut at the far end too. In
    // portrait the safe area starts at 130 / 1.5 = 86.7 units; in landscape it starts at 93.3 from
    // the left.
    for (const Case& c : {Case{{1080, 2400}, {0, 130}, {1080, 2200}}, Case{{2400, 1080}, {140, 0}, {2140, 1040}}}) {
        PlatformFacts facts = PHONE;
        facts.safe_area_position = c.area_position;
        facts.safe_area_size = c.area_size;
        QNUI* ui = open_ui(c.window, facts);
        ui->start_play();
        // Turning compact off and raising a notice bring the resource line and the toast on
        // screen, so that both are among the visible pieces checked.
        game->settings["compact"] = false;
        ui->notify("Un mesaj", "ffffff");
        ui->layout_hud();
        const engine::Rect2 safe = ui->safe_rect();
        // Without a safe area smaller than the root, the containment checks below would prove
        // nothing about insets.
        ASSERT_LT(safe.size.x * safe.size.y, logical(ui).x * logical(ui).y);
        int checked = 0;
        for (engine::Node* node :
             {static_cast<engine::Node*>(ui->hud.get()), static_cast<engine::Node*>(ui->toast.get())}) {
            // The toast is checked as one piece, while the HUD is checked through its direct
            // children, not by its own rect.
            std::vector<engine::Control*> pieces;
            if (node == ui->toast.get()) {
                pieces.push_back(ui->toast.get());
            } else {
                for (const auto& child : node->get_children()) {
                    if (auto* control = dynamic_cast<engine::Control*>(child.get())) {
                        pieces.push_back(control);
                    }
                }
            }
            for (engine::Control* piece : pieces) {
                if (piece->is_visible()) {
                    EXPECT_TRUE(inside(safe, rect_of(piece))) << c.window.x << " " << piece->name;
                    ++checked;
                }
            }
        }
        // Guards against an empty pass: if the HUD were hidden or had lost its children, the loop
        // would run without checking anything.
        EXPECT_GT(checked, 20);
        ui->queue_free();
        tree.step(0.016);
    }
}

TEST_F(UIShellTest, TheBuildBarsButtonsSitInOneRowInsideItsPanelInBothOrientations) {
    // Both windows have a shorter side of 720, so pixels and logical units are the same here.
    for (const glm::ivec2 window : {glm::ivec2{1280, 720}, glm::ivec2{720, 1280}}) {
        QNUI* ui = open_ui(window);
        ui->start_play();
        ui->build_bar->show();
        ui->layout_hud();
        const engine::Rect2 bar = rect_of(ui->build_bar.get());
        std::vector<std::string> captions;
        // Holds the right edge of the previous button, starting from the bar's own left edge. Each
        // button must begin at or after it, which rules out overlaps and also fixes the
        // left-to-right order.
        float left = bar.position.x;
        for (const auto& child : ui->build_bar->get_children()) {
            auto* key = dynamic_cast<engine::Button*>(child.get());
            if (key == nullptr) {
                continue;
            }
            const engine::Rect2 r = rect_of(key);
            captions.push_back(key->get_text());
            EXPECT_TRUE(inside(bar, r)) << window.x << " " << key->get_text();
            EXPECT_GE(r.position.x, left) << window.x << " " << key->get_text() << " overlaps the one before";
            left = r.position.x + r.size.x;
        }
        // Pins the number and order of the buttons as well as the captions, which other tests use
        // to find and press them.
        EXPECT_EQ(captions, (std::vector<std::string>{"‹", "›", "ROTIRE", "PUNE", "DEMONT.", "×"})) << window.x;
        ui->queue_free();
        tree.step(0.016);
    }
}

TEST_F(UIShellTest, TheModalPanelTakesItsSizeByOrientationAndId) {
    struct Case {
        glm::ivec2 window;
        const char* id;
        glm::vec2 size;
    };
    // In portrait, ordinary menus are 680 x 800, while the profile takes 696 x 1576, leaving 12
    // units free on each side of the 720 x 1600 root. In landscape the listed wide menus take 1280
    // x 696 and the others, such as settings, 910 x 628.
    const std::vector<Case> cases{
        {{1080, 2400}, "pause", {680.0f, 800.0f}},          {{1080, 2400}, "v16_profile", {696.0f, 1576.0f}},
        {{2400, 1080}, "pause", {910.0f, 628.0f}},          {{2400, 1080}, "arsenal", {1280.0f, 696.0f}},
        {{2400, 1080}, "v19_equipment", {1280.0f, 696.0f}}, {{2400, 1080}, "v21_preview", {1280.0f, 696.0f}},
        {{2400, 1080}, "v16_catalog", {1280.0f, 696.0f}},   {{2400, 1080}, "settings", {910.0f, 628.0f}},
    };
    for (const Case& c : cases) {
        QNUI* ui = open_ui(c.window);
        ui->open_modal("Titlu", "", c.id);
        const engine::Rect2 frame = rect_of(ui->modal_panel.get());
        EXPECT_EQ(frame.size, c.size) << c.id << " " << c.window.x;
        // The position is checked through the centre, so one expectation serves panels of every
        // size.
        const glm::vec2 centre = frame.position + frame.size / 2.0f;
        EXPECT_EQ(centre, logical(ui) / 2.0f) << c.id;
        ui->queue_free();
        tree.step(0.016);
    }
}

TEST_F(UIShellTest, AModalPausesTheGameAndClosingResumesItUnlessARiftIsUnderway) {
    QNUI* ui = open_ui({1280, 720});
    // Cleared first so that the pause seen below can only come from opening the menu.
    game->paused = false;
    ui->open_modal("Aventura este în pauză", "", "pause");
    EXPECT_TRUE(game->paused);
    EXPECT_EQ(ui->current_menu, "pause");
    ui->screen_keyboard.shown = true;
    // Closing goes through the menu's own button, found by its exact caption, so the button's
    // wiring is tested along with the resume.
    engine::find_button_by_text(ui->modal.get(), "ÎNCHIDE ×")->press();
    EXPECT_FALSE(game->paused);
    EXPECT_EQ(ui->current_menu, "");
    EXPECT_FALSE(ui->modal);
    EXPECT_FALSE(ui->screen_keyboard.shown) << "a closed menu leaves no keyboard over the game";

    // While a rift transition is under way, closing the menu must leave the game paused.
    tree.find<V47Rifts>()->transition_in_progress = true;
    ui->open_modal("Setări", "", "settings");
    ui->clear_modal();
    EXPECT_TRUE(game->paused);
}

TEST_F(UIShellTest, OpeningAMenuReplacesTheOpenOne) {
    QNUI* ui = open_ui({1280, 720});
    ui->open_modal("Unu", "", "first");
    engine::Control* first = ui->modal.get();
    // A row in the first menu's body makes the empty body checked below show that the second menu
    // starts with a fresh one.
    ui->body->add_new<engine::Label>("Row");
    ui->open_modal("Doi", "", "second");
    EXPECT_NE(ui->modal.get(), first);
    EXPECT_EQ(ui->current_menu, "second");
    EXPECT_EQ(ui->body->get_child_count(), 0u);
    // The replaced menu may still be among the root's children until a frame has run, so the count
    // is taken after one.
    tree.step(0.016);
    int shown = 0;
    for (const auto& child : ui->root->get_children()) {
        auto* control = dynamic_cast<engine::Control*>(child.get());
        shown += control != nullptr && control->name == "Modal" && control->is_visible();
    }
    EXPECT_EQ(shown, 1);
}

TEST_F(UIShellTest, AWideButtonIsNarrowedToTheMenuAndToTheRoot) {
    // Side insets leave 520 units: the menu is 480 wide, its rows at most 440.
    PlatformFacts facts = PHONE;
    facts.safe_area_position = {150, 0};
    facts.safe_area_size = {780, 2400};
    // The insets are in pixels: 150 / 1.5 = 100 units on the left and 780 / 1.5 = 520 units of
    // width.
    QNUI* ui = open_ui({1080, 2400}, facts);
    ui->open_modal("Meniu", "", "pause");
    engine::Button* row = ui->button(ui->body.get(), "RÂND", nullptr, {600.0f, 53.0f});
    // On creation the button is held only to the root's cap, 720 - 96 = 624, so 600 passes
    // unchanged. The menu's tighter limit of 440 is applied by the next layout_hud, which leaves
    // the height alone.
    EXPECT_EQ(row->get_custom_minimum_size().x, 600.0f);
    ui->layout_hud();
    EXPECT_EQ(row->get_custom_minimum_size(), glm::vec2(440.0f, 53.0f));

    // Outside a menu the cap is the root's width less 96.
    struct Case {
        glm::ivec2 window;
        float asked, minimum;
    };
    // In portrait 800 is cut to 624 and 300 is below the cap and kept. In landscape the cap is
    // 1600 - 96 = 1504.
    for (const Case& c : {Case{{1080, 2400}, 800.0f, 624.0f}, Case{{1080, 2400}, 300.0f, 300.0f},
                          Case{{2400, 1080}, 2000.0f, 1504.0f}}) {
        tree.set_view_size(c.window);
        ui->resize_view();
        tree.step(0.016);
        engine::Button* free = ui->button(ui->hud.get(), "LIBER", nullptr, {c.asked, 48.0f});
        EXPECT_EQ(free->get_custom_minimum_size().x, c.minimum) << c.window.x << " " << c.asked;
    }
}

TEST_F(UIShellTest, TheShadeTakesThePointerSoTheHudUnderAMenuCannotBePressed) {
    QNUI* ui = open_ui({1280, 720});
    ui->start_play();
    tree.step(0.016);
    // Taken after the step, when the HUD has its final layout, and reused for both clicks so that
    // they land on the same spot.
    const glm::vec2 bag = rect_of(ui->controls["bag"].get()).center();
    auto click = [&] {
        // A click is a press followed by a release, with a frame after each so the tree handles
        // them one at a time.
        for (bool down : {true, false}) {
            engine::InputEvent e;
            e.kind = engine::InputKind::MouseButton;
            e.index = engine::MOUSE_LEFT;
            e.pressed = down;
            e.position = bag; // the logical space is the window's own here
            tree.push_input(e);
            tree.step(0.016);
        }
    };
    ui->open_modal("Meniu", "", "pause");
    click();
    // Had the click reached the bag button, the menu would now be the inventory.
    EXPECT_EQ(ui->current_menu, "pause");
    ui->clear_modal();
    tree.step(0.016);
    click();
    // The same click with no menu in the way opens the inventory, which shows that the first one
    // was stopped by the shade and did not simply miss.
    EXPECT_EQ(ui->current_menu, "inventory");
}

TEST_F(UIShellTest, TheControlsDoWhatTheirNamesSay) {
    QNUI* ui = open_ui({1280, 720}, PHONE);
    struct Case {
        const char* control;
        bool arena;
        const char* opened;
    };
    // In the arena the map button opens no menu of the shell and calls the arena's own menu
    // instead; an empty name stands for no menu. The arena case comes last and leaves the flag on
    // until TearDown.
    for (const Case& c : {Case{"bag", false, "inventory"}, Case{"arsenal", false, "arsenal"},
                          Case{"build", false, "crafting"}, Case{"map", false, "map"}, Case{"map", true, ""}}) {
        ui->clear_modal();
        QNV27Arena::running = c.arena;
        // The call list is static too, so it is emptied for each case to record just this press.
        QNV27Arena::calls.clear();
        ui->controls[c.control]->press();
        const std::vector<std::string> shown =
            !ui->current_menu.empty() ? std::vector<std::string>{ui->current_menu} : std::vector<std::string>{};
        EXPECT_EQ(shown, c.opened[0] != '\0' ? std::vector<std::string>{c.opened} : std::vector<std::string>{})
            << c.control;
        EXPECT_EQ(QNV27Arena::calls, c.arena ? std::vector<std::string>{"menu"} : std::vector<std::string>{});
    }
    // One flask is enough to bring mana from 40 to the expected 100, and using it must also take
    // it out of the inventory.
    game->state["mana"] = 40.0;
    game->state["inventory"]["mana_flask"] = 1;
    ui->controls["mana"]->press();
    EXPECT_EQ(records::held(game->state, "mana_flask"), 0);
    EXPECT_DOUBLE_EQ(engine::float_field(game->state, "mana"), 100.0);

    ui->clear_modal();
    ui->controls["pause"]->press();
    EXPECT_EQ(ui->current_menu, "") << "nothing to pause before a game starts";
    game->started = true;
    ui->controls["pause"]->press();
    EXPECT_EQ(ui->current_menu, "pause");
    ui->clear_modal();

    // Attack is held rather than clicked, so the two signals are emitted separately: attack_held
    // must last from the press to the release.
    ui->attack_button->button_down.emit();
    EXPECT_TRUE(ui->attack_held);
    ui->attack_button->button_up.emit();
    EXPECT_FALSE(ui->attack_held);
}

TEST_F(UIShellTest, TheAmmunitionButtonTellsWhatTheWeaponDrawsFrom) {
    QNUI* ui = open_ui({1280, 720}, PHONE);
    std::vector<std::string> notices;
    game->notice.connect([&](const std::string& text, const std::string&) { notices.push_back(text); });
    struct Case {
        const char* weapon;
        int arrows;
        const char* notice;
    };
    // The sword reports that it uses no ammunition even though arrows are in the bag; the bow
    // reports the number carried, here 7.
    for (const Case& c : {Case{"sword", 4, "Arma de aproape nu folosește muniție."},
                          Case{"bow", 7, "7 Săgeți • Din rezerva rucsacului"}}) {
        // Emptied before the state changes, so the comparison also fails if one press sends more
        // than one notice.
        notices.clear();
        game->state["weapon"] = c.weapon;
        game->state["inventory"]["arrow"] = c.arrows;
        ui->controls["reload"]->press();
        EXPECT_EQ(notices, std::vector<std::string>{c.notice}) << c.weapon;
    }
}

TEST_F(UIShellTest, TheHudIsLaidOutAgainWhenTheWindowTurns) {
    QNUI* ui = open_ui({1080, 2400});
    EXPECT_EQ(rect_of(ui->quest_panel.get()).position, glm::vec2(18.0f, 200.0f));
    EXPECT_EQ(rect_of(ui->quest_panel.get()).size, glm::vec2(720.0f - 36.0f, 104.0f));
    tree.set_view_size({2400, 1080});
    // The new view size and resize_view come before the step, and the rects are read after it, as
    // in open_ui.
    ui->resize_view();
    tree.step(0.016);
    EXPECT_EQ(logical(ui), glm::vec2(1600.0f, 720.0f));
    // In landscape the panel moves from its own row to the top, between x = 352 and 352 + 862 =
    // 1214. The objective text inside is 28 units narrower than the panel, 834.
    EXPECT_EQ(rect_of(ui->quest_panel.get()).position, glm::vec2(352.0f, 18.0f));
    EXPECT_EQ(rect_of(ui->quest_panel.get()).size, glm::vec2(1600.0f - 738.0f, 120.0f));
    EXPECT_EQ(rect_of(ui->objective.get()).size.x, 1600.0f - 738.0f - 28.0f);
}

TEST_F(UIShellTest, RootHoldsTheHudThenTheOverlaysThenTheLayersOfOtherSubsystems) {
    QNUI* ui = open_ui({1280, 720});
    std::vector<std::string> order;
    for (const auto& child : ui->root->get_children()) {
        order.push_back(child->name);
    }
    // The slice below takes eleven names, so a shorter list has to stop the test here. Children
    // after the eleventh are left free.
    ASSERT_GE(order.size(), 11u);
    const std::vector<std::string> front{"HUD",       "QNAimOverlay", "Toast",    "Flash",    "QNV33HUD", "QNV34HUD",
                                         "QNV65Chat", "QNV8HUD",      "QNV36HUD", "QNV37HUD", "QNV38HUD"};
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 11), front);
    EXPECT_EQ(ui->root->get_theme_font_size(), 20);
}

TEST_F(UIShellTest, ClusterButtonsTakeTheirTintAndKeepOneGlyph) {
    QNUI* ui = open_ui({2400, 1080}, PHONE);
    // A second layout on top of the one from open_ui. If restyling added a glyph each time, the
    // count below would be 2.
    ui->layout_hud();
    engine::Button* attack = ui->attack_button.get();
    // Casting to a reference throws if the style is not a flat box, so a wrong style type fails
    // the test at once.
    const auto& normal = dynamic_cast<const engine::StyleBoxFlat&>(*attack->get_theme_stylebox("normal"));
    const engine::Color tint{0.76f, 0.16f, 0.19f, 0.63f};
    EXPECT_EQ(normal.bg_color, tint);
    EXPECT_EQ(normal.corner_radius[engine::CORNER_TOP_LEFT], 58.0f);
    EXPECT_EQ(normal.border_color, tint.lightened(0.48f));
    EXPECT_EQ(normal.get_margin(engine::SIDE_TOP), 38.0f);
    EXPECT_EQ(normal.get_margin(engine::SIDE_LEFT), 7.0f);
    const auto& down = dynamic_cast<const engine::StyleBoxFlat&>(*attack->get_theme_stylebox("pressed"));
    EXPECT_EQ(down.bg_color, tint.lightened(0.16f));
    int glyphs = 0;
    for (const auto& child : attack->get_children()) {
        glyphs += child->name == "Glyph";
    }
    EXPECT_EQ(glyphs, 1);
    auto* glyph = dynamic_cast<engine::Control*>(attack->find_child("Glyph"));
    EXPECT_EQ(glyph->get_size(), glm::vec2(34.0f));
    // The glyph is centred across the 112-unit button, (112 - 34) / 2 = 39, and sits 14 units from
    // its top.
    EXPECT_EQ(glyph->get_position(), glm::vec2((112.0f - 34.0f) / 2.0f, 14.0f));
    EXPECT_EQ(ui->controls["dodge"]->get_text(), "EVITĂ");
    // The map button shows no caption, so its name is carried by the tooltip.
    EXPECT_EQ(ui->controls["map"]->get_text(), "");
    EXPECT_EQ(ui->controls["map"]->tooltip_text, "HARTĂ");
}

TEST_F(UIShellTest, AMenuOpenedOverTheTitleSitsAboveItAndBothAreLaidOut) {
    QNUI* ui = open_ui({2400, 1080});
    ASSERT_TRUE(ui->title_panel);
    ui->open_modal("Setări", "", "settings");
    const engine::Rect2 front = ui->title_panel->get_global_rect();
    // Below the era header (clamp(720 × .21, 124, 155) + 34 high), 32 px from the left on a landscape screen.
    const float top = 720.0f * 0.21f + 34.0f + 10.0f;
    EXPECT_NEAR(front.size.x, 510.0f, 1e-3f);
    EXPECT_NEAR(front.size.y, 720.0f - top - 12.0f, 1e-3f);
    EXPECT_NEAR(front.position.x, 32.0f, 1e-3f);
    EXPECT_NEAR(front.position.y, top, 1e-3f);
    // A later child of the root lies above an earlier one, so the menu must have the higher index
    // to cover the title.
    EXPECT_GT(ui->modal->get_index(), ui->title->get_index());
    EXPECT_EQ(ui->modal_panel->get_global_rect().size, glm::vec2(910.0f, 628.0f));
}

TEST_F(UIShellTest, NewStandingsRebuildOnlyTheOpenCompareTab) {
    auto* board = tree.add_autoload(std::make_unique<V15Leaderboard>());
    QNUI* ui = open_ui({1280, 720});
    struct Case {
        const char* menu;
        const char* tab;
        bool rebuilt;
    };
    // Both the menu and its tab must match: the profile on another tab is left alone, and so is
    // another menu that happens to carry the compare tab.
    for (const Case& c :
         {Case{"v16_profile", "compare", true}, Case{"v16_profile", "gear", false}, Case{"pause", "compare", false}}) {
        ui->open_modal("Profil", "", c.menu);
        // The tab is set by hand on the bare modal, because open_modal alone lays no tab row and
        // records no tab.
        ui->modal->set_meta("v16_tab", c.tab);
        board->updated.emit();
        // A rebuilt profile holds its tab row; the bare modal laid here holds nothing.
        EXPECT_EQ(ui->body->find_child("V16Tabs") != nullptr, c.rebuilt) << c.menu << " " << c.tab;
    }
}

TEST_F(UIShellTest, TheBlockButtonHoldsAGuardForBladesAndTogglesAimingForOtherWeapons) {
    QNWorld* world = testing_env::add_idle_world(tree);
    QNUI* ui = open_ui({1280, 720}, PHONE);
    QNPlayer* player = world->player.get();
    ASSERT_NE(player, nullptr);
    struct Case {
        const char* weapon;
        bool aiming;
        bool after_down, after_up;
    };
    // The sword guards while the button is down and drops the guard on release. The bow changes
    // aim on the press and ignores the release, so it ends aiming if it was not, and not aiming if
    // it was.
    for (const Case& c :
         {Case{"sword", false, true, false}, Case{"bow", false, true, true}, Case{"bow", true, false, false}}) {
        game->state["weapon"] = c.weapon;
        player->aiming = c.aiming;
        player->blocking = false;
        // A blade's guard or another weapon's aim is up.
        const auto up = [player] { return player->blocking || player->aiming; };
        ui->block_button->button_down.emit();
        EXPECT_EQ(up(), c.after_down) << c.weapon << " " << c.aiming;
        // Guarding and aiming must not be on together, which the combined check in up() would not
        // notice.
        EXPECT_FALSE(player->blocking && player->aiming) << c.weapon << " " << c.aiming;
        ui->block_button->button_up.emit();
        EXPECT_EQ(up(), c.after_up) << c.weapon << " " << c.aiming;
    }
}

TEST_F(UIShellTest, TheActionButtonsReachThePlayerAndTheBuildingMode) {
    QNWorld* world = testing_env::add_idle_world(tree);
    QNUI* ui = open_ui({1280, 720}, PHONE);
    QNPlayer* player = world->player.get();
    ASSERT_NE(player, nullptr);
    // Sprint is a toggle: one press turns it on and the next turns it off, with nothing to hold.
    ui->controls["sprint"]->press();
    EXPECT_TRUE(player->sprinting);
    ui->controls["sprint"]->press();
    EXPECT_FALSE(player->sprinting);
    // The jump router takes presses only in a started game.
    game->started = true;
    ui->controls["jump"]->press();
    EXPECT_TRUE(player->jump_requested);
    ui->controls["heavy"]->press();
    EXPECT_TRUE(player->heavy_attack);

    // Used as a marker: a light strike would clear it, so finding it still set after the press
    // shows that the attack button placed a piece instead of striking.
    player->heavy_attack = true;
    world->building = true;
    testing_env::ready_to_build(*game, *world);
    ui->attack_button->press();
    EXPECT_EQ(testing_env::placed(*world), 1u);
    EXPECT_TRUE(player->heavy_attack) << "no strike while building";
    world->building = false;
    // Moves on to another site, so that the count staying at 1 is due to building mode being off
    // and not to an occupied spot.
    testing_env::next_site(*world);
    // The heavy swing is over, so the press starts a light one.
    player->attack_timer = 0.0f;
    ui->attack_button->press();
    EXPECT_EQ(testing_env::placed(*world), 1u);
    EXPECT_FALSE(player->heavy_attack);

    ui->start_play();
    ui->build_bar->show();
    engine::Node* bar = ui->build_bar.get();
    ASSERT_NE(engine::find_button_by_text(bar, "×"), nullptr);
    // Building was switched off above and this press turns it on, so the key flips the mode rather
    // than just ending it.
    engine::find_button_by_text(bar, "×")->press();
    EXPECT_TRUE(world->building);
    ASSERT_NE(engine::find_button_by_text(bar, "›"), nullptr);
    engine::find_button_by_text(bar, "›")->press();
    EXPECT_EQ(world->recipe_index, 1);
    // The recipe was just moved to index 1, so the site is made ready for that same index before
    // placing.
    testing_env::ready_to_build(*game, *world, 1);
    ASSERT_NE(engine::find_button_by_text(bar, "PUNE"), nullptr);
    engine::find_button_by_text(bar, "PUNE")->press();
    // The count carries over from the attack button's piece, so the second placement makes 2.
    EXPECT_EQ(testing_env::placed(*world), 2u);
}

} // namespace
