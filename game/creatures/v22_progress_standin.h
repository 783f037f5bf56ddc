// Stand-in: QNV22Progress — shape-shift and spell progress: its save keys and the form table by id.
// Only membership in the form table is read yet.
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
