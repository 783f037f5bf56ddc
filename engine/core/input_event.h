// Input events as the platform layer delivers them to the scene tree.
#pragma once

#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

namespace engine {

enum class InputKind : uint8_t {
    Key,
    MouseButton,
    MouseMotion,
    MouseWheel,
    JoyButton,
    JoyAxis,
    JoyConnection, // a gamepad was connected (pressed) or disconnected; device is its id
    TouchDown,
    TouchUp,
    TouchDrag,
    TextInput,
    Back, // the platform's back action (Android back button, window close request on desktop is separate)
    Quit, // the window was asked to close
    FocusLost,
    FocusGained,
    AppBackground, // the app is about to go to the background (phones): the last moment to save
    AppForeground, // the app is back in front
};

struct InputEvent {
    InputKind kind = InputKind::Key;
    bool pressed = false;
    bool echo = false;
    // Key: the physical key (SDL scancode) and the logical key (SDL keycode) as the layout maps it.
    int32_t physical_key = 0;
    int32_t logical_key = 0;
    // Mouse button, joystick button or axis index; touch finger index.
    int32_t index = 0;
    int32_t device = 0;
    float axis_value = 0.0f;  // -1..1 for joystick axes
    glm::vec2 position{0.0f}; // pixels, for mouse and touch
    glm::vec2 relative{0.0f}; // motion since the last event, or wheel steps
    std::string text;         // text input, UTF-8
};

} // namespace engine
