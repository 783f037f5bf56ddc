// The input map (named actions bound to keys, buttons and axes) and the input state the tree's events leave.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/node.h"

namespace engine {

// Physical key positions the game names, as SDL scancodes (a US keyboard's layout gives their names).
// clang-format off
enum Key : int32_t {
    KEY_NONE = 0,
    KEY_A = 4, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
    KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
    KEY_1 = 30, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9, KEY_0,
    KEY_ENTER = 40, KEY_ESCAPE = 41, KEY_BACKSPACE = 42, KEY_TAB = 43, KEY_SPACE = 44,
    KEY_RIGHT = 79, KEY_LEFT = 80, KEY_DOWN = 81, KEY_UP = 82,
    KEY_CTRL = 224, KEY_SHIFT = 225, KEY_ALT = 226, KEY_META = 227,
    KEY_RIGHT_CTRL = 228, KEY_RIGHT_SHIFT = 229, KEY_RIGHT_ALT = 230, KEY_RIGHT_META = 231,
};
// clang-format on

// Mouse buttons as the window numbers them.
enum MouseButton : int32_t { MOUSE_LEFT = 1, MOUSE_MIDDLE = 2, MOUSE_RIGHT = 3 };

// Gamepad axes as the window numbers them: sticks run -1..1 (y positive down), triggers 0..1.
enum JoyAxis : int32_t {
    JOY_AXIS_LEFT_X = 0,
    JOY_AXIS_LEFT_Y = 1,
    JOY_AXIS_RIGHT_X = 2,
    JOY_AXIS_RIGHT_Y = 3,
    JOY_AXIS_TRIGGER_LEFT = 4,
    JOY_AXIS_TRIGGER_RIGHT = 5,
    JOY_AXIS_COUNT = 6,
};

// The logical key (SDL keycode) a US layout gives a physical key; 0 for keys this table does not know.
int32_t us_layout_keycode(int32_t physical_key);

// One binding of an action.
struct ActionEvent {
    enum class Type : uint8_t { Key, MouseButton, JoyButton, JoyAxis };
    Type type = Type::Key;
    // Key: matched by the physical key when it is set, else by the logical key.
    int32_t physical_key = 0;
    int32_t logical_key = 0;
    // Mouse button, joystick button or joystick axis.
    int32_t index = 0;
    // Joystick axis: +1 or -1, the half of the axis that drives the action.
    float axis_direction = 1.0f;

    static ActionEvent key(int32_t physical, int32_t logical = 0);
    static ActionEvent mouse_button(int32_t button);
    static ActionEvent joy_button(int32_t button);
    static ActionEvent joy_axis(int32_t axis, float direction);
    bool operator==(const ActionEvent&) const = default;
};

// Meant as an autoload: it reads every event before the game's nodes do and keeps the state of every action.
class Input : public Node {
public:
    static constexpr float DEFAULT_DEADZONE = 0.5f;

    Input();
    NODE_CLASS(Input)

    // The map. Actions keep the order they were added in; adding an existing action or event changes nothing.
    bool has_action(const std::string& action) const;
    void add_action(const std::string& action, float deadzone = DEFAULT_DEADZONE);
    void action_add_event(const std::string& action, const ActionEvent& event);
    const std::vector<ActionEvent>& action_get_events(const std::string& action) const;
    // Whether a key binding of the action is this physical key, or its logical key is the one a US layout
    // gives it.
    bool action_has_key(const std::string& action, int32_t physical_key) const;
    std::vector<std::string> get_actions() const;

    // The state.
    bool is_action_pressed(const std::string& action) const;
    // 0..1; a joystick axis counts from the action's deadzone on.
    float get_action_strength(const std::string& action) const;
    // (positive x - negative x, positive y - negative y), no longer than 1, zero inside a round deadzone.
    glm::vec2 get_vector(const std::string& negative_x, const std::string& positive_x, const std::string& negative_y,
                         const std::string& positive_y) const;
    bool is_key_pressed(int32_t physical_key) const { return keys_down_.contains(physical_key); }
    bool is_mouse_button_pressed(int32_t button) const { return mouse_buttons_down_.contains(button); }
    glm::vec2 mouse_position() const { return mouse_position_; }

    // Gamepads, by the device id their events carry, in the order they were connected.
    const std::vector<int32_t>& get_connected_joypads() const { return joypads_; }
    bool is_joy_known(int32_t device) const;
    // The axis as its last event left it, no deadzone applied; 0 for a device or axis that sent none.
    float get_joy_axis(int32_t device, int32_t axis) const;

    // The game hides the pointer (a captured camera, a touch device); the window applies it.
    bool mouse_hidden = false;

protected:
    void _input(const InputEvent& event) override;

private:
    struct Action {
        std::string name;
        float deadzone = DEFAULT_DEADZONE;
        std::vector<ActionEvent> events;
        // The raw strength each binding gives now, in the order of events.
        std::vector<float> raw;
    };

    const Action* find(const std::string& action) const;
    float raw_strength(const std::string& action) const;
    void release_all();
    void release_joy_bindings();
    void set_joy_connected(int32_t device, bool connected);

    std::vector<Action> actions_;
    std::map<std::string, size_t, std::less<>> index_;
    std::set<int32_t> keys_down_;
    std::set<int32_t> mouse_buttons_down_;
    glm::vec2 mouse_position_{0.0f};
    std::vector<int32_t> joypads_;
    // Raw axis values per device; a device's axes go when it disconnects.
    std::map<int32_t, std::array<float, JOY_AXIS_COUNT>> joy_axes_;
};

} // namespace engine
