// Character bodies on a small level: sliding on floors, ramps, walls and ceilings, the floor snap, stopping on
// slopes, layers and masks, motion tests for kerbs and walls, sphere casts, and degenerate input.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include "engine/core/scene_tree.h"
#include "engine/physics/character_body_3d.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/physics_space.h"
#include "engine/physics/static_body_3d.h"

using namespace engine;

namespace {

// One physics step in seconds. A single move_and_slide covers velocity * STEP, which is how the
// distances in these tests are worked out.
constexpr float STEP = 1.0f / SceneTree::PHYSICS_TICKS_PER_SECOND;
// In m/s². The tests add it to the velocity by hand before a move; the body does not fall unless
// its velocity says so.
constexpr float GRAVITY = 20.0f;
// The body: a 1.85 m capsule of radius 0.34 whose centre is 0.96 m above the origin at the feet, so the
// capsule's bottom is this far above the origin.
constexpr float RADIUS = 0.34f;
constexpr float HEIGHT = 1.85f;
constexpr float CENTRE = 0.96f;
// 0.96 - 1.85 / 2 = 0.035 m. A body resting on the floor therefore has its origin about 0.035 m
// below the surface, which is why REST further down is negative.
constexpr float FEET = CENTRE - HEIGHT / 2;
// Chosen between the two platform heights: deeper than the 0.2 m step, which the body must follow
// down, and shallower than the 0.6 m one, which it must not.
constexpr float SNAP = 0.38f;
constexpr float VEE_HALF_ANGLE = 25.0f;
// Used both as bad input and, in SlideCase, as the mark of a floor angle that is not checked.
const float NaN = std::numeric_limits<float>::quiet_NaN();
const float INF = std::numeric_limits<float>::infinity();
// Rise per metre of run. The 30 degree ramp climbs 6 * 0.577 = 3.46 m, and the 60 degree one
// reaches the same height in 2 * 1.732.
const float SLOPE_30 = std::tan(glm::radians(30.0f));
const float SLOPE_60 = std::tan(glm::radians(60.0f));

// Two triangles rising along +x from (x0, 0) to (x1, height), across z0..z1.
std::vector<glm::vec3> ramp(float x0, float x1, float height, float z0, float z1) {
    // a and b form the low edge, c and d the high one, and the quad is split along a-c. Both
    // triangles run in the same sense, so both normals, by the right-hand rule, point up and back
    // towards -x.
    const glm::vec3 a(x0, 0, z0), b(x0, 0, z1), c(x1, height, z1), d(x1, height, z0);
    return {a, b, c, a, c, d};
}

// The level, one lane of it along x for each feature, ten metres apart in z: a floor at y = 0 everywhere.
namespace lane {
constexpr float OPEN = 0;
constexpr float RAMP = 10;      // 30 degrees, from x = 2 to 8
constexpr float STEEP = 20;     // 60 degrees, from x = 2 to 4
constexpr float WALL = 30;      // face at x = 3, z 26 .. 34
constexpr float CEILING = 40;   // underside at 2.6 m over x, z ±2 around (0, 40)
constexpr float STEP_LOW = 50;  // a 0.2 m platform over x -2 .. 2
constexpr float STEP_HIGH = 60; // a 0.6 m platform over x -2 .. 2
constexpr float KERB = 70;      // 0.25 m high from x = 2
constexpr float TALL = 80;      // 1 m high from x = 2
constexpr float CREATURE = 90;  // a box on layer 3 (value 4) with its face at x = 3
constexpr float CORNER = 100;   // walls with faces at x = 3 and z = 102
constexpr float HEIGHTS = 120;  // a height map rising 1 m over x = 2 .. 10
constexpr float VEE = 110;      // a wall and a 0.3 m kerb meeting at (3, 110) at 50 degrees, open towards -x
} // namespace lane

class Level : public ::testing::Test {
protected:
    // Builds the level before the body. Box positions are centres, so each one is offset by half
    // the box's size to bring the wanted face into place: the floor is 1 m thick and sits at -0.5,
    // which puts its top at 0, and the ceiling's underside is at 2.85 - 0.25 = 2.6.
    void SetUp() override {
        add_static("floor", std::make_shared<BoxShape3D>(glm::vec3(400, 1, 400)), {0, -0.5f, 0});
        // The ramp's triangles already have world coordinates, z 7 to 13 being the lane at 10, so
        // the body holding them stays at the origin.
        add_static("ramp", std::make_shared<ConcavePolygonShape3D>(ramp(2, 8, 6 * SLOPE_30, 7, 13)), {});
        add_static("steep", std::make_shared<ConcavePolygonShape3D>(ramp(2, 4, 2 * SLOPE_60, 17, 23)), {});
        add_static("wall", box(1, 3, 8), {3.5f, 1.5f, lane::WALL});
        add_static("ceiling", box(4, 0.5f, 4), {0, 2.85f, lane::CEILING});
        add_static("low step", box(4, 0.2f, 4), {0, 0.1f, lane::STEP_LOW});
        add_static("high step", box(4, 0.6f, 4), {0, 0.3f, lane::STEP_HIGH});
        add_static("kerb", box(2, 0.25f, 4), {3, 0.125f, lane::KERB});
        add_static("tall", box(2, 1, 4), {3, 0.5f, lane::TALL});
        add_static("corner x", box(1, 3, 8), {3.5f, 1.5f, lane::CORNER});
        add_static("corner z", box(8, 3, 1), {0, 1.5f, lane::CORNER + 2.5f});
        std::vector<float> heights;
        // Nine columns a metre apart, each 0.125 m higher than the last, give 1 m of rise over 8
        // m, a slope of atan(0.125) = 7.125 degrees. The three rows are alike, so the height
        // changes along x alone.
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 9; ++column) {
                heights.push_back(column * 0.125f);
            }
        }
        add_static("heights", std::make_shared<HeightMapShape3D>(9, 3, heights), {6, 0, lane::HEIGHTS});
        // The +z side is a 3 m wall and the -z side a 0.3 m kerb, so the capsule touches one with
        // its upright side and the other with its rounded bottom.
        add_vee_side(1, 3);
        add_vee_side(-1, 0.3f);
        // The value 4 is a bit other than 1, so a body with mask 1 walks through the box and one
        // with mask 5 (1 + 4) is stopped.
        add_static("creature", box(1, 2, 4), {3.5f, 1, lane::CREATURE})->set_collision_layer(4);
        body = tree.root()->add_new<CharacterBody3D>("body");
        auto* shape = body->add_new<CollisionShape3D>("capsule", std::make_shared<CapsuleShape3D>(RADIUS, HEIGHT));
        // Raises the capsule so that the node's origin is at the feet; positions in the tests are
        // therefore foot positions and not capsule centres.
        shape->set_position({0, CENTRE, 0});
        body->floor_snap_length = SNAP;
        // Lies between the two ramps: 30 degrees counts as floor, 60 as wall.
        body->floor_max_angle = glm::radians(48.0f);
        space = &tree.service<PhysicsSpace>();
    }

    // Takes full edge lengths, not half extents.
    static std::shared_ptr<Shape3D> box(float x, float y, float z) {
        return std::make_shared<BoxShape3D>(glm::vec3(x, y, z));
    }

    // Adds a static body with a single shape at the given centre. It returns the body so that a
    // caller can change its layer, turn it, or move and remove it later.
    StaticBody3D* add_static(const std::string& name, std::shared_ptr<Shape3D> shape, glm::vec3 at) {
        auto* b = tree.root()->add_new<StaticBody3D>(name);
        b->set_position(at);
        b->add_new<CollisionShape3D>("shape", std::move(shape));
        return b;
    }

    // One side of the vee: an 8 m box whose inner face runs from the apex back at 25 degrees off -x.
    void add_vee_side(float side, float height) {
        // Places the box by its inner face. From the apex it goes half the length back along the
        // face, half the thickness outward and half the height up, so the face starts exactly at
        // the apex. side is +1 for the side towards +z and -1 for the one towards -z.
        const float a = glm::radians(VEE_HALF_ANGLE), length = 8, thickness = 1;
        const glm::vec3 apex(3, 0, lane::VEE);
        const glm::vec3 along(-std::cos(a), 0, side * std::sin(a));
        const glm::vec3 outward(std::sin(a), 0, side * std::cos(a));
        StaticBody3D* wall =
            add_static("vee", box(length, height, thickness),
                       apex + along * (length / 2) + outward * (thickness / 2) + glm::vec3(0, height / 2, 0));
        // A turn by t about y takes the box's x axis to (cos t, 0, -sin t). With t = pi + side * a
        // that is (-cos a, 0, side * sin a), the direction in along.
        wall->set_rotation({0, static_cast<float>(M_PI) + side * a, 0});
    }

    // The forced update makes the new place count at once, so the move or query that follows
    // starts from it without a tree step in between.
    void place(glm::vec3 at) {
        body->set_position(at);
        body->force_update_transform();
    }

    SceneTree tree;
    // Borrowed pointers: the body is a node of the tree and the space is one of its services, so
    // both are valid only as long as the tree is.
    CharacterBody3D* body = nullptr;
    PhysicsSpace* space = nullptr;
};

// The dash stands for no collider and matches the default in the case tables, so hits and misses
// go through the same comparison.
std::string name_of(const NodeRef<CollisionObject3D>& collider) {
    return collider ? collider->name : "-";
}

// Compares axis by axis, not by distance. A tolerance of 0 demands equal values, which the motion
// tests use to show that the body did not move at all.
void expect_near(glm::vec3 actual, glm::vec3 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// When the walk adds gravity: not at all, only while the last move left the body off the floor, or
// at every step. Always is needed on slopes, where the downward pull on a standing body is the
// very thing under test.
enum class Gravity { None, Airborne, Always };

// One walk and what it must lead to. The table below fills it with designated initialisers, which
// C++ requires in declaration order, so moving a field here breaks the rows that name it.
struct SlideCase {
    std::string name;
    glm::vec3 start;
    // Horizontal: the walk held every step; vertical: the velocity when the walk starts.
    glm::vec3 walk{0.0f};
    Gravity gravity = Gravity::Airborne;
    float snap = SNAP;
    bool stop_on_slope = true;
    uint32_t mask = 1;
    int steps = 60;
    // After the walk, and seen during it.
    bool on_floor = true;
    bool wall_seen = false;
    bool ceiling_seen = false;
    // Three states: true means the floor was never left, false that it was left at least once, and
    // unset that neither is checked.
    std::optional<bool> stays_on_floor = std::nullopt;
    // One value fills all three axes, so an unset bound limits nothing. A row that limits only x
    // has to write the infinities for the other two itself.
    glm::vec3 lo{-INF};
    glm::vec3 hi{INF};
    // The highest point of the whole walk. It catches a body that climbs something and comes down
    // again, which the end position would hide.
    float peak_y = INF;
    float floor_angle = NaN; // degrees, at the end
};

// Found by GoogleTest when it prints the parameter, so a failure shows the case's name and not a
// dump of its bytes.
void PrintTo(const SlideCase& c, std::ostream* os) {
    *os << c.name;
}

class Slide : public Level, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(Slide, EndsWhereTheLevelLetsIt) {
    const SlideCase& c = GetParam();
    body->floor_snap_length = c.snap;
    body->floor_stop_on_slope = c.stop_on_slope;
    body->set_collision_mask(c.mask);
    place(c.start);
    // Settles onto what is under it first.
    for (int i = 0; i < 30; ++i) {
        // Gravity adds up only while the body falls and the speed is cleared on the floor, so it
        // does not enter the walk with leftover fall speed. Thirty steps, half a second at the
        // pace the table assumes (3 m/s for 60 steps makes 3 m), drop it up to about 2.5 m, more
        // than any start needs.
        body->velocity.y = body->is_on_floor() ? 0.0f : body->velocity.y - GRAVITY * STEP;
        body->move_and_slide();
    }
    ASSERT_TRUE(body->is_on_floor()) << "settled";
    // The vertical part is set this once, which makes it a jump: 8 becomes the take-off speed and
    // then runs on under gravity and collisions.
    body->velocity = c.walk;
    bool wall = false, ceiling = false, left_floor = false;
    float peak = body->position().y;
    for (int i = 0; i < c.steps; ++i) {
        // The horizontal part is renewed at every step, since a wall takes away the speed towards
        // it. This models a walker who keeps pushing.
        body->velocity.x = c.walk.x;
        body->velocity.z = c.walk.z;
        // Looks at the floor state left by the previous move, so the first step off an edge still
        // goes without gravity.
        if (c.gravity == Gravity::Always || (c.gravity == Gravity::Airborne && !body->is_on_floor())) {
            body->velocity.y -= GRAVITY * STEP;
        }
        body->move_and_slide();
        // Gathered over the walk, because the state covers just the latest move: a ceiling is
        // touched for a moment and no longer reported at the end.
        wall = wall || body->is_on_wall();
        ceiling = ceiling || body->is_on_ceiling();
        left_floor = left_floor || !body->is_on_floor();
        peak = std::max(peak, body->position().y);
    }
    const glm::vec3 end = body->position();
    EXPECT_EQ(body->is_on_floor(), c.on_floor);
    EXPECT_EQ(wall, c.wall_seen);
    EXPECT_EQ(ceiling, c.ceiling_seen);
    if (c.stays_on_floor) {
        EXPECT_EQ(!left_floor, *c.stays_on_floor);
    }
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_GE(end[axis], c.lo[axis]) << "axis " << axis;
        EXPECT_LE(end[axis], c.hi[axis]) << "axis " << axis;
    }
    EXPECT_LE(peak, c.peak_y);
    if (!std::isnan(c.floor_angle)) {
        // The y of a unit normal is the cosine of its angle to the vertical, so acos gives the
        // slope back.
        EXPECT_NEAR(glm::degrees(std::acos(body->get_floor_normal().y)), c.floor_angle, 0.5f);
    }
    // Holds for every case: the floor normal is zero exactly when the body is not on a floor.
    EXPECT_EQ(body->get_floor_normal() != glm::vec3(0.0f), body->is_on_floor());
}

// Resting heights: the capsule's bottom a safe margin above the surface.
constexpr float REST = -FEET;
// The slack of the bounds, 4 mm: room for the small margin the body keeps from surfaces, and
// little enough to notice a body that sinks in or hovers.
constexpr float MM = 0.004f;

// The bounds follow from the level's sizes. At a wall the body stops at 3 - 0.34 = 2.66. Under the
// ceiling its origin rises to at most 2.6 - 0.035 - 1.85 = 0.715. In the vee a circle of radius
// 0.34 touches both sides when its centre is 0.34 / sin 25 degrees = 0.80 from the apex, so it
// ends near x = 2.20. The free jump, 8 m/s for a third of a second, reaches about 1.5 m, so the
// limit of 1 m leaves room.
INSTANTIATE_TEST_SUITE_P(
    CharacterBody, Slide,
    ::testing::Values(SlideCase{.name = "rests on the floor",
                                .start = {0, 0.5f, lane::OPEN},
                                .lo = {-MM, REST, lane::OPEN - MM},
                                .hi = {MM, REST + MM, lane::OPEN + MM},
                                .floor_angle = 0},
                      SlideCase{.name = "walks the floor at its speed",
                                .start = {0, 0, lane::OPEN},
                                .walk = {3, 0, -1},
                                .stays_on_floor = true,
                                .lo = {3 - MM, REST, lane::OPEN - 1 - MM},
                                .hi = {3 + MM, REST + MM, lane::OPEN - 1 + MM}},
                      SlideCase{.name = "climbs a ramp below the steepest floor",
                                .start = {0, 0, lane::RAMP},
                                .walk = {3, 0, 0},
                                .steps = 90,
                                .lo = {3.5f, 1.0f, lane::RAMP - MM},
                                .hi = {4.6f, 2.2f, lane::RAMP + MM},
                                .floor_angle = 30},
                      SlideCase{.name = "walks up a height map",
                                .start = {0, 0, lane::HEIGHTS},
                                .walk = {3, 0, 0},
                                .steps = 120,
                                .stays_on_floor = true,
                                .lo = {5.8f, REST + 0.45f, lane::HEIGHTS - MM},
                                .hi = {6.05f, REST + 0.53f, lane::HEIGHTS + MM},
                                .floor_angle = 7.125f},
                      SlideCase{.name = "is stopped by a ramp above the steepest floor",
                                .start = {0, 0, lane::STEEP},
                                .walk = {3, 0, 0},
                                .steps = 90,
                                .wall_seen = true,
                                .hi = {2.0f, REST + 0.05f, INF},
                                .peak_y = REST + 0.05f},
                      SlideCase{.name = "stops at a wall",
                                .start = {0, 0, lane::WALL},
                                .walk = {3, 0, 0},
                                .wall_seen = true,
                                .lo = {3 - RADIUS - MM, REST, lane::WALL - MM},
                                .hi = {3 - RADIUS, REST + MM, lane::WALL + MM}},
                      SlideCase{.name = "slides along a wall keeping the speed along it",
                                .start = {2, 0, lane::WALL - 3},
                                .walk = {3, 0, 3},
                                .wall_seen = true,
                                .lo = {3 - RADIUS - MM, REST, lane::WALL - 0.02f},
                                .hi = {3 - RADIUS, REST + MM, lane::WALL + 0.02f}},
                      // Back on the floor this soon only if the ceiling took the rising speed away.
                      SlideCase{.name = "jumps into a ceiling and falls back",
                                .start = {0, 0, lane::CEILING},
                                .walk = {0, 8, 0},
                                .steps = 30,
                                .ceiling_seen = true,
                                .lo = {-MM, REST, lane::CEILING - MM},
                                .hi = {MM, REST + MM, lane::CEILING + MM},
                                .peak_y = 2.6f - FEET - HEIGHT + MM},
                      SlideCase{.name = "ends in a corner walking into it",
                                .start = {0, 0, lane::CORNER - 2},
                                .walk = {3, 0, 3},
                                .steps = 120,
                                .wall_seen = true,
                                .lo = {3 - RADIUS - MM, REST, lane::CORNER + 2 - RADIUS - MM},
                                .hi = {3 - RADIUS, REST + MM, lane::CORNER + 2 - RADIUS}},
                      // Wedged against the wall and the kerb's edge, and still on its feet.
                      SlideCase{
                          .name = "stands in a narrow corner walking into it",
                          .start = {0, 0, lane::VEE},
                          .walk = {3, 0, 0},
                          .wall_seen = true,
                          .lo = {3 - RADIUS / std::sin(glm::radians(VEE_HALF_ANGLE)) - 0.01f, REST, lane::VEE - 0.01f},
                          .hi = {3 - RADIUS / std::sin(glm::radians(VEE_HALF_ANGLE)) + 0.01f, REST + MM,
                                 lane::VEE + 0.01f}},
                      SlideCase{.name = "jumps freely without a ceiling",
                                .start = {0, 0, lane::OPEN},
                                .walk = {0, 8, 0},
                                .steps = 20,
                                .on_floor = false,
                                .lo = {-INF, 1.0f, -INF}},
                      // Without gravity only the snap takes the body down; it rolls over the step's edge on the way.
                      SlideCase{.name = "is pulled down a step by the snap",
                                .start = {1, 0.3f, lane::STEP_LOW},
                                .walk = {2, 0, 0},
                                .gravity = Gravity::None,
                                .lo = {3 - MM, REST, -INF},
                                .hi = {3.1f, REST + MM, INF}},
                      SlideCase{.name = "stays up past a step deeper than the snap",
                                .start = {1, 0.7f, lane::STEP_HIGH},
                                .walk = {2, 0, 0},
                                .gravity = Gravity::None,
                                .on_floor = false,
                                .lo = {3 - MM, 0.6f + REST - SNAP, -INF},
                                .hi = {3.1f, 0.6f + REST + MM, INF}},
                      SlideCase{.name = "stays level past a step without a snap",
                                .start = {1, 0.3f, lane::STEP_LOW},
                                .walk = {2, 0, 0},
                                .gravity = Gravity::None,
                                .snap = 0,
                                .on_floor = false,
                                .lo = {3 - MM, 0.2f + REST, -INF},
                                .hi = {3 + MM, 0.2f + REST + MM, INF}},
                      SlideCase{.name = "keeps to a ramp walking down it",
                                .start = {7, 4, lane::RAMP},
                                .walk = {-5, 0, 0},
                                .steps = 70,
                                .stays_on_floor = true,
                                .lo = {-INF, REST, -INF},
                                .hi = {INF, REST + MM, INF}},
                      SlideCase{.name = "flies off a ramp walking down it without a snap",
                                .start = {7, 4, lane::RAMP},
                                .walk = {-5, 0, 0},
                                .snap = 0,
                                .steps = 70,
                                .stays_on_floor = false,
                                .hi = {INF, REST + MM, INF}},
                      SlideCase{.name = "holds still on a slope under gravity",
                                .start = {5, 3, lane::RAMP},
                                .gravity = Gravity::Always,
                                .steps = 120,
                                .lo = {5 - MM, -INF, lane::RAMP - MM},
                                .hi = {5 + MM, INF, lane::RAMP + MM},
                                .floor_angle = 30},
                      SlideCase{.name = "slides down a slope under gravity when let",
                                .start = {5, 3, lane::RAMP},
                                .gravity = Gravity::Always,
                                .stop_on_slope = false,
                                .steps = 60,
                                .hi = {4.9f, INF, INF}},
                      SlideCase{.name = "passes through a layer outside its mask",
                                .start = {0, 0, lane::CREATURE},
                                .walk = {3, 0, 0},
                                .lo = {3 - MM, REST, -INF},
                                .hi = {3 + MM, REST + MM, INF}},
                      SlideCase{.name = "is stopped by a layer in its mask",
                                .start = {0, 0, lane::CREATURE},
                                .walk = {3, 0, 0},
                                .mask = 5,
                                .wall_seen = true,
                                .hi = {3 - RADIUS, INF, INF}}),
    [](const ::testing::TestParamInfo<SlideCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a test name and wants each
        // one unique, so two cases must still differ once their spaces and commas have become
        // underscores.
        std::string name = info.param.name;
        for (char& ch : name) {
            // The cast is needed because isalnum is undefined for negative values, which a plain
            // char can hold.
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name;
    });

TEST_F(Level, TheSteepestFloorAngleDecidesBetweenFloorAndWall) {
    // The steep ramp is 60 degrees: a wall under a 48 degree limit, a floor under 65.
    for (const auto& [limit, floor] : std::vector<std::pair<float, bool>>{{48, false}, {65, true}}) {
        body->floor_max_angle = glm::radians(limit);
        place({3, 2.5f, lane::STEEP});
        for (int i = 0; i < 60; ++i) {
            // Set anew for each step, so the body comes down at a constant 4 m/s from above the
            // ramp, whose surface at x = 3 is 1.73 m high.
            body->velocity = {0, -4, 0};
            // Stops at the first move that meets something; a further move would replace the
            // reported contact and the floor and wall states.
            if (body->move_and_slide()) {
                break;
            }
        }
        ASSERT_EQ(body->get_slide_collision_count(), 1) << limit;
        EXPECT_NEAR(glm::degrees(body->get_slide_collision(0).get_angle()), 60.0f, 0.5f) << limit;
        EXPECT_EQ(body->is_on_floor(), floor) << limit;
        EXPECT_EQ(body->is_on_wall(), !floor) << limit;
    }
}

TEST_F(Level, EachContactOfTheMoveIsReported) {
    // The wall stops the body at x = 2.66, so 0.26 m of the half metre towards it is free and the
    // contact falls in the middle of the step.
    place({2.4f, REST + 0.001f, lane::WALL - 1});
    body->velocity = {30, 0, 30}; // half a metre a step, into the wall at 45 degrees
    body->move_and_slide();
    ASSERT_EQ(body->get_slide_collision_count(), 1);
    const KinematicCollision hit = body->get_slide_collision(0);
    // A copy, so it still describes this move after later ones.
    EXPECT_EQ(name_of(hit.collider), "wall");
    EXPECT_EQ(hit.collider_shape, 0);
    expect_near(hit.normal, {-1, 0, 0}, 1e-3f, "wall normal");
    EXPECT_NEAR(hit.position.x, 3.0f, 1e-3f);
    EXPECT_NEAR(hit.get_angle(), glm::radians(90.0f), 1e-3f);
    // The travel reaches the wall; what was left goes along it.
    expect_near(hit.travel + hit.remainder, {0.5f, 0, 0.5f}, 1e-4f, "motion");
    EXPECT_NEAR(hit.travel.x, 3 - RADIUS - 2.4f, 2e-3f);
    expect_near(body->get_wall_normal(), {-1, 0, 0}, 1e-3f, "wall normal of the body");
    expect_near(body->velocity, {0, 0, 30}, 1e-3f, "velocity along the wall");
    // The whole half metre along z is covered in the one step: the part before the contact, then
    // the remainder slid along the wall.
    EXPECT_NEAR(body->get_position_delta().z, 0.5f, 1e-3f);
    // An index past the end or below zero gives an empty collision and is no error.
    EXPECT_FALSE(body->get_slide_collision(1).collider);
    EXPECT_FALSE(body->get_slide_collision(-1).collider);
    // A free move reports nothing.
    body->velocity = {-30, 0, 0};
    EXPECT_FALSE(body->move_and_slide());
    EXPECT_EQ(body->get_slide_collision_count(), 0);
}

TEST_F(Level, ABodyPlacedOnTheFloorStandsOnItAtItsFirstMove) {
    place({0, REST + 0.001f, lane::OPEN});
    // The body has no speed and hangs 1 mm above its resting height, so the move itself cannot
    // touch the floor. It still counts as standing, while the list of contacts stays empty.
    body->move_and_slide();
    EXPECT_TRUE(body->is_on_floor());
    expect_near(body->get_floor_normal(), {0, 1, 0}, 1e-3f, "floor normal");
    EXPECT_EQ(body->get_slide_collision_count(), 0) << "standing still meets nothing";
    // Rising, it is not.
    place({0, REST + 0.001f, lane::OPEN});
    // Even a slight rise has to switch the snap off. Otherwise a jump would be pulled back to the
    // floor in its first step.
    body->velocity = {0, 0.01f, 0};
    body->move_and_slide();
    EXPECT_FALSE(body->is_on_floor());
}

TEST_F(Level, LandingEndsTheFallButKeepsTheRun) {
    place({0, 1, lane::OPEN});
    // No gravity is added here. At 6 m/s the body falls 0.1 m a step and covers the 1.035 m to the
    // floor in about 11 of the 20 steps.
    body->velocity = {2, -6, 0};
    for (int i = 0; i < 20 && !body->is_on_floor(); ++i) {
        body->move_and_slide();
    }
    ASSERT_TRUE(body->is_on_floor());
    // Only the part of the velocity into the floor is removed, and the tight tolerance shows that
    // landing costs no forward speed.
    expect_near(body->velocity, {2, 0, 0}, 1e-5f, "velocity on landing");
    // Rising from the floor keeps the rise.
    body->velocity = {0, 5, 0};
    body->move_and_slide();
    EXPECT_FALSE(body->is_on_floor());
    EXPECT_FLOAT_EQ(body->velocity.y, 5);
}

TEST_F(Level, OtherQueriesFindTheBodyWhereItMoved) {
    // The body gets a layer of its own and the rays look for that layer alone, so the floor
    // beneath it cannot answer in its place.
    body->set_collision_layer(2);
    place({0, REST, lane::OPEN});
    // 60 m/s for one step is 1 m, which takes the body from x = 0 to x = 1. The first ray must
    // find it there and the second must find its old place empty, without a tree step in between.
    body->velocity = {60, 0, 0};
    body->move_and_slide();
    const RayHit hit = space->intersect_ray({1, 5, lane::OPEN}, {1, -5, lane::OPEN}, 2);
    EXPECT_EQ(name_of(hit.collider), "body");
    EXPECT_FALSE(space->intersect_ray({0, 5, lane::OPEN}, {0, -5, lane::OPEN}, 2));
}

TEST_F(Level, ABodyStartedInsideTheFloorIsPushedOutOfIt) {
    // The capsule's bottom is 0.265 m below the surface, and one move without any speed must bring
    // it all the way out.
    place({0, -0.3f, lane::OPEN});
    body->move_and_slide();
    EXPECT_NEAR(body->position().y, REST, 0.01f);
}

// One call of test_move: where the body is imagined to be, the motion to try, and the collision
// expected from it. The defaults of the last three fields describe a miss.
struct MoveTestCase {
    std::string name;
    glm::vec3 from;
    glm::vec3 motion;
    bool collides;
    std::string collider = "-";
    glm::vec3 normal{0.0f};
    // Widened for the kerb, where the round bottom meets an edge. The capsule's lower sphere has
    // its centre at 0.34 and the edge is at 0.25, so the normal leans up by 0.09 / 0.34 = 0.26 and
    // is not purely sideways.
    float normal_tolerance = 1e-3f;
};

TEST_F(Level, MotionTestsFindKerbsAndWallsWithoutMoving) {
    // Ahead of the body by 0.48 m, from its feet and from 0.32 m higher: a kerb stops only the first.
    const float lift = 0.32f;
    // From x = 1.5 the capsule's front reaches 1.5 + 0.48 + 0.34 = 2.32, past the face at 2, but
    // from 1.0 it gets only to 1.82. Lifted by 0.32 m, its bottom clears the 0.25 m kerb and not
    // the 1 m block. A body that starts inside the kerb may move out of it freely, so an overlap
    // alone is not a collision.
    const std::vector<MoveTestCase> cases = {
        // The capsule's rounded bottom meets the kerb's top edge.
        {.name = "into the kerb",
         .from = {1.5f, REST, lane::KERB},
         .motion = {0.48f, 0, 0},
         .collides = true,
         .collider = "kerb",
         .normal = {-1, 0, 0},
         .normal_tolerance = 0.4f},
        {.name = "over the kerb", .from = {1.5f, REST + lift, lane::KERB}, .motion = {0.48f, 0, 0}, .collides = false},
        {.name = "into the tall wall",
         .from = {1.5f, REST, lane::TALL},
         .motion = {0.48f, 0, 0},
         .collides = true,
         .collider = "tall",
         .normal = {-1, 0, 0}},
        {.name = "into the tall wall, higher",
         .from = {1.5f, REST + lift, lane::TALL},
         .motion = {0.48f, 0, 0},
         .collides = true,
         .collider = "tall",
         .normal = {-1, 0, 0}},
        {.name = "short of the kerb", .from = {1.0f, REST, lane::KERB}, .motion = {0.48f, 0, 0}, .collides = false},
        {.name = "along the floor", .from = {0, REST, lane::OPEN}, .motion = {0, 0, 5}, .collides = false},
        {.name = "down into the floor",
         .from = {0, 1, lane::OPEN},
         .motion = {0, -2, 0},
         .collides = true,
         .collider = "floor",
         .normal = {0, 1, 0}},
        {.name = "out of the kerb it starts in",
         .from = {2.2f, REST, lane::KERB},
         .motion = {-1, 0, 0},
         .collides = false},
        {.name = "a layer outside the mask", .from = {2, REST, lane::CREATURE}, .motion = {1, 0, 0}, .collides = false},
    };
    for (const auto& c : cases) {
        // The real body is parked away from the tested places, so a result based on its own
        // position and not on the given transform would stand out.
        place({-5, REST, lane::OPEN});
        KinematicCollision hit;
        EXPECT_EQ(body->test_move(Transform3D::translated(c.from), c.motion, &hit), c.collides) << c.name;
        EXPECT_EQ(name_of(hit.collider), c.collider) << c.name;
        if (c.collides) {
            expect_near(hit.normal, c.normal, c.normal_tolerance, c.name);
            EXPECT_LT(glm::length(hit.travel), glm::length(c.motion)) << c.name;
            // Travel and remainder split the motion without loss, so a caller can go on with what
            // is left.
            expect_near(hit.travel + hit.remainder, c.motion, 1e-5f, c.name);
        }
        expect_near(body->position(), {-5, REST, lane::OPEN}, 0, c.name + ": the body stays");
    }
    // The collision argument may be left out when only the yes or no matters.
    EXPECT_TRUE(body->test_move(Transform3D::translated({1.5f, REST, lane::KERB}), {0.48f, 0, 0}));
}

struct SphereCase {
    std::string name;
    glm::vec3 from;
    float radius;
    glm::vec3 motion;
    uint32_t mask = ALL_LAYERS;
    bool exclude_wall = false;
    bool hit;
    // The share of the motion done at the moment of contact; 1 means that nothing was met.
    float fraction; // the unsafe one
    std::string collider = "-";
};

TEST_F(Level, SphereCastsStopShortOfWhatTheyMeet) {
    const float y = 1.5f, z = lane::WALL;
    // The fractions are the free distance over the length of the motion. With radius 0.22 the wall
    // is met after 3 - 0.22 = 2.78 of 10 m, or 0.278, and with radius 1 after 2 of 10. Going down
    // from 1.5 with radius 0.5 leaves 1 of 2 m. A start inside the wall is a hit at 0. Input that
    // makes no sense, such as NaN, a zero radius or an enormous motion, has to come back as a miss
    // with the full fraction.
    const std::vector<SphereCase> cases = {
        {.name = "hits the wall",
         .from = {0, y, z},
         .radius = 0.22f,
         .motion = {10, 0, 0},
         .hit = true,
         .fraction = (3 - 0.22f) / 10,
         .collider = "wall"},
        {.name = "a bigger sphere sooner",
         .from = {0, y, z},
         .radius = 1.0f,
         .motion = {10, 0, 0},
         .hit = true,
         .fraction = 0.2f,
         .collider = "wall"},
        {.name = "short of the wall",
         .from = {0, y, z},
         .radius = 0.22f,
         .motion = {2, 0, 0},
         .hit = false,
         .fraction = 1},
        {.name = "away from the wall",
         .from = {0, y, z},
         .radius = 0.22f,
         .motion = {-10, 0, 0},
         .hit = false,
         .fraction = 1},
        {.name = "the wall's layer masked out",
         .from = {0, y, z},
         .radius = 0.22f,
         .motion = {10, 0, 0},
         .mask = 2,
         .hit = false,
         .fraction = 1},
        {.name = "the wall excluded",
         .from = {0, y, z},
         .radius = 0.22f,
         .motion = {10, 0, 0},
         .exclude_wall = true,
         .hit = false,
         .fraction = 1},
        {.name = "down to the floor",
         .from = {0, y, z},
         .radius = 0.5f,
         .motion = {0, -2, 0},
         .hit = true,
         .fraction = 0.5f,
         .collider = "floor"},
        {.name = "starting inside the wall",
         .from = {3.5f, y, z},
         .radius = 0.22f,
         .motion = {-10, 0, 0},
         .hit = true,
         .fraction = 0,
         .collider = "wall"},
        {.name = "zero motion", .from = {0, y, z}, .radius = 0.22f, .motion = {0, 0, 0}, .hit = false, .fraction = 1},
        {.name = "NaN start", .from = {NaN, y, z}, .radius = 0.22f, .motion = {10, 0, 0}, .hit = false, .fraction = 1},
        {.name = "NaN motion", .from = {0, y, z}, .radius = 0.22f, .motion = {NaN, 0, 0}, .hit = false, .fraction = 1},
        {.name = "huge motion",
         .from = {0, y, z},
         .radius = 0.22f,
         .motion = {1e30f, 0, 0},
         .hit = false,
         .fraction = 1},
        {.name = "zero radius", .from = {0, y, z}, .radius = 0, .motion = {10, 0, 0}, .hit = false, .fraction = 1},
        {.name = "NaN radius", .from = {0, y, z}, .radius = NaN, .motion = {10, 0, 0}, .hit = false, .fraction = 1},
    };
    // Looked up by the name SetUp gave it, since the fixture keeps no pointer to the wall. The
    // cast excludes bodies by pointer.
    const auto* wall = dynamic_cast<const CollisionObject3D*>(tree.root()->find_child("wall", false));
    ASSERT_NE(wall, nullptr);
    for (const auto& c : cases) {
        std::vector<const CollisionObject3D*> exclude;
        if (c.exclude_wall) {
            exclude.push_back(wall);
        }
        const MotionHit hit = space->cast_sphere(c.from, c.radius, c.motion, c.mask, exclude);
        EXPECT_EQ(static_cast<bool>(hit), c.hit) << c.name;
        EXPECT_EQ(name_of(hit.collider), c.collider) << c.name;
        EXPECT_NEAR(hit.unsafe_fraction, c.fraction, 1e-3f) << c.name;
        // Checked for misses too: the safe fraction may never lie beyond the unsafe one.
        EXPECT_LE(hit.safe_fraction, hit.unsafe_fraction) << c.name;
        // Left out for a start inside the wall, where the contact is at 0 and there is no free
        // stretch before it.
        if (c.hit && c.fraction > 0) {
            // A millimetre short of the contact, and the sphere there is clear of the wall.
            EXPECT_NEAR((hit.unsafe_fraction - hit.safe_fraction) * glm::length(c.motion), 1e-3f, 1e-4f) << c.name;
            // Puts a sphere of the same radius at the end of the safe part and asks for overlaps.
            // The answer must be empty, or the safe fraction would not be fit to move by.
            ShapeQuery clear;
            clear.shape = std::make_shared<SphereShape3D>(c.radius);
            clear.transform.origin = c.from + c.motion * hit.safe_fraction;
            EXPECT_TRUE(space->intersect_shape(clear).empty()) << c.name;
        }
    }
    // The same cast with the mask and the exclusions left to their defaults, to check the
    // contact's normal and point, which the table does not cover.
    const MotionHit wall_hit = space->cast_sphere({0, y, z}, 0.22f, {10, 0, 0});
    expect_near(wall_hit.normal, {-1, 0, 0}, 1e-3f, "wall normal");
    expect_near(wall_hit.position, {3, y, z}, 2e-3f, "wall contact");
}

TEST_F(Level, CastsTakeAnySolidShapeButNoConcaveOne) {
    MotionQuery query;
    query.transform.origin = {0, 2, lane::WALL};
    query.motion = {10, 0, 0};
    query.shape = box(1, 1, 1);
    // The front face starts 0.5 m ahead of the centre, so 2.5 of the 10 m are free. The capsule
    // below has the same half width and gives the same 0.25.
    EXPECT_NEAR(space->cast_motion(query).unsafe_fraction, 0.25f, 1e-3f);
    query.shape = std::make_shared<CapsuleShape3D>(0.5f, 2.0f);
    EXPECT_NEAR(space->cast_motion(query).unsafe_fraction, 0.25f, 1e-3f);
    // A margin counts near shapes as touching.
    query.margin = 0.5f;
    // A margin of 0.5 m brings the contact forward by that much: 2 of 10 m.
    EXPECT_NEAR(space->cast_motion(query).unsafe_fraction, 0.2f, 1e-3f);
    query.margin = NaN;
    EXPECT_FALSE(space->cast_motion(query));
    // Reset first, so that the next cast is refused for its concave shape and not for the NaN
    // margin left from the last one.
    query.margin = 0;
    query.shape = std::make_shared<ConcavePolygonShape3D>(ramp(0, 1, 1, 0, 1));
    EXPECT_FALSE(space->cast_motion(query));
    query.shape = nullptr;
    EXPECT_FALSE(space->cast_motion(query));
}

TEST_F(Level, DegenerateInputNeverMovesTheBodyAnywhereBroken) {
    struct Case {
        std::string name;
        // Applied after the usual start and walk have been set, so each case spoils just one
        // thing.
        std::function<void(CharacterBody3D&)> set;
        bool moves; // a normal walk still happens
    };
    // The cases fall into two groups. Where no sensible motion can be worked out, from a broken
    // velocity, a broken position or a NaN margin, the body has to stay put. Broken settings for
    // the up direction, the floor angle, the snap or the number of slides must not cost it an
    // ordinary step along the floor. The endless slides also show that a move ends by itself when
    // nothing is left to slide.
    const std::vector<Case> cases = {
        {"NaN velocity",
         [](CharacterBody3D& b) {
             b.velocity = {NaN, 0, 0};
         },
         false},
        {"infinite velocity",
         [](CharacterBody3D& b) {
             b.velocity = {0, -INF, 0};
         },
         false},
        {"huge velocity",
         [](CharacterBody3D& b) {
             b.velocity = {1e30f, 0, 0};
         },
         false},
        {"NaN position",
         [](CharacterBody3D& b) {
             b.set_position({NaN, 0, 0});
         },
         false},
        {"huge position",
         [](CharacterBody3D& b) {
             b.set_position({1e20f, 0, 0});
         },
         false},
        {"zero scale",
         [](CharacterBody3D& b) {
             b.set_scale({0, 0, 0});
         },
         true},
        {"no slides", [](CharacterBody3D& b) { b.max_slides = 0; }, true},
        {"endless slides", [](CharacterBody3D& b) { b.max_slides = std::numeric_limits<int>::max(); }, true},
        {"zero up",
         [](CharacterBody3D& b) {
             b.up_direction = {0, 0, 0};
         },
         true},
        {"NaN up",
         [](CharacterBody3D& b) {
             b.up_direction = {NaN, 1, 0};
         },
         true},
        {"NaN floor angle", [](CharacterBody3D& b) { b.floor_max_angle = NaN; }, true},
        {"NaN snap", [](CharacterBody3D& b) { b.floor_snap_length = NaN; }, true},
        {"huge snap", [](CharacterBody3D& b) { b.floor_snap_length = 1e30f; }, true},
        {"NaN margin", [](CharacterBody3D& b) { b.safe_margin = NaN; }, false},
        {"huge margin", [](CharacterBody3D& b) { b.safe_margin = 1e30f; }, true},
    };
    for (const auto& c : cases) {
        // One body serves all the cases, so whatever a case may have changed is set back: the
        // scale, place and velocity here, the remaining settings at the end of the loop.
        body->set_scale({1, 1, 1});
        place({0, REST, lane::OPEN});
        body->velocity = {3, 0, 0};
        c.set(*body);
        // Read after the case is applied, because some cases change the position themselves.
        const glm::vec3 before = body->position();
        body->move_and_slide();
        const glm::vec3 after = body->position();
        if (c.moves) {
            EXPECT_TRUE(std::isfinite(after.x) && std::isfinite(after.y) && std::isfinite(after.z)) << c.name;
            EXPECT_GT(after.x, before.x) << c.name;
        } else {
            // NaN is not equal to itself, so a body left at a NaN position needs a check of its
            // own to count as unmoved.
            EXPECT_TRUE(after == before || (std::isnan(after.x) && std::isnan(before.x))) << c.name;
        }
        // Asked while the case's broken setting is still in force: a NaN start or motion has to
        // give no collision whatever else is wrong.
        EXPECT_FALSE(body->test_move(Transform3D::translated({NaN, 0, 0}), {1, 0, 0})) << c.name;
        EXPECT_FALSE(body->test_move(Transform3D::translated({0, REST, lane::OPEN}), {NaN, 0, 0})) << c.name;
        // Has to cover every setting the cases touch; a new case that changes another one needs it
        // added here, or it leaks into the cases after it.
        body->max_slides = 4;
        body->up_direction = {0, 1, 0};
        body->floor_max_angle = glm::radians(48.0f);
        body->floor_snap_length = SNAP;
        body->safe_margin = 0.001f;
    }
}

TEST(CharacterBodyOutsideATree, NeitherMovesNorCollides) {
    // Never added to a tree, so there is no physics space to move in. It does have a shape and a
    // speed, so a missing shape cannot be the reason for the false results.
    CharacterBody3D body("loose");
    body.add_shape(std::make_shared<CapsuleShape3D>(RADIUS, HEIGHT));
    body.velocity = {1, 0, 0};
    EXPECT_FALSE(body.move_and_slide());
    EXPECT_EQ(body.position(), glm::vec3(0.0f));
    EXPECT_FALSE(body.test_move(Transform3D(), {1, 0, 0}));
}

TEST_F(Level, ShapesAddedDirectlyMoveWithTheBody) {
    // Removes the capsule's node so that the body has only the shape added by hand. Freeing is
    // queued, hence the tree step before the count is checked.
    body->get_child(0)->queue_free();
    tree.step(STEP);
    ASSERT_EQ(body->get_shape_count(), 0);
    // A sphere raised by its own radius, so the origin is again at the bottom, this time without
    // the 0.035 m offset of the capsule.
    body->add_shape(std::make_shared<SphereShape3D>(0.5f), Transform3D::translated({0, 0.5f, 0}));
    place({0, 0.2f, lane::WALL});
    // Half a metre a step, more than the 0.2 m to the floor, so one move lands the body, and it
    // rests a margin of about 1 mm above the surface.
    body->velocity = {0, -30, 0};
    body->move_and_slide();
    EXPECT_TRUE(body->is_on_floor());
    EXPECT_NEAR(body->position().y, 0.001f, 2e-3f);
    body->velocity = {60, 0, 0};
    // Three steps of 1 m would take the body to x = 3; the wall stops it at 3 - 0.5 = 2.5.
    for (int i = 0; i < 3; ++i) {
        body->move_and_slide();
    }
    EXPECT_TRUE(body->is_on_wall());
    EXPECT_NEAR(body->position().x, 2.5f, 2e-3f);
}

} // namespace

// A bed moved by setting its transform each step (a train's bed): whatever stands on it goes along, keeping its
// place on the bed through straight runs, curves and a stop, and falls once the bed is gone from under it.
TEST_F(Level, ABodyStandingOnAMovedFloorRidesWithIt) {
    // One way for the bed to move, given as a function of the step number so that the test can ask
    // again for the final transform when it checks the result.
    struct Case {
        const char* name;
        // The bed's transform at a step.
        std::function<Transform3D(int)> bed_at;
    };
    // A free stretch of the level. The bed is 1 m up, so a body that loses it drops clearly and
    // does not end up on the ground at the same height.
    const glm::vec3 start(0, 1, 140);
    const float speed = 4.2f;
    // A transform turned about the vertical and then placed at origin; a positive heading turns +x
    // towards -z.
    const auto turned = [](float heading, glm::vec3 origin) {
        return Transform3D::from(origin, glm::angleAxis(heading, glm::vec3(0, 1, 0)), glm::vec3(1));
    };
    const Case cases[] = {
        {"standing still", [&](int) { return Transform3D::translated(start); }},
        {"running straight", [&](int i) { return Transform3D::translated(start + glm::vec3(speed * STEP * i, 0, 0)); }},
        {"running a curve",
         [&](int i) {
             // The angle covered on a circle of 20 m radius: distance over radius. After 240 steps
             // of 4.2 m/s that is 16.8 / 20 = 0.84 radians, about 48 degrees. The heading is -a
             // because the path bends towards +z, so the bed's length across the track keeps
             // pointing away from the circle's centre or towards it.
             const float a = speed * STEP * i / 20.0f;
             return turned(-a, start + glm::vec3(20 * std::sin(a), 0, 20 - 20 * std::cos(a)));
         }},
        {"rising and falling",
         [&](int i) { return Transform3D::translated(start + glm::vec3(0, 0.3f * std::sin(i * STEP), 0)); }},
    };
    // The body's origin in the bed's frame: standing on its top, off its centre.
    const glm::vec3 on_bed(0.4f, 0.11f + REST, 3.0f);
    for (const Case& c : cases) {
        // Each case has its own bed, built at the origin and then moved to its first place before
        // the body is set on it.
        auto* bed = add_static("bed", box(2.5f, 0.22f, 16), {});
        bed->set_global_transform(c.bed_at(0));
        bed->force_update_transform();
        place(c.bed_at(0).xform(on_bed) + glm::vec3(0, 0.001f, 0));
        // One step's worth of fall is enough to close the 1 mm gap and make the bed the floor the
        // body stands on.
        body->velocity = {0, -GRAVITY * STEP, 0};
        body->move_and_slide();
        ASSERT_TRUE(body->is_on_floor()) << c.name;
        for (int i = 1; i <= 240; ++i) {
            // The bed moves first and the body after it, so each move has to make up for what the
            // bed did since the last one. The test gives the body no horizontal speed, so sideways
            // travel can come only from the bed.
            bed->set_global_transform(c.bed_at(i));
            bed->force_update_transform();
            body->velocity.y -= GRAVITY * STEP;
            body->move_and_slide();
        }
        // Brings the body's place back into the bed's frame. A rider that followed the shift but
        // not the turn would be off here, since it stands 3 m from the bed's centre.
        const glm::vec3 held = c.bed_at(240).affine_inverse().xform(body->global_position());
        EXPECT_TRUE(body->is_on_floor()) << c.name;
        expect_near(held, on_bed, 0.01f, std::string(c.name) + ": the place on the bed");
        // All the beds start from the same place, so one left behind would be in the way of the
        // next.
        bed->get_parent()->remove_child(bed);
    }
}

TEST_F(Level, AFloorTheBodyCarriesIsNeverRidden) {
    // A deck of the body's own, under its feet (as a vehicle carries one): it moves because the body does, so
    // riding it would add the body's own motion to every step.
    auto* deck = body->add_new<StaticBody3D>("deck");
    // The deck is 0.2 m thick, so its top comes to -REST = 0.035 above the body's origin, exactly
    // where the capsule's bottom is.
    deck->set_position({0, -0.1f - REST, 0});
    deck->add_new<CollisionShape3D>("shape", box(3, 0.2f, 3));
    place({0, 1.0f, 140});
    body->velocity = {0, -GRAVITY * STEP, 0};
    body->move_and_slide();
    ASSERT_TRUE(body->is_on_floor()) << "it stands on its deck, a metre above the ground";
    body->velocity = {5, 0, 0};
    glm::vec3 before = body->global_position();
    for (int i = 0; i < 30; ++i) {
        body->move_and_slide();
        // Measured step by step: each one must cover 5 * STEP and no more. If the deck's own
        // motion were added, the steps would be longer from the second one on, once the deck had
        // moved.
        EXPECT_NEAR(body->global_position().x - before.x, 5 * STEP, 1e-3f) << "step " << i;
        before = body->global_position();
    }
}

TEST_F(Level, ABodyLeftWhereItStoodWhenItsFloorIsGone) {
    auto* bed = add_static("bed", box(2.5f, 0.22f, 16), {0, 1, 140});
    bed->force_update_transform();
    // 1 m to the bed's centre, 0.11 m to its top and 1 mm of gap, so the body starts just above
    // its resting place.
    place({0, 1.111f + REST, 140});
    body->velocity = {0, -GRAVITY * STEP, 0};
    body->move_and_slide();
    ASSERT_TRUE(body->is_on_floor());
    // The body has just recorded this bed as its floor, and the next move has to cope with that
    // floor no longer being in the tree.
    tree.root()->remove_child(bed);
    body->move_and_slide();
    EXPECT_NEAR(body->global_position().x, 0.0f, 1e-4f) << "no carry from a floor that is gone";
    // Only x and z are checked: without a floor the height is free to change.
    EXPECT_NEAR(body->global_position().z, 140.0f, 1e-4f);
}
