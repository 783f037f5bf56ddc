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

} // namespace testing_env
