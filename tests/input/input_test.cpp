// Input map and input state: matching of keys, buttons and axes, releases, repeats and focus loss, the mouse,
// connected gamepads and their raw axes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <SDL_keycode.h>

#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "tests/support/input_events.h"

using engine::ActionEvent;
using engine::Input;
using engine::InputEvent;
using engine::InputKind;
using testing_env::axis;
using testing_env::joypad;
using testing_env::key;

namespace {

// The tree owns the Input node and the fixture keeps a plain pointer to it. `tree` must be
// declared before `input`, whose initialiser calls add_autoload on it.
class InputTest : public ::testing::Test {
protected:
    engine::SceneTree tree;
    Input* input = tree.add_autoload(std::make_unique<Input>());

    // Pushes one event and runs one 60 Hz frame, so the event has been handled when the test reads
    // the state. Since each call steps the tree, two sends never share a frame.
    void send(const InputEvent& e) {
        tree.push_input(e);
        tree.step(1.0 / 60.0);
    }
};

// Records, while the event is dispatched to it, what the input state says about `action`.
class Reader : public engine::Node {
public:
    // Input processing is switched on here so that _input receives events; `seen` would otherwise
    // stay empty.
    Reader(Input* input, std::string action) : input_(input), action_(std::move(action)) { set_process_input(true); }
    // Gains one entry per event received, so comparing the whole vector checks the number of
    // deliveries as well as the values.
    std::vector<bool> seen;

protected:
    // The state is read during dispatch rather than after the frame, which reveals whether Input
    // has taken in the event before this node gets it.
    void _input(const InputEvent&) override { seen.push_back(input_->is_action_pressed(action_)); }

private:
    // Not owned: the tree holds both the Input and this reader.
    Input* input_;
    std::string action_;
};

} // namespace

TEST_F(InputTest, ActionStaysPressedUntilEveryBindingIsReleased) {
    input->add_action("jump");
    input->action_add_event("jump", ActionEvent::key(engine::KEY_SPACE));
    input->action_add_event("jump", ActionEvent::joy_button(0));
    send(key(engine::KEY_SPACE, true));
    InputEvent button;
    button.kind = InputKind::JoyButton;
    button.index = 0;
    button.pressed = true;
    send(button);
    // The key goes up while the button is still down, so the action has to track its bindings
    // separately; a single pressed flag cleared by any release would fail the next check.
    send(key(engine::KEY_SPACE, false));
    EXPECT_TRUE(input->is_action_pressed("jump"));
    button.pressed = false;
    send(button);
    EXPECT_FALSE(input->is_action_pressed("jump"));
}

TEST_F(InputTest, KeyBindingsMatchAsTheGameNamesKeys) {
    input->add_action("sprint");
    input->action_add_event("sprint", ActionEvent::key(engine::KEY_SHIFT));
    input->add_action("left");
    // The first argument, the physical key, is 0 here, so the binding can match only by the
    // layout's keycode in the second.
    input->action_add_event("left", ActionEvent::key(0, SDLK_a));
    // Either Shift key sprints.
    send(key(engine::KEY_RIGHT_SHIFT, true));
    EXPECT_TRUE(input->is_action_pressed("sprint"));
    send(key(engine::KEY_RIGHT_SHIFT, false));
    EXPECT_FALSE(input->is_action_pressed("sprint"));
    // A binding by the layout's key follows the layout: on a French keyboard 'a' is where Q is.
    send(key(engine::KEY_Q, true, SDLK_a));
    EXPECT_TRUE(input->is_action_pressed("left"));
    // Physical A gives 'q' on this layout and is still down at the end. It must not hold "left",
    // yet is_key_pressed, which goes by the physical key, must report it.
    send(key(engine::KEY_A, true, SDLK_q));
    send(key(engine::KEY_Q, false, SDLK_a));
    EXPECT_FALSE(input->is_action_pressed("left"));
    EXPECT_TRUE(input->is_key_pressed(engine::KEY_A));
}

TEST_F(InputTest, KeyRepeatsAndFocusLoss) {
    input->add_action("jump");
    input->action_add_event("jump", ActionEvent::key(engine::KEY_SPACE));
    send(key(engine::KEY_SPACE, true));
    InputEvent repeat = key(engine::KEY_SPACE, true);
    // Marks the second press as a repeat of a key already down. It must neither release the action
    // nor leave anything held after focus is lost.
    repeat.echo = true;
    send(repeat);
    EXPECT_TRUE(input->is_action_pressed("jump"));
    // The release happens in another window and never arrives.
    InputEvent lost;
    lost.kind = InputKind::FocusLost;
    send(lost);
    EXPECT_FALSE(input->is_action_pressed("jump"));
    EXPECT_FALSE(input->is_key_pressed(engine::KEY_SPACE));
}

TEST_F(InputTest, StickAxesCountFromTheDeadzone) {
    input->add_action("left");
    input->action_add_event("left", ActionEvent::joy_axis(0, -1.0f));
    input->add_action("right");
    input->action_add_event("right", ActionEvent::joy_axis(0, 1.0f));
    // "up" and "down" have no bindings; they exist because get_vector takes four actions, and only
    // its x is checked.
    input->add_action("up");
    input->add_action("down");
    struct Case {
        float value;
        float left;
        float right;
        float vector_x;
    };
    // Strength is rescaled past a deadzone of 0.5: (0.75 - 0.5) / (1 - 0.5) = 0.5. The vector's x
    // is right minus left, hence -0.5 in the first row.
    const std::vector<Case> cases = {
        {-0.75f, 0.5f, 0.0f, -0.5f}, // halfway from the deadzone to the end
        {-0.4f, 0.0f, 0.0f, 0.0f},   // inside the deadzone
        {1.0f, 0.0f, 1.0f, 1.0f},
        {0.0f, 0.0f, 0.0f, 0.0f},
    };
    // The rows share one Input, so each also checks that the previous value is replaced: "left"
    // must drop from 0.5 to 0 when the stick returns to -0.4.
    for (const auto& c : cases) {
        send(axis(0, c.value));
        EXPECT_NEAR(input->get_action_strength("left"), c.left, 1e-5f) << c.value;
        EXPECT_NEAR(input->get_action_strength("right"), c.right, 1e-5f) << c.value;
        EXPECT_NEAR(input->get_vector("left", "right", "up", "down").x, c.vector_x, 1e-5f) << c.value;
    }
}

TEST_F(InputTest, GameNodesSeeTheStateOfTheEventTheyAreHandedEvenWhenPaused) {
    input->add_action("jump");
    input->action_add_event("jump", ActionEvent::key(engine::KEY_SPACE));
    auto* reader = tree.root()->add_new<Reader>(input, "jump");
    // Lets the reader keep receiving events while the tree is paused; a node in a pausable mode
    // would not show what this test is after.
    reader->set_process_mode(engine::ProcessMode::Always);
    tree.paused = true;
    send(key(engine::KEY_SPACE, true));
    send(key(engine::KEY_SPACE, false));
    // If the reader were served before Input updated, it would see the state before each event,
    // false and then true.
    EXPECT_EQ(reader->seen, (std::vector<bool>{true, false}));
}

TEST_F(InputTest, MouseButtonsAndPosition) {
    input->add_action("aim");
    input->action_add_event("aim", ActionEvent::mouse_button(engine::MOUSE_RIGHT));
    InputEvent move;
    move.kind = InputKind::MouseMotion;
    move.position = {120.0f, 80.0f};
    send(move);
    InputEvent click;
    click.kind = InputKind::MouseButton;
    click.index = engine::MOUSE_RIGHT;
    click.pressed = true;
    // Differs from the motion event's position, so the final check proves that a click moves the
    // stored position too, with no motion in between.
    click.position = {130.0f, 90.0f};
    send(click);
    EXPECT_TRUE(input->is_action_pressed("aim"));
    EXPECT_TRUE(input->is_mouse_button_pressed(engine::MOUSE_RIGHT));
    EXPECT_EQ(input->mouse_position(), glm::vec2(130.0f, 90.0f));
}

TEST(InputLayout, UsLayoutKeycodes) {
    EXPECT_EQ(engine::us_layout_keycode(engine::KEY_W), SDLK_w);
    EXPECT_EQ(engine::us_layout_keycode(engine::KEY_1), SDLK_1);
    // Keycodes of digits are their ASCII characters, where 0 comes before 1, although the 0 key
    // sits after 9 on the keyboard; both ends of the row are therefore checked.
    EXPECT_EQ(engine::us_layout_keycode(engine::KEY_0), SDLK_0);
    EXPECT_EQ(engine::us_layout_keycode(engine::KEY_SPACE), SDLK_SPACE);
    EXPECT_EQ(engine::us_layout_keycode(engine::KEY_ESCAPE), SDLK_ESCAPE);
    EXPECT_EQ(engine::us_layout_keycode(engine::KEY_TAB), SDLK_TAB);
    // KEY_SHIFT stands for either Shift key in bindings, but a keycode has to name one, and that
    // is the left.
    EXPECT_EQ(engine::us_layout_keycode(engine::KEY_SHIFT), SDLK_LSHIFT);
    EXPECT_EQ(engine::us_layout_keycode(engine::KEY_NONE), 0);
}

TEST_F(InputTest, GamepadsAreListedInTheOrderTheyConnectUntilTheyDisconnect) {
    struct Step {
        int32_t device;
        bool connected;
        std::vector<int32_t> listed;
    };
    // The steps build on each other, so their order matters. In the last one device 3 returns
    // behind device 1: reconnecting appends and does not restore the old place.
    const std::vector<Step> steps = {
        {.device = 3, .connected = true, .listed = {3}},
        {.device = 1, .connected = true, .listed = {3, 1}},
        {.device = 3, .connected = true, .listed = {3, 1}}, // announced twice, listed once
        {.device = 3, .connected = false, .listed = {1}},
        {.device = 7, .connected = false, .listed = {1}}, // never connected
        {.device = 3, .connected = true, .listed = {1, 3}},
    };
    EXPECT_TRUE(input->get_connected_joypads().empty());
    for (const auto& s : steps) {
        send(joypad(s.device, s.connected));
        EXPECT_EQ(input->get_connected_joypads(), s.listed) << s.device << (s.connected ? " in" : " out");
        // Holds for every step because the latest event for a device decides whether it is known;
        // device 7, which only ever disconnects, stays unknown.
        EXPECT_EQ(input->is_joy_known(s.device), s.connected) << s.device;
    }
}

TEST_F(InputTest, RawAxesAreKeptPerDeviceWithoutADeadzone) {
    input->add_action("right");
    input->action_add_event("right", ActionEvent::joy_axis(engine::JOY_AXIS_LEFT_X, 1.0f));
    send(joypad(0, true));
    send(joypad(4, true));
    send(axis(engine::JOY_AXIS_LEFT_X, 0.3f, 0));
    send(axis(engine::JOY_AXIS_RIGHT_Y, -0.9f, 4));
    send(axis(engine::JOY_AXIS_TRIGGER_RIGHT, 2.5f, 4)); // out of range from a driver
    send(axis(engine::JOY_AXIS_COUNT, 0.5f, 4));         // an axis the engine does not name
    struct Read {
        int32_t device;
        int32_t axis;
        float value;
    };
    // Values must not leak between pads, and 2.5 is clamped to 1. An axis outside the named range,
    // a negative one included, and a device that never connected read as 0.
    const std::vector<Read> reads = {
        {.device = 0, .axis = engine::JOY_AXIS_LEFT_X, .value = 0.3f},
        {.device = 0, .axis = engine::JOY_AXIS_RIGHT_Y, .value = 0.0f},
        {.device = 4, .axis = engine::JOY_AXIS_LEFT_X, .value = 0.0f},
        {.device = 4, .axis = engine::JOY_AXIS_RIGHT_Y, .value = -0.9f},
        {.device = 4, .axis = engine::JOY_AXIS_TRIGGER_RIGHT, .value = 1.0f},
        {.device = 4, .axis = engine::JOY_AXIS_COUNT, .value = 0.0f},
        {.device = 4, .axis = -1, .value = 0.0f},
        {.device = 9, .axis = engine::JOY_AXIS_LEFT_X, .value = 0.0f},
    };
    for (const auto& r : reads) {
        EXPECT_FLOAT_EQ(input->get_joy_axis(r.device, r.axis), r.value) << r.device << " axis " << r.axis;
    }
    // Inside the action's deadzone the action reads nothing, the raw axis still reads its value.
    EXPECT_FLOAT_EQ(input->get_action_strength("right"), 0.0f);
}

// Each input source holds an action on its own, so a disconnect must let go of what that pad held
// and leave the keyboard's hold alone.
TEST_F(InputTest, ADisconnectedPadLeavesNoHeldStickOrButton) {
    input->add_action("right");
    input->action_add_event("right", ActionEvent::joy_axis(engine::JOY_AXIS_LEFT_X, 1.0f));
    input->add_action("jump");
    input->action_add_event("jump", ActionEvent::joy_button(0));
    input->action_add_event("jump", ActionEvent::key(engine::KEY_SPACE));
    send(joypad(2, true));
    // Sent at full deflection so that "right" is clearly past its deadzone; the assertion below
    // makes sure there is something to release.
    send(axis(engine::JOY_AXIS_LEFT_X, 1.0f, 2));
    InputEvent button;
    button.kind = InputKind::JoyButton;
    button.device = 2;
    button.pressed = true;
    send(button);
    send(key(engine::KEY_SPACE, true));
    ASSERT_TRUE(input->is_action_pressed("right"));
    send(joypad(2, false));
    EXPECT_FALSE(input->is_action_pressed("right"));
    EXPECT_FLOAT_EQ(input->get_joy_axis(2, engine::JOY_AXIS_LEFT_X), 0.0f);
    EXPECT_TRUE(input->is_action_pressed("jump")) << "the key still holds it";
    // With the key up, nothing may hold "jump" any more; a button press left over from the
    // disconnected pad would keep it down here.
    send(key(engine::KEY_SPACE, false));
    EXPECT_FALSE(input->is_action_pressed("jump"));
    // A pad reconnected starts from rest.
    send(joypad(2, true));
    // The stick stood at 1 before the disconnect, so a value kept for the device number would show
    // up again here.
    EXPECT_FLOAT_EQ(input->get_joy_axis(2, engine::JOY_AXIS_LEFT_X), 0.0f);
    // Focus loss lets go of the sticks as well as the keys.
    send(axis(engine::JOY_AXIS_RIGHT_X, -0.6f, 2));
    InputEvent lost;
    lost.kind = InputKind::FocusLost;
    send(lost);
    EXPECT_FLOAT_EQ(input->get_joy_axis(2, engine::JOY_AXIS_RIGHT_X), 0.0f);
    // Focus loss resets the values but not the connections: pad 2 stays listed without being
    // announced again.
    EXPECT_EQ(input->get_connected_joypads(), std::vector<int32_t>{2});
}
