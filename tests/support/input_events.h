// Test helpers: input events as the platform layer hands them to the tree.
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

#include "engine/input/input.h"

namespace testing_env {

// A key event by physical key; the logical key defaults to what a US layout puts there.
inline engine::InputEvent key(int32_t physical, bool pressed, int32_t logical = 0) {
    engine::InputEvent e;
    e.kind = engine::InputKind::Key;
    e.pressed = pressed;
    e.physical_key = physical;
    e.logical_key = logical != 0 ? logical : engine::us_layout_keycode(physical);
    return e;
}

inline engine::InputEvent mouse_button(int32_t button, bool pressed) {
    engine::InputEvent e;
    e.kind = engine::InputKind::MouseButton;
    e.index = button;
    e.pressed = pressed;
    return e;
}

inline engine::InputEvent mouse_motion(glm::vec2 relative) {
    engine::InputEvent e;
    e.kind = engine::InputKind::MouseMotion;
    e.relative = relative;
    return e;
}

// A gamepad that comes (connected) or goes, by its device id.
inline engine::InputEvent joypad(int32_t device, bool connected = true) {
    engine::InputEvent e;
    e.kind = engine::InputKind::JoyConnection;
    e.device = device;
    e.pressed = connected;
    return e;
}

inline engine::InputEvent axis(int32_t index, float value, int32_t device = 0) {
    engine::InputEvent e;
    e.kind = engine::InputKind::JoyAxis;
    e.index = index;
    e.device = device;
    e.axis_value = value;
    return e;
}

// A finger going down or up at a point of the window, in pixels.
inline engine::InputEvent touch(int32_t finger, bool pressed, glm::vec2 position) {
    engine::InputEvent e;
    e.kind = pressed ? engine::InputKind::TouchDown : engine::InputKind::TouchUp;
    e.index = finger;
    e.pressed = pressed;
    e.position = position;
    return e;
}

// A finger moving to a point of the window by relative pixels since its last event.
inline engine::InputEvent touch_drag(int32_t finger, glm::vec2 position, glm::vec2 relative) {
    engine::InputEvent e;
    e.kind = engine::InputKind::TouchDrag;
    e.index = finger;
    e.pressed = true;
    e.position = position;
    e.relative = relative;
    return e;
}

inline engine::InputEvent joy_button(int32_t button, bool pressed, int32_t device = 0) {
    engine::InputEvent e;
    e.kind = engine::InputKind::JoyButton;
    e.index = button;
    e.device = device;
    e.pressed = pressed;
    return e;
}

} // namespace testing_env
