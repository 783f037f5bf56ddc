// Stand-in: QNV22Forms — the animal forms, as far as the camera lets a form follow the player and the HUD names
// a form; no form is built.
#pragma once

#include "engine/core/variant.h"

class QNPlayer;

namespace QNV22Forms {
inline const engine::Variant FORMS{
    {"chrono_fox", {{"name", "Chrono Fox"}}}, {"dragon", {{"name", "Dragon"}}}, {"bear", {{"name", "Urs"}}},
    {"tiger", {{"name", "Tigru"}}},           {"trex", {{"name", "T-Rex"}}},
};
inline void local(QNPlayer& /*player*/) {}
} // namespace QNV22Forms
