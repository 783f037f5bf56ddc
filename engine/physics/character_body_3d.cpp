// Character bodies: the slide along contacts, the floor snap and the motion test.
#include "engine/physics/character_body_3d.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.h"
#include "engine/physics/physics_space.h"

namespace engine {

namespace {

constexpr float STEP_SECONDS = 1.0f / static_cast<float>(SceneTree::PHYSICS_TICKS_PER_SECOND);
// A move longer than this in one step is broken input, not a motion.
constexpr float MAX_STEP_MOTION = 1.0e4f;
constexpr float MIN_STEP_MOTION = 1.0e-6f;
constexpr float MAX_COORDINATE = 1.0e7f;
constexpr int MOST_SLIDES = 64;
constexpr int SNAP_SLIDES = 3;
// A gap wider than this is no longer a margin.
constexpr float MAX_MARGIN = 0.1f;
// A floor exactly at the steepest angle still counts, whatever the rounding of its normal.
constexpr float FLOOR_ANGLE_TOLERANCE = 0.01f;

bool usable(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::fabs(v.x) < MAX_COORDINATE &&
           std::fabs(v.y) < MAX_COORDINATE && std::fabs(v.z) < MAX_COORDINATE;
}

// The part of v that goes into the surface, taken away.
glm::vec3 along_surface(glm::vec3 v, glm::vec3 normal) {
    const float into = glm::dot(v, normal);
    return into < 0.0f ? v - normal * into : v;
}

// A slide that would go back into the surface met just before follows the crease between the two; without
// it a narrow corner turns the motion back and forth until the slides run out.
glm::vec3 keep_out_of(glm::vec3 rest, glm::vec3 previous_normal, glm::vec3 normal) {
    if (glm::dot(rest, previous_normal) >= 0.0f) {
        return rest;
    }
    const glm::vec3 crease = glm::cross(previous_normal, normal);
    const float length = glm::length(crease);
    return length > 1e-4f ? crease * (glm::dot(rest, crease) / (length * length)) : glm::vec3(0.0f);
}

float angle_between(glm::vec3 a, glm::vec3 b) {
    return std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
}

} // namespace

float KinematicCollision::get_angle(glm::vec3 up) const {
    const float length = glm::length(up);
    return length > 1e-6f ? angle_between(normal, up / length) : 0.0f;
}

glm::vec3 CharacterBody3D::up() const {
    const float length = glm::length(up_direction);
    return usable(up_direction) && length > 1e-6f ? up_direction / length : glm::vec3(0, 1, 0);
}

CharacterBody3D::Surface CharacterBody3D::classify(glm::vec3 normal, glm::vec3 up) const {
    const float from_up = angle_between(normal, up);
    if (from_up <= floor_max_angle + FLOOR_ANGLE_TOLERANCE) {
        return Surface::Floor;
    }
    if (static_cast<float>(M_PI) - from_up <= floor_max_angle + FLOOR_ANGLE_TOLERANCE) {
        return Surface::Ceiling;
    }
    return Surface::Wall;
}

glm::vec3 CharacterBody3D::slide_along(glm::vec3 motion, glm::vec3 normal, Surface surface, glm::vec3 up) const {
    if (surface != Surface::Wall) {
        return along_surface(motion, normal);
    }
    // A wall stops what goes into it across the floor without lifting the body up its slope; what falls
    // along it slides down it.
    glm::vec3 flat = normal - up * glm::dot(normal, up);
    const float length = glm::length(flat);
    if (length < 1e-4f) {
        return along_surface(motion, normal);
    }
    flat /= length;
    const glm::vec3 along_up = up * glm::dot(motion, up);
    return along_surface(motion - along_up, flat) + along_surface(along_up, normal);
}

float CharacterBody3D::margin() const {
    return std::clamp(safe_margin, 0.0f, MAX_MARGIN);
}

glm::vec3 CharacterBody3D::advance(Transform3D& at, glm::vec3 motion, const MotionHit& hit) const {
    const glm::vec3 travel = motion * hit.unsafe_fraction;
    at.origin += travel;
    // Backs off the surface, unless the cast found the body already at it.
    if (hit.unsafe_fraction > 0.0f) {
        at.origin += hit.normal * margin();
    }
    return travel;
}

void CharacterBody3D::snap_to_floor(PhysicsSpace& space, Transform3D& at, glm::vec3 up, float snap) {
    // Down along what it meets (the rounded edge of a step), kept only when it ends on a floor.
    Transform3D probe = at;
    // The margin twice over finds the floor the body rests on even without a snap.
    glm::vec3 motion = -up * (snap + 2.0f * margin());
    glm::vec3 previous_normal(0.0f);
    for (int i = 0; i < SNAP_SLIDES && glm::length(motion) > MIN_STEP_MOTION; ++i) {
        const MotionHit hit = space.cast_body_motion(*this, probe, motion);
        if (!hit) {
            return;
        }
        const glm::vec3 travel = advance(probe, motion, hit);
        const Surface surface = classify(hit.normal, up);
        if (surface == Surface::Floor) {
            at = probe;
            stand_on(hit);
            return;
        }
        motion = keep_out_of(slide_along(motion - travel, hit.normal, surface, up), previous_normal, hit.normal);
        previous_normal = hit.normal;
    }
}

void CharacterBody3D::stand_on(const MotionHit& hit) {
    on_floor_ = true;
    floor_normal_ = hit.normal;
    floor_ = hit.collider;
}

void CharacterBody3D::ride_floor(Transform3D& at) {
    const CollisionObject3D* floor = floor_.get();
    // A floor of the body's own (a deck a vehicle carries) moves only because the body did.
    if (floor == nullptr || is_ancestor_of(floor)) {
        return;
    }
    const Transform3D now = floor->global_transform();
    if (now == floor_at_) {
        return;
    }
    const glm::vec3 carried = now.xform(floor_at_.affine_inverse().xform(at.origin)) - at.origin;
    if (!usable(carried) || glm::length(carried) > MAX_STEP_MOTION) {
        return;
    }
    at.origin += carried;
}

void CharacterBody3D::slide_motion(PhysicsSpace& space, Transform3D& at, glm::vec3 motion, glm::vec3 up) {
    glm::vec3 previous_normal(0.0f);
    const int slides = std::clamp(max_slides, 1, MOST_SLIDES);
    for (int i = 0; i < slides && glm::length(motion) > MIN_STEP_MOTION; ++i) {
        const MotionHit hit = space.cast_body_motion(*this, at, motion);
        if (!hit) {
            at.origin += motion;
            return;
        }
        const glm::vec3 travel = advance(at, motion, hit);
        collisions_.push_back({.position = hit.position,
                               .normal = hit.normal,
                               .collider = hit.collider,
                               .collider_shape = hit.shape,
                               .travel = travel,
                               .remainder = motion - travel});
        const Surface surface = classify(hit.normal, up);
        if (surface == Surface::Floor) {
            stand_on(hit);
            // Gravity alone presses the body onto the slope; it does not slide it down.
            if (floor_stop_on_slope && glm::length(glm::normalize(motion) + up) < 0.01f) {
                return;
            }
        } else {
            on_wall_ = on_wall_ || surface == Surface::Wall;
            on_ceiling_ = on_ceiling_ || surface == Surface::Ceiling;
            if (surface == Surface::Wall) {
                wall_normal_ = hit.normal;
            }
            velocity = slide_along(velocity, hit.normal, surface, up);
        }
        motion = keep_out_of(slide_along(motion - travel, hit.normal, surface, up), previous_normal, hit.normal);
        previous_normal = hit.normal;
    }
}

bool CharacterBody3D::move_and_slide() {
    const bool was_on_floor = on_floor_;
    on_floor_ = on_wall_ = on_ceiling_ = false;
    floor_normal_ = wall_normal_ = position_delta_ = glm::vec3(0.0f);
    collisions_.clear();
    PhysicsSpace* space = get_space();
    const Transform3D start = global_transform();
    const glm::vec3 step = velocity * STEP_SECONDS;
    if (space == nullptr || !usable(start.origin) || !usable(step) || glm::length(step) > MAX_STEP_MOTION ||
        !std::isfinite(safe_margin)) {
        return false;
    }
    const glm::vec3 up = this->up();
    Transform3D at = start;
    if (was_on_floor) {
        ride_floor(at);
    }
    floor_ = {};
    at.origin += space->body_recovery(*this, at, margin());
    slide_motion(*space, at, step, up);
    // A body that rests on a floor is on it, whatever the slides met first (a narrow corner can use them all).
    if (!on_floor_ && glm::dot(velocity, up) <= 0.0f) {
        const bool snaps = was_on_floor && std::isfinite(floor_snap_length);
        snap_to_floor(*space, at, up, snaps ? std::clamp(floor_snap_length, 0.0f, MAX_STEP_MOTION) : 0.0f);
    }
    if (on_floor_ && glm::dot(velocity, up) < 0.0f) {
        velocity -= up * glm::dot(velocity, up);
    }
    if (const CollisionObject3D* floor = on_floor_ ? floor_.get() : nullptr) {
        floor_at_ = floor->global_transform();
    } else {
        floor_ = {};
    }
    position_delta_ = at.origin - start.origin;
    set_global_position(at.origin);
    force_update_transform();
    return !collisions_.empty();
}

KinematicCollision CharacterBody3D::get_slide_collision(int index) const {
    return index >= 0 && index < get_slide_collision_count() ? collisions_[static_cast<size_t>(index)]
                                                             : KinematicCollision{};
}

bool CharacterBody3D::test_move(const Transform3D& from, glm::vec3 motion, KinematicCollision* collision) {
    PhysicsSpace* space = get_space();
    if (space == nullptr) {
        return false;
    }
    const MotionHit hit = space->cast_body_motion(*this, from, motion);
    if (!hit) {
        return false;
    }
    if (collision != nullptr) {
        const glm::vec3 travel = motion * hit.safe_fraction;
        *collision = {.position = hit.position,
                      .normal = hit.normal,
                      .collider = hit.collider,
                      .collider_shape = hit.shape,
                      .travel = travel,
                      .remainder = motion - travel};
    }
    return true;
}

} // namespace engine
