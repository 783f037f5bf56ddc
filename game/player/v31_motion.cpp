/*
 * Turns a single press into a jump and a quick second press into a long forward boost. request()
 * records the presses in the player's metadata, airborne() acts on them each step, and reset()
 * wipes them. A boost needs a first press made with support, a second one in time, and a body that
 * is rising.
 */
#include "game/player/v31_motion.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/player/player.h"
#include "game/vehicles/v26_mounts.h"
#include "game/world/world.h"

namespace QNV31Motion {
namespace {

bool flag(const QNPlayer& p, const char* key) {
    return p.has_meta(key) && engine::to_bool(p.get_meta(key));
}

double number(const QNPlayer& p, const char* key, double fallback) {
    return p.has_meta(key) ? engine::to_float(p.get_meta(key), fallback) : fallback;
}

// The mount ridden, or null on foot.
const QNV26Mounts* ridden_mount(const QNPlayer& p) {
    const QNWorld* w = QNWorld::of(p);
    const auto* mounts = w != nullptr ? dynamic_cast<const QNV26Mounts*>(w->v26_mounts.get()) : nullptr;
    return mounts != nullptr && mounts->riding() ? mounts : nullptr;
}

// A press ends a mantle or a ladder climb at once, with the ground grace, so the jump fires from there.
bool leave_traversal(QNPlayer& p) {
    // Either state counts as support, so a jump can start from a ledge or in the middle of a
    // ladder.
    const bool climbing = flag(p, "v16_climbing");
    if (p.mantle_time <= 0.0f && !climbing) {
        return false;
    }
    p.mantle_time = 0.0f;
    if (climbing) {
        p.set_meta("v16_climbing", false);
    }
    p.coyote_time = LEAVE_GRACE;
    return true;
}

// Can change the player, since it may end a mantle or climb. On a mount only the mount's own floor
// contact counts, not the player's grace time.
bool supported(QNPlayer& p) {
    if (leave_traversal(p)) {
        return true;
    }
    if (const QNV26Mounts* mount = ridden_mount(p)) {
        return mount->on_floor();
    }
    return p.is_on_floor() || p.coyote_time > 0.0f;
}

} // namespace

void request(QNPlayer& player) {
    const Game* g = game_context::game_of(player);
    if (!player.is_inside_tree() || player.dead || g == nullptr || !g->started || g->paused) {
        return;
    }
    const double now = static_cast<double>(player.get_tree()->clock().ticks_msec()) / 1000.0;
    // With no earlier press the fallback of -10 makes it look at least ten seconds old. BOOSTED
    // allows one boost per jump; a further press is handled as a fresh one.
    if (flag(player, ARMED) && now - number(player, PRESS, -10.0) <= DOUBLE_WINDOW && !flag(player, BOOSTED)) {
        player.set_meta(QUEUED, true);
    } else {
        // A press in mid-air without support leaves ARMED false, so a quick one after it cannot
        // queue a boost.
        player.set_meta(ARMED, supported(player));
        player.set_meta(BOOSTED, false);
        player.jump_requested = true;
        player.jump_buffer = 0.18f;
        player.dodge_timer = 0.0f;
        player.sliding = false;
    }
    // Stored in both branches, so the window runs from the latest press.
    player.set_meta(PRESS, now);
}

void airborne(QNPlayer& player, double dt, glm::vec3 direction) {
    const bool rising = player.velocity.y > 0.0f;
    // The rising test spares a jump that has just left the floor. The jump's upward speed has to
    // be set before this runs, or ARMED is lost on the floor.
    if (player.is_on_floor() && !rising) {
        player.set_meta(ARMED, false);
        player.set_meta(QUEUED, false);
        player.set_meta(BOOST_TIME, 0.0);
    }
    if (flag(player, QUEUED) && rising && flag(player, ARMED)) {
        const glm::vec3 flat(direction.x, 0.0f, direction.z);
        // Without a clear direction the boost follows the heading: yaw 0 gives (0, 0, -1).
        const glm::vec3 axis = glm::length(flat) > 0.1f ? glm::normalize(flat)
                                                        : glm::vec3(-std::sin(player.yaw), 0.0f, -std::cos(player.yaw));
        player.set_meta(BOOST_AXIS, engine::from_vec3(axis));
        player.set_meta(BOOST_TIME, static_cast<double>(LONG_TIME));
        player.set_meta(BOOSTED, true);
        player.set_meta(QUEUED, false);
        // Raises a weak ascent to LONG_LIFT but never slows a faster one.
        player.velocity.y = std::max(player.velocity.y, LONG_LIFT);
    }
    const double left = number(player, BOOST_TIME, 0.0);
    // Starts in the same step the boost is granted and replaces the horizontal speed, so steering
    // has no effect until the time runs out. BOOST_AXIS is set together with the time, so it
    // exists here.
    if (left > 0.0) {
        const glm::vec3 axis = engine::to_vec3(player.get_meta(BOOST_AXIS));
        player.velocity.x = axis.x * LONG_SPEED;
        player.velocity.z = axis.z * LONG_SPEED;
        player.set_meta(BOOST_TIME, std::max(0.0, left - dt));
    }
}

void reset(QNPlayer& player) {
    // Removed keys read as false or as their fallback, the same as for a player who has not jumped
    // yet.
    for (const char* tag : TAGS) {
        player.remove_meta(tag);
    }
}

} // namespace QNV31Motion
