// The reticle's colours as the player sees them, for the tests that look for its strokes.
#pragma once

#include "engine/image/color.h"

namespace reticle_colors {
inline const engine::Color AIMING = engine::Color::hex("e9fff8");
inline const engine::Color RESTING = engine::Color::hex("fff1ce");
inline const engine::Color BRACKETS = engine::Color::hex("7af0bc");
inline const engine::Color HIT = engine::Color::hex("ffd477");
} // namespace reticle_colors
