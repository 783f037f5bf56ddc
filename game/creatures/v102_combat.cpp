// QNV102Combat — the swing curves, the bow string and the trail.
#include "game/creatures/v102_combat.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/task.h"
#include "engine/scene3d/transform.h"
#include "game/geometry/visual.h"
#include "game/world/world.h"

namespace QNV102Combat {

namespace {

using engine::Node3D;
using glm::vec3;

// Arm angles in radians. Each swing starts from this pose and returns to it, so swings join
// without a jump.
constexpr vec3 GUARD{0.70f, 0.0f, -0.10f};
constexpr float ELBOW_READY = 0.54f;
constexpr float ELBOW_RELAXED = 0.48f;
constexpr float STRING_TIP = 0.64f;
constexpr float STRING_Z = 0.06f;
constexpr float STRING_THICKNESS = 0.009f;
constexpr float DRAW_LENGTH = 0.38f;
constexpr float TRAIL_RADIUS = 0.028f;
constexpr float TRAIL_GLOW = 0.45f;
constexpr float TRAIL_ALPHA = 0.48f;

// Three arm poses as Euler angles in radians; turn is the sign of the torso's twist.
struct Swing {
    vec3 wind_up;
    vec3 hit;
    vec3 follow;
    float turn;
};

constexpr Swing HEAVY{{2.65f, -0.10f, -0.25f}, {-0.18f, 0.05f, -0.12f}, {0.10f, 0.10f, 0.08f}, 1.0f};
// One entry per combo step. The second swings from the other side, hence its negative turn.
constexpr std::array<Swing, 3> COMBO{{
    {{0.50f, -0.75f, -1.10f}, {-0.18f, 0.06f, -0.10f}, {1.05f, 0.90f, 1.15f}, 1.0f},
    {{1.18f, 0.80f, 1.10f}, {-0.18f, -0.10f, 0.08f}, {0.35f, -0.85f, -1.0f}, -1.0f},
    {{0.35f, -1.25f, -0.8f}, {-0.18f, 0.0f, -0.30f}, {0.35f, 1.2f, 0.65f}, 1.0f},
}};

// A model with fewer parts gives null here, and set_rotation() ignores null, so incomplete avatars
// can still be posed.
Node3D* side(const std::vector<engine::NodeRef<Node3D>>& pair, size_t i) {
    return i < pair.size() ? pair[i].get() : nullptr;
}

void set_rotation(Node3D* n, const vec3& euler) {
    if (n != nullptr) {
        n->set_rotation(euler);
    }
}

float smoothstep(float t) {
    // The clamp also covers a phase beyond 1, which then holds the end pose.
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The key poses and the share of the way between them at the phase; tested from the last segment back.
void segment(const Swing& s, float phase, float impact, vec3& from, vec3& to, float& t) {
    // Each segment starts at the pose where the one before it ends, so the arm never jumps. The
    // divisions need 0 < WIND_UP_END < impact < RETURN < 1; a new impact phase must stay between
    // the two constants.
    if (phase >= RETURN) {
        from = s.follow;
        to = GUARD;
        t = (phase - RETURN) / (1.0f - RETURN);
    } else if (phase >= impact) {
        from = s.hit;
        to = s.follow;
        t = (phase - impact) / (RETURN - impact);
    } else if (phase >= WIND_UP_END) {
        from = s.wind_up;
        to = s.hit;
        t = (phase - WIND_UP_END) / (impact - WIND_UP_END);
    } else {
        from = GUARD;
        to = s.wind_up;
        t = phase / WIND_UP_END;
    }
}

// The ref is taken by value because the coroutine outlives its caller's scope, and it is read only
// after the wait, since the node may have been freed by then.
engine::Task<void> free_after(engine::SceneTree& tree, engine::NodeRef<engine::Node> node, double seconds) {
    co_await engine::seconds(tree, seconds);
    if (engine::Node* alive = node.get()) {
        alive->queue_free();
    }
}

// The shortest-arc turn from the up axis onto the unit direction.
glm::quat up_onto(const vec3& d) {
    const vec3 up(0, 1, 0);
    const float c = glm::dot(up, d);
    // Straight down, the cross product vanishes and gives no axis, so a half turn about x is used
    // instead.
    if (c < -0.9999f) {
        return glm::angleAxis(glm::pi<float>(), vec3(1, 0, 0));
    }
    const vec3 axis = glm::cross(up, d);
    // Adding 1 to the cosine and normalising gives the half-angle quaternion without trigonometry.
    // For d along +x, c is 0 and the axis is (0, 0, -1), which makes a turn of -90 degrees about
    // z.
    return glm::normalize(glm::quat(1.0f + c, axis.x, axis.y, axis.z));
}

} // namespace

float impact_phase(bool heavy, bool bow) {
    // For a bow the heavy flag makes no difference.
    if (bow) {
        return 0.64f;
    }
    return heavy ? 0.56f : 0.50f;
}

void melee_pose(AvatarModel& m, float phase, int combo, bool heavy, bool ready, float motion) {
    set_rotation(m.socket.get(), GRIP);
    Node3D* hand = side(m.hands, 1);
    Node3D* arm = side(m.arms, 1);
    Node3D* elbow = side(m.elbows, 1);
    Node3D* torso = m.torso.get();
    // The rest pose is written on every call, before any swing, so nothing of the last swing
    // lingers in the hand, arm or elbow when it ends or is broken off.
    set_rotation(hand, vec3(0));
    set_rotation(arm, GUARD + vec3(std::sin(3.0f * motion) * 0.06f, 0, 0));
    set_rotation(elbow, {ready ? ELBOW_READY : ELBOW_RELAXED, 0, 0});
    if (torso != nullptr) {
        torso->set_position({torso->position().x, torso->position().y, 0.0f});
    }
    // A negative phase means no swing is running, and the rest pose stands.
    if (phase < 0.0f) {
        return;
    }
    // A combo step out of range takes the nearest entry, so 5 plays the third swing. A heavy blow
    // ignores the step.
    const Swing& swing = heavy ? HEAVY : COMBO[static_cast<size_t>(std::clamp(combo, 0, 2))];
    vec3 from;
    vec3 to;
    float t = 0.0f;
    segment(swing, phase, impact_phase(heavy), from, to, t);
    if (arm != nullptr) {
        // The blend runs between quaternions, so the arm sweeps along one arc instead of each
        // angle moving by itself.
        arm->set_quaternion(glm::slerp(engine::quat_from_euler(from), engine::quat_from_euler(to), smoothstep(t)));
    }
    const float p = std::clamp(phase, 0.0f, 1.0f);
    // The wave is 0 at phases 0 and 1 and peaks halfway, so the torso's lunge and the hand's roll
    // begin and end at rest.
    const float wave = std::sin(glm::pi<float>() * phase);
    set_rotation(elbow, {ELBOW_RELAXED - 0.28f * std::sin(glm::pi<float>() * p), 0, 0});
    if (torso != nullptr) {
        vec3 r = torso->rotation();
        // The twist first winds back, then carries through: for turn 1 it is about -0.14 at phase
        // 0.25, crosses zero near 0.44 and reaches about 0.24 at 0.75.
        r.y = swing.turn * (-0.48f + 1.1f * phase) * wave;
        if (heavy) {
            r.x = -0.24f * wave;
        }
        torso->set_rotation(r);
        torso->set_position({torso->position().x, torso->position().y, -0.26f * wave});
    }
    const float roll = 0.18f * wave;
    set_rotation(hand, {0, 0, !heavy && combo == 1 ? -roll : roll});
}

void bow_draw(AvatarModel& m, float amount) {
    // The string is drawn as two halves meeting at the nock; a model without exactly two has no
    // bow to draw.
    if (m.bow_strings.size() != 2) {
        return;
    }
    // The nock slides back along z from 0.06 at rest to 0.25 at half draw and 0.44 at full draw.
    const vec3 nock(0, 0, STRING_Z + DRAW_LENGTH * std::clamp(amount, 0.0f, 1.0f));
    const std::array<vec3, 2> tips{vec3(0, -STRING_TIP, STRING_Z), vec3(0, STRING_TIP, STRING_Z)};
    for (size_t i = 0; i < 2; ++i) {
        engine::MeshInstance3D* string = m.bow_strings[i].get();
        if (string == nullptr) {
            continue;
        }
        const vec3 delta = nock - tips[i];
        const float length = glm::length(delta);
        // Each half is centred between its tip and the nock, turned along that line and stretched
        // to its length, which grows from 0.64 at rest to about 0.74 at full draw. Using the
        // length as the y scale relies on a mesh one unit high.
        string->set_position((tips[i] + nock) * 0.5f);
        if (length > 1e-6f) {
            string->set_quaternion(up_onto(delta / length));
        }
        string->set_scale({STRING_THICKNESS, length, STRING_THICKNESS});
    }
    if (Node3D* arrow = m.bow_arrow.get()) {
        const vec3 p = arrow->position();
        // The arrow moves back by the draw alone, from 0 to 0.38, and keeps its x and y.
        arrow->set_position({p.x, p.y, nock.z - STRING_Z});
    }
}

engine::MeshInstance3D* trail(QNWorld* w, const glm::vec3& from, const glm::vec3& to) {
    // The negated test turns away short strokes and also a length that is not a number.
    if (w == nullptr || !(glm::length(to - from) >= TRAIL_MIN)) {
        return nullptr;
    }
    Node3D* zone = w->zone.get();
    if (zone == nullptr) {
        return nullptr;
    }
    engine::MeshInstance3D* segment =
        QNVisual::segment(zone, from, to, TRAIL_RADIUS, engine::Color::hex("d6f4eb"), false);
    segment->name = "BladeTrail";
    segment->material_override = QNVisual::mat(engine::Color::hex("d6f4eb"), TRAIL_GLOW, TRAIL_ALPHA);
    segment->cast_shadow = engine::ShadowCasting::Off;
    if (engine::SceneTree* tree = segment->get_tree()) {
        // The trail removes itself after TRAIL_SECONDS, so the returned pointer is good only for a
        // short while and should not be kept.
        engine::spawn(*tree, segment, free_after(*tree, engine::NodeRef<engine::Node>(segment), TRAIL_SECONDS));
    } else {
        segment->queue_free();
    }
    return segment;
}

} // namespace QNV102Combat
