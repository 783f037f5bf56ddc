// Stand-in: QNV65Combat — the death pose, as far as the player's step asks for it: dead, the figure lies on its
// side at once and the tag v65_death_time marks it; alive again, it stands and the tag goes. No blood pool.
#pragma once

#include <glm/gtc/constants.hpp>

#include "game/player/player.h"

namespace QNV65Combat {
inline void death(QNPlayer& player, bool dead) {
    engine::Node3D* rig = player.model.rig.get();
    if (rig != nullptr) {
        glm::vec3 rotation = rig->rotation();
        rotation.z = dead ? glm::half_pi<float>() : 0.0f;
        rig->set_rotation(rotation);
    }
    if (dead) {
        player.set_meta("v65_death_time", 1.0);
    } else {
        player.remove_meta("v65_death_time");
    }
}
} // namespace QNV65Combat
