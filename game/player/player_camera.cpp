// The player's look and third-person camera: orbit at the look heading and pitch, the aim shoulder, the pull-in
// before geometry and the hiding of the player's own figure when the camera comes too close.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/scene_tree.h"
#include "engine/physics/physics_space.h"
#include "engine/scene3d/camera_3d.h"
#include "game/arena/v68_arena_standin.h"
#include "game/core/game.h"
#include "game/creatures/v22_forms.h"
#include "game/player/player.h"
#include "game/vehicles/v26_mounts.h"
#include "game/world/world.h"

namespace {

// Look deltas become radians here: at sensitivity 1, a delta of 100 turns the player 0.38 rad, or
// 0.27 while aiming.
constexpr float YAW_PER_UNIT = 0.0038f;
constexpr float PITCH_PER_UNIT = 0.0034f;
constexpr float AIM_LOOK_SCALE = 0.72f;
// Pitch grows downward, so the upper limit is the negative one; both stop short of a quarter turn,
// where the view would line up with the up vector given to the camera.
constexpr float PITCH_UP = -1.10f;
constexpr float PITCH_DOWN = 1.18f;
constexpr float PROBE_RADIUS = 0.22f;
constexpr float RAY_CLEARANCE = 0.24f;
constexpr float PULL_MARGIN = 0.025f;
constexpr float SNAP_DISTANCE = 10.0f;
constexpr float HIDE_NEAR = 0.80f;
constexpr float HIDE_NEAR_PULLED = 1.65f;

// Covers the share of the remaining gap that smoothing gives for this rate and step, so the move
// slows as it nears the target.
float approach(float value, float target, double rate, double dt) {
    return value + (target - value) * QNPlayer::smoothing(rate, dt);
}

// Brings an angle into -pi to pi, so yaw keeps its float precision however long the player turns:
// 3.5 becomes about -2.78.
float wrap_angle(float a) {
    return std::remainder(a, glm::two_pi<float>());
}

} // namespace

void QNPlayer::look(glm::vec2 delta) {
    const Game* g = game();
    // The setting comes from the settings file: a broken value looks at the default speed.
    double sensitivity = g != nullptr ? engine::float_field(g->settings, "look_sensitivity", 1.0) : 1.0;
    sensitivity = std::clamp(sensitivity, 0.05, 10.0);
    const float s = static_cast<float>(sensitivity) * (aiming ? AIM_LOOK_SCALE : 1.0f);
    // A NaN let through here would stay in yaw and pitch for good, since both build on their
    // previous value.
    if (!std::isfinite(delta.x) || !std::isfinite(delta.y)) {
        return;
    }
    yaw = wrap_angle(yaw - delta.x * YAW_PER_UNIT * s);
    pitch = std::clamp(pitch + delta.y * PITCH_PER_UNIT * s, PITCH_UP, PITCH_DOWN);
}

// Finds how far the camera can go from anchor toward desired. A swept sphere and a plain ray each
// give a fraction of the way, and the shorter one wins. With 4 units to go and only the ray
// hitting, at 2, the ratio is (2 - 0.24) / 4 = 0.44, less the 0.025 margin, so the camera stops
// 1.66 from the anchor. Also sets camera_blocked, which place_camera reads.
glm::vec3 QNPlayer::camera_safe_position(glm::vec3 anchor, glm::vec3 desired) {
    const glm::vec3 motion = desired - anchor;
    const float length = glm::length(motion);
    camera_blocked = false;
    engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(*this);
    // Leaves before the division by length below.
    if (length < 0.01f) {
        return anchor;
    }
    if (space == nullptr) {
        return desired;
    }
    const engine::MotionHit sweep = space->cast_sphere(anchor, PROBE_RADIUS, motion, WORLD_MASK, {this});
    float ratio = sweep ? sweep.safe_fraction : 1.0f;
    const engine::RayHit ray = space->intersect_ray(anchor, desired, WORLD_MASK, {this});
    if (ray) {
        ratio = std::min(ratio, std::max(0.0f, (glm::distance(anchor, ray.position) - RAY_CLEARANCE) / length));
    }
    // A ratio from 0.99 up to 1 still pulls the camera in but does not count as blocked, so a
    // slight touch keeps the smoothing.
    camera_blocked = ratio < 0.99f;
    return ratio < 1.0f ? anchor + motion * std::max(0.0f, ratio - PULL_MARGIN) : desired;
}

void QNPlayer::update_camera(double dt) {
    place_camera(dt);
    QNV22Forms::local(*this, dt);
}

void QNPlayer::place_camera(double dt) {
    engine::Camera3D* view = camera.get();
    if (view == nullptr) {
        return;
    }
    const Game* g = game();
    // Without a tree the view counts as landscape.
    const glm::ivec2 size = get_tree() != nullptr ? get_tree()->view_size() : glm::ivec2(16, 9);
    const bool portrait = size.x < size.y;

    float fov_target = aiming ? (portrait ? 54.0f : 52.0f) : (portrait ? 74.0f : 65.0f);
    if (weapon() == "v68_arena_sniper" && V68Arena::zoom == 2) {
        fov_target = 26.0f;
    }
    view->fov = approach(view->fov, fov_target, 10.0, dt);

    // Recoil lifts only the view and leaves pitch alone. aim_point reads the camera's direction,
    // so shots follow the kick too.
    const float facing_pitch = pitch - recoil;
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const glm::vec3 forward = heading_forward(yaw, facing_pitch);
    const glm::vec3 right = heading_right(yaw);

    const std::string form = g != nullptr ? engine::text_field(g->state, "v22_form") : "";
    const float height = form == "trex" ? 1.85f : (form.empty() ? 1.55f : 1.2f);
    const glm::vec3 anchor = global_position() + up * height;
    // A lost body has no place to look from; the step recovers it.
    if (!std::isfinite(anchor.x) || !std::isfinite(anchor.y) || !std::isfinite(anchor.z)) {
        return;
    }

    const float aim_target = aiming ? 1.0f : 0.0f;
    // The first placement after camera_ready was cleared takes the target blend at once instead of
    // sliding into it.
    camera_aim_blend = camera_ready ? approach(camera_aim_blend, aim_target, 12.0, dt) : aim_target;
    const float blend = camera_aim_blend;
    // Halfway into aiming in landscape, the distance is 4.0 - 1.25 * 0.5 = 3.375.
    const float distance = portrait ? 4.8f + (3.15f - 4.8f) * blend : 4.0f + (2.75f - 4.0f) * blend;
    const QNWorld* w = world();
    const auto* mounts = w != nullptr ? dynamic_cast<const QNV26Mounts*>(w->v26_mounts.get()) : nullptr;
    const float side = portrait ? 0.68f : (mounts != nullptr && mounts->riding() ? 1.02f : 0.82f);
    // Scaled by the blend, so the camera sits straight behind the anchor when not aiming.
    const glm::vec3 shoulder = right * side * blend + up * 0.06f * blend;

    const glm::vec3 desired = anchor + shoulder - forward * distance;
    const glm::vec3 safe = camera_safe_position(anchor, desired);
    // Must be read before the second camera_safe_position call below, which overwrites
    // camera_blocked.
    const bool inward = camera_blocked;
    const glm::vec3 current = view->global_position();
    glm::vec3 smoothed = safe;
    // Smoothing applies only on a clear path. A blocked camera jumps to the safe spot, as easing
    // there would leave it behind the wall for some frames, and a gap above SNAP_DISTANCE is not
    // worth gliding across.
    if (camera_ready && glm::distance(current, safe) <= SNAP_DISTANCE && !inward) {
        smoothed = current + (safe - current) * smoothing(15.0, dt);
    }
    // The smoothed point lies between the old place and the safe one, where geometry may still be
    // in the way, so it is checked again.
    glm::vec3 placed = camera_safe_position(anchor, smoothed);
    if (camera_shake > 0.0f) {
        // The swing fades with the timer: 0.018 at most when confirm_hit sets 0.12, 0.015 when
        // take_damage sets 0.10.
        placed += right * (std::sin(camera_shake * 135.0f) * 0.018f * (camera_shake / 0.12f));
    }
    // Looks along the heading rather than at the player, so the shoulder offset does not turn the
    // view.
    view->look_at_from_position(placed, placed + forward * 10.0f, up);
    camera_ready = true;
    if (engine::Node3D* rig = model.rig.get()) {
        // A camera pulled in by geometry hides the figure from farther away than a free one.
        rig->set_visible(glm::distance(placed, anchor) > (inward ? HIDE_NEAR_PULLED : HIDE_NEAR));
    }
}
