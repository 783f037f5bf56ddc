// Physics space: rays and shape queries against static bodies, layers and masks, exclusions, every shape
// kind, isolation of trees, and bodies joining and leaving the space.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/scene_tree.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/physics_space.h"
#include "engine/physics/static_body_3d.h"

using namespace engine;

namespace {

// Bullet casts rays against round shapes iteratively, to a few millimetres.
constexpr float TOLERANCE = 5e-3f;
// Handed to SceneTree::step. The tests below expect one such step to be enough for a changed
// position or a queued free to show in the next query.
constexpr double STEP = 1.0 / 60.0;
const float NaN = std::numeric_limits<float>::quiet_NaN();

// The size is the full extent, so half of it lies on each side of the centre: a box of {2, 2, 2}
// at the origin has its top face at y = 1.
std::shared_ptr<Shape3D> box(glm::vec3 size) {
    return std::make_shared<BoxShape3D>(size);
}

// A static body with one CollisionShape3D child, under the root of the tree.
StaticBody3D* add_body(SceneTree& tree, const std::string& name, std::shared_ptr<Shape3D> shape, glm::vec3 at,
                       uint32_t layer = 1) {
    // Position, layer and shape are all set while the body is still outside the tree, so it joins
    // in its final state and needs no step before the first query. The tree takes ownership; the
    // raw pointer returned is good only until the node is freed.
    auto body = std::make_unique<StaticBody3D>(name);
    body->set_position(at);
    body->set_collision_layer(layer);
    body->add_new<CollisionShape3D>("Shape", std::move(shape));
    return tree.root()->add(std::move(body));
}

// Each axis is checked on its own without stopping the test, so a failure reports every axis that
// is off. A NaN component fails too, since no comparison with NaN holds.
void expect_near(glm::vec3 actual, glm::vec3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, TOLERANCE) << what;
    EXPECT_NEAR(actual.y, expected.y, TOLERANCE) << what;
    EXPECT_NEAR(actual.z, expected.z, TOLERANCE) << what;
}

// A miss and a hit whose collider has since been freed both read "-". Tests that must tell the two
// apart look at the hit itself.
std::string hit_name(const RayHit& hit) {
    return hit && hit.collider ? hit.collider->name : "-";
}

} // namespace

// One ray against one shape. The points from, to and point are relative to the body's origin, and
// the loop adds the same offset to each; normal is the expected direction in world axes, after the
// rotation. The shape is a factory, so each case builds its own.
struct ShapeCase {
    std::string name;
    std::function<std::shared_ptr<Shape3D>()> shape;
    glm::vec3 rotation; // of the body, Euler radians
    glm::vec3 from;
    glm::vec3 to;
    glm::vec3 point;
    glm::vec3 normal;
};

TEST(PhysicsSpaceRay, EveryShapeKindIsHitWhereItsSurfaceIs) {
    // A quarter turn about y carries local x onto world -z and local z onto world x. The 4 m long
    // box therefore shows its side at x = 0.5 and its end at z = 2.
    const float quarter = static_cast<float>(M_PI / 2);
    // A square base with half width 1 at y = 0 and an apex at y = 2. At y = 0.5 a quarter of the
    // height is used up, so the side face stands at z = 0.75; its plane is y + 2z = 2, which gives
    // the normal (0, 1, 2) before normalising.
    const std::vector<glm::vec3> pyramid = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, {0, 2, 0}};
    // Both triangles run counter-clockwise seen from above, so their front is up. The case from
    // below still expects a hit, with the normal turned down towards the start of the ray.
    const std::vector<glm::vec3> floor = {{-2, 0.5f, -2}, {-2, 0.5f, 2}, {2, 0.5f, 2},
                                          {-2, 0.5f, -2}, {2, 0.5f, 2},  {2, 0.5f, -2}};
    // The three rows are alike, so the height depends on x alone. The slope case aims at x = 0.3,
    // z = -0.6 to tell the axes apart: read along x the height is 1.3, while swapped axes would
    // give 0.4.
    const auto slope = [] {
        return std::make_shared<HeightMapShape3D>(3, 3, std::vector<float>{0, 1, 2, 0, 1, 2, 0, 1, 2});
    };
    // The capsule's height includes its caps: radius 0.5 and height 3 put the top at 1.5 and end
    // the straight part at y = 1, so the side ray at y = 0.8 still meets a level normal.
    const std::vector<ShapeCase> cases = {
        {"box top",
         [] {
             return box({2, 2, 2});
         },
         {},
         {0.3f, 5, 0.2f},
         {0.3f, -5, 0.2f},
         {0.3f, 1, 0.2f},
         {0, 1, 0}},
        {"thin box",
         [] {
             return box({3, 0.1f, 3});
         },
         {},
         {0, 5, 0},
         {0, -5, 0},
         {0, 0.05f, 0},
         {0, 1, 0}},
        {"turned box side",
         [] {
             return box({4, 1, 1});
         },
         {0, quarter, 0},
         {5, 0, 0},
         {-5, 0, 0},
         {0.5f, 0, 0},
         {1, 0, 0}},
        {"turned box end",
         [] {
             return box({4, 1, 1});
         },
         {0, quarter, 0},
         {0, 0, 5},
         {0, 0, -5},
         {0, 0, 2},
         {0, 0, 1}},
        {"sphere",
         [] { return std::make_shared<SphereShape3D>(1.0f); },
         {},
         {5, 0, 0},
         {-5, 0, 0},
         {1, 0, 0},
         {1, 0, 0}},
        {"capsule cap",
         [] { return std::make_shared<CapsuleShape3D>(0.5f, 3.0f); },
         {},
         {0, 5, 0},
         {0, -5, 0},
         {0, 1.5f, 0},
         {0, 1, 0}},
        {"capsule side",
         [] { return std::make_shared<CapsuleShape3D>(0.5f, 3.0f); },
         {},
         {5, 0.8f, 0},
         {-5, 0.8f, 0},
         {0.5f, 0.8f, 0},
         {1, 0, 0}},
        {"cylinder top",
         [] { return std::make_shared<CylinderShape3D>(1.0f, 2.0f); },
         {},
         {0.2f, 5, 0},
         {0.2f, -5, 0},
         {0.2f, 1, 0},
         {0, 1, 0}},
        {"cylinder side",
         [] { return std::make_shared<CylinderShape3D>(1.0f, 2.0f); },
         {},
         {0, 0.5f, -5},
         {0, 0.5f, 5},
         {0, 0.5f, -1},
         {0, 0, -1}},
        {"convex face",
         [&] { return std::make_shared<ConvexPolygonShape3D>(pyramid); },
         {},
         {0, 0.5f, 5},
         {0, 0.5f, -5},
         {0, 0.5f, 0.75f},
         glm::normalize(glm::vec3(0, 1, 2))},
        {"triangle mesh from above",
         [&] { return std::make_shared<ConcavePolygonShape3D>(floor); },
         {},
         {0.3f, 5, 0.3f},
         {0.3f, -5, 0.3f},
         {0.3f, 0.5f, 0.3f},
         {0, 1, 0}},
        {"triangle mesh from below",
         [&] { return std::make_shared<ConcavePolygonShape3D>(floor); },
         {},
         {0.3f, -5, 0.3f},
         {0.3f, 5, 0.3f},
         {0.3f, 0.5f, 0.3f},
         {0, -1, 0}},
        {"flat height map",
         [] {
             // The smallest grid, a single cell, with its lowest and highest heights equal. The
             // surface must lie at the 0.5 given, not be centred on the body's origin.
             return std::make_shared<HeightMapShape3D>(2, 2, std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f});
         },
         {},
         {0.2f, 5, 0.3f},
         {0.2f, -5, 0.3f},
         {0.2f, 0.5f, 0.3f},
         {0, 1, 0}},
        // Heights 0, 1, 2 along x: the plane y = x + 1 over x, z in [-1, 1].
        {"height map slope",
         slope,
         {},
         {0.3f, 5, -0.6f},
         {0.3f, -5, -0.6f},
         {0.3f, 1.3f, -0.6f},
         glm::normalize(glm::vec3(-1, 1, 0))},
        {"height map turned",
         slope,
         {0, quarter, 0},
         {-0.6f, 5, -0.3f},
         {-0.6f, -5, -0.3f},
         {-0.6f, 1.3f, -0.3f},
         glm::normalize(glm::vec3(0, 1, 1))},
    };
    for (const auto& c : cases) {
        SceneTree tree;
        // The body stands away from the origin so that a point or normal reported in the body's
        // own space would not pass. The rotation is set before this tree's space is first asked
        // for, and the ray is expected to see it without a step.
        StaticBody3D* body = add_body(tree, c.name, c.shape(), {10, 0, -4});
        body->set_rotation(c.rotation);
        const glm::vec3 offset(10, 0, -4);
        const RayHit hit = tree.service<PhysicsSpace>().intersect_ray(c.from + offset, c.to + offset);
        // Stops the whole test on a miss, so the checks below do not read the fields of an empty
        // hit.
        ASSERT_TRUE(hit) << c.name;
        EXPECT_EQ(hit.collider.get(), body) << c.name;
        EXPECT_EQ(hit.shape, 0) << c.name;
        expect_near(hit.position, c.point + offset, c.name + " point");
        expect_near(hit.normal, c.normal, c.name + " normal");
    }
}

TEST(PhysicsSpaceRay, ScaleOfTheNodesSizesTheShape) {
    SceneTree tree;
    auto* parent = tree.root()->add_new<Node3D>("Parent");
    // The ray at x = 0.9 also tests the width: 2 × 1 × 0.5 gives a half width of 1, where an
    // unscaled cube would end at 0.5 and be missed. The parent's scale has to reach both the
    // shape's size and its offset.
    parent->set_scale({2, 2, 2});
    auto* body = parent->add_new<StaticBody3D>("Body");
    body->set_scale({1, 0.5f, 1});
    body->add_new<CollisionShape3D>("Shape", box({1, 1, 1}))->set_position({0, 1, 0});
    // Shape centre at 2 × 0.5 × 1 = 1, half height 2 × 0.5 × 0.5 = 0.5.
    const RayHit hit = tree.service<PhysicsSpace>().intersect_ray({0.9f, 5, 0}, {0.9f, -5, 0});
    ASSERT_TRUE(hit);
    expect_near(hit.position, {0.9f, 1.5f, 0}, "scaled top");
}

// Three slabs stacked under a downward ray, on layers 1, 3 and 2.
class StackedBodies : public ::testing::Test {
protected:
    // The last argument is a bit mask, not a layer number: 4 is the bit of layer 3. With a height
    // of 1 the slabs have their top faces at y = 3.5, 0.5 and -2.5.
    void SetUp() override {
        top = add_body(tree, "top", box({4, 1, 4}), {0, 3, 0}, 1);
        middle = add_body(tree, "middle", box({4, 1, 4}), {0, 0, 0}, 4);
        bottom = add_body(tree, "bottom", box({4, 1, 4}), {0, -3, 0}, 2);
        space = &tree.service<PhysicsSpace>();
    }
    // The ray runs along the y axis from 10 to -10 and so crosses all three slabs; the mask and
    // the exclusions alone decide which one is reported.
    RayHit down(uint32_t mask, std::vector<const CollisionObject3D*> exclude = {}) {
        return space->intersect_ray({0, 10, 0}, {0, -10, 0}, mask, std::move(exclude));
    }

    // Owns the bodies and the space. The pointers below merely refer into it, so a test that frees
    // a node must not use its pointer afterwards.
    SceneTree tree;
    StaticBody3D* top = nullptr;
    StaticBody3D* middle = nullptr;
    StaticBody3D* bottom = nullptr;
    PhysicsSpace* space = nullptr;
};

TEST_F(StackedBodies, MasksAndExclusionsChooseTheNearestEligibleBody) {
    struct Case {
        uint32_t mask;
        std::vector<const CollisionObject3D*> exclude;
        std::string expected;
    };
    // Built inside the test because the exclusion lists copy the fixture's pointers, which are
    // null until SetUp has run. A mask selects a body when they share a bit: 6 is 4 + 2, which
    // admits middle and bottom, and middle is the nearer; 8 matches none of them.
    const std::vector<Case> cases = {
        {ALL_LAYERS, {}, "top"},
        {1, {}, "top"},
        {4, {}, "middle"},
        {2, {}, "bottom"},
        {6, {}, "middle"},
        {5, {}, "top"},
        {8, {}, "-"},
        {0, {}, "-"},
        {ALL_LAYERS, {top}, "middle"},
        {ALL_LAYERS, {top, middle}, "bottom"},
        {5, {top}, "middle"},
        {1, {top}, "-"},
        {ALL_LAYERS, {top, middle, bottom}, "-"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hit_name(down(c.mask, c.exclude)), c.expected) << "mask " << c.mask;
    }
    // The mask lets the ray through the top slab, so the point must be on the middle slab's upper
    // face, 0 + 0.5, and not where the ray first met something.
    const RayHit hit = down(4);
    expect_near(hit.position, {0, 0.5f, 0}, "middle top face");
}

TEST_F(StackedBodies, LayerChangesTakeEffectAtTheNextQuery) {
    // No step is taken anywhere in this test: unlike a move, a layer change has to count in the
    // very next query.
    top->set_collision_layer(8);
    EXPECT_EQ(hit_name(down(1)), "-");
    EXPECT_EQ(hit_name(down(8)), "top");
    // Layer n is bit n - 1, so layer 4 is the 8 set above, and adding layer 1 gives 8 + 1 = 9
    // without losing it.
    top->set_collision_layer_value(1, true);
    EXPECT_EQ(top->get_collision_layer(), 9u);
    EXPECT_TRUE(top->get_collision_layer_value(4));
    EXPECT_EQ(hit_name(down(1)), "top");
    top->set_collision_layer_value(4, false);
    top->set_collision_layer_value(1, false);
    // With both bits cleared the body is on no layer, and then not even ALL_LAYERS finds it.
    EXPECT_EQ(hit_name(down(ALL_LAYERS)), "middle");
    // Layer numbers outside 1..32 are ignored.
    top->set_collision_layer_value(0, true);
    top->set_collision_layer_value(33, true);
    EXPECT_EQ(top->get_collision_layer(), 0u);
    EXPECT_FALSE(top->get_collision_layer_value(33));
    // Layer 32 is the highest bit and still in range. The expected value is that bit plus the 1 a
    // body's mask starts with.
    middle->set_collision_mask_value(32, true);
    EXPECT_EQ(middle->get_collision_mask(), 0x80000001u);
    EXPECT_TRUE(middle->get_collision_mask_value(32));
}

TEST_F(StackedBodies, RayStartingInsideASolidPassesOutUnlessAsked) {
    RayQuery query;
    // The top slab fills y from 2.5 to 3.5, so the ray starts inside it and leaves through its
    // underside.
    query.from = {0, 3.2f, 0};
    query.to = {0, -10, 0};
    const RayHit passing = space->intersect_ray(query);
    EXPECT_EQ(hit_name(passing), "middle");
    query.hit_from_inside = true;
    const RayHit inside = space->intersect_ray(query);
    EXPECT_EQ(hit_name(inside), "top");
    // No surface is crossed at the start of the ray, so the hit reports the start itself as its
    // point and a zero vector as its normal. Code that uses such a normal must allow for that.
    expect_near(inside.position, query.from, "inside start");
    expect_near(inside.normal, {0, 0, 0}, "inside normal");
}

TEST(PhysicsSpaceRay, StartingInsideAnySolidKindReachesTheFloorBelow) {
    const std::vector<std::pair<std::string, std::shared_ptr<Shape3D>>> solids = {
        {"box", box({2, 2, 2})},
        {"sphere", std::make_shared<SphereShape3D>(1.0f)},
        {"capsule", std::make_shared<CapsuleShape3D>(0.8f, 2.0f)},
        {"cylinder", std::make_shared<CylinderShape3D>(1.0f, 2.0f)},
        {"hull", std::make_shared<ConvexPolygonShape3D>(
                     std::vector<glm::vec3>{{-1, -1, -1}, {1, -1, -1}, {0, -1, 1}, {0, 1, 0}})},
    };
    for (const auto& [name, shape] : solids) {
        SceneTree tree;
        add_body(tree, name, shape, {0, 3, 0});
        // The floor's top is at y = 0 and the solids reach down to y = 2, so the ray has fully
        // left the solid before it meets the floor.
        add_body(tree, "floor", box({10, 1, 10}), {0, -0.5f, 0});
        RayQuery query;
        // Slightly off centre, yet inside all five solids. The hull is the tightest: at 0.2 above
        // its centre and z = -0.1 it spans x from -0.25 to 0.25, which holds 0.1.
        query.from = {0.1f, 3.2f, -0.1f};
        query.to = {0.1f, -5, -0.1f};
        EXPECT_EQ(hit_name(tree.service<PhysicsSpace>().intersect_ray(query)), "floor") << name;
        query.hit_from_inside = true;
        EXPECT_EQ(hit_name(tree.service<PhysicsSpace>().intersect_ray(query)), name) << name;
    }
}

TEST_F(StackedBodies, MovesReachTheSpaceAtThePhysicsStepOrOnRequest) {
    // Queries once before anything moves, so the rest of the test deals with bodies the space has
    // already answered for at their old places.
    ASSERT_EQ(hit_name(down(ALL_LAYERS)), "top");
    top->set_position({20, 3, 0});
    tree.step(STEP);
    EXPECT_EQ(hit_name(down(ALL_LAYERS)), "middle");
    // A parent's move reaches the body too.
    auto* holder = tree.root()->add_new<Node3D>("Holder");
    // Ownership passes straight from the root to the holder. The holder stands at the origin, so
    // the body ends up where it was and is found again without a step.
    holder->add_child(tree.root()->remove_child(bottom));
    EXPECT_EQ(hit_name(down(2)), "bottom");
    // The body's own position does not change here, just its parent's, so the space has to pick up
    // the world transform that results.
    holder->set_position({0, 0, 30});
    tree.step(STEP);
    EXPECT_EQ(hit_name(down(2)), "-");
    middle->set_position({0, 6, 0});
    // Stands in for the step: the new position must show in the query that follows at once.
    middle->force_update_transform();
    const RayHit hit = down(ALL_LAYERS);
    EXPECT_EQ(hit_name(hit), "middle");
    expect_near(hit.position, {0, 6.5f, 0}, "moved middle");
}

TEST(PhysicsSpaceRay, NearestOfSeveralAlongTheRayWhateverTheOrderTheyJoined) {
    SceneTree tree;
    // Joined out of order, so that neither the first nor the last to join is nearest from either
    // end: from the left it is the second, from the right the fourth.
    for (float x : {6.0f, -4.0f, 2.0f, 8.0f, -1.0f}) {
        add_body(tree, "at " + std::to_string(static_cast<int>(x)), box({1, 1, 1}), {x, 0, 0});
    }
    PhysicsSpace* space = &tree.service<PhysicsSpace>();
    const RayHit right = space->intersect_ray({-10, 0, 0}, {10, 0, 0});
    EXPECT_EQ(hit_name(right), "at -4");
    expect_near(right.position, {-4.5f, 0, 0}, "from the left");
    const RayHit left = space->intersect_ray({10, 0, 0}, {-10, 0, 0});
    EXPECT_EQ(hit_name(left), "at 8");
    // The box at -1 ends at x = -0.5, behind the start of the ray. It is closer to the start than
    // the box at 2 but must not count.
    const RayHit between = space->intersect_ray({0, 0, 0}, {10, 0, 0});
    EXPECT_EQ(hit_name(between), "at 2");
    // The first face stands at x = -4.5, half a metre beyond the end of this segment.
    EXPECT_FALSE(space->intersect_ray({-10, 0, 0}, {-5, 0, 0})) << "segment ends before the first body";
}

TEST(PhysicsSpaceRay, BackFacesOfTriangleMeshesCanBeSkipped) {
    SceneTree tree;
    // Wound so that its front faces up, after a flat face that is left out.
    const std::vector<glm::vec3> quad = {{0, 0, 0}, {1, 0, 0},   {2, 0, 0}, {-2, 0, -2}, {-2, 0, 2},
                                         {2, 0, 2}, {-2, 0, -2}, {2, 0, 2}, {2, 0, -2}};
    add_body(tree, "floor", std::make_shared<ConcavePolygonShape3D>(quad), {});
    RayQuery query;
    query.from = {1.0f, -3, 0.5f};
    query.to = {1.0f, 3, 0.5f};
    // The ray comes from below and the faces look up, so with back faces off there is nothing left
    // to hit.
    query.hit_back_faces = false;
    PhysicsSpace* space = &tree.service<PhysicsSpace>();
    EXPECT_FALSE(space->intersect_ray(query));
    // The same line taken downwards meets the front. At x = 1, z = 0.5 the ray is on the side
    // where x is greater than z, which is the third triangle given, index 2.
    std::swap(query.from, query.to);
    const RayHit hit = space->intersect_ray(query);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.face_index, 2) << "counted in the faces given, the flat one included";
    // Here z is greater than x, which is the other half of the quad, index 1. Had the flat
    // triangle been dropped from the count, the two answers would be 1 and 0.
    query.from = {-0.5f, 3, 0.5f};
    query.to = {-0.5f, -3, 0.5f};
    EXPECT_EQ(space->intersect_ray(query).face_index, 1);
}

TEST(PhysicsSpaceRay, DegenerateInputIsANeutralMiss) {
    SceneTree tree;
    // The one sound body, with its top at y = 1. The rest are placed at y = 5, apart from the one
    // whose x is NaN, so that a broken one that did collide would be hit before the block.
    add_body(tree, "block", box({2, 2, 2}), {});
    add_body(tree, "no triangles", std::make_shared<ConcavePolygonShape3D>(), {0, 5, 0});
    add_body(
        tree, "flat triangles",
        std::make_shared<ConcavePolygonShape3D>(std::vector<glm::vec3>{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}}),
        {0, 5, 0});
    add_body(tree, "zero box", box({0, 1, 1}), {0, 5, 0});
    add_body(tree, "negative sphere", std::make_shared<SphereShape3D>(-1.0f), {0, 5, 0});
    add_body(tree, "NaN capsule", std::make_shared<CapsuleShape3D>(NaN, 2.0f), {0, 5, 0});
    add_body(tree, "flat hull",
             std::make_shared<ConvexPolygonShape3D>(std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}),
             {0, 5, 0});
    // A 3 by 3 grid needs nine heights and gets two.
    add_body(tree, "bad height map", std::make_shared<HeightMapShape3D>(3, 3, std::vector<float>{1, 2}), {0, 5, 0});
    add_body(tree, "NaN body", box({1, 1, 1}), {NaN, 5, 0});
    add_body(tree, "zero scale", box({1, 1, 1}), {0, 5, 0})->set_scale({1, 0, 1});
    PhysicsSpace* space = &tree.service<PhysicsSpace>();
    // Takes the malformed bodies through a physics step as well, before any query is made.
    tree.step(STEP);

    struct Case {
        std::string name;
        glm::vec3 from, to;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The NaN, infinite and huge cases start above the block and would meet it if their ends were
    // ordinary points below, so the miss comes from the input. The last case is an ordinary ray
    // that crosses y = 5 and stops at 2, short of the block.
    const std::vector<Case> misses = {
        {"zero length", {0, 3, 0}, {0, 3, 0}},   {"NaN start", {NaN, 3, 0}, {0, -3, 0}},
        {"NaN end", {0, 3, 0}, {0, NaN, 0}},     {"infinite end", {0, 3, 0}, {0, -inf, 0}},
        {"huge end", {0, 3, 0}, {0, -1e30f, 0}}, {"only the broken bodies", {0, 10, 0}, {0, 2, 0}},
    };
    for (const auto& c : misses) {
        EXPECT_FALSE(space->intersect_ray(c.from, c.to)) << c.name;
    }
    // A sound ray along the same line passes the broken bodies and finds the block, which also
    // shows that the bad queries before it left the space working.
    EXPECT_EQ(hit_name(space->intersect_ray({0, 10, 0}, {0, -10, 0})), "block");

    ShapeQuery query;
    query.shape = box({1, 1, 1});
    query.transform.origin = {NaN, 0, 0};
    EXPECT_TRUE(space->intersect_shape(query).empty());
    // Puts the transform right again, so that the empty result that follows is due to the shape
    // alone.
    query.transform = Transform3D();
    query.shape = box({0, 0, 0});
    EXPECT_TRUE(space->intersect_shape(query).empty());
    query.shape = nullptr;
    EXPECT_TRUE(space->intersect_shape(query).empty());
    query.shape = std::make_shared<SphereShape3D>(0.5f);
    // This query is valid and overlaps the block, as the last line shows by finding it. A limit of
    // zero or less must therefore give an empty list by itself.
    EXPECT_TRUE(space->intersect_shape(query, 0).empty());
    EXPECT_EQ(space->intersect_shape(query, -3).size(), 0u);
    EXPECT_EQ(space->intersect_shape(query).size(), 1u);
}

// A row of unit cubes two metres apart on layer 1, and one on layer 3 at the far end.
class RowOfBoxes : public ::testing::Test {
protected:
    // Box i is centred at x = 2i and reaches 0.5 to each side, which leaves gaps one metre wide.
    // The queries below are measured against those faces.
    void SetUp() override {
        for (int i = 0; i < 5; ++i) {
            row.push_back(add_body(tree, "box" + std::to_string(i), box({1, 1, 1}), {2.0f * i, 0, 0}, 1));
        }
        creature = add_body(tree, "creature", box({1, 1, 1}), {10, 0, 0}, 4);
        space = &tree.service<PhysicsSpace>();
    }
    // Sorted so that tests do not depend on the order in which the space reports overlaps.
    // Duplicates are kept, so a collider reported twice would show up in the comparison.
    std::vector<std::string> names(const std::vector<ShapeHit>& hits) {
        std::vector<std::string> out;
        for (const auto& h : hits) {
            out.push_back(h.collider ? h.collider->name : "?");
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    SceneTree tree;
    std::vector<StaticBody3D*> row;
    StaticBody3D* creature = nullptr;
    PhysicsSpace* space = nullptr;
};

TEST_F(RowOfBoxes, ShapeQueriesFindTheOverlappingCollidersOnTheMask) {
    struct Case {
        std::string name;
        std::shared_ptr<const Shape3D> shape;
        glm::vec3 at;
        uint32_t mask;
        std::vector<int> exclude; // indices into the row
        int max_results;
        std::vector<std::string> expected;
        size_t count; // used when expected is empty and some results are wanted
    };
    // The widths are chosen by the faces. A box of 5 at x = 4 covers 1.5 to 6.5, exactly to the
    // outer faces of box1 and box3. One of 0.98 at x = 1 covers 0.51 to 1.49 and misses both
    // neighbours by 0.01. The sphere of 0.6 at x = 3 reaches 2.4 and 3.6, past the faces at 2.5
    // and 3.5, while 0.4 falls short. The upright capsule at y = 1.2 reaches down to 0.2, into
    // box2.
    const std::vector<Case> cases = {
        {"box over three", box({5, 1, 1}), {4, 0, 0}, ALL_LAYERS, {}, 32, {"box1", "box2", "box3"}, 3},
        {"box in a gap", box({0.8f, 0.8f, 0.8f}), {1, 0, 0}, ALL_LAYERS, {}, 32, {}, 0},
        {"box just apart", box({0.98f, 1, 1}), {1, 0, 0}, ALL_LAYERS, {}, 32, {}, 0},
        {"box over the end", box({3, 1, 1}), {9, 0, 0}, ALL_LAYERS, {}, 32, {"box4", "creature"}, 2},
        {"masked to creatures", box({3, 1, 1}), {9, 0, 0}, 4, {}, 32, {"creature"}, 1},
        {"masked to the world", box({3, 1, 1}), {9, 0, 0}, 5, {}, 32, {"box4", "creature"}, 2},
        {"mask with neither", box({3, 1, 1}), {9, 0, 0}, 2, {}, 32, {}, 0},
        {"excluded", box({5, 1, 1}), {4, 0, 0}, ALL_LAYERS, {2}, 32, {"box1", "box3"}, 2},
        {"at most two", box({5, 1, 1}), {4, 0, 0}, ALL_LAYERS, {}, 2, {}, 2},
        {"at most one", box({20, 1, 1}), {5, 0, 0}, ALL_LAYERS, {}, 1, {}, 1},
        {"sphere", std::make_shared<SphereShape3D>(0.6f), {3, 0, 0}, ALL_LAYERS, {}, 32, {"box1", "box2"}, 2},
        {"small sphere", std::make_shared<SphereShape3D>(0.4f), {3, 0, 0}, ALL_LAYERS, {}, 32, {}, 0},
        {"capsule across", std::make_shared<CapsuleShape3D>(0.3f, 3.0f), {1, 0.5f, 0}, ALL_LAYERS, {}, 32, {}, 0},
        {"capsule down on one",
         std::make_shared<CapsuleShape3D>(0.3f, 2.0f),
         {4, 1.2f, 0},
         ALL_LAYERS,
         {},
         32,
         {"box2"},
         1},
        {"inside one", std::make_shared<SphereShape3D>(0.1f), {6, 0, 0}, ALL_LAYERS, {}, 32, {"box3"}, 1},
    };
    for (const auto& c : cases) {
        ShapeQuery query;
        query.shape = c.shape;
        query.transform.origin = c.at;
        query.collision_mask = c.mask;
        for (int i : c.exclude) {
            query.exclude.push_back(row[static_cast<size_t>(i)]);
        }
        const auto hits = space->intersect_shape(query, c.max_results);
        EXPECT_EQ(hits.size(), c.count) << c.name;
        // A capped query may return whichever overlaps it likes, so those cases leave expected
        // empty and are judged by the count alone.
        if (!c.expected.empty()) {
            EXPECT_EQ(names(hits), c.expected) << c.name;
        }
        for (const auto& h : hits) {
            EXPECT_EQ(h.shape, 0) << c.name;
        }
    }
}

TEST_F(RowOfBoxes, MarginCountsNearShapesAsTouchingAndTurnedQueriesUseTheirBasis) {
    ShapeQuery query;
    query.shape = box({0.98f, 1, 1});
    query.transform.origin = {1, 0, 0};
    // The box clears each neighbour by 0.01, so a margin of 0.02 is enough to make both count as
    // touching.
    query.margin = 0.02f;
    EXPECT_EQ(names(space->intersect_shape(query)), (std::vector<std::string>{"box0", "box1"}));
    // A long thin box turned to lie along z fits between two cubes.
    query.margin = 0.0f;
    query.shape = box({3, 0.5f, 0.5f});
    // Turned, the box is 0.5 wide along x and covers 0.75 to 1.25, clear of the faces at 0.5 and
    // 1.5.
    query.transform =
        Transform3D::from({1, 0, 0}, glm::angleAxis(static_cast<float>(M_PI / 2), glm::vec3(0, 1, 0)), {1, 1, 1});
    EXPECT_TRUE(space->intersect_shape(query).empty());
    // Resets the rotation and keeps the origin. Lying along x the box covers -0.5 to 2.5 and
    // overlaps box0 and box1, so the empty result above was due to the turn.
    query.transform.basis = glm::mat3(1.0f);
    EXPECT_EQ(space->intersect_shape(query).size(), 2u);
}

TEST(PhysicsSpaceShape, EveryWorldShapeKindIsFoundByASphereThatReachesIt) {
    const std::vector<glm::vec3> floor = {{-2, 0.5f, -2}, {-2, 0.5f, 2}, {2, 0.5f, 2},
                                          {-2, 0.5f, -2}, {2, 0.5f, 2},  {2, 0.5f, -2}};
    struct Case {
        std::string name;
        std::shared_ptr<Shape3D> shape;
        float surface; // height of the surface above (0.1, 0.1)
    };
    // Heights are worked out at x = z = 0.1, off the axis: the unit sphere gives the root of 1 -
    // 0.02, about 0.99, the capsule 1 plus the root of 0.25 - 0.02, the pyramid 2 × 0.9 = 1.8, and
    // the slope 1 + 0.1.
    const std::vector<Case> cases = {
        {"box", box({2, 2, 2}), 1.0f},
        {"sphere", std::make_shared<SphereShape3D>(1.0f), 0.99f},
        {"capsule", std::make_shared<CapsuleShape3D>(0.5f, 3.0f), 1.48f},
        {"cylinder", std::make_shared<CylinderShape3D>(1.0f, 2.0f), 1.0f},
        {"hull",
         std::make_shared<ConvexPolygonShape3D>(
             std::vector<glm::vec3>{{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, {0, 2, 0}}),
         1.8f},
        {"triangle mesh", std::make_shared<ConcavePolygonShape3D>(floor), 0.5f},
        {"height map", std::make_shared<HeightMapShape3D>(3, 3, std::vector<float>{0, 1, 2, 0, 1, 2, 0, 1, 2}), 1.1f},
    };
    for (const auto& c : cases) {
        SceneTree tree;
        add_body(tree, c.name, c.shape, {0, 0, 0});
        ShapeQuery query;
        query.shape = std::make_shared<SphereShape3D>(0.3f);
        // The centre sits just outside the surface with a radius of 0.3, so the overlap has to be
        // found at the surface. This matters for the mesh and the height map, which are surfaces
        // without an inside.
        query.transform.origin = {0.1f, c.surface + 0.1f, 0.1f};
        PhysicsSpace* space = &tree.service<PhysicsSpace>();
        EXPECT_EQ(space->intersect_shape(query).size(), 1u) << c.name;
        // At 0.6 above, the sphere is clear even where the surface is tilted: on the 45 degree
        // slope the shortest distance is about 0.42, still more than 0.3.
        query.transform.origin.y = c.surface + 0.6f;
        EXPECT_TRUE(space->intersect_shape(query).empty()) << c.name;
    }
}

TEST(PhysicsSpace, TwoTreesNeverSeeEachOthersBodies) {
    SceneTree server;
    SceneTree client;
    add_body(server, "server wall", box({2, 2, 2}), {});
    add_body(client, "client wall", box({2, 2, 2}), {0, 10, 0});
    PhysicsSpace* a = &server.service<PhysicsSpace>();
    PhysicsSpace* b = &client.service<PhysicsSpace>();
    ASSERT_NE(a, b);
    // Asking a tree again must give the same space, not a new one.
    EXPECT_EQ(&server.service<PhysicsSpace>(), a);
    // The free function finds the space through a node's tree and returns a pointer, which is null
    // for a node that is in no tree.
    EXPECT_EQ(engine::service<PhysicsSpace>(*client.root()), b);
    EXPECT_EQ(engine::service<PhysicsSpace>(Node("outside")), nullptr);
    EXPECT_EQ(a->body_count(), 1u);
    EXPECT_EQ(b->body_count(), 1u);
    EXPECT_EQ(hit_name(a->intersect_ray({0, 20, 0}, {0, -20, 0})), "server wall");
    EXPECT_EQ(hit_name(b->intersect_ray({0, 20, 0}, {0, -20, 0})), "client wall");
    // The segment runs through y = 10, where the other tree has its wall, and must find nothing
    // there.
    EXPECT_FALSE(a->intersect_ray({0, 20, 0}, {0, 5, 0}));
}

TEST(PhysicsSpace, BodiesLeaveOnExitAndFreeWithoutDanglingColliders) {
    SceneTree tree;
    StaticBody3D* wall = add_body(tree, "wall", box({2, 2, 2}), {});
    PhysicsSpace* space = &tree.service<PhysicsSpace>();
    const RayHit before = space->intersect_ray({0, 5, 0}, {0, -5, 0});
    ASSERT_EQ(hit_name(before), "wall");

    // The body is detached, not destroyed: the returned pointer owns it, which keeps wall valid
    // until it is put back. Its shapes stay with it, so it can be hit again as soon as it rejoins.
    std::unique_ptr<Node> detached = tree.root()->remove_child(wall);
    EXPECT_FALSE(space->intersect_ray({0, 5, 0}, {0, -5, 0}));
    EXPECT_EQ(space->body_count(), 0u);
    tree.root()->add_child(std::move(detached));
    EXPECT_EQ(hit_name(space->intersect_ray({0, 5, 0}, {0, -5, 0})), "wall");

    wall->queue_free();
    // The free is only queued above; the step carries it out. From here on wall points to a
    // destroyed node and must not be used.
    tree.step(STEP);
    EXPECT_FALSE(before.collider) << "the old hit's collider reads null once the body is freed";
    EXPECT_FALSE(space->intersect_ray({0, 5, 0}, {0, -5, 0}));
    EXPECT_EQ(space->body_count(), 0u);

    // A body freed inside a freed parent goes too.
    auto* group = tree.root()->add_new<Node3D>("Group");
    group->add_new<StaticBody3D>("inner")->add_new<CollisionShape3D>("Shape", box({2, 2, 2}));
    EXPECT_EQ(hit_name(space->intersect_ray({0, 5, 0}, {0, -5, 0})), "inner");
    // Just the parent is queued, so the space must let go of the body inside it as the whole
    // branch is destroyed.
    group->queue_free();
    tree.step(STEP);
    EXPECT_FALSE(space->intersect_ray({0, 5, 0}, {0, -5, 0}));
}

TEST(PhysicsSpace, ShapesJoinLeaveAndChangeWithTheirNodesAndResources) {
    SceneTree tree;
    auto* body = tree.root()->add_new<StaticBody3D>("body");
    auto shared = std::make_shared<BoxShape3D>(glm::vec3(1, 1, 1));
    auto* first = body->add_new<CollisionShape3D>("first", shared);
    auto* second = body->add_new<CollisionShape3D>("second", std::make_shared<SphereShape3D>(0.5f));
    second->set_position({5, 0, 0});
    // A shape added directly has an index like the others but no node, which is why get_shape_node
    // gives null for it below. Two nodes joined before it, so its index is 2.
    const int direct =
        body->add_shape(std::make_shared<BoxShape3D>(glm::vec3(1, 1, 1)), Transform3D::translated({10, 0, 0}));
    PhysicsSpace* space = &tree.service<PhysicsSpace>();
    auto down_at = [&](float x) { return space->intersect_ray({x, 5, 0}, {x, -5, 0}); };

    EXPECT_EQ(body->get_shape_count(), 3);
    EXPECT_EQ(direct, 2);
    EXPECT_EQ(down_at(0).shape, 0);
    EXPECT_EQ(down_at(5).shape, 1);
    EXPECT_EQ(down_at(10).shape, 2);
    EXPECT_EQ(body->get_shape_node(1), second);
    EXPECT_EQ(body->get_shape_node(2), nullptr);

    // Resizing a shared resource reshapes what uses it.
    shared->set_size({1, 4, 1});
    // The box is now 4 high, so its top is at 2. The change is made on the resource alone, with no
    // call on the body and no step.
    expect_near(down_at(0).position, {0, 2, 0}, "taller box");

    first->set_disabled(true);
    EXPECT_FALSE(down_at(0));
    first->set_disabled(false);
    EXPECT_TRUE(down_at(0));

    second->set_shape(box({3, 1, 1}));
    // The new box covers x from 3.5 to 6.5. The sphere it replaces ended at 5.5, so a hit at 6.2
    // can come only from the new shape.
    expect_near(down_at(6.2f).position, {6.2f, 0.5f, 0}, "replaced shape");

    // Moving a shape node within its body.
    second->set_position({5, 2, 0});
    // Moving a shape node is a transform change, so it is taken up at the step, unlike the
    // replaced shape and the disabled flag above.
    tree.step(STEP);
    expect_near(down_at(5).position, {5, 2.5f, 0}, "moved shape node");

    // Indices close up when a shape leaves.
    first->queue_free();
    tree.step(STEP);
    EXPECT_FALSE(down_at(0));
    // The shape at index 0 is gone and the later ones each move down by one. An index kept from
    // earlier, such as direct, no longer names the same shape.
    EXPECT_EQ(down_at(5).shape, 0);
    EXPECT_EQ(down_at(10).shape, 1);

    // A shape node moved to another body now belongs to it.
    auto* other = tree.root()->add_new<StaticBody3D>("other");
    // The new body stands at the origin and the node keeps its own position, so the shape stays at
    // x = 5 while the collider reported for it changes.
    other->add_child(body->remove_child(second));
    EXPECT_EQ(hit_name(down_at(5)), "other");
    // The one shape left here is the one added directly, since the first node was freed and the
    // second has moved away.
    body->clear_shapes();
    EXPECT_FALSE(down_at(10));
    EXPECT_EQ(body->get_shape_count(), 0);
}

TEST(PhysicsSpace, TreeTeardownWithBodiesMadeBeforeAndAfterTheSpace) {
    // Runs both orders: the space requested before any body exists, and requested explicitly only
    // once the bodies are in the tree.
    for (bool space_first : {true, false}) {
        auto tree = std::make_unique<SceneTree>();
        if (space_first) {
            tree->service<PhysicsSpace>();
        }
        auto* scene = tree->set_main_scene(std::make_unique<Node3D>("Scene"));
        for (int i = 0; i < 20; ++i) {
            auto* b = scene->add_new<StaticBody3D>();
            b->set_position({static_cast<float>(i), 0, 0});
            b->add_new<CollisionShape3D>("Shape", box({0.5f, 0.5f, 0.5f}));
            // Gives each body both kinds of shape, one through a node and one added directly, so
            // teardown has to deal with both. The sphere sits at y = 1, out of the way of the ray
            // below.
            b->add_shape(std::make_shared<SphereShape3D>(0.2f), Transform3D::translated({0, 1, 0}));
        }
        tree->step(STEP);
        EXPECT_TRUE(tree->service<PhysicsSpace>().intersect_ray({-5, 0, 0}, {50, 0, 0}));
        // Destroys the tree while all twenty bodies are still in the space. Nothing is asserted
        // afterwards; the test passes if the teardown completes without a crash.
        tree.reset();
    }
}
