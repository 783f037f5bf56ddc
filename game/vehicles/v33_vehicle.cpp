// QNV33Vehicle — the drivable body: its build, drive step, water rule and the box, wheel and bike builders.
#include "game/vehicles/v33_vehicle.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/scene_tree.h"
#include "engine/physics/shapes.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/visual.h"
#include "game/player/v48_visual.h"
#include "game/vehicles/v34_driving.h"
#include "game/vehicles/v37_physics.h"
#include "game/vehicles/v37_vehicles.h"
#include "game/world/v18_catalog.h"

namespace {

// Builds a drivable body and moves it one physics step at a time. A step turns stick and brake
// into a signed speed, turns the body, moves it by its kind's rule (the yacht over water, the
// others over ground with gravity and curbs), then lets contacts cut the speed before wheels, lean
// and pitch are drawn from it. The signed speed is the state these stages share, so their order
// matters. The model builders are static and fill a wheel list that the step later animates, and
// they can serve other builders without a body.
constexpr float BRAKE_RATE = 9.0f;
constexpr float BRAKE_EXTRA = 16.0f;
constexpr float THROTTLE_RATE = 4.8f;
constexpr float COAST_RATE = 3.0f;
constexpr float WALL_NORMAL_Y = 0.45f;
constexpr float WALL_KEEP = 0.3f;
constexpr float STEER_ANGLE = 0.42f;
constexpr float BIKE_LEAN = 0.17f;
constexpr float DEEP_ENOUGH = -0.4f;
// A bit mask, not a layer index; the same bit is in BODY_MASK, which is why slide contacts with
// creatures turn up at all.
constexpr uint32_t CREATURE_LAYER = 4;

// Moves value by at most the given amount and stops exactly on target, so speed cannot overshoot
// and oscillate. With 16.95, 17 and 0.08 it returns 17, not 17.03.
float toward(float value, float target, float most) {
    return value < target ? std::min(value + most, target) : std::max(value - most, target);
}

// One material shared by all glass boxes: changing it through one box changes the look of the
// rest. Culling is off so that panes show from inside the cabin too.
std::shared_ptr<engine::StandardMaterial> body_glass() {
    static const auto glass = [] {
        auto m = std::make_shared<engine::StandardMaterial>();
        m->albedo_color = engine::Color(0.58f, 0.78f, 0.84f, 0.22f);
        m->roughness = 0.18f;
        m->metallic = 0.2f;
        m->transparency = engine::Transparency::Alpha;
        m->cull_mode = engine::CullMode::Disabled;
        return m;
    }();
    return glass;
}

bool creature(const engine::CollisionObject3D* body) {
    return body != nullptr && (body->get_collision_layer() & CREATURE_LAYER) != 0;
}

} // namespace

// The kind must be set before the size lookup and build_model(), and model_root must exist before
// build_model() runs, since both are read there. The collider is raised by half its height so that
// the body's origin lies at its underside: a car 1.95 high gets its box centre at 0.975.
void QNV33Vehicle::build(const std::string& vehicle_id, const std::string& vehicle_kind, bool seated_driver) {
    id = vehicle_id;
    name = vehicle_id;
    kind = vehicle_kind;
    set_collision_layer(BODY_LAYER);
    set_collision_mask(BODY_MASK);
    floor_snap_length = SNAP;
    floor_max_angle = glm::radians(MAX_FLOOR_DEGREES);
    const glm::vec3 size = QNV33VehicleTables::size(kind);
    engine::Transform3D centre;
    centre.origin = {0.0f, size.y / 2.0f, 0.0f};
    add_shape(std::make_shared<engine::BoxShape3D>(size), centre);
    set_meta("dynamic_geometry", true);
    model_root = add_new<engine::Node3D>("DetailedVehicle");
    build_model();
    if (seated_driver && kind == "car") {
        QNV48Visual::driver(model_root.get(), 4);
    }
}

// Virtual, so a derived body can bring another model while build() keeps the same collider and
// layers; a replacement fills wheels itself if they are to turn.
void QNV33Vehicle::build_model() {
    model(kind, model_root.get(), wheels);
}

glm::vec3 QNV33Vehicle::seat() const {
    return QNV35Vehicle::seat_origin(kind);
}

float QNV33Vehicle::top_speed() const {
    if (kind == "yacht") {
        return 11.0f;
    }
    return kind == "bike" ? 18.0f : 17.0f;
}

// Expects input components within -1 to 1, as they scale the target speed and the turn directly.
// From rest at full throttle a car gains 4.8 per second and reaches 17 after about 3.5 seconds.
void QNV33Vehicle::drive(glm::vec2 input, bool brake, float dt) {
    phase += dt;
    // Taken before throttle, brake and contacts change the speed, so a creature is hit with the
    // speed the vehicle brought into the step.
    const float impact = std::abs(speed);
    const float throttle = -input.y;
    const float target = throttle >= 0.0f ? throttle * top_speed() : throttle * REVERSE;
    const float rate = brake ? BRAKE_RATE : (std::abs(throttle) > 0.05f ? THROTTLE_RATE : COAST_RATE);
    speed = toward(speed, target, rate * dt);
    // Braking acts on top of the first change. With the stick released the two rates add up to 25
    // per second; with full throttle held below top speed the net loss is still 16 - 9 = 7 per
    // second.
    if (brake) {
        speed = toward(speed, 0.0f, BRAKE_EXTRA * dt);
    }
    const float k = kind == "yacht" ? -0.65f : -1.6f;
    glm::vec3 turn = rotation();
    // Steering fades with speed: none at standstill, half at 2, full from 4 upwards. The signed
    // clamp also reverses the turn when the vehicle rolls backwards.
    turn.y += input.x * dt * k * std::clamp(speed / 4.0f, -1.0f, 1.0f);
    set_rotation(turn);
    const glm::vec3 forward = -global_transform().basis[2];
    // The heading is read after the turn, so the new direction counts in this step. It is
    // flattened and normalized first, so the horizontal velocity has exactly the length of speed.
    const glm::vec3 horizontal = glm::normalize(glm::vec3(forward.x, 0.0f, forward.z)) * speed;
    if (kind == "yacht") {
        velocity = horizontal;
        // The yacht tests where it would be after this step and stops dead before entering
        // forbidden water, so it stays where the rule still holds.
        if (!water_ok(global_position() + horizontal * dt, get_tree())) {
            speed = 0.0f;
            velocity = glm::vec3(0.0f);
        }
        move_and_slide();
        // Sliding along a contact can change the height, so it is put back to the fixed water
        // level after each move.
        glm::vec3 p = global_position();
        p.y = QNV37Vehicles::YACHT_Y;
        set_global_position(p);
    } else {
        // On the floor a small constant downward speed keeps the body pressed to the ground; in
        // the air gravity builds up from the last vertical speed.
        const float vertical = is_on_floor() ? -1.0f : velocity.y - GRAVITY * dt;
        velocity = {horizontal.x, vertical, horizontal.z};
        // A successful curb step has already carried the body through this step's horizontal
        // motion, so only a downward settling move follows. Moving with the horizontal velocity
        // too would cover the distance twice. That velocity is restored afterwards for whoever
        // reads it.
        if (QNV34Driving::step(*this, horizontal * dt)) {
            velocity = {0.0f, -1.0f, 0.0f};
            move_and_slide();
            velocity = {horizontal.x, velocity.y, horizontal.z};
        } else {
            move_and_slide();
        }
    }
    hit_contacts(impact);
    turn_wheels(input.x, dt);
    if (kind == "bike") {
        lean(input.x, dt);
    }
    QNV34Driving::visual(*this, dt);
}

// Runs straight after the move, while its slide contacts are current. Creatures take the impact
// here only offline.
void QNV33Vehicle::hit_contacts(float impact) {
    for (int i = 0; i < get_slide_collision_count(); ++i) {
        const engine::KinematicCollision contact = get_slide_collision(i);
        engine::CollisionObject3D* other = contact.collider.get();
        if (creature(other) && !QNV34Driving::online(*this)) {
            QNV37Physics::impact_offline(*other, impact);
        }
        // A normal this close to horizontal is a wall, not ground. Returning at once makes several
        // wall contacts in one step cost speed only once: 10 becomes 3, not 0.9.
        if (std::abs(contact.normal.y) < WALL_NORMAL_Y) {
            speed *= WALL_KEEP;
            return;
        }
    }
}

// The roll angle is distance over radius: 3.5 per second for 0.1 seconds is 0.35, one radian. It
// is negated because forward is -z. Rear wheels get a zero steering angle.
void QNV33Vehicle::turn_wheels(float steer, float dt) {
    wheel_angle += speed * dt / WHEEL_RADIUS;
    for (const QNV35Vehicle::Wheel& w : wheels) {
        if (engine::Node3D* spin = w.spin.get()) {
            spin->set_rotation({-wheel_angle, 0.0f, 0.0f});
        }
        if (engine::Node3D* steer_node = w.steer.get()) {
            steer_node->set_rotation({0.0f, w.front ? -steer * STEER_ANGLE : 0.0f, 0.0f});
        }
    }
}

// Eases towards the wanted lean by an exponential share, so the result hardly depends on the step
// length; at 1/60 second it closes about 14 percent of the gap. At speed 9 and full steer the goal
// is half of BIKE_LEAN, 0.085. Just the z angle is changed, leaving x to the pitch set by
// QNV34Driving::visual.
void QNV33Vehicle::lean(float steer, float dt) {
    engine::Node3D* root = model_root.get();
    if (root == nullptr) {
        return;
    }
    glm::vec3 turn = root->rotation();
    const float wanted = steer * std::clamp(std::abs(speed) / 18.0f, 0.0f, 1.0f) * BIKE_LEAN;
    turn.z += (wanted - turn.z) * (1.0f - std::exp(-9.0f * dt));
    root->set_rotation(turn);
}

bool QNV33Vehicle::water_ok(const glm::vec3& p, engine::SceneTree* tree) {
    return water_ok(p, [tree](float x, float z) { return QNV18Catalog::ground(tree, 4, x, z).y; });
}

bool QNV33Vehicle::water_ok(const glm::vec3& p, const Ground& ground) {
    // The limits lie inside the sea's edges, by 2 in x (135 to 315) and by 4 in z (274 to 530).
    // Keep them in step with the sea constants when those move.
    if (p.x < 137.0f || p.x > 313.0f || p.z < 278.0f || p.z > QNV37Vehicles::SEA_MAX - 4.0) {
        return false;
    }
    // The offsets are half the yacht's 2.9 by 7.5 size. Points beyond z 314 count as deep without
    // asking for the ground: at z 316 the pair at 312.25 is tested and the pair at 319.75 is not.
    for (const float dx : {-1.45f, 1.45f}) {
        for (const float dz : {-3.75f, 3.75f}) {
            const float x = p.x + dx, z = p.z + dz;
            if (z <= 314.0f && ground(x, z) > DEEP_ENOUGH) {
                return false;
            }
        }
    }
    return true;
}

void QNV33Vehicle::model(const std::string& type, engine::Node3D* n, std::vector<QNV35Vehicle::Wheel>& out) {
    if (type == "car") {
        QNV35Vehicle::car(n, out);
    } else if (type == "bike") {
        bike(n, out);
    } else {
        QNV37Vehicles::yacht(n);
    }
}

engine::MeshInstance3D* QNV33Vehicle::b(engine::Node* n, const glm::vec3& p, const glm::vec3& s, std::string_view c,
                                        const std::string& mat, bool col) {
    engine::MeshInstance3D* box = QNV14Materials::box(n, p, s, mat, engine::Color::hex(c), col);
    if (box != nullptr && mat == "glass") {
        box->material_override = body_glass();
    }
    return box;
}

// Steering turns the outer node about y and rolling turns the inner one about x, so the two
// rotations never mix in one set of angles.
void QNV33Vehicle::wheel(engine::Node3D* n, const glm::vec3& p, float r, std::vector<QNV35Vehicle::Wheel>& out,
                         bool front) {
    if (n == nullptr) {
        return;
    }
    auto* steer = n->add_new<engine::Node3D>("Steer");
    steer->set_position(p);
    auto* spin = steer->add_new<engine::Node3D>("Spin");
    // The cylinders are laid on their side by a quarter turn about z, which puts their axis along
    // the axle.
    const auto along_x = [](engine::MeshInstance3D* m) { m->set_rotation({0.0f, 0.0f, glm::half_pi<float>()}); };
    along_x(QNVisual::mesh(spin, "cylinder", {}, {2.0f * r, 0.23f, 2.0f * r}, engine::Color::hex("16181b")));
    // The rims reach from 0.11 to 0.14 on each side, just past the tyre's half width of 0.115, so
    // they are not buried in it. Six spokes, 60 degrees apart, make the rolling visible.
    for (const float side : {-1.0f, 1.0f}) {
        const glm::vec3 hub(0.125f * side, 0.0f, 0.0f);
        along_x(QNVisual::mesh(spin, "cylinder", hub, {1.2f * r, 0.03f, 1.2f * r}, engine::Color::hex("aeb4ba")));
        for (int i = 0; i < 6; ++i) {
            const float a = glm::two_pi<float>() * static_cast<float>(i) / 6.0f;
            const glm::vec3 tip = hub + glm::vec3(0.0f, std::sin(a), std::cos(a)) * (0.56f * r);
            QNVisual::segment(spin, hub, tip, 0.03f, engine::Color::hex("d3d7db"));
        }
    }
    out.push_back({steer, spin, front});
}

// Wheel centres sit at their radius, 0.34, so the tyres touch y = 0. The rear wheel centre and the
// handlebar at y 1.20, z -0.20 are repeated as BIKE_PIVOT and BIKE_GRIP in the driving code; move
// them together, or the wheelie pivot and the rider's hands drift off the model.
void QNV33Vehicle::bike(engine::Node3D* n, std::vector<QNV35Vehicle::Wheel>& out) {
    if (n == nullptr) {
        return;
    }
    const engine::Color frame = engine::Color::hex("1c2127");
    const engine::Color chrome = engine::Color::hex("b9c0c6");
    wheel(n, {0.0f, 0.34f, -0.85f}, 0.34f, out, true);
    wheel(n, {0.0f, 0.34f, 0.85f}, 0.34f, out, false);
    for (const float side : {-1.0f, 1.0f}) {
        QNVisual::segment(n, {0.09f * side, 0.34f, -0.85f}, {0.09f * side, 1.16f, -0.20f}, 0.05f, chrome);
        QNVisual::segment(n, {0.09f * side, 0.34f, 0.85f}, {0.09f * side, 0.62f, 0.10f}, 0.05f, frame);
    }
    QNVisual::ball(n, {0.0f, 0.99f, -0.22f}, {0.40f, 0.28f, 0.62f}, engine::Color::hex("b3262b"));
    b(n, {0.0f, 0.99f, 0.38f}, {0.30f, 0.09f, 0.50f}, "191b1e", "linen");
    b(n, {0.0f, 0.61f, 0.0f}, {0.34f, 0.32f, 0.46f}, "4a5058", "paint");
    for (int i = 0; i < 4; ++i) {
        b(n, {0.0f, 0.50f + 0.06f * static_cast<float>(i), -0.24f}, {0.40f, 0.02f, 0.06f}, "7b838c", "paint");
    }
    QNVisual::segment(n, {0.20f, 0.52f, 0.10f}, {0.22f, 0.62f, 0.92f}, 0.08f, chrome);
    QNVisual::segment(n, {-0.415f, 1.20f, -0.20f}, {0.415f, 1.20f, -0.20f}, 0.035f, frame);
    for (const float side : {-1.0f, 1.0f}) {
        QNVisual::segment(n, {0.33f * side, 1.20f, -0.20f}, {0.36f * side, 1.36f, -0.22f}, 0.02f, frame);
        b(n, {0.37f * side, 1.39f, -0.22f}, {0.10f, 0.06f, 0.02f}, "9fb8c2", "glass");
    }
    b(n, {0.0f, 1.02f, -0.75f}, {0.16f, 0.12f, 0.06f}, "f4f1d8", "paint");
    b(n, {0.0f, 0.92f, 0.91f}, {0.14f, 0.06f, 0.04f}, "c2181b", "paint");
}
