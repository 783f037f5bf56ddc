// The steam train: its stand at the station, its lap, the loop's wrap, the same place for the same clock in
// any tree, and a player standing on its bed riding a whole lap.
#include <cmath>
#include <memory>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/physics/character_body_3d.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/physics_space.h"
#include "engine/physics/shapes.h"
#include "game/districts/v28_train.h"

namespace {

// Where the train's front (local -z) points at its heading.
glm::dvec3 front(double heading) {
    // Heading 0 gives (0, 0, -1), and a heading of -π/2 gives (1, 0, 0), the way the train faces
    // at the station.
    return {-std::sin(heading), 0.0, -std::cos(heading)};
}

// The tolerance bounds the distance between the points, not each coordinate by itself.
void expect_near(glm::dvec3 a, glm::dvec3 b, double tolerance, const char* what) {
    EXPECT_NEAR(glm::length(a - b), 0.0, tolerance) << what << ": " << a.x << ", " << a.y << ", " << a.z;
}

} // namespace

TEST(V28Train, StandsAtTheStationThenRunsTheLoop) {
    // The stand takes the first 14 s of the cycle. The expected 97.25 s leaves 83.25 s for half of
    // the 699.3 m loop, which is 4.2 m/s.
    const double half_lap = 14.0 + QNV28Train::route().length / 2.0 / QNV28Train::SPEED;
    EXPECT_NEAR(half_lap, 97.25, 0.05);
    const struct {
        const char* name;
        double time;
        glm::dvec3 at;
        glm::dvec3 facing;
        // The heading follows the polyline's pieces, so at the ends of the loop it is off the tangent.
        double facing_tolerance;
        bool running;
    } cases[] = {
        {"at the start", 0.0, {0, 1.4, 86}, {1, 0, 0}, 0.02, false},
        {"waiting", 7.0, {0, 1.4, 86}, {1, 0, 0}, 0.02, false},
        {"leaving", 14.0, {0, 1.4, 86}, {1, 0, 0}, 0.02, false},
        {"the far side", half_lap, {0, 1.4, 134}, {-1, 0, 0}, 0.02, true},
        {"the east end",
         14.0 + QNV28Train::route().length / 4.0 / QNV28Train::SPEED,
         {170, 1.4, 110},
         {0, 0, 1},
         0.2,
         true},
        {"the next cycle", QNV28Train::cycle() + 3.0, {0, 1.4, 86}, {1, 0, 0}, 0.02, false},
        {"a clock before zero", -QNV28Train::cycle() + 5.0, {0, 1.4, 86}, {1, 0, 0}, 0.02, false},
    };
    // The time 14.0 itself still belongs to the stand, so the train is not yet running there. The
    // last two rows fall 3 s and 5 s into a stand, one cycle later and one earlier.
    for (const auto& c : cases) {
        const QNV28Train::Pose p = QNV28Train::pose(c.time);
        expect_near(p.at, c.at, 0.05, c.name);
        // Both directions have length 1, so a tolerance of 0.02 allows about 1 degree and 0.2
        // about 11 degrees.
        expect_near(front(p.heading), c.facing, c.facing_tolerance, c.name);
        EXPECT_EQ(p.running, c.running) << c.name;
    }
}

TEST(V28Train, TheLoopWraps) {
    const double length = QNV28Train::route().length;
    EXPECT_NEAR(length, 699.3, 0.1);
    EXPECT_EQ(QNV28Train::route().points.size(), 129u);
    expect_near(QNV28Train::point(length), QNV28Train::point(0.0), 1e-9, "one lap");
    // One metre back from the start is 698.3 m along the loop. A remainder that kept the minus
    // sign would miss it.
    expect_near(QNV28Train::point(-1.0), QNV28Train::point(length - 1.0), 1e-9, "a negative distance");
    // Here the distance is about -2087.9 m, so more than one lap has to be taken off. The
    // tolerance is wider for the rounding of the larger number.
    expect_near(QNV28Train::point(-3.0 * length + 10.0), QNV28Train::point(10.0), 1e-6, "laps back");
}

// The two trains get different first clocks, so a place built up from earlier ticks would differ
// between them.
TEST(V28Train, TwoTreesShowTheTrainInOnePlaceForOneClock) {
    engine::SceneTree early;
    engine::SceneTree late;
    engine::Node3D* a = QNV28Train::body(early.root());
    QNV28Train::tick(*a, 30.0);
    engine::Node3D* b = QNV28Train::body(late.root());
    QNV28Train::tick(*b, 500.0);
    // The clock also runs backwards, from 120 to 61.25, and the transforms must be equal to the
    // last bit, with no tolerance.
    for (double t : {120.0, 61.25, 1000.0}) {
        QNV28Train::tick(*a, t);
        QNV28Train::tick(*b, t);
        EXPECT_EQ(a->global_transform(), b->global_transform()) << t;
    }
}

TEST(V28Train, APlayerOnTheBedRidesAWholeLap) {
    engine::SceneTree tree;
    engine::Node3D* train = QNV28Train::body(tree.root());
    ASSERT_NE(train, nullptr);
    auto* rider = tree.root()->add_new<engine::CharacterBody3D>("rider");
    constexpr float radius = 0.34f;
    constexpr float height = 1.85f;
    rider->add_new<engine::CollisionShape3D>("capsule", std::make_shared<engine::CapsuleShape3D>(radius, height))
        ->set_position({0, height / 2, 0});
    // At 10 s the train still stands for 4 s more, so the rider settles on the bed before it
    // starts to move.
    const double start = 10.0;
    QNV28Train::tick(*train, start);
    // On the bed's top (1.06 above the train's origin), behind the cab.
    const glm::vec3 on_bed(0.3f, 1.061f, 4.0f);
    // The place is given in the train's own frame and turned into the world's. It is 1 mm above
    // the bed, so the capsule does not begin inside it.
    rider->set_position(train->global_transform().xform(on_bed));
    rider->force_update_transform();
    constexpr double step = 1.0 / engine::SceneTree::PHYSICS_TICKS_PER_SECOND;
    // Rounding up makes the run cover the whole cycle, so it ends with the train back in its
    // stand.
    const int steps = static_cast<int>(std::ceil(QNV28Train::cycle() / step));
    int off_floor = 0;
    for (int i = 0; i <= steps; ++i) {
        // The train moves before the rider in every step, so the rider meets the bed at its new
        // place. The clock is worked out from i, which keeps rounding errors from adding up over
        // the lap.
        QNV28Train::tick(*train, start + i * step);
        // Only gravity is added by the test. No horizontal speed is given to the rider, so the bed
        // alone must carry it round.
        rider->velocity.y -= static_cast<float>(20.0 * step);
        rider->move_and_slide();
        off_floor += rider->is_on_floor() ? 0 : 1;
    }
    // Taking the place back into the train's frame removes the train's travel and turning, and
    // leaves just the rider's slip on the bed.
    const glm::vec3 held = train->global_transform().affine_inverse().xform(rider->global_position());
    EXPECT_LE(off_floor, 1) << "the rider stands on the bed all the lap";
    EXPECT_NEAR(held.x, on_bed.x, 0.05f);
    EXPECT_NEAR(held.y, on_bed.y, 0.05f);
    EXPECT_NEAR(held.z, on_bed.z, 0.05f);
}
