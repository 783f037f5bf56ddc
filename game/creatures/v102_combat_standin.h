// Stand-in: QNV102Combat — melee timing and weapon poses: the strike's moment within an attack, and a melee
// pose that only remembers what it was last asked and poses nothing.
#pragma once

#include <string_view>

#include "game/player/avatar.h"

namespace QNV102Combat {

// The fraction of an attack at which its strike lands.
inline float impact_phase(std::string_view weapon, bool heavy) {
    if (weapon == "bow") {
        return 0.64f;
    }
    return heavy ? 0.56f : 0.50f;
}

// The arguments of the last melee_pose call and how many there were.
struct MeleePoseCall {
    int calls = 0;
    float phase = 0.0f;
    int combo = 0;
    bool heavy = false;
    bool ready = false;
    float motion = 0.0f;
};
inline MeleePoseCall last_melee_pose;

// The swing and guard pose of a melee weapon.
inline void melee_pose(AvatarModel& /*m*/, float phase, int combo, bool heavy = false, bool ready = false,
                       float motion = 0.0f) {
    last_melee_pose = {last_melee_pose.calls + 1, phase, combo, heavy, ready, motion};
}

} // namespace QNV102Combat
