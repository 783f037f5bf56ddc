// The vehicles' shared tables, the sea, the lofted car body and its caches, the seated poses and the traffic car.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/physics/physics_space.h"
#include "engine/physics/shapes.h"
#include "game/geometry/visual.h"
#include "game/vehicles/v33_vehicle.h"
#include "game/vehicles/v34_driving.h"
#include "game/vehicles/v35_vehicle.h"
#include "game/vehicles/v37_vehicles.h"
#include "game/vehicles/v41_facing.h"
#include "tests/game_player/player_fixture.h"

namespace {

using testing_env::PlayerTest;

// Seat indices outside 0 to 3 are clamped, not refused: -1 reads the row of seat 0 and 7 that of
// seat 3. Odd seats mirror the even ones in x, and seats 2 and 3 lie 0.81 m further back than 0
// and 1.
TEST(VehicleTables, SeatsAreClampedAndShared) {
    struct Case {
        int seat;
        glm::vec3 pelvis;
    };
    const std::vector<Case> cases = {
        {-1, {-0.38f, 0.84f, 0.20f}}, {0, {-0.38f, 0.84f, 0.20f}}, {1, {0.38f, 0.84f, 0.20f}},
        {2, {-0.38f, 0.84f, 1.01f}},  {3, {0.38f, 0.84f, 1.01f}},  {7, {0.38f, 0.84f, 1.01f}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QNV35Vehicle::car_seat(c.seat), c.pelvis) << c.seat;
        // An origin is where the avatar's node goes, 0.59 m below the pelvis, so a pelvis at 0.84
        // gives 0.25. The comparison has no tolerance; a change to either constant must be made in
        // both places.
        EXPECT_EQ(QNV35Vehicle::passenger_origin(c.seat), c.pelvis - glm::vec3(0.0f, 0.59f, 0.0f)) << c.seat;
    }
    EXPECT_EQ(QNV35Vehicle::seat_origin("car"), glm::vec3(-0.38f, 0.25f, 0.20f));
    // The body type moves only z, by 0.015 m from 0.20 to 0.215. The call above leaves the
    // argument out and gets the 0.20 seat.
    EXPECT_EQ(QNV35Vehicle::seat_origin("car", "female"), glm::vec3(-0.38f, 0.25f, 0.215f));
    EXPECT_EQ(QNV35Vehicle::seat_origin("bike"), glm::vec3(0.0f, 0.47f, 0.27f));
    EXPECT_EQ(QNV35Vehicle::seat_origin("yacht"), glm::vec3(0.0f, 0.48f, 0.33f));
}

TEST(VehicleTables, TheSpawnTableAndSizes) {
    const auto& rows = QNV33VehicleTables::SPAWNS;
    // The count is asserted before the rows are read by id, so adding or dropping a spawn stops
    // the test here and this number has to follow the table.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows.at("aurora_yacht").kind, "yacht");
    // The height -0.85 is the one at which the yacht tests in the drive file place their hull.
    EXPECT_EQ(rows.at("aurora_yacht").p, glm::vec3(190.0f, -0.85f, 286.0f));
    EXPECT_FALSE(rows.at("meridian_car").empty);
    EXPECT_TRUE(rows.at("meridian_parked_c").empty);
    EXPECT_EQ(rows.at("neon_hover").era, 2);
    EXPECT_TRUE(rows.at("neon_hover").hover);
    EXPECT_EQ(rows.at("meridian_bike").era, 4);
    EXPECT_EQ(QNV33VehicleTables::size("car"), glm::vec3(1.92f, 1.95f, 4.7f));
    EXPECT_EQ(QNV33VehicleTables::size("bike"), glm::vec3(0.78f, 1.5f, 2.25f));
    // Sizes are width, height, length in x, y, z. The yacht's 2.9 by 7.5 gives the half extents
    // 1.45 and 3.75 that the hull corner cases of the drive file depend on.
    EXPECT_EQ(QNV33VehicleTables::size("yacht"), glm::vec3(2.9f, 2.3f, 7.5f));
}

TEST(Sea, TheSeaAndTheErasBounds) {
    struct Case {
        glm::dvec3 p;
        int era;
        bool sea;
        bool bounds;
    };
    // The edges are inclusive: x 135 and z 530 are sea, 134.9 and 530.1 are not. Sea and bounds
    // are separate answers: (200, 500) is sea in both eras, yet lies within bounds in era 4 and
    // outside them in era 3, while (134.9, 300) is in bounds without being sea. The land limit
    // behaves alike, with x 332 in and 332.1 out.
    const std::vector<Case> cases = {
        {{135.0, 0.0, 274.0}, 4, true, true},   {{315.0, 0.0, 530.0}, 4, true, true},
        {{134.9, 0.0, 300.0}, 4, false, true},  {{200.0, 0.0, 500.0}, 4, true, true},
        {{200.0, 0.0, 500.0}, 3, true, false},  {{100.0, 0.0, 500.0}, 4, false, false},
        {{200.0, 0.0, 530.1}, 4, false, false}, {{332.0, 0.0, 0.0}, 1, false, true},
        {{332.1, 0.0, 0.0}, 1, false, false},   {{0.0, 0.0, -316.1}, 4, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QNV37Vehicles::sea(c.p), c.sea) << c.p.x << ", " << c.p.z;
        EXPECT_EQ(QNV37Vehicles::bounds(c.p, c.era), c.bounds) << c.p.x << ", " << c.p.z << " era " << c.era;
    }
}

// Rays into the closed sea meet its floor, its side walls and its end wall.
TEST_F(PlayerTest, TheSeaIsClosedBeyondTheMapsEdge) {
    QNV37Vehicles::sea_build(*world);
    // The rays are cast only after a step has run with the new bodies in the tree.
    tree.step(STEP);
    auto* space = engine::service<engine::PhysicsSpace>(*zone);
    ASSERT_NE(space, nullptr);
    struct Case {
        const char* name;
        glm::vec3 from, to, hit;
    };
    // Each ray starts inside the sea and ends beyond the surface it should meet. The side walls
    // stand on the sea's own edges, x 135 and 315, while the end wall stands at 531, one metre
    // past the last sea point at z 530.
    const std::vector<Case> cases = {
        {"the floor", {225, 0, 420}, {225, -20, 420}, {225, -6, 420}},
        {"the east wall", {300, 5, 400}, {330, 5, 400}, {315, 5, 400}},
        {"the west wall", {150, 5, 400}, {120, 5, 400}, {135, 5, 400}},
        {"the end wall", {225, 5, 500}, {225, 5, 560}, {225, 5, 531}},
    };
    for (const Case& c : cases) {
        const engine::RayHit hit = space->intersect_ray(c.from, c.to);
        // Without a hit there is no position to compare, so a miss ends the test here and names
        // the surface.
        ASSERT_TRUE(hit) << c.name;
        EXPECT_NEAR(glm::length(hit.position - c.hit), 0.0f, 1e-3f) << c.name;
    }
}

// Triangles of a mesh that face away from a point inside it.
int inward(const engine::Mesh& mesh, const glm::vec3& inside) {
    const engine::MeshArrays& a = mesh.surface(0).arrays;
    int count = 0;
    // Testing i + 2 against the size, instead of subtracting from it, keeps the unsigned
    // arithmetic from wrapping on an empty index list and ignores an incomplete last triple.
    for (size_t i = 0; i + 2 < a.indices.size(); i += 3) {
        const glm::vec3 p = a.positions[a.indices[i]], q = a.positions[a.indices[i + 1]],
                        r = a.positions[a.indices[i + 2]];
        // The cross product is the normal given by the winding, and the second vector runs from
        // the inside point to the triangle's centre. For (1,0,0), (1,1,0), (1,0,1) seen from the
        // origin the normal is (1,0,0) and the dot product is 1, so it faces outward. A degenerate
        // triangle gives zero and is not counted. The sign is meaningful only for shapes whose
        // faces all look away from one point.
        if (glm::dot(glm::cross(q - p, r - p), (p + q + r) / 3.0f - inside) < 0.0f) {
            ++count;
        }
    }
    return count;
}

TEST(Loft, RingsCapsAndTheCabinOpening) {
    const std::vector<QNV35Vehicle::Section> sections = {
        {-2.0f, 0.8f, 0.7f, 0.3f}, {-0.9f, 0.9f, 0.7f, 0.4f}, {1.6f, 0.9f, 0.7f, 0.4f}, {2.0f, 0.8f, 0.7f, 0.3f}};
    struct Case {
        const char* title;
        size_t triangles;
    };
    // Three spans of 16 quads and two fans of 16; the body leaves 8 quads open over the cabin.
    const std::vector<Case> cases = {{"Hull", 3 * 32 + 32}, {"CurvedBody", 3 * 32 + 32 - 16}};
    engine::Node3D root;
    for (const Case& c : cases) {
        // Both cases use the same sections and differ in the title alone, so the title is what
        // decides whether the cabin stays open.
        auto* loft = QNV35Vehicle::loft(&root, c.title, sections, "ffffff");
        ASSERT_NE(loft, nullptr);
        const engine::MeshArrays& a = loft->mesh->surface(0).arrays;
        // Three indices to a triangle: the hull's 128 triangles need 384 and the open body's 112
        // need 336. Changing the number of points in a ring or the size of the opening changes
        // these counts.
        EXPECT_EQ(a.indices.size(), c.triangles * 3) << c.title;
        // A mesh that repeated its corners for each triangle would have as many positions as
        // indices, so fewer positions shows that neighbouring triangles share vertices.
        EXPECT_LT(a.positions.size(), a.indices.size()) << c.title << ": indexed";
        EXPECT_EQ(a.normals.size(), a.positions.size()) << c.title;
        EXPECT_EQ(inward(*loft->mesh, {0.0f, 0.7f, 0.0f}), 0) << c.title << ": every face looks outward";
    }
}

TEST(Loft, ARingIsASuperellipse) {
    engine::Node3D root;
    // Two equal sections one metre apart make the shortest loft. The first ring lies at z 0 with
    // half width 1 and half height 0.5, which lets the expected point be worked out by hand.
    auto* loft = QNV35Vehicle::loft(&root, "Ring", {{0.0f, 1.0f, 0.0f, 0.5f}, {1.0f, 1.0f, 0.0f, 0.5f}}, "ffffff");
    const engine::MeshArrays& a = loft->mesh->surface(0).arrays;
    // At 45 degrees the exponent 0.42 puts the point well outside the ellipse, near the rectangle's corner.
    const float c = std::pow(std::sqrt(0.5f), 0.42f);
    bool found = false;
    for (const glm::vec3& p : a.positions) {
        // The search accepts the point at any index, so the order in which the ring's vertices are
        // stored may change. A ring of 16 steps by 22.5 degrees, which puts a vertex exactly at
        // 45.
        found = found || glm::length(p - glm::vec3(c, 0.5f * c, 0.0f)) < 1e-4f;
    }
    EXPECT_TRUE(found);
}

class CarBodyTest : public PlayerTest {};

TEST_F(CarBodyTest, ManyCarsOfOneColourShareOnePaintAndOneMeshPerLoft) {
    // The caches are static and outlive a test, so cars built earlier in the same run would
    // otherwise add to the counts below.
    QNV35Vehicle::clear_cache();
    std::vector<QNV35Vehicle::Wheel> wheels;
    std::set<const engine::Mesh*> bodies;
    std::set<const engine::Material*> paints;
    for (int i = 0; i < 20; ++i) {
        auto* n = zone->add_new<engine::Node3D>("Car" + std::to_string(i));
        QNV35Vehicle::car(n, wheels, "336699");
        const auto* body = dynamic_cast<engine::MeshInstance3D*>(n->find_child("CurvedBody"));
        // Comparing addresses proves sharing: twenty cars with equal but separate meshes would
        // leave twenty entries in the set. The cars all stay in the zone, so an address cannot be
        // freed and used again for another mesh.
        bodies.insert(body->mesh.get());
        paints.insert(body->material_override.get());
    }
    EXPECT_EQ(QNV35Vehicle::material_count(), 1u);
    EXPECT_EQ(QNV35Vehicle::mesh_count(), 3u) << "the body, the roof and the arch";
    EXPECT_EQ(bodies.size(), 1u);
    EXPECT_EQ(paints.size(), 1u);
    // Each call appends its four wheels to the list it is given and leaves the earlier ones, hence
    // 20 times 4. A caller that wants one car's wheels must pass an empty list.
    EXPECT_EQ(wheels.size(), 80u);
    QNV35Vehicle::car(zone->add_new<engine::Node3D>("Red"), wheels, "aa2222");
    EXPECT_EQ(QNV35Vehicle::material_count(), 2u) << "a new colour, a new paint";
    // The colour is not part of what tells meshes apart, so a car in a new colour adds a paint and
    // reuses the three meshes.
    EXPECT_EQ(QNV35Vehicle::mesh_count(), 3u);
}

TEST_F(CarBodyTest, TheCarHasItsAnchorsAndFrontWheels) {
    std::vector<QNV35Vehicle::Wheel> wheels;
    auto* n = zone->add_new<engine::Node3D>("Car");
    QNV35Vehicle::car(n, wheels);
    ASSERT_EQ(wheels.size(), 4u);
    int front = 0;
    for (const auto& w : wheels) {
        front += w.front ? 1 : 0;
        EXPECT_EQ(w.front, w.steer->position().z < 0.0f) << "the front is at -z";
        // The spinning node hangs under the steering node, so a wheel can roll about its own axle
        // while the parent turns it. The wheel's place on the car is read from the steering node
        // for the same reason.
        EXPECT_EQ(w.spin->get_parent(), w.steer.get());
    }
    EXPECT_EQ(front, 2);
    const auto* seat = dynamic_cast<engine::Node3D*>(n->find_child("SeatAnchor"));
    ASSERT_NE(seat, nullptr);
    EXPECT_EQ(seat->position(), QNV35Vehicle::SEAT);
    EXPECT_NE(n->find_child("GripLeft"), nullptr);
    EXPECT_NE(n->find_child("Windshield"), nullptr);
}

TEST_F(CarBodyTest, GlassBoxesHaveTheirOwnClearMaterial) {
    auto* glass = QNV33Vehicle::b(zone, {}, {1, 1, 1}, "ffffff", "glass");
    auto* m = dynamic_cast<engine::StandardMaterial*>(glass->material_override.get());
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(m->albedo_color.a, 0.22f, 1e-6f);
    // With culling disabled a pane is drawn from both sides, so it shows from within the cabin as
    // well as from outside.
    EXPECT_EQ(m->cull_mode, engine::CullMode::Disabled);
    EXPECT_EQ(m->transparency, engine::Transparency::Alpha);
    auto* paint = QNV33Vehicle::b(zone, {}, {1, 1, 1}, "ffffff");
    // Both boxes ask for the same colour, so it takes the material's name as well to pick the
    // material. Sharing one would make the painted box transparent.
    EXPECT_NE(paint->material_override.get(), glass->material_override.get());
}

TEST_F(CarBodyTest, TrafficCarsTakeTheirKindsMeasures) {
    struct Case {
        const char* kind;
        float length, width, height;
    };
    const std::vector<Case> cases = {
        {"compact", 3.9f, 1.9f, 1.92f}, {"suv", 4.7f, 2.0f, 2.0f}, {"sedan", 4.7f, 1.9f, 1.92f}};
    int index = 0;
    for (const Case& c : cases) {
        // The index goes into the node's name, as in Vehicle_compact0 and Vehicle_suv1, so it has
        // to differ between cars for their names to be distinct.
        const QNV35Vehicle::TrafficVehicleRecord r = QNV35Vehicle::traffic(zone, c.kind, index);
        ASSERT_NE(r.node.get(), nullptr) << c.kind;
        EXPECT_EQ(r.node->name, std::string("Vehicle_") + c.kind + std::to_string(index));
        EXPECT_FLOAT_EQ(r.length, c.length) << c.kind;
        EXPECT_FLOAT_EQ(r.width, c.width) << c.kind;
        const auto* box = dynamic_cast<const engine::BoxShape3D*>(r.node->get_shape(0).get());
        ASSERT_NE(box, nullptr);
        // The record lists length, width and height, while the box takes width, height, length for
        // x, y, z; the car's length runs along z.
        EXPECT_EQ(box->get_size(), glm::vec3(c.width, c.height, c.length)) << c.kind;
        EXPECT_EQ(r.node->get_collision_layer(), 1u);
        // The layer and mask are bit sets: 3 is bits 1 and 2. Layer 1 is also in the mask of the
        // drivable vehicles, so those collide with traffic cars.
        EXPECT_EQ(r.node->get_collision_mask(), 3u);
        EXPECT_FLOAT_EQ(r.cruise, 7.2f);
        EXPECT_FLOAT_EQ(r.last_stop, -99.0f);
        EXPECT_FLOAT_EQ(r.speed, 0.0f);
        EXPECT_EQ(r.wheels.size(), 4u);
        ++index;
    }
}

// The fixture seats one explorer avatar in one car body. The car stands away from the origin, so a
// pose that mixed up world and local positions would miss the seat by metres.
class SeatPoseTest : public PlayerTest {
protected:
    engine::Node3D* frame = nullptr;
    engine::Node3D* node = nullptr;
    AvatarModel model;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayerTest::SetUp());
        frame = zone->add_new<engine::Node3D>("Frame");
        frame->set_position({5.0f, 1.0f, 3.0f});
        // The wheel list is needed only for the call and is dropped; the car's nodes stay in the
        // frame.
        std::vector<QNV35Vehicle::Wheel> wheels;
        QNV35Vehicle::car(frame, wheels);
        node = zone->add_new<engine::Node3D>("Avatar");
        model = QNVisual::explorer(node);
    }
    float head_offset() const {
        // Measuring in the rig's own frame makes the result independent of where the avatar stands
        // and how it is turned, so it can be read before and after a pose.
        const engine::Transform3D inverse = model.rig->global_transform().affine_inverse();
        return (inverse.xform(model.head->global_position()) - inverse.xform(model.hips->global_position())).y;
    }
};

// The head stays 0.20 m under the 1.83 m roof: a tall avatar's pelvis goes lower than the seat.
TEST_F(SeatPoseTest, ATallAvatarSitsLower) {
    struct Case {
        const char* name;
        float head;
        float pelvis;
    };
    // The roof leaves 1.83 - 0.20 = 1.63 m for the head. A head 0.90 m above the hips puts the
    // pelvis at 0.73; one at 0.70 would allow 0.93, but the seat's 0.84 is the upper limit.
    for (const Case& c : {Case{"a head 0.90 m above the hips", 0.90f, 0.73f}, Case{"a head 0.70 m up", 0.70f, 0.84f}}) {
        const float now = head_offset();
        model.head->set_position(model.head->position() + glm::vec3(0.0f, c.head - now, 0.0f));
        ASSERT_NEAR(head_offset(), c.head, 1e-3f) << c.name;
        // The same avatar is posed in both cases, so a pose has to work the height out afresh: the
        // second result must rise from 0.73 back to 0.84.
        QNV35Vehicle::pose(model, *node, *frame);
        const glm::vec3 local = frame->global_transform().affine_inverse().xform(node->global_position());
        EXPECT_NEAR(local.y + 0.59f, c.pelvis, 1e-3f) << c.name;
        EXPECT_NEAR(local.x, -0.38f, 1e-3f) << c.name;
    }
}

TEST_F(SeatPoseTest, GearVisibilityIsSavedOnceAndRestored) {
    ASSERT_NE(model.pack.get(), nullptr);
    model.pack->show();
    QNV35Vehicle::pose(model, *node, *frame);
    EXPECT_FALSE(model.pack->is_visible());
    // Changing seats poses an avatar whose pack is already hidden. Saving the visibility again
    // here would record it as hidden, and the restore below would leave it so.
    QNV35Vehicle::passenger_pose(model, *node, *frame, 2);
    EXPECT_FALSE(model.pack->is_visible());
    QNV35Vehicle::restore(model);
    EXPECT_TRUE(model.pack->is_visible()) << "the first pose's saving is kept, not the hidden state";
    // The mark must go with the restore, or the next pose would take the old saving for its own
    // and skip recording the current state.
    EXPECT_FALSE(model.rig->has_meta(QNV35Vehicle::HIDDEN_MARK));
    // No mark: the restore only straightens the feet.
    model.pack->hide();
    // The foot part runs only if the model has that proxy; without it the test still checks that
    // an unmarked restore leaves the pack hidden.
    if (model.proxies.size() > 8 && model.proxies[5].get() != nullptr) {
        model.proxies[5]->set_rotation({0.78f, 0.0f, 0.0f});
    }
    QNV35Vehicle::restore(model);
    EXPECT_FALSE(model.pack->is_visible());
    if (model.proxies.size() > 8 && model.proxies[5].get() != nullptr) {
        EXPECT_FLOAT_EQ(model.proxies[5]->rotation().x, 0.0f);
    }
}

TEST_F(SeatPoseTest, APassengerSitsInItsSeatFacingTheCar) {
    // With the frame turned by a radian, a seat offset added without rotation, or a rig facing the
    // world's -z, would fail the checks below.
    frame->set_rotation({0.0f, 1.0f, 0.0f});
    QNV35Vehicle::passenger_pose(model, *node, *frame, 3);
    const glm::vec3 local = frame->global_transform().affine_inverse().xform(node->global_position());
    EXPECT_NEAR(glm::length(local - QNV35Vehicle::passenger_origin(3)), 0.0f, 1e-4f);
    // Forward is the negative z axis of the basis, normalised so that scale in the rig or its
    // parents does not enter the dot product.
    const glm::vec3 forward = -glm::normalize(model.rig->global_transform().basis[2]);
    const glm::vec3 car_forward = -glm::normalize(frame->global_transform().basis[2]);
    EXPECT_NEAR(glm::dot(forward, car_forward), 1.0f, 1e-4f);
}

TEST_F(SeatPoseTest, ACoachmanFacesHisParentsFront) {
    model.rig->set_rotation({0.0f, 1.2f, 0.0f});
    model.head->set_rotation({0.2f, 0.3f, 0.0f});
    QNV41Facing::coachman(model);
    // The rotation is relative to the parent, so a yaw of zero is what facing the parent's front
    // means, whichever way the parent points.
    EXPECT_FLOAT_EQ(model.rig->rotation().y, 0.0f);
    EXPECT_EQ(model.head->rotation(), glm::vec3(0.0f));
}

// Another player's avatar on each seat: where its node goes in the vehicle's model frame and which legs it sits on.
TEST_F(PlayerTest, ARemoteRiderSitsWhereItsSeatIs) {
    struct Case {
        const char* name;
        const char* kind;
        int seat;
        glm::vec3 at;
        float legs;
        bool gear_hidden;
    };
    const std::vector<Case> cases = {
        // The explorer's head fits under the roof: the driver's pelvis stays on the seat.
        {"a car's driver", "car", 0, {-0.38f, 0.25f, 0.20f}, 1.42f, true},
        {"a car's rear passenger", "car", 2, {-0.38f, 0.25f, 1.01f}, 1.42f, true},
        {"the yacht's helm", "yacht", 0, {0.0f, 0.48f, 0.33f}, 1.35f, true},
        {"a bike's rider", "bike", 0, {0.0f, 0.47f, 0.27f}, 0.93f, false},
    };
    for (const Case& c : cases) {
        auto* v = zone->add_new<QNV33Vehicle>();
        v->build(std::string("v_") + c.kind, c.kind);
        v->set_position({3.0f, 0.5f, -2.0f});
        v->set_rotation({0.0f, 0.7f, 0.0f});
        QNOnline::RemoteRecord r;
        auto* node = zone->add_new<engine::Node3D>("Remote");
        r.node = node;
        r.model = QNVisual::explorer(node);
        QNV34Driving::remote_rider(r, *v, c.seat);
        // The position is taken in the model's frame, not the body's, since the model is the part
        // that pitches and leans and the rider has to go with it.
        const glm::vec3 local = v->model_root->global_transform().affine_inverse().xform(node->global_position());
        EXPECT_NEAR(glm::length(local - c.at), 0.0f, 1e-3f) << c.name;
        EXPECT_NEAR(r.model.legs[0]->rotation().x, c.legs, 1e-4f) << c.name;
        // The mark shows that the pose hid the gear. A bike's rider keeps it in view, so no mark
        // may be left there.
        EXPECT_EQ(r.model.rig->has_meta(QNV35Vehicle::HIDDEN_MARK), c.gear_hidden) << c.name;
        const glm::vec3 facing = -glm::normalize(r.model.rig->global_transform().basis[2]);
        const glm::vec3 forward = -glm::normalize(v->model_root->global_transform().basis[2]);
        EXPECT_NEAR(glm::dot(facing, forward), 1.0f, 1e-4f) << c.name;
        v->queue_free();
        node->queue_free();
        // Freeing is deferred, so a step runs before the next case builds its vehicle at the same
        // spot.
        tree.step(STEP);
    }
}

} // namespace
