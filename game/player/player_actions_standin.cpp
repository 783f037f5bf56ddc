// Stand-in: QNPlayer's arena weapon reset, guard, dodge, damage, respawn and mantle — just enough for the step to
// run: damage is recorded and taken off the save's health, void recovery puts the body back.
#include <algorithm>
#include <cmath>

#include "game/core/game.h"
#include "game/player/player.h"
#include "game/world/world.h"

void QNPlayer::reset_arena_weapon_controller() {}

void QNPlayer::set_block(bool on) {
    blocking = on;
}

void QNPlayer::dodge() {}

void QNPlayer::take_damage(double amount, std::optional<glm::vec3> source) {
    last_damage = amount;
    last_damage_source = source;
    ++damage_taken_count;
    if (Game* g = game()) {
        g->state["hp"] = std::max(0.0, engine::float_field(g->state, "hp") - amount);
    }
}

void QNPlayer::respawn() {
    camera_ready = false;
}

void QNPlayer::recover_from_void() {
    glm::vec3 back = safe_position.value_or(glm::vec3(0.0f, 1.0f, 0.0f));
    if (!safe_position.has_value()) {
        if (const Game* g = game()) {
            back = engine::to_vec3(engine::field(g->state, "position"), back);
        }
    }
    set_position(back);
    velocity = glm::vec3(0.0f);
    ++void_recoveries;
    camera_ready = false;
}

bool QNPlayer::try_mantle(glm::vec3 /*direction*/) {
    return false;
}

void QNPlayer::mantle_step(double dt) {
    mantle_time = std::max(0.0f, mantle_time - static_cast<float>(dt));
}

void QNPlayer::sample_safe_point() {
    if (is_on_floor() && !swimming) {
        safe_position = position();
    }
}
