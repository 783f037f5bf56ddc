// Test helpers: input events as the platform layer hands them to the tree.
#pragma once

#include <cstdint>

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

} // namespace testing_env
