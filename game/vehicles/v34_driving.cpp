// QNV34Driving — curbs, wheelies, pitch and remote riders.
#include "game/vehicles/v34_driving.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/physics_space.h"
#include "engine/physics/static_body_3d.h"
#include "game/online/v34_trade_standin.h"
#include "game/player/avatar.h"
#include "game/player/player.h"
#include "game/vehicles/v33_present.h"
#include "game/vehicles/v33_vehicle.h"
#include "game/vehicles/v35_vehicle.h"
#include "game/vehicles/v37_vehicles.h"
#include "game/vehicles/v41_facing.h"
#include "game/world/world.h"

namespace QNV34Driving {
namespace {

// Lets a ground vehicle climb curbs, tilts its model to the ground and seats riders on it. The
// curb step runs before the body's own move and shifts the body only after all its probes succeed.
// The visual pass runs after the move, reads the ground under both ends and also counts down the
// wheelie timers that a request starts. Rider poses are built on the model's frame rather than the
// body's, so they follow pitch, lean and wheelie.
constexpr float SUPPORT_PROBE = 0.16f;
constexpr float SUPPORT_NORMAL = 0.68f;
constexpr float FACE_NORMAL = 0.65f;
constexpr float HEADROOM = 0.02f;
constexpr float LANDING_PROBE = 0.12f;
constexpr float LEAST_RISE = 0.025f;
constexpr float EDGE_INSET = 0.05f;
constexpr float PROBE_DROP = 2.5f;
constexpr float PROBE_HEIGHT = 0.8f;
constexpr uint32_t WORLD = 1;
constexpr uint32_t VEHICLES = 8;
constexpr const char* FLOORS = "v11_floors";
// The rear wheel's centre in bike model coordinates, which a wheelie turns about.
const glm::vec3 BIKE_PIVOT{0.0f, 0.34f, 0.85f};
const glm::vec3 BIKE_GRIP{0.35f, 1.20f, -0.20f};

// Looks at the node itself and then at each ancestor, so one mark on a building's root covers all
// colliders below it.
bool marked_floors(const engine::Node* n) {
    for (; n != nullptr; n = n->get_parent()) {
        if (n->has_meta(FLOORS)) {
            return true;
        }
    }
    return false;
}

// A curb: a static face of the world, not a vehicle or a multi-storey building, steep enough.
bool climbable(const engine::KinematicCollision& contact) {
    // The cast yields null for a missing collider and for moving bodies, so neither can be
    // climbed. The normal limit leaves gentler slopes to the ordinary move.
    const auto* body = dynamic_cast<const engine::StaticBody3D*>(contact.collider.get());
    return body != nullptr && (body->get_collision_layer() & VEHICLES) == 0 && !marked_floors(body) &&
           contact.normal.y <= FACE_NORMAL;
}

// The ground the body lands on, read by a ray straight down just past the landing contact along the motion.
// The swept box meets a curb's edge over only one step's overlap, where the sweep's normal is the rounded
// edge's rather than the top's, so the top is read where it lies under the body's leading edge.
std::optional<engine::RayHit> ground_beyond(QNV33Vehicle& v, const glm::vec3& contact, const glm::vec3& motion,
                                            float top, float h) {
    engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(v);
    if (space == nullptr) {
        return std::nullopt;
    }
    // Needs some horizontal motion, since a zero vector cannot be normalized. step() turns away
    // motion shorter than 0.001 before coming here.
    const glm::vec3 ahead = glm::normalize(glm::vec3(motion.x, 0.0f, motion.z)) * EDGE_INSET;
    const glm::vec3 from{contact.x + ahead.x, top, contact.z + ahead.z};
    // The vehicle itself is excluded, or the ray could hit its own box. The ray starts h +
    // HEADROOM above the old height and is h + LANDING_PROBE long, so it ends 0.10 below that
    // height.
    const engine::RayHit hit =
        space->intersect_ray(from, from - glm::vec3(0.0f, h + LANDING_PROBE, 0.0f), v.get_collision_mask(), {&v});
    return hit ? std::optional<engine::RayHit>(hit) : std::nullopt;
}

engine::Transform3D moved(engine::Transform3D t, const glm::vec3& by) {
    t.origin += by;
    return t;
}

// Only the world layer is asked, so creatures and other vehicles do not tilt the model. Without a
// hit the body's own height is returned; when both ends miss, the two heights are equal and the
// pitch is level.
float probe_height(QNV33Vehicle& v, const glm::vec3& local) {
    const glm::vec3 from = v.global_transform().xform(local);
    if (engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(v)) {
        if (const engine::RayHit hit =
                space->intersect_ray(from, from - glm::vec3(0.0f, PROBE_DROP, 0.0f), WORLD, {&v})) {
            return hit.position.y;
        }
    }
    return v.global_position().y;
}

QNV33Vehicle* ridden(QNPlayer& p) {
    const QNWorld* w = QNWorld::of(p);
    auto* manager = w != nullptr ? dynamic_cast<QNV33Present*>(w->v33_present.get()) : nullptr;
    return manager != nullptr ? manager->ridden() : nullptr;
}

} // namespace

// The floor flag comes from the last move; the short downward probe also accepts a body that has
// just lost contact by a small gap, provided the surface below is flat enough.
bool supported(QNV33Vehicle& v) {
    if (v.is_on_floor()) {
        return true;
    }
    engine::KinematicCollision below;
    return v.test_move(v.global_transform(), {0.0f, -SUPPORT_PROBE, 0.0f}, &below) && below.normal.y > SUPPORT_NORMAL;
}

// Tries the climb as up, forward and down, using test moves that leave the body in place. Any
// refusal returns false with the body untouched, and the caller then makes its ordinary move.
bool step(QNV33Vehicle& v, const glm::vec3& motion) {
    if (v.kind == "yacht" || glm::length(motion) < 0.001f || !supported(v)) {
        return false;
    }
    const engine::Transform3D at = v.global_transform();
    engine::KinematicCollision face;
    if (!v.test_move(at, motion, &face) || !climbable(face)) {
        return false;
    }
    const float h = v.kind == "bike" ? BIKE_STEP : CAR_STEP;
    const glm::vec3 lift(0.0f, h + HEADROOM, 0.0f);
    // Something overhead blocks the lift, so the curb stays an obstacle.
    if (v.test_move(at, lift)) {
        return false;
    }
    const engine::Transform3D raised = moved(at, lift);
    // Still blocked at the raised height means the obstacle is taller than a permitted step, a
    // wall rather than a curb.
    if (v.test_move(raised, motion)) {
        return false;
    }
    const engine::Transform3D over = moved(raised, motion);
    engine::KinematicCollision landing;
    if (!v.test_move(over, {0.0f, -(h + LANDING_PROBE), 0.0f}, &landing)) {
        return false;
    }
    const std::optional<engine::RayHit> ground = ground_beyond(v, landing.position, motion, over.origin.y, h);
    // The top must be no steeper than the body's floor limit, a normal y of about 0.79 for 38
    // degrees; otherwise the body would be set on a slope it cannot stand on.
    if (!ground || ground->normal.y < std::cos(glm::radians(QNV33Vehicle::MAX_FLOOR_DEGREES))) {
        return false;
    }
    engine::Transform3D landed = over;
    // The margin leaves a thin gap above the surface, so the body does not start its next move in
    // contact overlap.
    landed.origin.y = ground->position.y + v.safe_margin;
    const float rise = landed.origin.y - at.origin.y;
    // Rises under 0.025 are left to the ordinary move, which also rules out landing level or
    // lower. The upper bound allows the same amount over the step height.
    if (rise < LEAST_RISE || rise > h + LEAST_RISE) {
        return false;
    }
    v.set_global_transform(landed);
    return true;
}

// A node outside the tree, or a tree without a network node, counts as offline.
bool online(const engine::Node& n) {
    const engine::SceneTree* tree = n.get_tree();
    const auto* net = tree != nullptr ? tree->find<V7Network>() : nullptr;
    return net != nullptr && net->active();
}

// The speed is signed, so reversing never qualifies. Both timers start together, and the wheelie
// begins locally without waiting for an answer; online the request is sent as well.
bool request(QNPlayer& p) {
    QNV33Vehicle* v = ridden(p);
    if (v == nullptr || v->kind != "bike" || v->speed < WHEELIE_SPEED || !supported(*v) || v->wheelie_cooldown > 0.0f) {
        return false;
    }
    v->wheelie_left = WHEELIE_TIME;
    v->wheelie_cooldown = WHEELIE_COOLDOWN;
    if (online(p)) {
        p.get_tree()->service<V34Trade>().request("wheelie");
    }
    return true;
}

void visual(QNV33Vehicle& v, float dt) {
    engine::Node3D* root = v.model_root.get();
    if (v.kind == "yacht" || root == nullptr) {
        return;
    }
    // The timers run down here and nowhere else in this code, so a bike whose visual pass is
    // skipped keeps its wheelie and cooldown frozen.
    v.wheelie_left = std::max(0.0f, v.wheelie_left - dt);
    v.wheelie_cooldown = std::max(0.0f, v.wheelie_cooldown - dt);
    const float l = v.kind == "bike" ? 0.85f : 1.48f;
    const float front = probe_height(v, {0.0f, PROBE_HEIGHT, -l});
    const float rear = probe_height(v, {0.0f, PROBE_HEIGHT, l});
    // The pitch is the height difference over the distance between the probes. For a car with its
    // front 0.3 higher, atan(0.3 / 2.96) is about 0.10 radians, if PITCH_LIMIT allows it.
    const float terrain = std::clamp(std::atan2(front - rear, 2.0f * l), -PITCH_LIMIT, PITCH_LIMIT);
    // The sine starts at 0 with the full time left, peaks at WHEELIE_LIFT halfway and returns to
    // 0, so the front wheel rises and lands smoothly. It is added after the terrain clamp and may
    // go beyond PITCH_LIMIT.
    const float lift =
        v.kind == "bike"
            ? std::sin(std::clamp(v.wheelie_left / WHEELIE_TIME, 0.0f, 1.0f) * glm::pi<float>()) * WHEELIE_LIFT
            : 0.0f;
    v.visual_pitch += (terrain + lift - v.visual_pitch) * (1.0f - std::exp(-16.0f * dt));
    glm::vec3 turn = root->rotation();
    turn.x = v.visual_pitch;
    root->set_rotation(turn);
    const glm::vec3 pivot = v.kind == "bike" ? BIKE_PIVOT : glm::vec3(0.0f);
    // Shifts the model so that the pivot maps onto itself after the rotation; otherwise a wheelie
    // would swing the rear wheel through the ground. It must follow set_rotation(), whose new
    // basis it reads. For a car the shift is zero.
    root->set_position(pivot - root->basis() * pivot);
}

// The general seated pose comes first and the hips, legs and arms are then adjusted for the bike;
// the final sync comes after all of them.
void bike_pose(AvatarModel& m, engine::Node3D& node, QNV33Vehicle& v, bool grips) {
    engine::Node3D* frame = v.model_root.get();
    if (frame == nullptr) {
        return;
    }
    node.set_global_position(frame->global_transform().xform(v.seat()));
    QNV41Facing::seated(m, *frame);
    QNV35Vehicle::sit(m, 0.0f, -1.28f, 0.0f);
    if (engine::Node3D* hips = m.hips.get()) {
        hips->set_position({hips->position().x, 0.62f, hips->position().z});
    }
    if (engine::Node3D* shield = m.shield.get()) {
        shield->hide();
    }
    // The legs are splayed by mirrored angles to straddle the frame, and the size check tolerates
    // a model with fewer than two.
    for (size_t side = 0; side < m.legs.size() && side < 2; ++side) {
        if (engine::Node3D* leg = m.legs[side].get()) {
            leg->set_rotation({0.93f, 0.0f, side == 0 ? -0.16f : 0.16f});
        }
    }
    // Without grips the arms are left as they are, which keeps them free for aiming or attacking.
    // The sideways vector comes from the frame, so it leans with the bike.
    if (grips) {
        const glm::vec3 x_axis = glm::normalize(frame->global_transform().basis[0]);
        for (int side = 0; side < 2; ++side) {
            const glm::vec3 grip{side == 0 ? -BIKE_GRIP.x : BIKE_GRIP.x, BIKE_GRIP.y, BIKE_GRIP.z};
            QNHumanoid::solve_arm(m, side, frame->global_transform().xform(grip), side == 0 ? -x_axis : x_axis);
        }
    }
    QNHumanoid::sync(m);
}

void remote_rider(QNOnline::RemoteRecord& r, QNV33Vehicle& v, int seat_index) {
    engine::Node3D* node = r.node.get();
    engine::Node3D* frame = v.model_root.get();
    if (node == nullptr || frame == nullptr) {
        return;
    }
    // The passenger test comes before the kind, so seats 1 to 3 get the passenger pose on any
    // vehicle. Every other index is posed as the driver.
    if (seat_index >= 1 && seat_index <= 3) {
        QNV35Vehicle::passenger_pose(r.model, *node, *frame, seat_index);
    } else if (v.kind == "car") {
        QNV35Vehicle::pose(r.model, *node, *frame);
    } else if (v.kind == "yacht") {
        QNV37Vehicles::pose(r.model, *node, *frame);
    } else {
        bike_pose(r.model, *node, v, !r.aiming && !r.attacking);
    }
}

} // namespace QNV34Driving
