// Stand-in: QNV22Forms — the animal forms, as far as the camera lets a form follow the player, the HUD names a
// form and the attack press becomes a bite; no form is built and a bite is only counted.
#pragma once

#include "engine/core/variant.h"

class QNPlayer;

namespace QNV22Forms {
inline const engine::Variant FORMS{
    {"chrono_fox", {{"name", "Chrono Fox"}}}, {"dragon", {{"name", "Dragon"}}}, {"bear", {{"name", "Urs"}}},
    {"tiger", {{"name", "Tigru"}}},           {"trex", {{"name", "T-Rex"}}},
};
inline void local(QNPlayer& /*player*/) {}

// The bites asked for; each is taken.
inline int bites = 0;
inline bool attack(QNPlayer& /*player*/) {
    ++bites;
    return true;
}
} // namespace QNV22Forms
