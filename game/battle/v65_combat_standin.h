// Stand-in: QNV65Combat — the death pose, as far as the player's step and the remote players ask for it: dead, the
// figure lies on its side at once and the tag v65_death_time marks it; alive again, it stands and the tag goes. No
// blood pool. The shot beams asked for are only recorded.
#pragma once

#include <vector>

#include <glm/gtc/constants.hpp>
#include <glm/vec3.hpp>

#include "game/core/handoffs_standin.h"
#include "game/player/player.h"

namespace QNV65Combat {
inline void death(engine::Node& parent, AvatarModel& m, bool dead, double /*dt*/) {
    if (engine::Node3D* rig = m.rig.get()) {
        glm::vec3 rotation = rig->rotation();
        rotation.z = dead ? glm::half_pi<float>() : 0.0f;
        rig->set_rotation(rotation);
    }
    if (dead) {
        parent.set_meta("v65_death_time", 1.0);
    } else {
        parent.remove_meta("v65_death_time");
    }
}
inline void death(QNPlayer& player, bool dead) {
    death(player, player.model, dead, 0.0);
}
// A shot's beam from start to end in the world; only kept.
struct Shot {
    glm::vec3 start{0.0f};
    glm::vec3 end{0.0f};
};
inline std::vector<Shot> shots;
inline void shot(QNWorld& /*world*/, const glm::vec3& start, const glm::vec3& end) {
    standin_record(shots, {start, end});
}
} // namespace QNV65Combat
