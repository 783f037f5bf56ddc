// The one router of jump presses (Space, the touch jump button, the gamepad's A): out of a lift cabin, a bike's
// wheelie, or a normal jump; and the jump button's claim on a finger before the interface routes the touch.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/input_event.h"

class QNPlayer;
class QNUI;

namespace QNV29Jump {
// A finger this far outside the jump button still presses it.
inline constexpr float REACH = 18.0f;

void request(QNPlayer& player);
// True when the touch at point pressed the jump button, even while another finger steers.
bool touch(QNUI& ui, const engine::InputEvent& event, glm::vec2 point);
} // namespace QNV29Jump
