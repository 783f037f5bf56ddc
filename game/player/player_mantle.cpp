// The mantle: a running body meeting a wall with a flat top between 0.36 m and 1.35 m high, and room on it, is
// taken straight up and then over the edge, out of normal physics for 0.44 s.
#include <algorithm>
#include <cmath>
#include <memory>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/scene_tree.h"
#include "engine/physics/physics_space.h"
#include "engine/physics/shapes.h"
#include "game/player/avatar.h"
#include "game/player/player.h"

namespace {

// The rise takes 0.52 of the 0.44 s, about 0.23 s, and the move over the edge takes the remaining
// 0.21 s.
constexpr float DURATION = 0.44f;
constexpr float RISE_SHARE = 0.52f;
constexpr float WALL_HEIGHT = 0.42f;
constexpr float WALL_REACH = 0.92f;
constexpr float PROBE_DEPTH = 0.48f;
// Heights above the feet for the downward ray. It starts above HIGHEST, so a top that is too high
// is found and then refused by the rise test.
constexpr float TOP_FROM = 1.40f;
constexpr float TOP_TO = 0.34f;
constexpr float LOWEST = 0.36f;
constexpr float HIGHEST = 1.35f;
constexpr float STAND_CLEAR = 0.045f;
constexpr float START_COOLDOWN = 0.8f;
constexpr float ABORT_COOLDOWN = 0.7f;
// World geometry and creatures: the room on the ledge must be free of both.
constexpr uint32_t ROOM_MASK = 5;

float smoothstep(float from, float to, float t) {
    // The two ends must differ or this divides by zero. With from 0 and to 0.52, t = 0.26 gives x
    // = 0.5 and a result of 0.5.
    const float x = std::clamp((t - from) / (to - from), 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

void tilt(engine::Node3D* node, float value) {
    if (node != nullptr) {
        glm::vec3 r = node->rotation();
        r.x = value;
        node->set_rotation(r);
    }
}

} // namespace

// Returns the point where the feet will stand, or nothing as soon as one test fails. It moves
// nothing and changes no state, so it can be asked at any time.
std::optional<glm::vec3> QNPlayer::mantle_destination(glm::vec3 direction) {
    direction.y = 0.0f;
    // A zero or purely vertical direction has no heading left, and normalizing it would divide by
    // zero.
    if (glm::length(direction) < 1e-4f) {
        return std::nullopt;
    }
    direction = glm::normalize(direction);
    engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(*this);
    if (space == nullptr) {
        return std::nullopt;
    }
    const glm::vec3 feet = global_position();
    const glm::vec3 wall_from = feet + glm::vec3(0.0f, WALL_HEIGHT, 0.0f);
    const engine::RayHit wall = space->intersect_ray(wall_from, wall_from + direction * WALL_REACH, WORLD_MASK, {this});
    // A normal with y above 0.5 belongs to a surface less than 60 degrees steep, which is a slope
    // and not a wall.
    if (!wall || wall.normal.y > 0.5f) {
        return std::nullopt;
    }
    // The depth is measured along the heading, not the wall's normal, so a slanting approach
    // probes closer to the edge: at 60 degrees off the normal only 0.24 m in.
    const glm::vec3 probe = wall.position + direction * PROBE_DEPTH;
    const engine::RayHit top = space->intersect_ray({probe.x, feet.y + TOP_FROM, probe.z},
                                                    {probe.x, feet.y + TOP_TO, probe.z}, WORLD_MASK, {this});
    // 0.72 allows a top tilted by up to about 44 degrees.
    if (!top || top.normal.y < 0.72f) {
        return std::nullopt;
    }
    const glm::vec3 destination = top.position + glm::vec3(0.0f, STAND_CLEAR, 0.0f);
    // The rise includes STAND_CLEAR, so the highest surface accepted lies 1.305 m above the feet.
    const float rise = destination.y - feet.y;
    if (rise < LOWEST || rise > HIGHEST) {
        return std::nullopt;
    }
    engine::ShapeQuery room;
    room.shape = std::make_shared<engine::CapsuleShape3D>(RADIUS, HEIGHT);
    room.transform = engine::Transform3D::translated(destination + glm::vec3(0.0f, CENTRE, 0.0f));
    room.collision_mask = ROOM_MASK;
    room.exclude = {this};
    // One overlap is enough to refuse, hence the limit of one result.
    if (!space->intersect_shape(room, 1).empty()) {
        return std::nullopt;
    }
    const engine::Transform3D& at = global_transform();
    const glm::vec3 up(0.0f, rise + 0.05f, 0.0f);
    // Sweeps the same two legs that advance_mantle follows: straight up to 0.05 m above the
    // destination, then across and 0.05 m down. Both corners must stay in step with the point it
    // calls raised.
    if (test_move(at, up) || test_move(engine::Transform3D::translated(up) * at, destination - (feet + up))) {
        return std::nullopt;
    }
    return destination;
}

bool QNPlayer::try_mantle(glm::vec3 direction) {
    const std::optional<glm::vec3> destination = mantle_destination(direction);
    if (!destination) {
        return false;
    }
    // Both ends are fixed here for the whole move; advance_mantle works out each position from
    // them and the time left.
    mantle_from = global_position();
    mantle_to = *destination;
    mantle_time = DURATION;
    mantle_cooldown = START_COOLDOWN;
    velocity = glm::vec3(0.0f);
    blocking = false;
    aiming = false;
    hit_pending = false;
    attack_buffer = false;
    if (engine::Node3D* rig = model.rig.get()) {
        glm::vec3 r = rig->rotation();
        // The rig looks along -z, hence the signs: direction (0, 0, -1) gives 0 and (1, 0, 0)
        // gives a quarter turn to the right. Only the ratio of x and z counts, so the direction
        // needs no normalizing.
        r.y = std::atan2(-direction.x, -direction.z);
        rig->set_rotation(r);
    }
    return true;
}

// Runs one step of the move. Call it only while mantle_time is above zero: at zero t is 1, and the
// body would be put back at mantle_to.
void QNPlayer::advance_mantle(double dt) {
    mantle_time = std::max(0.0f, mantle_time - static_cast<float>(dt));
    const float t = 1.0f - mantle_time / DURATION;
    const glm::vec3 raised(mantle_from.x, mantle_to.y + 0.05f, mantle_from.z);
    const glm::vec3 next = t < RISE_SHARE ? glm::mix(mantle_from, raised, smoothstep(0.0f, RISE_SHARE, t))
                                          : glm::mix(raised, mantle_to, smoothstep(RISE_SHARE, 1.0f, t));
    const glm::vec3 here = global_position();
    // The route was clear at the start, but something may have moved into it since. Setting the
    // position does not collide, so each step is swept first; when blocked, the body stays where
    // the last step left it.
    if (test_move(global_transform(), next - here)) {
        mantle_time = 0.0f;
        mantle_cooldown = ABORT_COOLDOWN;
        return;
    }
    set_global_position(next);
    force_update_transform();
    pose_mantle(t);
    if (mantle_time <= 0.0f) {
        // The body ends STAND_CLEAR above the surface, so it gets a small downward speed to close
        // the gap. The landing value drives the knee bend and hip drop in dodge_and_landing.
        landing = 0.18f;
        previous_floor = false;
        velocity = glm::vec3(0.0f, -1.0f, 0.0f);
    }
}

void QNPlayer::pose_mantle(float t) {
    if (!model.rig) {
        return;
    }
    // A phase of -1 means no attack, as in pose_model. This writes the base pose, so it must come
    // before the tilts.
    QNAvatar::animate(model, anim, 0.0f, -1.0f, 0, false, false, weapon());
    // Half a sine wave: 0 at both ends and 1 halfway, so the pose grows out of the base pose and
    // returns to it without a jump.
    const float lift = std::sin(t * glm::pi<float>());
    tilt(model.torso.get(), -0.28f * lift);
    for (size_t i = 0; i < 2; ++i) {
        tilt(i < model.arms.size() ? model.arms[i].get() : nullptr, 1.55f * lift);
        tilt(i < model.knees.size() ? model.knees[i].get() : nullptr, -0.55f * lift);
    }
    QNHumanoid::sync(model);
}
