// QNAvatar — the one procedural animation of every human figure, and the two-bone arm reach of QNHumanoid.
#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/finite.h"
#include "game/creatures/v102_combat.h"
#include "game/creatures/v11_magic.h"
#include "game/items/economy_visuals.h"
#include "game/player/avatar.h"

namespace {

using engine::Node3D;
using engine::NodeRef;
using glm::vec3;

constexpr float WALK_HEIGHT = 0.97f;
constexpr std::string_view OVERSIZED_PREFIX = "v61_astral_blade_";

void turn(const NodeRef<Node3D>& joint, const vec3& euler) {
    if (Node3D* n = joint.get()) {
        n->set_rotation(euler);
    }
}

// v with one component replaced.
vec3 with_axis(vec3 v, int axis, float value) {
    v[axis] = value;
    return v;
}

// One component of a joint's rotation, the others kept.
void set_axis(const NodeRef<Node3D>& joint, int axis, float value) {
    if (Node3D* n = joint.get()) {
        n->set_rotation(with_axis(n->rotation(), axis, value));
    }
}

// Only the x rotation: the forearms' y and z belong to the weapon poses and to the callers.
void bend(const NodeRef<Node3D>& joint, float x) {
    set_axis(joint, 0, x);
}

// One member of a left/right pair, null when the figure has no such joint.
NodeRef<Node3D> side(const std::vector<NodeRef<Node3D>>& pair, size_t i) {
    return i < pair.size() ? pair[i] : NodeRef<Node3D>();
}

void set_height(const NodeRef<Node3D>& hips, float y) {
    if (Node3D* n = hips.get()) {
        n->set_position(with_axis(n->position(), 1, y));
    }
}

float height(const NodeRef<Node3D>& hips) {
    const Node3D* n = hips.get();
    return n != nullptr ? n->position().y : WALK_HEIGHT;
}

void walk(AvatarModel& m, float t, float motion) {
    const float stride = 0.56f * motion * std::sin(t);
    set_height(m.hips, WALK_HEIGHT + 0.025f * motion * std::abs(std::sin(t)) + 0.006f * std::sin(0.18f * t));
    turn(m.hips, {0, 0, 0.025f * motion * std::sin(t)});
    turn(m.torso, {-0.045f * motion, 0.07f * motion * std::sin(t), 0});
    if (Node3D* torso = m.torso.get()) {
        torso->set_position(with_axis(torso->position(), 2, 0));
    }
    for (size_t i = 0; i < 2; ++i) {
        const float s = i == 0 ? 1.0f : -1.0f;
        const float cycle = t + static_cast<float>(i) * glm::pi<float>();
        turn(side(m.legs, i), {s * stride, 0, 0});
        turn(side(m.knees, i), {-0.94f * motion * std::max(0.0f, -std::sin(cycle)), 0, 0});
        turn(side(m.arms, i), {-0.60f * s * stride, 0, 0.04f * s});
        bend(side(m.elbows, i), 0.20f + 0.42f * motion * std::max(0.0f, std::sin(cycle)));
    }
}

void airborne(AvatarModel& m) {
    set_axis(side(m.legs, 0), 0, 0.5f);
    set_axis(side(m.knees, 0), 0, -0.8f);
    set_axis(side(m.legs, 1), 0, -0.25f);
    set_axis(side(m.arms, 0), 2, 0.3f);
    set_axis(side(m.arms, 1), 2, -0.3f);
}

// Guns, staffs and bows share one two-handed aim.
void aim(AvatarModel& m, float phase, bool bow) {
    const float a = std::sin(phase * glm::pi<float>());
    turn(side(m.arms, 1), {1.4f - 0.12f * a, 0, 0});
    bend(side(m.elbows, 1), 0.12f);
    turn(side(m.arms, 0), {1.23f, 0.3f, 0.20f});
    bend(side(m.elbows, 0), bow ? 0.55f : 0.25f);
}

void guard(AvatarModel& m) {
    turn(side(m.arms, 0), {1.22f, -0.45f, -0.4f});
    bend(side(m.elbows, 0), 0.8f);
    bend(side(m.arms, 1), 0.7f);
    bend(side(m.knees, 0), -0.25f);
    bend(side(m.knees, 1), -0.25f);
    set_height(m.hips, height(m.hips) - 0.08f);
}

void roll(AvatarModel& m) {
    bend(m.torso, -0.9f);
    set_height(m.hips, height(m.hips) - 0.30f);
    bend(side(m.knees, 0), -1.25f);
    bend(side(m.knees, 1), -0.8f);
}

// The great astral blade rests low at the side instead of in guard.
void lower_blade(AvatarModel& m) {
    turn(m.socket, {-0.25f, 0, -0.20f});
    turn(side(m.arms, 1), {0.18f, 0, -0.28f});
    turn(side(m.elbows, 1), {0.12f, 0, 0});
}

} // namespace

namespace QNAvatar {

void animate(AvatarModel& m, float t, float motion, float phase, int combo, bool blocking, bool dodging,
             std::string_view weapon_id, bool air, bool heavy, bool combat_ready) {
    const bool oversized = weapon_id.substr(0, OVERSIZED_PREFIX.size()) == OVERSIZED_PREFIX;
    std::string alias = QNEconomy::visual_weapon(weapon_id);
    if (alias == "scythe") {
        alias = "mace";
    }
    const bool melee = alias == "sword" || alias == "axe" || alias == "mace";
    walk(m, t, motion);
    if (melee) {
        QNV102Combat::melee_pose(m, phase, combo, heavy, combat_ready, motion);
    }
    if (air) {
        airborne(m);
    }
    if (!melee && phase >= 0.0f) {
        aim(m, phase, alias == "bow");
    }
    if (blocking) {
        guard(m);
    }
    if (dodging) {
        roll(m);
    }
    if (alias == "red_staff") {
        QNV11Magic::pose(m, phase, t);
    }
    if (oversized && phase < 0.0f && !blocking && !dodging) {
        lower_blade(m);
    }
    turn(m.shield, {-0.45f, 0, 0});
    QNHumanoid::sync(m);
}

} // namespace QNAvatar

namespace QNHumanoid {

namespace {

// Shorter than this, a length or direction is taken as none.
constexpr float DEGENERATE = 1e-6f;
constexpr float NEAREST = 0.08f;
constexpr float SHORT_OF_STRAIGHT = 0.012f;

// The shortest-arc rotation taking unit direction from onto unit direction to; half a turn about any
// perpendicular axis when they are opposite.
glm::quat arc(const vec3& from, const vec3& to) {
    const float c = glm::dot(from, to);
    if (c < -1.0f + 1e-6f) {
        vec3 axis = glm::cross(vec3(1, 0, 0), from);
        if (glm::length(axis) < DEGENERATE) {
            axis = glm::cross(vec3(0, 1, 0), from);
        }
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    const vec3 axis = glm::cross(from, to);
    return glm::normalize(glm::quat(1.0f + c, axis.x, axis.y, axis.z));
}

// A world direction in the frame a node's local transform lives in (its parent's).
vec3 in_parent_frame(const Node3D& node, const vec3& world_dir) {
    const auto* parent = dynamic_cast<const Node3D*>(node.get_parent());
    if (parent == nullptr) {
        return world_dir;
    }
    return glm::normalize(glm::inverse(parent->global_transform().basis) * world_dir);
}

// Turns joint so that its child's rest offset points along the world direction.
void aim_joint(Node3D& joint, const vec3& child_offset, const vec3& world_dir) {
    joint.set_quaternion(arc(glm::normalize(child_offset), in_parent_frame(joint, world_dir)));
}

} // namespace

void solve_arm(AvatarModel& m, int index, const glm::vec3& target, const glm::vec3& pole) {
    if (index < 0 || index > 1 || !engine::finite(target) || !engine::finite(pole)) {
        return;
    }
    const size_t i = static_cast<size_t>(index);
    Node3D* upper = side(m.arms, i).get();
    Node3D* fore = side(m.elbows, i).get();
    Node3D* hand = side(m.hands, i).get();
    if (upper == nullptr || fore == nullptr || hand == nullptr) {
        return;
    }
    // Lengths as the arm stands in the world, so a scaled figure reaches its world target too.
    const vec3 shoulder = upper->global_position();
    const float a = glm::length(fore->global_position() - shoulder);
    const float b = glm::length(hand->global_position() - fore->global_position());
    const vec3 delta = target - shoulder;
    const float distance = glm::length(delta);
    // A target on the shoulder gives no line to reach along: the arm stays as it is.
    // An arm too short to straighten short of its length has no reach to solve either.
    if (distance < DEGENERATE || a < DEGENERATE || b < DEGENERATE || a + b - SHORT_OF_STRAIGHT <= 0.0f ||
        glm::length(fore->position()) < DEGENERATE || glm::length(hand->position()) < DEGENERATE) {
        return;
    }
    const vec3 axis = delta / distance;
    const float d = std::clamp(distance, std::min(NEAREST, a + b - SHORT_OF_STRAIGHT), a + b - SHORT_OF_STRAIGHT);
    vec3 bend_dir = pole - axis * glm::dot(pole, axis);
    if (glm::length(bend_dir) < DEGENERATE) {
        // Straight down, kept square to the reach so that the elbow stays an upper arm's length away.
        bend_dir = vec3(0, -1, 0) - axis * -axis.y;
        if (glm::length(bend_dir) < DEGENERATE) {
            bend_dir = vec3(0, 0, -1);
        }
    }
    bend_dir = glm::normalize(bend_dir);
    const float along = (a * a - b * b + d * d) / (2.0f * d);
    const float rise = std::sqrt(std::max(0.0f, a * a - along * along));
    const vec3 elbow = shoulder + axis * along + bend_dir * rise;
    aim_joint(*upper, fore->position(), glm::normalize(elbow - shoulder));
    const vec3 reachable = shoulder + axis * d;
    const vec3 forearm_dir = reachable - fore->global_position();
    if (glm::length(forearm_dir) < DEGENERATE) {
        return;
    }
    aim_joint(*fore, hand->position(), glm::normalize(forearm_dir));
}

} // namespace QNHumanoid
