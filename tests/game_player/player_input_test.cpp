/*
 * Feeds hand-made key and mouse events into the scene tree and reads the result off the flags of
 * the player, the world and the game. Each test puts the player in place with stand() first, and
 * most events go through send(), which steps the tree once so that the effect shows before the
 * next check. Attacks are read from heavy_attack being cleared and building from the count of
 * placed pieces. The loops share one player and game between rounds, so they put changed flags
 * back before the next round.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "game/core/v73_platform.h"
#include "game/world/v47_rifts.h"
#include "tests/game_player/player_fixture.h"
#include "tests/support/construction_site.h"
#include "tests/support/input_events.h"

namespace {

using testing_env::key;
using testing_env::mouse_button;
using testing_env::mouse_motion;
using testing_env::PlayerTest;

engine::InputEvent echo(int32_t physical) {
    // It starts as a normal press, so the echo flag is the one thing that sets a repeat apart from
    // a first press of the same key.
    engine::InputEvent e = key(physical, true);
    e.echo = true;
    return e;
}

class PlayerInput : public PlayerTest {
protected:
    void send(const engine::InputEvent& e) {
        tree.push_input(e);
        tree.step(STEP);
    }
};

// Keys act by their position on the keyboard, whatever letter the layout prints there, once per press.
TEST_F(PlayerInput, KeysActOncePerPressByPosition) {
    stand();
    // The event carries the letter x at the position of B, so a handler that looked at the letter
    // would miss it.
    send(key(engine::KEY_B, true, 'x'));
    EXPECT_TRUE(world->building);
    send(echo(engine::KEY_B));
    EXPECT_TRUE(world->building) << "a repeat does not toggle again";
    send(key(engine::KEY_B, false));
    send(key(engine::KEY_B, true));
    EXPECT_FALSE(world->building);

    send(key(engine::KEY_C, true));
    EXPECT_TRUE(player->blocking);
    // Cleared by hand, so the check after the repeat cannot pass on the value the first press
    // left.
    player->blocking = false;
    send(echo(engine::KEY_C));
    EXPECT_TRUE(player->blocking) << "the guard follows the held key";
    send(key(engine::KEY_C, false));
    EXPECT_FALSE(player->blocking);

    // This repeat has no press before it. The check accepts zero or a downward speed, since just
    // an upward one would mean a jump.
    tree.push_input(echo(engine::KEY_SPACE));
    tree.step(STEP);
    EXPECT_LE(player->velocity.y, 0.0f) << "a repeat is no jump";
    tree.push_input(key(engine::KEY_SPACE, true));
    tree.step(STEP);
    EXPECT_FLOAT_EQ(player->velocity.y, 7.8f);
}

TEST_F(PlayerInput, NothingIsReadWhilePausedOrBeforeTheGameStarts) {
    for (const bool started : {false, true}) {
        stand();
        game->started = started;
        // Paused takes the value of started, so the rounds are "not started, not paused" and
        // "started, paused": one reason for closed input at a time.
        game->paused = started;
        send(key(engine::KEY_B, true));
        send(key(engine::KEY_C, true));
        EXPECT_FALSE(world->building);
        EXPECT_FALSE(player->blocking);
        game->started = true;
        game->paused = false;
    }
}

TEST_F(PlayerInput, NothingIsReadWhileDeadOrInARiftTransition) {
    auto* rifts = tree.find<V47Rifts>();
    for (const bool dead : {true, false}) {
        stand();
        player->dead = dead;
        // The opposite of dead, so each round closes input for a single reason and neither can
        // hide a failure of the other.
        rifts->transition_in_progress = !dead;
        send(key(engine::KEY_B, true));
        send(mouse_button(engine::MOUSE_RIGHT, true));
        EXPECT_FALSE(world->building) << dead;
        EXPECT_FALSE(player->dragging) << dead;
        player->dead = false;
        rifts->transition_in_progress = false;
    }
}

TEST_F(PlayerInput, ADeviceWithoutAMouseIgnoresItsButtons) {
    stand();
    auto* platform = tree.find<V73Platform>();
    platform->facts.os = "android";
    platform->facts.mouse_hidden = true;
    send(mouse_button(engine::MOUSE_RIGHT, true));
    EXPECT_FALSE(player->dragging);
    // Building mode is on and a piece is ready, so zero placed pieces means that the press was
    // ignored and not that building was impossible.
    world->building = true;
    testing_env::ready_to_build(*game, *world);
    send(mouse_button(engine::MOUSE_LEFT, true));
    EXPECT_EQ(testing_env::placed(*world), 0u) << "no building placed";
}

// A touch screen's taps also arrive as mouse copies (device −1): those neither attack, place nor turn the view.
// The attack stand-in only records whether the last attack was heavy, so a light left-button attack shows as a
// heavy mark cleared.
TEST_F(PlayerInput, TheMouseCopiesOfTouchesDoNothing) {
    const auto from_touch = [](engine::InputEvent e) {
        // The event came in by value, so the change stays in this copy, and the device is all that
        // differs from a real click.
        e.device = -1;
        return e;
    };
    // The order counts: the last round leaves building mode on with a piece ready, and the real
    // click after the loop needs both.
    for (const bool building : {false, true}) {
        stand();
        world->building = building;
        testing_env::ready_to_build(*game, *world);
        player->heavy_attack = true;
        send(from_touch(mouse_button(engine::MOUSE_LEFT, true)));
        send(from_touch(mouse_button(engine::MOUSE_LEFT, false)));
        EXPECT_TRUE(player->heavy_attack) << building << ": no attack";
        EXPECT_EQ(testing_env::placed(*world), 0u) << building;
    }
    send(mouse_button(engine::MOUSE_LEFT, true));
    EXPECT_EQ(testing_env::placed(*world), 1u) << "the real mouse still places";
    world->building = false;
    send(mouse_button(engine::MOUSE_LEFT, true));
    EXPECT_FALSE(player->heavy_attack) << "the real mouse still attacks";
    // Motion turns the view during a drag alone, so a real press has to start one first. Without
    // it the yaw would stay put for any device and the check would show nothing.
    send(mouse_button(engine::MOUSE_RIGHT, true));
    const float yaw = player->yaw;
    send(from_touch(mouse_motion({50, 0})));
    EXPECT_FLOAT_EQ(player->yaw, yaw) << "a finger's copy does not turn the view";
    send(mouse_button(engine::MOUSE_RIGHT, false));
}

// A click the interface takes (a button under the pointer) is the button's alone.
TEST_F(PlayerInput, AClickOnAnInterfaceButtonIsNotAnAttack) {
    stand();
    auto* button = tree.root()->add_new<engine::Button>("Hud", "Ⅱ");
    button->set_position({0.0f, 0.0f});
    button->set_size({200.0f, 200.0f});
    int pressed = 0;
    button->pressed.connect([&pressed] { ++pressed; });
    engine::InputEvent click = mouse_button(engine::MOUSE_LEFT, true);
    // This point lies inside the button, which covers 0 to 200 both ways. The later click at (600,
    // 400) lies outside it, and the position is what changes the outcome.
    click.position = {100.0f, 100.0f};
    player->heavy_attack = true;
    send(click);
    click.pressed = false;
    send(click);
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(player->heavy_attack) << "no attack behind the button";
    click.pressed = true;
    click.position = {600.0f, 400.0f};
    send(click);
    EXPECT_FALSE(player->heavy_attack) << "a click beside it attacks";
}

TEST_F(PlayerInput, TheRightButtonDragTurnsTheView) {
    stand();
    const float yaw = player->yaw;
    send(mouse_motion({50, 0}));
    EXPECT_FLOAT_EQ(player->yaw, yaw) << "a free mouse does not turn the view";
    send(mouse_button(engine::MOUSE_RIGHT, true));
    EXPECT_TRUE(player->dragging);
    send(mouse_motion({50, 0}));
    // Motion of +50 in x lowers the yaw by 50 × 0.0038 = 0.19 rad.
    EXPECT_NEAR(player->yaw, yaw - 50 * 0.0038f, 1e-4f);
    send(mouse_button(engine::MOUSE_RIGHT, false));
    EXPECT_FALSE(player->dragging);
}

// Input closing between a press and its release (pause, death) must not leave the drag or the guard held.
TEST_F(PlayerInput, ReleasesCountWhileInputIsClosed) {
    struct Case {
        const char* name;
        engine::InputEvent press;
        engine::InputEvent release;
        // A pointer to member lets one loop body check the drag flag for one row and the guard
        // flag for the other.
        bool QNPlayer::*held;
    };
    const Case cases[] = {
        {"right button", mouse_button(engine::MOUSE_RIGHT, true), mouse_button(engine::MOUSE_RIGHT, false),
         &QNPlayer::dragging},
        {"guard key", key(engine::KEY_C, true), key(engine::KEY_C, false), &QNPlayer::blocking},
    };
    for (const Case& c : cases) {
        stand();
        send(c.press);
        EXPECT_TRUE(player->*c.held) << c.name;
        game->paused = true;
        send(c.release);
        // No step runs between lifting the pause and the check, so the cleared flag is the work of
        // the release and not of a later frame with open input.
        game->paused = false;
        EXPECT_FALSE(player->*c.held) << c.name;
        game->paused = true;
        send(c.press);
        EXPECT_FALSE(player->*c.held) << c.name << ": a press still waits for open input";
        game->paused = false;
    }
}

} // namespace
