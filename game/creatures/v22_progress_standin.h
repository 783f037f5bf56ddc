// Stand-in: QNV22Progress — shape-shift and spell progress: the keys its save hook adds and the form table by id
// (only membership is read yet).
#pragma once

#include "engine/core/variant.h"

class Game;

namespace QNV22Progress {
inline const engine::Variant FORMS{
    {"chrono_fox", {{"name", "Chrono Fox"}}}, {"dragon", {{"name", "Dragon"}}}, {"bear", {{"name", "Urs"}}},
    {"tiger", {{"name", "Tigru"}}},           {"trex", {{"name", "T-Rex"}}},
};
// Adds the form and spell keys with neutral defaults.
void ensure(Game& game);
} // namespace QNV22Progress
