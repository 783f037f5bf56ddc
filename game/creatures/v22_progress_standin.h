// Stand-in until the shape-shift forms are built: the form table, by id (only membership is read yet).
#pragma once

#include "engine/core/variant.h"
#include "game/creatures/magic_standin.h"

namespace QNV22Progress {
inline const engine::Variant FORMS{
    {"chrono_fox", {{"name", "Chrono Fox"}}}, {"dragon", {{"name", "Dragon"}}}, {"bear", {{"name", "Urs"}}},
    {"tiger", {{"name", "Tigru"}}},           {"trex", {{"name", "T-Rex"}}},
};
} // namespace QNV22Progress
