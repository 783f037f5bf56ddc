// QNV28Train — the steam train's loop, pose and body.
#include "game/districts/v28_train.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "engine/image/color.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/geometry/v31_lod.h"
#include "game/geometry/visual.h"

namespace QNV28Train {

namespace {
// Turns a clock time into the steam train's place on a closed ellipse and draws the train there.
// The ellipse is sampled into a polyline with arc lengths, point() interpolates along it, and
// pose() maps the clock to a stand at distance 0 followed by one lap. body() builds the parts, and
// tick() finds hubs and puffs again by node name, so names and counts must agree between the two.
// No motion is stored between ticks.
constexpr double RADIUS_X = 170.0;
constexpr double RADIUS_Z = 24.0;
constexpr double CENTRE_Z = 110.0;
constexpr double RAIL_Y = 1.4;
constexpr double LOOK_AHEAD = 0.35;
// Converts distance run into hub roll, so it has to match the 0.65 wheel radius and axle height
// written out in body().
constexpr double DRIVING_RADIUS = 0.65;
constexpr int PUFFS = 12;
constexpr std::array<float, 3> DRIVING_Z{-5.4f, -3.8f, -2.2f};
constexpr std::array<float, 4> CARRIAGE_WHEEL_Z{1.2f, 3.0f, 4.7f, 6.5f};

const engine::Color IRON = engine::Color::hex("23262b");
const engine::Color BOILER = engine::Color::hex("2f3d35");
const engine::Color BRASS = engine::Color::hex("c9a248");
const engine::Color MAROON = engine::Color::hex("6b2a24");
const engine::Color ROOF = engine::Color::hex("3a3532");
const engine::Color STEAM = engine::Color::hex("e8ebee");

// Starting at -pi/2 puts distance 0 at (0, 1.4, 86), with the train setting off toward +x. Equal
// angle steps give unequal segments, about 8.3 long on the flat sides and 1.2 at the ends, so an
// even speed needs the arc lengths, not the point index.
Route sample() {
    Route r;
    for (int i = 0; i <= ROUTE_SEGMENTS; ++i) {
        const double a = -M_PI / 2.0 + 2.0 * M_PI * i / ROUTE_SEGMENTS;
        r.points.emplace_back(RADIUS_X * std::cos(a), RAIL_Y, CENTRE_Z + RADIUS_Z * std::sin(a));
    }
    // The last point is the first again, exactly, so the loop closes.
    r.points.back() = r.points.front();
    r.distances.push_back(0.0);
    for (size_t i = 1; i < r.points.size(); ++i) {
        r.distances.push_back(r.distances.back() + glm::length(r.points[i] - r.points[i - 1]));
    }
    r.length = r.distances.back();
    return r;
}

// std::fmod keeps the sign of value, so a negative remainder is shifted up: -3 with span 10 gives
// 7.
double wrapped(double value, double span) {
    const double d = std::fmod(value, span);
    return d < 0.0 ? d + span : d;
}

// The quarter turn about z lays the axle across the train. The brass disc is 0.02 thicker than the
// iron one, so it shows on both faces.
void wheel(engine::Node* parent, glm::vec3 at, float radius) {
    QNVisual::mesh(parent, "cylinder", at, {2.0f * radius, 0.18f, 2.0f * radius}, IRON)
        ->set_rotation({0.0f, 0.0f, static_cast<float>(M_PI / 2.0)});
    QNVisual::mesh(parent, "cylinder", at, {1.55f * radius, 0.2f, 1.55f * radius}, BRASS)
        ->set_rotation({0.0f, 0.0f, static_cast<float>(M_PI / 2.0)});
}

// A driving wheel's hub with four spokes through it, turned about x as the train rolls.
void spoke_hub(engine::Node3D* train, glm::vec3 at, int index) {
    auto* hub = train->add_new<engine::Node3D>("V28Hub_" + std::to_string(index));
    hub->set_position(at);
    for (int k = 0; k < 4; ++k) {
        const float a = static_cast<float>(M_PI / 4.0) * k;
        const glm::vec3 end{0.0f, 0.53f * std::sin(a), 0.53f * std::cos(a)};
        QNVisual::segment(hub, -end, end, 0.05f, BRASS);
    }
}

void engine_parts(engine::Node3D* train) {
    QNVisual::mesh(train, "cylinder", {0.0f, 1.7f, -4.5f}, {1.8f, 5.5f, 1.8f}, BOILER)
        ->set_rotation({static_cast<float>(M_PI / 2.0), 0.0f, 0.0f});
    QNVisual::box(train, {0.0f, 1.9f, -0.7f}, {2.5f, 2.0f, 2.8f}, MAROON);
    QNVisual::box(train, {0.0f, 2.2f, -0.7f}, {2.55f, 0.7f, 1.6f}, engine::Color::hex("9fc4d8"), 0.15f);
    QNVisual::mesh(train, "cylinder", {0.0f, 3.0f, -6.0f}, {0.55f, 1.3f, 0.55f}, IRON);
    QNVisual::ball(train, {0.0f, 1.65f, -7.31f}, {0.36f, 0.36f, 0.2f}, engine::Color::hex("ffe7a0"), 2.0f);
    for (float side : {-1.3f, 1.3f}) {
        QNVisual::segment(train, {side, 0.7f, -5.4f}, {side, 0.7f, -2.2f}, 0.08f, BRASS);
    }
}

void carriages(engine::Node3D* train) {
    for (float z : {2.1f, 5.6f}) {
        QNVisual::box(train, {0.0f, 1.55f, z}, {2.35f, 1.0f, 3.1f}, MAROON);
        QNVisual::box(train, {0.0f, 2.8f, z}, {2.6f, 0.12f, 3.2f}, ROOF);
    }
}

void steam(engine::Node3D* train) {
    auto* plume = train->add_new<engine::Node3D>("V28MovingSteam");
    for (int i = 0; i < PUFFS; ++i) {
        auto* puff = QNVisual::mesh(plume, "sphere", {0.0f, 3.9f, -6.0f}, glm::vec3(1.0f), STEAM, 0.0f, 0.34f);
        puff->name = "V28Puff_" + std::to_string(i);
    }
}
} // namespace

const Route& route() {
    static const Route r = sample();
    return r;
}

glm::dvec3 point(double distance) {
    const Route& r = route();
    const double d = wrapped(distance, r.length);
    // Searching from the second entry keeps i - 1 valid: d = 0 finds index 1 and yields the first
    // point.
    const auto next = std::lower_bound(r.distances.begin() + 1, r.distances.end(), d);
    if (next == r.distances.end()) {
        return r.points.front();
    }
    const size_t i = static_cast<size_t>(next - r.distances.begin());
    const double run = std::max(0.01, r.distances[i] - r.distances[i - 1]);
    return r.points[i - 1] + (r.points[i] - r.points[i - 1]) * ((d - r.distances[i - 1]) / run);
}

double cycle() {
    return route().length / SPEED + STOP_SECONDS;
}

Pose pose(double time) {
    Pose p;
    // A non-finite clock counts as the start of the stand. Otherwise tau = 24 leaves 10 seconds of
    // running after the 14 second stand, a distance of 42.
    const double tau = std::isfinite(time) ? wrapped(time, cycle()) : 0.0;
    p.running = tau > STOP_SECONDS;
    p.distance = std::max(0.0, tau - STOP_SECONDS) * SPEED;
    p.at = point(p.distance);
    // The chord to a point 0.35 farther on wraps past the loop's end and gives a direction even
    // while the train stands. Both signs are negated because the front is local -z: moving toward
    // +x gives -pi/2.
    const glm::dvec3 forward = point(p.distance + LOOK_AHEAD) - p.at;
    p.heading = std::atan2(-forward.x, -forward.z);
    return p;
}

engine::Node3D* body(engine::Node* parent) {
    if (parent == nullptr) {
        return nullptr;
    }
    auto* train = parent->add_new<engine::StaticBody3D>("SteamTrain");
    train->set_collision_layer(1);
    train->set_collision_mask(0);
    train->set_meta(QNV31LOD::DYNAMIC, true);
    train->set_meta("v28_steam_train", true);
    train->add_new<engine::CollisionShape3D>("Bed", std::make_shared<engine::BoxShape3D>(glm::vec3(2.5f, 0.22f, 16.0f)))
        ->set_position({0.0f, 0.95f, 0.0f});
    QNVisual::box(train, {0.0f, 0.95f, 0.0f}, {2.5f, 0.22f, 16.0f}, engine::Color::hex("4a3b2e"));
    engine_parts(train);
    carriages(train);
    for (float side : {-1.14f, 1.14f}) {
        for (float z : DRIVING_Z) {
            wheel(train, {side, 0.65f, z}, 0.65f);
        }
    }
    for (float side : {-1.1f, 1.1f}) {
        for (float z : CARRIAGE_WHEEL_Z) {
            wheel(train, {side, 0.54f, z}, 0.54f);
        }
    }
    // Numbering runs on across both sides, 0 to 2 and then 3 to 5, as tick() expects. At 1.25 the
    // hubs sit just outside the wheel faces, which reach 1.24.
    int hub = 0;
    for (float side : {-1.25f, 1.25f}) {
        for (float z : DRIVING_Z) {
            spoke_hub(train, {side, 0.65f, z}, hub++);
        }
    }
    steam(train);
    // Has to follow the hubs and steam, which it looks up; it stands the new train at the station.
    tick(*train, 0.0);
    return train;
}

void tick(engine::Node3D& train, double time) {
    const Pose p = pose(time);
    train.set_position(glm::vec3(p.at));
    train.set_rotation({0.0f, static_cast<float>(p.heading), 0.0f});
    // A negative turn about x carries the wheel's top toward -z, the way the train runs; a
    // distance of 6.5 gives -10 radians.
    const float roll = static_cast<float>(-p.distance / DRIVING_RADIUS);
    for (int i = 0; i < 2 * static_cast<int>(DRIVING_Z.size()); ++i) {
        if (auto* hub = dynamic_cast<engine::Node3D*>(train.find_child("V28Hub_" + std::to_string(i), false))) {
            hub->set_rotation({roll, 0.0f, 0.0f});
        }
    }
    auto* plume = train.find_child("V28MovingSteam", false);
    const double trail = p.running ? 2.0 : 0.4;
    for (int i = 0; plume != nullptr && i < PUFFS; ++i) {
        auto* puff = dynamic_cast<engine::Node3D*>(plume->find_child("V28Puff_" + std::to_string(i), false));
        if (puff == nullptr) {
            continue;
        }
        // The offset i / 12 spreads the puffs evenly over a life of about 1.67 seconds. Puff 3 at
        // time 0 has age 0.25, hence scale 0.85 and height 4.95. The raw clock is used, so steam
        // also rises during the stand.
        const double age = wrapped(0.6 * time + i / static_cast<double>(PUFFS), 1.0);
        puff->set_scale(glm::vec3(static_cast<float>(0.4 + 1.8 * age)));
        puff->set_position(glm::vec3(0.5 * age * std::sin(2.3 * i + 0.3 * time), 3.9 + 4.2 * age, -6.0 + age * trail));
    }
    if (auto* solid = dynamic_cast<engine::CollisionObject3D*>(&train)) {
        solid->force_update_transform();
    }
}

} // namespace QNV28Train
