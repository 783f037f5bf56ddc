// Stand-in: QNV102Combat — melee_pose only remembers what it was last asked, and poses nothing.
#pragma once

#include "game/player/avatar.h"

namespace QNV102Combat {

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
