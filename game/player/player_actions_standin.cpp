// Stand-in: QNPlayer's attacks and mantle — just enough for the step to run: the aim point lies along the view.
#include <algorithm>
#include <cmath>

#include "engine/scene3d/camera_3d.h"
#include "game/core/game.h"
#include "game/player/player.h"
#include "game/world/world.h"

void QNPlayer::attack(bool heavy) {
    heavy_attack = heavy;
}

void QNPlayer::resolve_strike() {
    ++strike_count;
}

glm::vec3 QNPlayer::aim_point(float distance) const {
    const glm::vec3 forward = heading_forward(yaw, pitch);
    return global_position() + glm::vec3(0.0f, 1.4f, 0.0f) + forward * distance;
}

glm::vec3 QNPlayer::muzzle_position() const {
    return global_position() + glm::vec3(0.0f, 1.4f, 0.0f);
}

void QNPlayer::confirm_hit() {}

engine::Node3D* QNPlayer::acquire_target() {
    return target.get();
}

void QNPlayer::reset_arena_weapon_controller() {}

void QNPlayer::throw_tnt() {}

bool QNPlayer::try_mantle(glm::vec3 /*direction*/) {
    return false;
}

void QNPlayer::mantle_step(double dt) {
    mantle_time = std::max(0.0f, mantle_time - static_cast<float>(dt));
}
