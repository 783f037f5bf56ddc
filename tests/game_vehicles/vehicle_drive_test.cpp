// The drivable bodies on a flat floor: the drive step's speeds, braking, turning and hits, curbs climbed or
// refused, the pitch with the ground, the bike's wheelie and the yacht's water rule.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "engine/physics/character_body_3d.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "game/creatures/creature.h"
#include "game/online/v34_trade_standin.h"
#include "game/player/v48_visual.h"
#include "game/vehicles/v33_present.h"
#include "game/vehicles/v33_vehicle.h"
#include "game/vehicles/v34_driving.h"
#include "game/vehicles/v37_physics.h"
#include "tests/game_player/player_fixture.h"

namespace {

using testing_env::PlayerTest;
// The time step handed to the vehicle's own functions. The expected values below are counted in
// these steps, so 60 of them make one second.
constexpr float DT = 1.0f / 60.0f;

// The fixture drives vehicles directly, without a player's input: a test places one, writes its
// speed by hand and then feeds it a stick for a number of steps. Everything is built in the zone,
// and a test that loops over cases frees its bodies before the next one.
class DriveTest : public PlayerTest {
protected:
    // A vehicle of the kind resting on the floor at the point, facing -z.
    QNV33Vehicle* vehicle(const std::string& kind, glm::vec3 at = {0.0f, 0.0f, 0.0f}) {
        auto* v = zone->add_new<QNV33Vehicle>();
        v->build("test_" + kind, kind);
        // The vehicle starts 0.02 m above the floor, so it does not begin inside it, and ten idle
        // steps let it settle. A speed has to be set after this, since an idle stick slows the
        // vehicle.
        v->set_global_position(at + glm::vec3(0.0f, 0.02f, 0.0f));
        for (int i = 0; i < 10; ++i) {
            drive(*v, {0.0f, 0.0f}, false);
        }
        return v;
    }
    void drive(QNV33Vehicle& v, glm::vec2 input, bool brake, int n = 1) {
        for (int i = 0; i < n; ++i) {
            // The vehicle moves first and the tree steps after it, once for each count, so a test
            // reads a state in which both have run.
            v.drive(input, brake, DT);
            tree.step(STEP);
        }
    }
    // The stick that holds a speed below the top speed.
    static glm::vec2 hold(const QNV33Vehicle& v, float speed) { return {0.0f, -speed / v.top_speed()}; }
    // A static box under a parent (the zone when none).
    engine::StaticBody3D* block(glm::vec3 size, glm::vec3 centre, uint32_t layer = 1, engine::Node* parent = nullptr) {
        auto* body = (parent != nullptr ? parent : zone)->add_new<engine::StaticBody3D>("Block");
        body->add_new<engine::CollisionShape3D>("Shape", std::make_shared<engine::BoxShape3D>(size));
        // The position is relative to the parent, so it equals the world position only while the
        // parent stands at the origin, as the zone's tests and the building below assume.
        body->set_position(centre);
        body->set_collision_layer(layer);
        tree.step(STEP);
        return body;
    }
};

// From rest or a set speed, a number of steps of one stick and brake gives one speed.
TEST_F(DriveTest, TheDriveStepReachesItsSpeeds) {
    struct Case {
        const char* name;
        const char* kind;
        float start;
        glm::vec2 input;
        bool brake;
        int steps;
        float speed;
    };
    // The figures follow from a constant rate: 4.8 m/s2 gives 16.96 after 212 steps, and step 213
    // would give 17.04 but is held at 17. Braking for 12 steps takes 25 * 0.2 = 5 m/s off, and
    // with full throttle 30 steps take 7 * 0.5 = 3.5. The last row brakes for longer than it
    // needs, so the speed must end at zero and not turn negative.
    const std::vector<Case> cases = {
        {"a car at full stick is not yet at top speed after 3.53 s", "car", 0.0f, {0.0f, -1.0f}, false, 212, 16.96f},
        {"a car at full stick reaches 17 m/s after about 3.54 s", "car", 0.0f, {0.0f, -1.0f}, false, 213, 17.0f},
        {"a bike at full stick reaches 18 m/s after 3.75 s", "bike", 0.0f, {0.0f, -1.0f}, false, 225, 18.0f},
        {"a bike keeps its top speed", "bike", 18.0f, {0.0f, -1.0f}, false, 30, 18.0f},
        {"full back stick settles at -4.5 m/s", "car", 0.0f, {0.0f, 1.0f}, false, 120, -4.5f},
        {"coasting slows at 3 m/s2", "car", 10.0f, {0.0f, 0.0f}, false, 60, 7.0f},
        {"braking without throttle slows at 25 m/s2", "car", 10.0f, {0.0f, 0.0f}, true, 12, 5.0f},
        {"braking at full throttle below top speed slows at 7 m/s2", "car", 10.0f, {0.0f, -1.0f}, true, 30, 6.5f},
        {"braking stops at rest", "car", 3.0f, {0.0f, 0.0f}, true, 30, 0.0f},
    };
    for (const Case& c : cases) {
        // Starting at z 60 leaves room for the run toward -z: the bike covers about 34 m before it
        // reaches 18 m/s.
        QNV33Vehicle* v = vehicle(c.kind, {0.0f, 0.0f, 60.0f});
        v->speed = c.start;
        drive(*v, c.input, c.brake, c.steps);
        EXPECT_NEAR(v->speed, c.speed, 0.01f) << c.name;
        v->queue_free();
        tree.step(STEP);
    }
}

// The turn in one step at a held speed: the full rate from 4 m/s, half at 2, none at rest, inverted reversing.
TEST_F(DriveTest, TheTurnRateFollowsTheSpeed) {
    struct Case {
        const char* name;
        float speed;
        float share; // of the full rate, signed
    };
    const std::vector<Case> cases = {
        {"at 8 m/s the full rate", 8.0f, 1.0f},
        {"at 4 m/s the full rate", 4.0f, 1.0f},
        {"at 2 m/s half the rate", 2.0f, 0.5f},
        {"at rest no turn", 0.0f, 0.0f},
        {"reversing at 2 m/s turns the other way", -2.0f, -0.5f},
    };
    for (const Case& c : cases) {
        QNV33Vehicle* v = vehicle("car");
        v->speed = c.speed;
        const float before = v->yaw();
        // The stick must hold the speed steady, or the rate would be measured at another speed.
        // Forward it is a share of the top speed, while in reverse full stick is 4.5 m/s, so -2
        // m/s needs 2 / 4.5 = 0.44 backward.
        const glm::vec2 stick = c.speed >= 0.0f ? hold(*v, c.speed) : glm::vec2(0.0f, -c.speed / 4.5f);
        drive(*v, {1.0f, stick.y}, false);
        // Turning right lowers the yaw. The full rate is 1.6 rad/s, so one step at 2 m/s turns by
        // 1.6 / 60 * 0.5 = 0.0133 rad.
        EXPECT_NEAR(v->yaw() - before, -1.6f * DT * c.share, 1e-5f) << c.name;
        v->queue_free();
        tree.step(STEP);
    }
}

TEST_F(DriveTest, AStickToTheRightTurnsRight) {
    QNV33Vehicle* v = vehicle("car");
    v->speed = 8.0f;
    drive(*v, {1.0f, hold(*v, 8.0f).y}, false, 30);
    // At 8 m/s and 1.6 rad/s the circle has a radius of 5 m. Half a second turns the car 0.8 rad
    // and takes it about 1.5 m sideways, well past this limit.
    EXPECT_GT(v->global_position().x, 0.2f) << "heading -z, right is +x";
}

TEST_F(DriveTest, AWallHitAtTopSpeedLeavesThirtyPercent) {
    QNV33Vehicle* v = vehicle("car");
    block({8.0f, 3.0f, 1.0f}, {0.0f, 1.5f, -6.0f});
    v->speed = 17.0f;
    // The loop ends on the step in which the speed drops, because the throttle would add 0.08 m/s
    // with each further step. The wall's face is 3.15 m ahead of the bumper, about 12 steps at 17
    // m/s; the limit of 30 ends the loop if no hit comes.
    for (int i = 0; i < 30 && v->speed > 16.0f; ++i) {
        drive(*v, {0.0f, -1.0f}, false);
    }
    // 30 percent of 17 is 5.1.
    EXPECT_NEAR(v->speed, 5.1f, 1e-3f);
}

TEST_F(DriveTest, ACreatureRunIntoTakesTheImpactOnlyOffline) {
    struct Case {
        const char* name;
        bool online;
        bool hit;
    };
    for (const Case& c :
         {Case{"offline the creature is hit", false, true}, Case{"online the server judges", true, false}}) {
        if (c.online) {
            // Going online lasts for the rest of the test, so the offline case has to come first.
            ASSERT_NO_FATAL_FAILURE(go_online());
        }
        QNV33Vehicle* v = vehicle("car");
        auto* creature = zone->add_new<QNCreature>("Wolf");
        creature->kind = "wolf";
        creature->defn = engine::Variant{{"name", "Lup"}, {"hp", 200.0}};
        creature->set_position({0.0f, 1.0f, -4.0f});
        tree.step(STEP);
        // Set after the step, so that the count starts from exactly 200 whatever the step did to
        // the creature.
        creature->hp = 200.0;
        v->speed = 10.0f;
        // Thirty steps at 10 m/s would cover 5 m, while the creature's centre is only 1.65 m ahead
        // of the bumper, so contact is certain to fall within the run.
        drive(*v, hold(*v, 10.0f), false, 30);
        EXPECT_EQ(creature->has_meta("v37_knock_until"), c.hit) << c.name;
        if (c.hit) {
            // The hit itself can change the car's speed, so the damage has to be worked out from
            // the 10 m/s before it. Damage taken again on later steps of contact would also fail
            // here.
            EXPECT_NEAR(creature->hp, 200.0 - QNV37Physics::damage_for_speed(10.0), 1e-6)
                << "the speed before the hit, once";
            EXPECT_EQ(creature->get_collision_layer(), 0u) << "a knocked-down creature lies without collisions";
        } else {
            EXPECT_EQ(creature->hp, 200.0);
        }
        v->queue_free();
        creature->queue_free();
        tree.step(STEP);
    }
}

// Steering right at 5 m/s for a second: the wheels spin with the distance, the front ones turn, a bike leans.
TEST_F(DriveTest, WheelsSpinAndSteerAndABikeLeans) {
    struct Case {
        const char* kind;
        size_t wheels;
        bool leans;
    };
    for (const Case& c : {Case{"car", 4, false}, Case{"bike", 2, true}}) {
        QNV33Vehicle* v = vehicle(c.kind);
        ASSERT_EQ(v->wheels.size(), c.wheels) << c.kind;
        v->speed = 5.0f;
        drive(*v, {1.0f, hold(*v, 5.0f).y}, false, 60);
        // The angle is the distance over a wheel radius of 0.35 m, about 14.3 rad for 5 m.
        EXPECT_NEAR(v->wheel_angle, 5.0f / 0.35f, 0.01f) << c.kind << ": a second at 5 m/s";
        for (const QNV35Vehicle::Wheel& w : v->wheels) {
            // The sign matches the vehicle's yaw: a stick to the right turns the front wheels
            // negative, and the rear ones stay straight.
            EXPECT_NEAR(w.steer->rotation().y, w.front ? -0.42f : 0.0f, 1e-5f) << c.kind;
            // The wheel rolls against the sign of the angle, so the two add up to zero. The
            // remainder allows them to differ by whole turns; 14.3 rad is already more than two.
            EXPECT_NEAR(std::remainder(w.spin->rotation().x + v->wheel_angle, glm::two_pi<float>()), 0.0f, 1e-3f)
                << c.kind;
        }
        // The lean grows with the share of the bike's top speed: 5 of 18 m/s gives about 0.047 rad
        // of the full 0.17.
        const float lean = 0.17f * 5.0f / 18.0f;
        EXPECT_NEAR(v->model_root->rotation().z, c.leans ? lean : 0.0f, 0.002f) << c.kind;
        v->queue_free();
        tree.step(STEP);
    }
}

TEST_F(DriveTest, ACarOfAnOccupiedRowGetsASeatedDriver) {
    struct Case {
        const char* kind;
        bool seated;
        bool driver;
    };
    // It takes both an occupied row and a car: an empty car has no driver, and neither does an
    // occupied bike.
    for (const Case& c : {Case{"car", true, true}, Case{"car", false, false}, Case{"bike", true, false}}) {
        auto* v = zone->add_new<QNV33Vehicle>();
        v->build("v", c.kind, c.seated);
        EXPECT_EQ(v->model_root->has_meta(QNV48Visual::DRIVER_MARK), c.driver) << c.kind << " " << c.seated;
        EXPECT_EQ(v->model_root->name, "DetailedVehicle");
        EXPECT_TRUE(v->has_meta("dynamic_geometry"));
        EXPECT_EQ(v->get_collision_layer(), 8u);
        // The mask names the world (1), creatures (4) and other vehicles (8), the layers on which
        // the obstacle tests below place their bodies.
        EXPECT_EQ(v->get_collision_mask(), 1u | 4u | 8u);
        v->queue_free();
        tree.step(STEP);
    }
}

// A curb face 4 m ahead of a car rolling at 5 m/s.
TEST_F(DriveTest, ACurbIsClimbedInOneStepOrStopsTheCar) {
    struct Case {
        const char* name;
        float height;
        bool climbs;
    };
    const std::vector<Case> cases = {
        {"a 0.40 m face is climbed", 0.40f, true},
        {"a 0.10 m face is climbed", 0.10f, true},
        {"a 0.60 m face stops the car", 0.60f, false},
    };
    for (const Case& c : cases) {
        QNV33Vehicle* v = vehicle("car");
        // The block is 10 m deep and centred at z -9, which puts its face at -4. Half the height
        // as the centre's y rests it on the floor, so its top is exactly the height of the case.
        engine::StaticBody3D* curb = block({6.0f, c.height, 10.0f}, {0.0f, c.height / 2.0f, -9.0f});
        v->speed = 5.0f;
        float before = v->global_position().y;
        bool one_step = false;
        for (int i = 0; i < 90; ++i) {
            // The height before each step is kept to tell a climb done in one step from a gradual
            // rise: when the car first appears at the top, it must still have been on the floor
            // one step earlier. The break preserves that pair of values.
            before = v->global_position().y;
            drive(*v, hold(*v, 5.0f), false);
            if (v->global_position().y > c.height - 0.05f) {
                one_step = before < 0.05f;
                break;
            }
        }
        if (c.climbs) {
            EXPECT_TRUE(one_step) << c.name;
            EXPECT_NEAR(v->global_position().y, c.height, 0.03f) << c.name;
            EXPECT_NEAR(v->speed, 5.0f, 1e-3f) << c.name << ": the speed is kept";
        } else {
            EXPECT_LT(v->global_position().y, 0.05f) << c.name;
            // The car's half length is 2.35 m, so with its front against the face at -4 its centre
            // is at -1.65. The extra 0.05 is tolerance.
            EXPECT_GT(v->global_position().z, -4.0f + 2.35f - 0.05f) << c.name << ": not through the face";
            EXPECT_LT(v->speed, 2.0f) << c.name;
        }
        v->queue_free();
        curb->queue_free();
        tree.step(STEP);
    }
}

// What the car touches decides whether a 0.3 m step is tried; the car stands 0.05 m short of the face.
TEST_F(DriveTest, OnlyTheWorldsCurbsAreStepped) {
    const glm::vec3 motion{0.0f, 0.0f, -0.1f};
    const glm::vec3 size{4.0f, 0.3f, 4.0f};
    // The half lengths of car and block and the gap of 0.05 add up to this centre. The motion of
    // 0.1 m is longer than the gap, so the car reaches a block that stands in its way within the
    // one call.
    const glm::vec3 centre{0.0f, 0.15f, -2.35f - 0.05f - 2.0f};
    struct Case {
        const char* name;
        // The obstacle is a function so that it is built inside the loop, after the car, and only
        // for its own case. Building them all with the table would pile them up in the same place.
        std::function<engine::Node*()> obstacle;
        float car_height;
        bool steps;
    };
    const std::vector<Case> cases = {
        {"a curb of the world", [&] { return block(size, centre); }, 0.0f, true},
        {"in the air", [&] { return block(size, centre); }, 0.6f, false},
        {"a static body on the vehicles' layer", [&] { return block(size, centre, 8); }, 0.0f, false},
        {"a creature",
         [&]() -> engine::Node* {
             auto* body = zone->add_new<engine::CharacterBody3D>("Creature");
             body->add_new<engine::CollisionShape3D>("Shape", std::make_shared<engine::BoxShape3D>(size));
             body->set_position(centre);
             body->set_collision_layer(4);
             tree.step(STEP);
             return body;
         },
         0.0f, false},
        {"another vehicle",
         [&]() -> engine::Node* {
             auto* other = zone->add_new<QNV33Vehicle>();
             other->build("other", "bike");
             other->set_position({0.0f, 0.0f, -2.35f - 0.05f - 1.2f});
             other->set_rotation({0.0f, glm::half_pi<float>(), 0.0f});
             tree.step(STEP);
             return other;
         },
         0.0f, false},
        {"a building with floors",
         [&]() -> engine::Node* {
             auto* building = zone->add_new<engine::Node3D>("Tower");
             // The mark is on the parent and the body touched is an ordinary block beneath it, so
             // the step has to look at what a body belongs to and not just at its layer.
             building->set_meta("v11_floors", 12);
             block(size, centre, 1, building);
             // Returning the parent matters for the clean-up: freeing it takes the block with it.
             return building;
         },
         0.0f, false},
    };
    for (const Case& c : cases) {
        auto* v = zone->add_new<QNV33Vehicle>();
        v->build("car", "car");
        v->set_position({0.0f, c.car_height, 0.0f});
        tree.step(STEP);
        engine::Node* obstacle = c.obstacle();
        const float y = v->global_position().y;
        // The step is called on its own, without the drive step, so speed and throttle play no
        // part in the answer.
        EXPECT_EQ(QNV34Driving::step(*v, motion), c.steps) << c.name;
        // The height has to agree with the answer: a refused step must leave the car where it was,
        // not partly raised.
        EXPECT_EQ(v->global_position().y > y + 0.2f, c.steps) << c.name;
        v->queue_free();
        obstacle->queue_free();
        tree.step(STEP);
    }
}

// A 0.30 m face whose top rises away from it: a gentle top is landed on, one steeper than 38 degrees is not.
TEST_F(DriveTest, ASteepLandingRefusesTheStep) {
    struct Case {
        const char* name;
        float degrees;
        bool steps;
    };
    for (const Case& c : {Case{"a 30 degree top", 30.0f, true}, Case{"a 45 degree top", 45.0f, false}}) {
        auto* v = zone->add_new<QNV33Vehicle>();
        v->build("car", "car");
        tree.step(STEP);
        const float face = -2.35f - 0.05f;
        // The top runs one metre back from the edge, so the tangent is the rise itself: 0.58 m at
        // 30 degrees and 1 m at 45.
        const float rise = std::tan(glm::radians(c.degrees));
        const glm::vec3 a(-3, 0, face), b(3, 0, face), top_a(-3, 0.3f, face), top_b(3, 0.3f, face);
        const glm::vec3 far_a(-3, 0.3f + rise, face - 1.0f), far_b(3, 0.3f + rise, face - 1.0f);
        auto* curb = zone->add_new<engine::StaticBody3D>("Curb");
        // Four triangles make the curb: two for the upright face and two for the sloping top. It
        // is a surface without sides or a back, enough for a car that comes from the front.
        curb->add_new<engine::CollisionShape3D>(
            "Shape", std::make_shared<engine::ConcavePolygonShape3D>(std::vector<glm::vec3>{
                         a, top_b, b, a, top_a, top_b, top_a, far_b, top_b, top_a, far_a, far_b}));
        tree.step(STEP);
        // A motion of 0.12 m passes the edge by 0.07, where the tops are about 0.34 and 0.37 m
        // high. Both are below the 0.40 m that a car climbs elsewhere, so the slope is what
        // decides.
        EXPECT_EQ(QNV34Driving::step(*v, {0.0f, 0.0f, -0.12f}), c.steps) << c.name;
        v->queue_free();
        curb->queue_free();
        tree.step(STEP);
    }
}

// The car floats 1 m up; its front probe at z -1.48 sees a block top, its rear probe the floor.
TEST_F(DriveTest, TheCarPitchesWithTheGroundUpToTheLimit) {
    struct Case {
        const char* name;
        float front;
        float pitch;
    };
    // The base is the distance between the probes, twice 1.48. A rise of 0.5 m gives about 0.167
    // rad; one of 1.5 m would give 0.47 and is cut to 0.32. A positive pitch lifts the front.
    const std::vector<Case> cases = {
        {"flat ground", 0.0f, 0.0f},
        {"0.5 m over the 2.96 m base", 0.5f, std::atan(0.5f / 2.96f)},
        {"1.5 m is held at the limit", 1.5f, 0.32f},
    };
    for (const Case& c : cases) {
        auto* v = zone->add_new<QNV33Vehicle>();
        v->build("car", "car");
        v->set_position({0.0f, 1.0f, 0.0f});
        // The block reaches from z -1.98 to -0.98, under the front probe only.
        engine::StaticBody3D* front =
            c.front > 0.0f ? block({2.0f, c.front, 1.0f}, {0.0f, c.front / 2.0f, -1.48f}) : nullptr;
        tree.step(STEP);
        // Only the visual update runs, so the body is not moved by gravity or by the block. Two
        // seconds of updates let the pitch settle before it is read.
        for (int i = 0; i < 120; ++i) {
            QNV34Driving::visual(*v, DT);
        }
        EXPECT_NEAR(v->visual_pitch, c.pitch, 1e-3f) << c.name;
        EXPECT_NEAR(v->model_root->rotation().x, c.pitch, 1e-3f) << c.name;
        v->queue_free();
        if (front != nullptr) {
            front->queue_free();
        }
        tree.step(STEP);
    }
}

// A wheelie is requested with the player alone, so the bike has to be found through the manager.
// The fixture makes the manager the world's own, and ride() enters a fresh bike in it as the
// current ride.
class WheelieTest : public DriveTest {
protected:
    QNV33Present* manager = nullptr;
    QNV33Vehicle* bike = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DriveTest::SetUp());
        // The player stands 20 m to the side, clear of the bikes near the origin.
        spawn({20.0f, 0.05f, 0.0f});
        // The test drives the bike itself: the player's own step would run the manager's ride step as well.
        player->set_physics_process(false);
        manager = zone->add_new<QNV33Present>();
        world->v33_present.reset(manager);
    }
    void ride(float speed, float height = 0.0f) {
        bike = vehicle("bike");
        bike->set_global_position({0.0f, height, 0.0f});
        // One idle step at the new height lets the bike find out whether it stands on the floor or
        // is falling, which the request goes by. It comes before the speed is set so as not to
        // slow it.
        drive(*bike, {0.0f, 0.0f}, false);
        bike->speed = speed;
        // Both entries are needed: the current id names the ride and the map leads from the id to
        // the vehicle.
        manager->vehicles[bike->id] = bike;
        manager->current = bike->id;
    }
};

TEST_F(WheelieTest, AWheelieIsRefusedAndNothingSentWhenItCannotStart) {
    ASSERT_NO_FATAL_FAILURE(go_online());
    auto& trade = tree.service<V34Trade>();
    struct Case {
        const char* name;
        float speed;
        float height;
        float cooldown;
        bool starts;
    };
    // 2 m/s is the lowest speed that starts a wheelie. In the cooldown case 0.05 s is left, so any
    // remainder refuses, however small.
    const std::vector<Case> cases = {
        {"at 2 m/s on the ground", 2.0f, 0.0f, 0.0f, true},
        {"at 1.9 m/s", 1.9f, 0.0f, 0.0f, false},
        {"while falling", 6.0f, 3.0f, 0.0f, false},
        {"within 2 s of the last one", 6.0f, 0.0f, 0.05f, false},
    };
    for (const Case& c : cases) {
        ride(c.speed, c.height);
        bike->wheelie_cooldown = c.cooldown;
        // The list of requests is kept by a service that outlasts the case, so it is emptied to
        // show only what this request sent.
        trade.requests.clear();
        EXPECT_EQ(QNV34Driving::request(*player), c.starts) << c.name;
        EXPECT_EQ(trade.requests, c.starts ? std::vector<std::string>{"wheelie"} : std::vector<std::string>{})
            << c.name;
        EXPECT_FLOAT_EQ(bike->wheelie_left, c.starts ? 0.85f : 0.0f) << c.name;
        bike->queue_free();
        tree.step(STEP);
    }
}

TEST_F(WheelieTest, ACarOrNoRideGetsNoWheelie) {
    ride(6.0f);
    // The bike is still in the map here; an empty current id alone is enough to refuse.
    manager->current.clear();
    EXPECT_FALSE(QNV34Driving::request(*player)) << "not riding";
    manager->current = bike->id;
    bike->kind = "car";
    EXPECT_FALSE(QNV34Driving::request(*player)) << "a car";
}

TEST_F(WheelieTest, TheNextWheelieWaitsTwoSeconds) {
    ride(6.0f);
    ASSERT_TRUE(QNV34Driving::request(*player));
    // 119 steps are 1.98 s, and the two further ones make 2.02. The exact 120th step is left out
    // because sums of 1/60 need not land on 2.
    drive(*bike, hold(*bike, 6.0f), false, 119);
    EXPECT_FALSE(QNV34Driving::request(*player)) << "1.98 s later";
    drive(*bike, hold(*bike, 6.0f), false, 2);
    EXPECT_TRUE(QNV34Driving::request(*player)) << "2 s later";
}

TEST_F(WheelieTest, TheFrontRisesAndFallsAboutTheRearAxle) {
    ride(6.0f);
    ASSERT_TRUE(QNV34Driving::request(*player));
    // A point in the model's frame: the front faces -z, so z 0.85 is toward the rear, and 0.34 is
    // the axle's height.
    const glm::vec3 axle{0.0f, 0.34f, 0.85f};
    // Pitching the model about its origin alone would lift or sink this point, so the model has to
    // be shifted along with the rotation to keep it level.
    const auto axle_height = [&] { return bike->model_root->global_transform().xform(axle).y; };
    const float rest = axle_height();
    float highest = 0.0f;
    float at_highest = 0.0f;
    // 51 steps of 1/60 s are the 0.85 s that a wheelie lasts, so the count below ends at zero.
    for (int i = 1; i <= 51; ++i) {
        drive(*bike, hold(*bike, 6.0f), false);
        if (bike->visual_pitch > highest) {
            highest = bike->visual_pitch;
            at_highest = static_cast<float>(i) * DT;
        }
        EXPECT_NEAR(axle_height(), rest, 1e-3f) << "the rear axle stays put at step " << i;
    }
    EXPECT_NEAR(highest, 0.38f, 0.03f) << "the front's highest";
    EXPECT_NEAR(at_highest, 0.425f, 0.1f) << "halfway through";
    EXPECT_NEAR(bike->wheelie_left, 0.0f, 1e-5f) << "over at 0.85 s";
    EXPECT_LT(bike->visual_pitch, 0.1f) << "coming down at 0.85 s";
    // The pitch lags a little behind the timer and still has something left at 0.85 s; another
    // third of a second brings it to level.
    drive(*bike, hold(*bike, 6.0f), false, 20);
    EXPECT_NEAR(bike->visual_pitch, 0.0f, 1e-3f);
}

// Heading +x (and a little +z) at 11 m/s toward the sea's east edge at 313.
TEST_F(DriveTest, AYachtLeavingTheWaterStopsDeadWithoutSliding) {
    QNV33Vehicle* yacht = zone->add_new<QNV33Vehicle>();
    yacht->build("aurora_yacht", "yacht");
    yacht->set_global_position({311.0f, -0.85f, 400.0f});
    // A quarter turn to the right points the bow at +x, and the further 0.3 rad adds a part along
    // +z. That part is what would show up as a slide along the edge.
    yacht->set_rotation({0.0f, -glm::half_pi<float>() - 0.3f, 0.0f});
    tree.step(STEP);
    yacht->speed = 11.0f;
    glm::vec3 before = yacht->global_position();
    int moving = 0;
    // The loop keeps the position from before the last step, the one that stops the yacht. About
    // 0.175 m of x is covered in each step, so the 2 m to the edge take some 11 steps.
    for (; moving < 60 && yacht->speed > 0.0f; ++moving) {
        before = yacht->global_position();
        drive(*yacht, {0.0f, -1.0f}, false);
    }
    EXPECT_GT(moving, 5) << "it sailed first";
    ASSERT_EQ(yacht->speed, 0.0f) << "stopped at once";
    EXPECT_LE(yacht->global_position().x, 313.0f);
    // The refused step must not move the hull at all, neither up to the edge in x nor along it in
    // z.
    EXPECT_NEAR(yacht->global_position().x, before.x, 1e-4f);
    EXPECT_NEAR(yacht->global_position().z, before.z, 1e-4f) << "no slide along the edge";
    EXPECT_FLOAT_EQ(yacht->global_position().y, -0.85f);
}

TEST(YachtWater, TheWaterRuleKeepsTheHullInTheSea) {
    struct Case {
        glm::vec3 p;
        bool ok;
    };
    // The limits are the sea's edges drawn in by 2 m in x and 4 m in z: 135 becomes 137, 315
    // becomes 313 and 530 becomes 526. That exceeds the hull's half size of 1.45 by 3.75 m, and
    // the limits themselves still count as water.
    const std::vector<Case> cases = {
        {{225.0f, -0.85f, 420.0f}, true},  {{137.0f, -0.85f, 420.0f}, true},  {{136.9f, -0.85f, 420.0f}, false},
        {{313.0f, -0.85f, 420.0f}, true},  {{313.1f, -0.85f, 420.0f}, false}, {{225.0f, -0.85f, 526.0f}, true},
        {{225.0f, -0.85f, 526.1f}, false}, {{225.0f, -0.85f, 277.9f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QNV33Vehicle::water_ok(c.p), c.ok) << c.p.x << ", " << c.p.z;
    }
}

// Over a fixture ground 2 m deep east of x 200 and dry west of it: inside the land map (z 314 or less) every hull
// corner must be over deep water; beyond it the corners are not asked.
TEST(YachtWater, InsideTheMapEveryHullCornerNeedsDeepWater) {
    // The ground is passed in as a height for x and z, so the rule can be tried without the real
    // map.
    const QNV33Vehicle::Ground ground = [](float x, float) { return x < 200.0f ? 0.0f : -2.0f; };
    struct Case {
        const char* name;
        glm::vec3 p;
        bool ok;
    };
    // The corners lie 1.45 m to the sides and 3.75 m fore and aft. At x 201 the west ones are at
    // 199.55, over dry ground, and at 201.5 they are at 200.05, over water. At z 317.75 the
    // nearest corners lie exactly on 314 and are still asked; at 320 they are at 316.25 and are
    // not, so the same x passes.
    const std::vector<Case> cases = {
        {"over deep water", {225.0f, -0.85f, 300.0f}, true},
        {"a west corner over dry ground", {201.0f, -0.85f, 300.0f}, false},
        {"clear of the dry ground by 0.05 m", {201.5f, -0.85f, 300.0f}, true},
        {"beyond the map only the sea's bounds count", {201.0f, -0.85f, 320.0f}, true},
        {"a south corner at z 314 still counts", {201.0f, -0.85f, 317.75f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QNV33Vehicle::water_ok(c.p, ground), c.ok) << c.name;
    }
}

} // namespace
