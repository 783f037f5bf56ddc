// QNV37Vehicles — the sea's closing colliders, the yacht and its helm pose.
#include "game/vehicles/v37_vehicles.h"

#include <glm/geometric.hpp>

#include "game/geometry/visual.h"
#include "game/player/avatar.h"
#include "game/vehicles/v33_vehicle.h"
#include "game/vehicles/v35_vehicle.h"
#include "game/vehicles/v41_facing.h"
#include "game/world/world.h"

namespace QNV37Vehicles {
namespace {

// These colours are strings passed straight to the part builders; railings and the wheel use
// engine::Color::hex instead because QNVisual takes a Color.
constexpr const char* HULL = "f2f4f5";
constexpr const char* TRIM = "1d3b57";
constexpr const char* DECK = "9a6a3e";
// Shared by the wheel mesh in helm and the hand grips in pose, so moving it moves both together.
const glm::vec3 HELM{0.0f, 1.32f, -0.48f};

// The roof slab spans y 2.18 to 2.26 and the corner posts end at 2.21, so the posts run into the
// roof without a gap.
void cabin(engine::Node3D* root) {
    QNV33Vehicle::b(root, {0.0f, 2.22f, -0.10f}, {2.05f, 0.08f, 3.2f}, HULL);
    for (const float x : {-0.95f, 0.95f}) {
        for (const float z : {-1.62f, 1.42f}) {
            QNV33Vehicle::b(root, {x, 1.42f, z}, {0.07f, 1.58f, 0.07f}, "c8cdd2");
        }
        // The panel reaches from y 0.61, the top face of the deck, to 1.11; the side window starts
        // just above it at 1.14.
        QNV33Vehicle::b(root, {x, 0.86f, -0.10f}, {0.05f, 0.50f, 3.0f}, HULL);
        QNV35Vehicle::glass(root, "CabinSideWindow", {x, 1.14f, -1.55f}, {x, 1.14f, 1.35f}, {x, 2.12f, 1.35f},
                            {x, 2.12f, -1.55f});
    }
    // Forward is -z, so the upper edge at -1.50 against -1.66 below makes the windshield lean back
    // towards the helm.
    QNV35Vehicle::glass(root, "ActualFrontWindshield", {-0.95f, 1.14f, -1.66f}, {0.95f, 1.14f, -1.66f},
                        {0.92f, 2.15f, -1.50f}, {-0.92f, 2.15f, -1.50f});
}

void railings(engine::Node3D* root) {
    const engine::Color steel = engine::Color::hex("d0d5da");
    for (const float x : {-1.30f, 1.30f}) {
        QNVisual::segment(root, {x, 1.22f, -2.7f}, {x, 1.22f, 2.8f}, 0.04f, steel);
        // Steps of 1.1 give posts at -2.7, -1.6, -0.5, 0.6, 1.7 and 2.8. The bound is 2.81 so that
        // float rounding in the sum cannot drop the last post at the rail's end.
        for (float z = -2.7f; z <= 2.81f; z += 1.1f) {
            QNVisual::segment(root, {x, 0.61f, z}, {x, 1.22f, z}, 0.03f, steel);
        }
    }
}

void helm(engine::Node3D* root) {
    QNV33Vehicle::b(root, {0.0f, 1.02f, -0.62f}, {0.90f, 0.32f, 0.30f}, "2a3036");
    QNV33Vehicle::b(root, {0.0f, 1.21f, -0.72f}, {0.30f, 0.12f, 0.02f}, "0d3b4f");
    auto* wheel = root->add_new<engine::Node3D>("HelmWheel");
    wheel->set_position(HELM);
    // The rim lies flat in xz until this turn of about 69 degrees around x, which points its face
    // up and back to the seat at +z.
    wheel->set_rotation({1.2f, 0.0f, 0.0f});
    QNVisual::mesh(wheel, "torus", {}, {0.21f, 0.04f, 0.21f}, engine::Color::hex("15181b"));
    QNV33Vehicle::b(root, {0.0f, 0.98f, 0.34f}, {0.52f, 0.10f, 0.48f}, "eae4d8", "linen");
    QNV33Vehicle::b(root, {0.0f, 1.26f, 0.58f}, {0.50f, 0.50f, 0.08f}, "eae4d8", "linen");
    QNV33Vehicle::b(root, {0.0f, 0.80f, 2.50f}, {2.10f, 0.12f, 0.55f}, "eae4d8", "linen");
    // pose takes the driver's place from QNV35Vehicle::seat_origin, not from this node, so moving
    // the anchor alone does not move the driver.
    auto* seat = root->add_new<engine::Node3D>("YachtSeatAnchor");
    seat->set_position({0.0f, 1.07f, 0.33f});
}

} // namespace

void sea_build(QNWorld& w) {
    engine::Node3D* zone = w.zone.get();
    if (zone == nullptr) {
        return;
    }
    // The floor's top face is at y -6, and it spans x 135 to 315 and z 312.5 to 531.5. The walls'
    // inner faces meet those x edges and the end wall begins at z 531. The side towards the map
    // has no wall, so boats can enter there.
    QNVisual::collider(zone, {225.0f, -6.5f, 422.0f}, {180.0f, 1.0f, 219.0f});
    for (const float x : {134.0f, 316.0f}) {
        QNVisual::collider(zone, {x, 14.0f, 422.0f}, {2.0f, 100.0f, 220.0f});
    }
    QNVisual::collider(zone, {225.0f, 14.0f, 532.0f}, {182.0f, 100.0f, 2.0f});
}

void yacht(engine::Node3D* root) {
    if (root == nullptr) {
        return;
    }
    QNV35Vehicle::loft(root, "CompactCurvedHull",
                       {{-3.7f, 0.08f, 0.25f, 0.1f},
                        {-3.15f, 0.80f, 0.0f, 0.65f},
                        {-1.8f, 1.43f, -0.12f, 1.00f},
                        {2.1f, 1.43f, -0.12f, 1.00f},
                        {3.45f, 1.15f, 0.15f, 0.65f}},
                       HULL);
    QNV33Vehicle::b(root, {0.0f, 0.58f, -0.05f}, {2.75f, 0.06f, 6.2f}, DECK, "wood", true);
    QNV33Vehicle::b(root, {0.0f, 0.45f, -0.05f}, {2.88f, 0.10f, 6.5f}, TRIM);
    cabin(root);
    railings(root);
    helm(root);
}

// The order matters: the node is moved to the seat first, then the rig is turned, then the limbs
// are bent. The arms are solved towards world points, so they must come after everything that
// moves the body, and sync comes last to take in the finished pose.
void pose(AvatarModel& model, engine::Node3D& node, engine::Node3D& frame) {
    node.set_global_position(frame.global_transform().xform(QNV35Vehicle::seat_origin("yacht")));
    QNV41Facing::seated(model, frame);
    QNV35Vehicle::sit(model, 1.35f, -2.0f, 0.0f);
    QNV35Vehicle::hide_gear(model);
    // The axis is normalised because the frame's basis may carry scale, and a pure direction is
    // wanted here.
    const glm::vec3 x_axis = glm::normalize(frame.global_transform().basis[0]);
    for (int side = 0; side < 2; ++side) {
        const glm::vec3 grip{side == 0 ? -0.16f : 0.16f, HELM.y, HELM.z};
        QNHumanoid::solve_arm(model, side, frame.global_transform().xform(grip), side == 0 ? -x_axis : x_axis);
    }
    QNHumanoid::sync(model);
}

} // namespace QNV37Vehicles
