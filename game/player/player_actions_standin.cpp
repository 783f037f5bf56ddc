// Stand-in: QNPlayer's mantle — just enough for the step to run.
#include <algorithm>

#include "game/player/player.h"

bool QNPlayer::try_mantle(glm::vec3 /*direction*/) {
    return false;
}

void QNPlayer::mantle_step(double dt) {
    mantle_time = std::max(0.0f, mantle_time - static_cast<float>(dt));
}
