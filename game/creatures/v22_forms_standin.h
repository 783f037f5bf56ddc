// Stand-in: QNV22Forms — the animal forms, as far as the camera lets a form follow the player, the HUD names a
// form, the attack press becomes a bite and a remote figure shows its form; no form is built and a bite is only
// counted.
#pragma once

#include <string>

#include "engine/core/node.h"
#include "engine/core/variant.h"

struct AvatarModel;

class QNPlayer;

namespace QNV22Forms {
inline const engine::Variant FORMS{
    {"chrono_fox", {{"name", "Chrono Fox"}}}, {"dragon", {{"name", "Dragon"}}}, {"bear", {{"name", "Urs"}}},
    {"tiger", {{"name", "Tigru"}}},           {"trex", {{"name", "T-Rex"}}},
};
inline void local(QNPlayer& /*player*/) {}
// A remote player's figure shows its form; the forms are not built, so it stays human.
inline void remote(engine::Node& /*node*/, AvatarModel& /*m*/, const std::string& /*form*/) {}

// The bites asked for; each is taken.
inline int bites = 0;
inline bool attack(QNPlayer& /*player*/) {
    ++bites;
    return true;
}
} // namespace QNV22Forms
