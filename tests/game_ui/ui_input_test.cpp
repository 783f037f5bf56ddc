// QNUI's routing of fingers, keys and gamepad buttons in a headless tree on a touch device: the stick, the look
// finger, held HUD buttons, the jump hook, tap versus scroll in menus, the touch selection list, text fields and
// item previews under a menu, and the keys and gamepad buttons the shell reads itself.
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/gui.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/option_button.h"
#include "engine/ui/panel.h"
#include "engine/ui/scroll_container.h"
#include "game/core/v73_platform.h"
#include "game/creatures/v62_spell_selector.h"
#include "game/player/player.h"
#include "game/ui/item_preview.h"
#include "game/ui/ui.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"
#include "tests/support/construction_site.h"
#include "tests/support/game_tree.h"
#include "tests/support/input_events.h"

namespace {

using testing_env::joy_button;
using testing_env::key;

// Where the window numbers a gamepad's buttons.
constexpr int PAD_A = 0;
constexpr int PAD_B = 1;
constexpr int PAD_X = 2;
constexpr int PAD_Y = 3;
constexpr int PAD_START = 6;

// A started game on a touch phone: the shell in play (no title surface), a world with its player. The player's
// own processing is off, so what changes on it comes from the shell.
class UIInputTest : public testing_env::GameTreeTest {
protected:
    // The three pointers own nothing. The tree holds the nodes, and SetUp fills the pointers in,
    // so a test body can use them without checking for null.
    QNUI* ui = nullptr;
    QNWorld* world = nullptr;
    QNPlayer* player = nullptr;
    // Right of 43 % of the width and left of it, on no button.
    const glm::vec2 right_open{900.0f, 400.0f};
    // Clear of the stick as well. place_controls puts the base's right edge at 54 + 176 = 230 and
    // its top at 470, so this point is 70 away on both axes, beyond the 42 a press may miss by.
    const glm::vec2 left_open{300.0f, 400.0f};

    // The order matters. The platform facts are in place before the shell is added, the first
    // frame runs before the player is read from the world, and the controls are placed after
    // start_play so that the test positions are the ones that last.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        tree.find<V73Platform>()->facts = PlatformFacts{.os = "android", .touchscreen = true};
        world = testing_env::add_idle_world(tree);
        ui = tree.root()->add_new<QNUI>();
        frame();
        player = world->player.get();
        ASSERT_NE(player, nullptr);
        // send() steps a frame before a test can look. A player that processed in that frame could
        // use up jump_requested or change touch_move before the check.
        player->set_process_mode(engine::ProcessMode::Disabled);
        game->started = true;
        ui->start_play();
        ASSERT_FALSE(game->paused);
        place_controls();
        frame();
    }

    // Every control in its own place, the stick at the bottom left, clear of the open points above.
    void place_controls() {
        // Six controls to a row. The integer division i / 6 gives the row, so i = 7 lands at x =
        // 690 + 95 = 785 and y = 80 + 60 = 140. The 95 by 60 pitch leaves gaps between the 90 by
        // 50 rectangles.
        int i = 0;
        for (auto& [name, control] : ui->controls) {
            QNUI::set_rect(control.get(), {690.0f + static_cast<float>(i % 6) * 95.0f, 80.0f + (i / 6) * 60.0f},
                           {90.0f, 50.0f});
            ++i;
        }
        // These overrides come after the loop, which has already given the same buttons a grid
        // cell. The cases below count on the sizes: 39 is half the jump button's side, and 34 is
        // half the height of the spells button.
        QNUI::set_rect(button("jump"), {600.0f, 450.0f}, {78.0f, 78.0f});
        QNUI::set_rect(button("attack"), {1100.0f, 520.0f}, {112.0f, 112.0f});
        QNUI::set_rect(button("spells"), {950.0f, 560.0f}, {78.0f, 68.0f});
        // A base of 176 puts the stick's centre 88 from its corner, the figure stick_centre() and
        // the reach test use. Change them together.
        QNUI::set_rect(ui->stick_base.get(), {54.0f, 470.0f}, {176.0f, 176.0f});
    }

    // at() throws on an unknown name, so a misspelt control fails the test and adds no empty entry
    // to the map.
    engine::Button* button(const std::string& name) { return ui->controls.at(name).get(); }
    // Brings the layout up to date first, so the rectangle is right even straight after a set_rect
    // or a newly opened menu. The result is in interface units, so it has to go through pixels()
    // before it is sent as an event.
    engine::Rect2 rect(engine::Control* control) {
        tree.service<engine::Gui>().update_layout();
        return control->get_global_rect();
    }
    glm::vec2 centre(engine::Control* control) { return rect(control).center(); }
    glm::vec2 stick_centre() { return rect(ui->stick_base.get()).position + glm::vec2(88.0f, 88.0f); }

    void frame() { tree.step(1.0 / 60.0); }
    // Interface units to window pixels, as the platform reports touches.
    glm::vec2 pixels(glm::vec2 units) {
        engine::Gui& gui = tree.service<engine::Gui>();
        return units * glm::vec2(gui.window_size()) / gui.canvas_size();
    }
    // Sends one event and steps one frame, then tells whether that event was handled. The flag is
    // about the last input, so it has to be read after each event and not after a series.
    bool send(const engine::InputEvent& event) {
        tree.push_input(event);
        frame();
        return tree.service<engine::Gui>().last_input_handled();
    }
    bool press(int finger, glm::vec2 at) { return send(testing_env::touch(finger, true, pixels(at))); }
    bool release(int finger, glm::vec2 at) { return send(testing_env::touch(finger, false, pixels(at))); }
    // The event carries both the new position and the movement since the last one, in window
    // pixels. The from point serves only for the movement, so it must be where the finger was last
    // reported.
    bool drag(int finger, glm::vec2 from, glm::vec2 to) {
        return send(testing_env::touch_drag(finger, pixels(to), pixels(to) - pixels(from)));
    }
    void tap(int finger, glm::vec2 at) {
        press(finger, at);
        release(finger, at);
    }

    // A menu whose list is longer than its view: a first row button counting its presses, then filler rows.
    engine::Button* open_long_menu(int& presses) {
        // The first button keeps a reference to presses, so the caller's counter must live as long
        // as the button can be pressed.
        ui->open_modal("MENIU", "", "test_menu");
        frame();
        engine::Button* first = ui->button(ui->body.get(), "PRIMUL", [&presses] { ++presses; });
        // Thirty fillers make the list overflow its view, and the frame after them lays the rows
        // out. Without that there would be no scroll range to drag through.
        for (int row = 0; row < 30; ++row) {
            ui->button(ui->body.get(), "RÂND", nullptr);
        }
        frame();
        return first;
    }
    engine::ScrollContainer* menu_scroll() { return ui->modal->find_child_of_type<engine::ScrollContainer>(true); }
};

// Counts a button's three signals separately. The connected lambdas hold this object's address, so
// it must not be copied or moved after watch(), and it must outlive the last signal the button
// sends.
struct Signals {
    int down = 0;
    int up = 0;
    int pressed = 0;
    void watch(engine::BaseButton* b) {
        b->button_down.connect([this] { ++down; });
        b->button_up.connect([this] { ++up; });
        b->pressed.connect([this] { ++pressed; });
    }
};

// The jump hook claims a second finger while the first steers, up to 18 units outside the button.
struct JumpCase {
    // Becomes the suffix of the generated test's name, so it has to be unique in its suite and
    // made of letters, digits and underscores. The same goes for the name field of the other
    // parameter structs.
    const char* name;
    glm::vec2 offset; // from the button's top-left corner
    bool jumps;
};

class JumpHookTest : public UIInputTest, public ::testing::WithParamInterface<JumpCase> {};

// The first finger is 40 right of the stick's centre, well past the dead zone, so touch_move is
// not zero when the second finger lands. The test then shows that the second finger leaves both
// the stick's owner and its output alone.
TEST_P(JumpHookTest, SecondFingerOnSaltJumpsAtOnceWhileTheFirstSteers) {
    const JumpCase& c = GetParam();
    press(0, stick_centre() + glm::vec2(40.0f, 0.0f));
    ASSERT_EQ(ui->stick_id, 0);
    press(1, rect(button("jump")).position + c.offset);
    EXPECT_EQ(player->jump_requested, c.jumps);
    // count() is asked first because operator[] would insert an empty entry for finger 1 in the
    // case where nothing was claimed.
    EXPECT_EQ(ui->touch_buttons.count(1) == 1 && ui->touch_buttons[1].get() == button("jump"), c.jumps);
    EXPECT_EQ(button("jump")->get_draw_mode() == engine::DrawMode::Pressed, c.jumps);
    EXPECT_EQ(ui->stick_id, 0) << "the steering finger keeps steering";
    EXPECT_GT(glm::length(player->touch_move), 0.0f);
}

// 17 and 19 lie on either side of the 18 unit reach. With the button's top at 450, a touch at y =
// 433 still jumps and one at y = 431 does not.
INSTANTIATE_TEST_SUITE_P(Reach, JumpHookTest,
                         ::testing::Values(JumpCase{"inside", {39.0f, 39.0f}, true},
                                           JumpCase{"above_by_17", {39.0f, -17.0f}, true},
                                           JumpCase{"left_by_17", {-17.0f, 39.0f}, true},
                                           JumpCase{"above_by_19", {39.0f, -19.0f}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A press on SALT the hook leaves alone: either nothing takes it, or it reaches the button as an ordinary HUD
// press, whose own action asks for the jump. The hook's claim asks for the jump without the button's signals.
TEST_F(UIInputTest, TheJumpHookLeavesTheStickAndLookFingersAndMenusAlone) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below can capture nothing and get all they
        // change as arguments.
        void (*before)(QNUI& ui, Game& game, engine::Button& jump);
        // Whether the button's own pressed signal comes, once. This is what tells an ordinary
        // press from the hook's claim, since both can end in a jump.
        bool hud_press;
        // Whether that press then asks for a jump: the jump router takes none while paused or before the start.
        bool jumps;
    };
    // The first two cases give the stick or the look to finger 4, the finger that presses below.
    // The hook must then leave that finger alone, and the jump comes from the button's action
    // instead.
    const Case cases[] = {
        {"the stick finger", [](QNUI& ui, Game&, engine::Button&) { ui.stick_id = 4; }, true, true},
        {"the look finger", [](QNUI& ui, Game&, engine::Button&) { ui.look_id = 4; }, true, true},
        {"paused", [](QNUI&, Game& game, engine::Button&) { game.paused = true; }, true, false},
        {"not started", [](QNUI&, Game& game, engine::Button&) { game.started = false; }, true, false},
        {"a hidden jump button", [](QNUI&, Game&, engine::Button& jump) { jump.hide(); }, false, false},
        {"a disabled jump button", [](QNUI&, Game&, engine::Button& jump) { jump.set_disabled(true); }, false, false},
        // Unpaused too, so that only the menu keeps the hook away.
        {"a menu open",
         [](QNUI& ui, Game& game, engine::Button&) {
             ui.open_modal("MENIU", "", "test_menu");
             game.paused = false;
         },
         false, false},
    };
    // Can be read once for all the cases, because place_controls() puts the button back on the
    // same spot each time.
    const glm::vec2 on_jump = centre(button("jump"));
    Signals signals;
    signals.watch(button("jump"));
    for (const Case& c : cases) {
        c.before(*ui, *game, *button("jump"));
        place_controls(); // a menu lays the HUD out again
        frame();
        // The counter runs on through all the cases, so each one looks at the difference from
        // here.
        const int before = signals.pressed;
        press(4, on_jump);
        EXPECT_EQ(signals.pressed - before, c.hud_press ? 1 : 0) << c.name;
        EXPECT_EQ(player->jump_requested, c.jumps) << c.name << ": only the button's own action jumps";
        release(4, on_jump);
        // From here on, all that a case may have changed is put back, whichever case it was. The
        // menu goes first, as it affects the layout and the pause, and -1 means that no finger
        // holds the stick or the look.
        ui->clear_modal();
        place_controls();
        ui->stick_id = -1;
        ui->look_id = -1;
        button("jump")->show();
        button("jump")->set_disabled(false);
        game->started = true;
        game->paused = false;
        player->jump_requested = false;
    }
    // The counterpart to the cases: with everything restored and a fresh finger, the hook does
    // claim the press. This also shows that the cases failed to trigger it for their own reasons
    // and not because of something left over.
    const int before = signals.pressed;
    press(7, on_jump);
    EXPECT_TRUE(player->jump_requested);
    EXPECT_EQ(signals.pressed, before) << "claimed by the hook";
}

// A toggle in a menu is not shown held by the finger; a tap flips it and sends its press signal once.
TEST_F(UIInputTest, ATapOnAToggleInAMenuFlipsItOnce) {
    ui->open_modal("MENIU", "", "test_menu");
    engine::Button* toggle = ui->button(ui->body.get(), "SUNET", nullptr);
    toggle->toggle_mode = true;
    frame();
    Signals seen;
    seen.watch(toggle);
    // Two taps bring the toggle on and then off again, so before each release it still shows the
    // opposite of the expected state. That makes two press signals in all.
    for (const bool after : {true, false}) {
        press(0, centre(toggle));
        EXPECT_EQ(toggle->is_pressed(), !after) << "nothing changes before the release";
        release(0, centre(toggle));
        EXPECT_EQ(toggle->is_pressed(), after);
        EXPECT_TRUE(toggle->toggle_mode);
    }
    EXPECT_EQ(seen.pressed, 2);
    EXPECT_EQ(seen.down + seen.up, 0) << "a toggle gets its press signal only";
}

// A finger on a menu button: a drag beyond 10 scrolls and never presses; a release inside after a smaller move
// presses; a release outside does nothing.
struct MenuCase {
    const char* name;
    glm::vec2 move;    // the drag, none when zero
    glm::vec2 release; // where the finger comes up, from the button's centre
    int presses;
    // The expected scroll position in interface units, measured from a list that starts at the
    // top.
    float scrolled;
};

class MenuTouchTest : public UIInputTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuTouchTest, TapPressesAndDragScrolls) {
    const MenuCase& c = GetParam();
    int presses = 0;
    engine::Button* first = open_long_menu(presses);
    engine::ScrollContainer* scroll = menu_scroll();
    ASSERT_NE(scroll, nullptr);
    // Leaves room for the 11 unit drag, so the scroll position is not cut short by the end of the
    // list.
    ASSERT_GT(scroll->get_max_scroll().y, 20.0f);
    const glm::vec2 at = centre(first);
    press(0, at);
    EXPECT_EQ(first->get_draw_mode(), engine::DrawMode::Pressed) << "shown pressed at once";
    EXPECT_EQ(presses, 0) << "menus act on release";
    // With a zero move no drag event is sent at all. The released_outside case therefore lifts the
    // finger 200 away without the shell having seen it travel, and the release position alone must
    // stop the press.
    if (c.move != glm::vec2(0.0f)) {
        drag(0, at, at + c.move);
    }
    release(0, at + c.release);
    EXPECT_EQ(presses, c.presses);
    // Once a drag counts as a scroll, the list moves by the whole distance: 11 units give 11, not
    // just the 1 unit beyond the threshold.
    EXPECT_FLOAT_EQ(scroll->get_scroll_vertical(), c.scrolled);
    EXPECT_NE(first->get_draw_mode(), engine::DrawMode::Pressed);
    // Showing the button as held must not leave it behaving as a toggle after the finger is gone.
    EXPECT_FALSE(first->toggle_mode);
    EXPECT_TRUE(ui->menu_touches.empty());
}

// The limit of 10 itself still counts as a tap: a move of exactly 10 presses and scrolls nothing,
// while 11 scrolls and presses nothing.
INSTANTIATE_TEST_SUITE_P(Fingers, MenuTouchTest,
                         ::testing::Values(MenuCase{"tap", {0.0f, 0.0f}, {0.0f, 0.0f}, 1, 0.0f},
                                           MenuCase{
                                               "moved_10_released_inside", {0.0f, -10.0f}, {0.0f, -10.0f}, 1, 0.0f},
                                           MenuCase{"dragged_11_scrolls", {0.0f, -11.0f}, {0.0f, -11.0f}, 0, 11.0f},
                                           MenuCase{"released_outside", {0.0f, 0.0f}, {0.0f, 200.0f}, 0, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UIInputTest, TheShadeBlocksAFingerOnTheHudUnderAMenu) {
    // The backpack button sits in the top row, above the menu's panel but under its shade.
    engine::Button* hud_button = button("bag");
    QNUI::set_rect(hud_button, {918.0f, 18.0f}, {82.0f, 48.0f});
    Signals seen;
    seen.watch(hud_button);
    ui->open_modal("MENIU", "", "test_menu");
    frame();
    // Without this, the silent signals below could simply mean that the menu had hidden the
    // button.
    ASSERT_TRUE(hud_button->is_visible_in_tree());
    // Read after the menu has opened, since opening one lays the HUD out again and may move the
    // button.
    const glm::vec2 at = centre(hud_button);
    // The touch counts as handled though no button took it, so it goes no further than the shade.
    EXPECT_TRUE(press(0, at));
    EXPECT_TRUE(release(0, at));
    EXPECT_EQ(seen.down + seen.up + seen.pressed, 0);
    EXPECT_TRUE(ui->touch_buttons.empty());
    EXPECT_EQ(ui->current_menu, "test_menu");
}

// HUD buttons act on press, once: the engine's own routing never sees a touch the shell took.
TEST_F(UIInputTest, AHudButtonGetsDownAndPressOnTouchAndUpOnRelease) {
    // The fruit button opens no menu that would cover the HUD before the release.
    engine::Button* bag = button("food");
    Signals seen;
    seen.watch(bag);
    press(3, centre(bag));
    EXPECT_EQ(seen.down, 1);
    EXPECT_EQ(seen.pressed, 1);
    EXPECT_EQ(seen.up, 0);
    EXPECT_EQ(bag->get_draw_mode(), engine::DrawMode::Pressed);
    release(3, centre(bag));
    // Down and press keep the counts they had before the release, which adds only the up signal.
    EXPECT_EQ(seen.down, 1);
    EXPECT_EQ(seen.pressed, 1);
    EXPECT_EQ(seen.up, 1);
    EXPECT_NE(bag->get_draw_mode(), engine::DrawMode::Pressed);
    EXPECT_TRUE(ui->touch_buttons.empty());
}

TEST_F(UIInputTest, AMouseClickStillPressesAMenuButtonThroughTheEngine) {
    int presses = 0;
    engine::Button* first = open_long_menu(presses);
    // The same event serves for press and release, so both happen at the same window position and
    // only the pressed flag differs.
    engine::InputEvent click = testing_env::mouse_button(engine::MOUSE_LEFT, true);
    click.position = pixels(centre(first));
    send(click);
    click.pressed = false;
    send(click);
    EXPECT_EQ(presses, 1);
}

// The spells button: a tap is a tap; sliding off or lifting outside cancels the selector first.
struct SpellsCase {
    const char* name;
    glm::vec2 move;
    glm::vec2 release;
    // Whether the spell must stay as it was. A tap that is not cancelled moves from fire to ice.
    bool cancelled;
};

class SpellsTouchTest : public UIInputTest, public ::testing::WithParamInterface<SpellsCase> {};

TEST_P(SpellsTouchTest, SlidingOffCancelsTheSpellSelector) {
    const SpellsCase& c = GetParam();
    engine::Button* spells = button("spells");
    const engine::Rect2 r = rect(spells);
    Signals seen;
    seen.watch(spells);
    // With two spells learned and fire chosen, a tap has another spell to go to, which makes a
    // cancelled touch and a completed one end differently.
    game->state["learned_spells"] = 2;
    game->state["spell"] = "fire";
    const glm::vec2 at = r.center();
    press(2, at);
    if (c.move != glm::vec2(0.0f)) {
        drag(2, at, at + c.move);
    }
    // Read while the finger is still down. After the release held would be no evidence, because
    // lifting the finger ends the hold as well.
    const bool cancelled_early = !ui->spell_selector->held;
    release(2, at + c.release);
    EXPECT_EQ(engine::text_field(game->state, "spell"), c.cancelled ? "fire" : "ice") << "only a tap cycles";
    EXPECT_EQ(seen.down, 1);
    EXPECT_EQ(seen.up, 1) << "the selector still sees the release";
    if (c.move != glm::vec2(0.0f) && c.cancelled) {
        EXPECT_TRUE(cancelled_early) << "cancelled as the finger leaves, before it lifts";
    }
}

// The button is 78 by 68, so its centre is 39 from the sides and 34 from top and bottom. A wiggle
// of 30 stays inside, and a slide of 43 goes 9 past the top edge. slide_off then lifts at the
// centre again and must still be cancelled: coming back does not revive the tap.
INSTANTIATE_TEST_SUITE_P(Fingers, SpellsTouchTest,
                         ::testing::Values(SpellsCase{"tap", {0.0f, 0.0f}, {0.0f, 0.0f}, false},
                                           SpellsCase{"wiggle_inside", {30.0f, 0.0f}, {0.0f, 0.0f}, false},
                                           SpellsCase{"slide_off", {0.0f, -(34.0f + 9.0f)}, {0.0f, 0.0f}, true},
                                           SpellsCase{"lift_outside", {0.0f, 0.0f}, {0.0f, 50.0f}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UIInputTest, HoldingAttackAndDraggingTurnsTheCameraButNotWhileBuilding) {
    for (const bool building : {false, true}) {
        world->building = building;
        // Yaw starts from zero in both rounds, so any value other than zero means that this drag
        // turned the camera.
        player->yaw = 0.0f;
        const glm::vec2 at = centre(button("attack"));
        press(1, at);
        ASSERT_EQ(ui->touch_buttons.count(1), 1u);
        EXPECT_TRUE(drag(1, at, at + glm::vec2(40.0f, 0.0f)));
        EXPECT_EQ(player->yaw != 0.0f, !building) << "building " << building;
        // The turn comes from the finger that holds the attack button. It must not become the look
        // finger too.
        EXPECT_EQ(ui->look_id, -1);
        release(1, at);
    }
}

// The stick: a press up to 42 outside the base steers; a drag of a free finger takes over from 25.
struct StickReachCase {
    const char* name;
    float outside; // left of the base's edge
    // Chooses between a first press at the point and a finger that lands in the open and is then
    // dragged there. The drag has the shorter reach.
    bool by_drag;
    bool steers;
};

class StickReachTest : public UIInputTest, public ::testing::WithParamInterface<StickReachCase> {};

TEST_P(StickReachTest, PressAndDragReach) {
    const StickReachCase& c = GetParam();
    const engine::Rect2 base = rect(ui->stick_base.get());
    // Level with the base's centre and left of its edge, so the distance to the base is the
    // horizontal one alone. At 41 outside, x is 54 - 41 = 13.
    const glm::vec2 at{base.position.x - c.outside, base.center().y};
    if (c.by_drag) {
        press(0, left_open);
        drag(0, left_open, at);
    } else {
        press(0, at);
    }
    EXPECT_EQ(ui->stick_id == 0, c.steers);
    // The closest steering case is 24 outside, at x = 30. That is 112 from the centre at x = 142
    // and beyond the full travel of 66, so the output has length 1.
    EXPECT_EQ(glm::length(player->touch_move) > 0.9f, c.steers) << "the finger is far left of the centre";
    if (c.steers) {
        // The centre stays in the middle of the base and does not move to where the finger landed.
        EXPECT_NEAR(ui->stick_center.x, base.position.x + 88.0f, 1e-3f);
        release(0, at);
        EXPECT_EQ(ui->stick_id, -1);
        EXPECT_EQ(player->touch_move, glm::vec2(0.0f));
        // The knob's place at rest within the base, measured from the base's corner.
        EXPECT_EQ(ui->knob->get_position(), glm::vec2(58.0f, 58.0f));
    }
}

// Each pair lies around its limit: 41 and 43 around the 42 for a press, 24 and 30 around the 25
// for a drag.
INSTANTIATE_TEST_SUITE_P(Reach, StickReachTest,
                         ::testing::Values(StickReachCase{"press_41_out", 41.0f, false, true},
                                           StickReachCase{"press_43_out", 43.0f, false, false},
                                           StickReachCase{"drag_24_in", 24.0f, true, true},
                                           StickReachCase{"drag_30_in", 30.0f, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Stick output for a deflection: nothing inside the dead zone of 10 %, length 1 at full travel and beyond.
struct DeflectionCase {
    const char* name;
    glm::vec2 offset;
    glm::vec2 knob; // the knob's offset from its rest
    // The expected length of the output after the dead zone has been taken out, from 0 to 1.
    float length;
};

class StickDeflectionTest : public UIInputTest, public ::testing::WithParamInterface<DeflectionCase> {};

// The finger goes down on the exact centre and is then dragged, so the offset is the whole
// deflection. The knob follows the finger even inside the dead zone, where the output is still
// zero.
TEST_P(StickDeflectionTest, DeadZoneAndFullDeflection) {
    const DeflectionCase& c = GetParam();
    const glm::vec2 centre_point = stick_centre();
    press(0, centre_point);
    drag(0, centre_point, centre_point + c.offset);
    EXPECT_NEAR(glm::length(player->touch_move), c.length, 1e-4f);
    EXPECT_NEAR(glm::length(ui->stick_vector()), c.length, 1e-4f);
    const glm::vec2 knob = ui->knob->get_position() - glm::vec2(58.0f, 58.0f);
    EXPECT_NEAR(knob.x, c.knob.x, 1e-3f);
    EXPECT_NEAR(knob.y, c.knob.y, 1e-3f);
    // A zero output has no direction, so the dead zone case is left out here.
    if (c.length > 0.0f) {
        EXPECT_GT(glm::dot(player->touch_move, c.offset), 0.0f) << "points where the finger went";
    }
}

// Full travel is 66. An offset of 6.5 is 0.098 of it and gives nothing. 33 is 0.5 and gives (0.5 -
// 0.1) / 0.9 = 0.444, so the output grows from zero at the edge of the dead zone without a jump.
// 120 is held to 66 for the knob and to 1 for the output.
INSTANTIATE_TEST_SUITE_P(Deflection, StickDeflectionTest,
                         ::testing::Values(DeflectionCase{"dead_zone", {6.5f, 0.0f}, {6.5f, 0.0f}, 0.0f},
                                           DeflectionCase{"half", {0.0f, 33.0f}, {0.0f, 33.0f}, (0.5f - 0.1f) / 0.9f},
                                           DeflectionCase{"full", {-66.0f, 0.0f}, {-66.0f, 0.0f}, 1.0f},
                                           DeflectionCase{"beyond", {0.0f, -120.0f}, {0.0f, -66.0f}, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The left finger stays down during the second half, so the look finger is also shown to work
// beside another touch that has no role.
TEST_F(UIInputTest, TheLookFingerIsOnTheRightOnly) {
    const float yaw = player->yaw;
    press(0, left_open);
    drag(0, left_open, left_open + glm::vec2(40.0f, 0.0f));
    EXPECT_EQ(ui->look_id, -1);
    EXPECT_EQ(player->yaw, yaw);
    press(1, right_open);
    EXPECT_EQ(ui->look_id, 1);
    drag(1, right_open, right_open + glm::vec2(40.0f, 0.0f));
    EXPECT_NE(player->yaw, yaw);
    release(1, right_open);
    EXPECT_EQ(ui->look_id, -1);
}

// Puts one finger on the stick, one on a HUD button and one on the look, and adds held states by
// hand, so that a single reset has something of each kind to clear.
TEST_F(UIInputTest, ResetTouchDropsEveryFingerWithoutSignals) {
    engine::Button* block = button("block");
    press(0, stick_centre() + glm::vec2(50.0f, 0.0f));
    press(1, centre(block));
    press(2, right_open);
    player->blocking = true;
    ui->attack_held = true;
    Signals seen;
    // Watching starts after the press on the button, so the counts are zero and any signal seen
    // must come from the reset.
    seen.watch(block);
    ui->spell_selector->press();
    ASSERT_TRUE(ui->spell_selector->held);
    ui->reset_touch();
    EXPECT_EQ(seen.down + seen.up + seen.pressed, 0);
    EXPECT_NE(block->get_draw_mode(), engine::DrawMode::Pressed);
    EXPECT_FALSE(block->toggle_mode);
    EXPECT_TRUE(ui->touch_buttons.empty());
    EXPECT_EQ(ui->stick_id, -1);
    EXPECT_EQ(ui->look_id, -1);
    EXPECT_FALSE(ui->attack_held);
    EXPECT_EQ(ui->knob->get_position(), glm::vec2(58.0f, 58.0f));
    EXPECT_EQ(ui->stick_vector(), glm::vec2(0.0f));
    EXPECT_EQ(player->touch_move, glm::vec2(0.0f));
    EXPECT_FALSE(player->blocking);
    EXPECT_FALSE(ui->spell_selector->held);
    // The finger is still down as far as the player is concerned, so its release arrives after the
    // reset. It must not find its old button again.
    release(1, centre(block));
    EXPECT_EQ(seen.up, 0) << "a dropped finger's release is nobody's";
}

// Escape closes a menu, else opens the pause screen; nothing during a rift transition or before play starts.
struct EscapeCase {
    const char* name;
    bool menu_open;
    bool transition;
    bool started;
    // The name of the menu expected after the key, empty when none should be open.
    const char* menu_after;
};

class EscapeTest : public UIInputTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapeTest, EscapeClosesOrPauses) {
    const EscapeCase& c = GetParam();
    if (c.menu_open) {
        ui->open_modal("MENIU", "", "test_menu");
    }
    tree.find<V47Rifts>()->transition_in_progress = c.transition;
    game->started = c.started;
    send(key(engine::KEY_ESCAPE, true));
    EXPECT_EQ(ui->current_menu, c.menu_after);
    // The menu's name and its node have to agree: both there or both gone.
    EXPECT_EQ(static_cast<bool>(ui->modal), !std::string(c.menu_after).empty());
}

// The transition appears with and without a menu, because Escape has two effects to suppress:
// closing what is open and opening the pause screen.
INSTANTIATE_TEST_SUITE_P(Keys, EscapeTest,
                         ::testing::Values(EscapeCase{"closes_menu", true, false, true, ""},
                                           EscapeCase{"opens_pause", false, false, true, "pause"},
                                           EscapeCase{"transition_keeps_menu", true, true, true, "test_menu"},
                                           EscapeCase{"transition_no_pause", false, true, true, ""},
                                           EscapeCase{"not_started", false, false, false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UIInputTest, ScreenKeysOpenTheirScreensOncePerPress) {
    const struct {
        int key;
        const char* screen;
    } keys[] = {
        {engine::KEY_I, "inventory"}, {engine::KEY_K, "skills"}, {engine::KEY_M, "map"}, {engine::KEY_J, "journal"}};
    // Gives a list of no or one name, so a check can ask for the number of open screens and print
    // the name when it fails.
    auto shown = [this] {
        return !ui->current_menu.empty() ? std::vector<std::string>{ui->current_menu} : std::vector<std::string>{};
    };
    for (const auto& k : keys) {
        // The repeat is sent before the real press. No menu is open yet, so a screen that appeared
        // could only come from the repeat.
        engine::InputEvent repeat = key(k.key, true);
        repeat.echo = true;
        send(repeat);
        EXPECT_TRUE(shown().empty()) << k.screen << ": a held key repeats nothing";
        send(key(k.key, true));
        ASSERT_EQ(shown().size(), 1u) << k.screen;
        // rfind with position 0 looks for the text at the very start only, so this accepts a menu
        // name that begins with the screen's name.
        EXPECT_EQ(shown()[0].rfind(k.screen, 0), 0u) << shown()[0];
        // An open menu would make the next key's check for an empty screen fail.
        ui->clear_modal();
    }
}

// Gamepad buttons: A jumps, X attacks, Y interacts, B dodges, Start pauses; Start under a menu does nothing.
struct PadCase {
    const char* name;
    int button;
    bool menu_open;
};

class GamepadTest : public UIInputTest, public ::testing::WithParamInterface<PadCase> {};

TEST_P(GamepadTest, ButtonsAct) {
    const PadCase& c = GetParam();
    if (c.menu_open) {
        ui->open_modal("MENIU", "", "test_menu");
    }
    // Set beforehand so that a light attack leaves a trace: X has to turn it off, and the other
    // buttons must leave it on.
    player->heavy_attack = true;
    world->building = true; // interacting then places the building
    testing_env::ready_to_build(*game, *world);
    // Counted before the button, since only the difference shows what the press placed.
    const size_t placements = testing_env::placed(*world);
    const bool handled = send(joy_button(c.button, true));
    EXPECT_EQ(player->jump_requested, c.button == PAD_A);
    EXPECT_EQ(!player->heavy_attack, c.button == PAD_X) << "a light attack";
    EXPECT_EQ(testing_env::placed(*world) - placements, c.button == PAD_Y ? 1u : 0u);
    // A menu that was already open stays under its own name. Without one, Start gives the pause
    // screen and the other buttons give none.
    const char* menu = c.menu_open ? "test_menu" : c.button == PAD_START ? "pause" : "";
    EXPECT_EQ(ui->current_menu, menu);
    // Handled means that the shell took the button. For B this is the one sign of its effect
    // checked here, and Start under a menu has to come back unhandled.
    EXPECT_EQ(handled, !c.menu_open);
    send(joy_button(c.button, false));
    EXPECT_EQ(ui->current_menu, menu) << "a release does nothing";
}

INSTANTIATE_TEST_SUITE_P(Buttons, GamepadTest,
                         ::testing::Values(PadCase{"A", PAD_A, false}, PadCase{"X", PAD_X, false},
                                           PadCase{"Y", PAD_Y, false}, PadCase{"B", PAD_B, false},
                                           PadCase{"Start", PAD_START, false},
                                           PadCase{"StartUnderMenu", PAD_START, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The touch selection list of a drop-down in a menu.
class SelectionTest : public UIInputTest {
protected:
    // Belongs to the body of the open menu, so it is good only while that menu is.
    engine::OptionButton* option = nullptr;
    // The indices sent by item_selected, in order, which shows both what was chosen and how often.
    std::vector<int> picked;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(UIInputTest::SetUp());
        ui->open_modal("SETĂRI", "", "settings");
        option = ui->body->add_new<engine::OptionButton>();
        for (const char* item : {"Mic", "Mediu", "Mare"}) {
            option->add_item(item);
        }
        option->set_item_disabled(1, true);
        // Selected before the signal is connected, so this first choice cannot end up in picked.
        option->select(0);
        option->item_selected.connect([this](int index) { picked.push_back(index); });
        frame();
        tap(0, centre(option));
        ASSERT_TRUE(ui->selection_overlay);
    }
    // Looked up anew on each call, because reopening the list puts another node in its place.
    engine::Control* list() { return ui->selection_overlay.get(); }
    // Searches the overlay alone, so a button of the menu below with the same text cannot be found
    // by mistake.
    engine::Button* choice(const char* text) { return engine::find_button_by_text(list(), text); }
};

TEST_F(SelectionTest, ATapOnADropDownOpensTheListInsideTheScreen) {
    EXPECT_EQ(list()->name, "V65TouchSelection");
    EXPECT_FALSE(option->is_popup_open()) << "the engine's own list stays closed";
    const engine::Rect2 r = rect(list());
    // The height is 66 for each item plus 24, which makes 222 for the three items here.
    EXPECT_EQ(r.size, glm::vec2(440.0f, 3 * 66.0f + 24.0f));
    const glm::vec2 area = ui->root->get_size();
    EXPECT_GE(r.position.x, 16.0f);
    EXPECT_GE(r.position.y, 16.0f);
    EXPECT_LE(r.end().x, area.x - 16.0f);
    EXPECT_LE(r.end().y, area.y - 16.0f);
    ASSERT_NE(choice("Mediu"), nullptr);
    EXPECT_TRUE(choice("Mediu")->is_disabled());
    EXPECT_EQ(choice("Mic")->get_custom_minimum_size(), glm::vec2(330.0f, 64.0f));
    // A second list replaces the first.
    engine::Control* first = list();
    ui->open_selection(*option);
    // The old list is asked once more after it was replaced, and no frame is stepped in between.
    EXPECT_NE(list(), first);
    EXPECT_FALSE(first->is_visible());
}

TEST_F(SelectionTest, ChoosingAnOptionSelectsItAndCloses) {
    // The third item has index 2. One tap must both change the selection and send the signal
    // exactly once.
    tap(1, centre(choice("Mare")));
    EXPECT_EQ(option->get_selected(), 2);
    EXPECT_EQ(picked, std::vector<int>{2});
    EXPECT_FALSE(ui->selection_overlay);
    EXPECT_EQ(ui->current_menu, "settings") << "the menu stays";
}

TEST_F(SelectionTest, ADisabledOptionOrATapOutsideOnlyCloses) {
    // The disabled item takes the tap like any other place in the list would not: the list closes,
    // but the selection stays at 0 and no signal is sent.
    tap(1, centre(choice("Mediu")));
    EXPECT_FALSE(ui->selection_overlay);
    tap(0, centre(option));
    ASSERT_TRUE(ui->selection_overlay);
    // Five units beyond the lower right corner, so just outside the list.
    tap(1, rect(list()).end() + glm::vec2(5.0f, 5.0f));
    EXPECT_FALSE(ui->selection_overlay);
    EXPECT_EQ(option->get_selected(), 0);
    EXPECT_TRUE(picked.empty());
}

TEST_F(SelectionTest, ADraggedFingerScrollsTheListAndPicksNothing) {
    for (int i = 0; i < 12; ++i) {
        option->add_item("Extra");
    }
    // The open list was made for three items. Opening it again makes one for all fifteen, and the
    // frame lays it out so that it has a scroll range.
    ui->open_selection(*option);
    frame();
    auto* scroll = list()->find_child_of_type<engine::ScrollContainer>(true);
    // More than the 30 units dragged below, so the end of the list cannot cut the scroll short.
    ASSERT_GT(scroll->get_max_scroll().y, 30.0f);
    const glm::vec2 at = centre(choice("Mare"));
    press(1, at);
    drag(1, at, at + glm::vec2(0.0f, -30.0f));
    release(1, at + glm::vec2(0.0f, -30.0f));
    EXPECT_FLOAT_EQ(scroll->get_scroll_vertical(), 30.0f);
    EXPECT_TRUE(ui->selection_overlay);
    EXPECT_TRUE(picked.empty());
}

TEST_F(UIInputTest, ATouchOnATextFieldInAMenuFocusesItAndAsksForTheKeyboard) {
    ui->open_modal("NUME", "", "player_name");
    auto* field = ui->body->add_new<engine::LineEdit>();
    field->max_length = 24;
    field->set_text("Ana");
    frame();
    EXPECT_TRUE(press(0, centre(field)));
    EXPECT_TRUE(field->has_focus());
    EXPECT_TRUE(ui->screen_keyboard.shown);
    EXPECT_EQ(ui->screen_keyboard.text, "Ana");
    EXPECT_EQ(ui->screen_keyboard.max_length, 24);
    // Both ends of the selection are 3, the length of the text, so the caret stands at the end
    // with nothing selected.
    EXPECT_EQ(ui->screen_keyboard.selection_from, 3);
    EXPECT_EQ(ui->screen_keyboard.selection_to, 3);
    EXPECT_EQ(ui->screen_keyboard.rect.size, rect(field).size);
    EXPECT_TRUE(ui->menu_touches.empty()) << "the field took the finger";
}

TEST_F(UIInputTest, AnItemPreviewThatTakesAMenuEventEndsItsRouting) {
    // A large live portrait takes a finger that lands on it; a small still one lets it pass.
    for (const bool takes : {true, false}) {
        int presses = 0;
        engine::Button* first = open_long_menu(presses);
        auto* preview = ui->modal->add_new<QNItemPreview>();
        preview->setup("hero_male", 300.0f, takes);
        frame();
        const engine::Rect2 under = rect(first);
        // The preview covers the first button exactly, so the finger at the button's centre
        // reaches the preview first. What happens to the button then depends on whether the
        // preview takes the touch.
        preview->set_size(under.size);
        preview->set_global_position(under.position);
        press(0, centre(first));
        EXPECT_EQ(preview->fingers.size(), takes ? 1u : 0u);
        EXPECT_EQ(ui->menu_touches.empty(), takes) << "takes " << takes;
        release(0, centre(first));
        // If the preview lets the finger pass, the button below gets an ordinary tap and counts
        // one press.
        EXPECT_EQ(presses, takes ? 0 : 1);
        // The button refers to this round's counter, so the menu goes before the counter leaves
        // its scope.
        ui->clear_modal();
    }
}

} // namespace
