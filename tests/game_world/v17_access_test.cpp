// The accessible stairs: the treads one step apart with the last at the finish, the rails kept clear of the
// turns, one slope collider and two barriers however many treads, and a flight built either way round.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "engine/core/scene_tree.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/world/furnishing.h"
#include "game/world/v17_access.h"

namespace {

constexpr float EPS = 1e-3f;

// The comparison is strict and on the distance, so a position holding a NaN compares false and
// fails the expectation instead of slipping through.
bool near(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(a - b) < EPS;
}

// The visual meshes directly under the flight's node whose height is h (the treads, or the rail posts).
std::vector<const engine::MeshInstance3D*> meshes_of_height(const engine::Node* root, float h) {
    std::vector<const engine::MeshInstance3D*> out;
    // Only direct children are looked at: the mesh that dresses the slope hangs one level lower,
    // under the slope's own node, and must not be counted as a tread.
    for (const auto& child : root->get_children()) {
        const auto* mesh = dynamic_cast<const engine::MeshInstance3D*>(child.get());
        // A part's height is read from its scale, so the 1e-4 tolerance has to stay well below the
        // difference between the heights of two kinds of part.
        if (mesh != nullptr && std::abs(mesh->scale().y - h) < 1e-4f) {
            out.push_back(mesh);
        }
    }
    // The list keeps the order of the children. The tests rely on it when they take treads[i] as
    // step i and treads.back() as the one at the finish.
    return out;
}

std::vector<const engine::MeshInstance3D*> treads_of(const engine::Node* root) {
    // The height is the sole mark of a tread. If the treads' thickness changes, this number must
    // follow, or the counts below drop to zero.
    return meshes_of_height(root, 0.07f);
}

// Walks the whole subtree depth first and goes on below a body once it is found, so barriers are
// counted at whatever depth they hang.
void bodies_under(const engine::Node* node, std::vector<const engine::StaticBody3D*>& out) {
    for (const auto& child : node->get_children()) {
        if (const auto* body = dynamic_cast<const engine::StaticBody3D*>(child.get())) {
            out.push_back(body);
        }
        bodies_under(child.get(), out);
    }
}

std::vector<const engine::StaticBody3D*> bodies_of(const engine::Node* root) {
    std::vector<const engine::StaticBody3D*> out;
    bodies_under(root, out);
    return out;
}

// Both ends of the rail on one side (sign of the sideways offset), read from its outermost posts.
struct RailEnds {
    glm::vec3 first{0.0f};
    glm::vec3 last{0.0f};
};

// Recovers a rail's ends from the posts alone: keep those on the wanted side, project their feet
// on the level direction of the flight, and take the nearest and the farthest. With no post on
// that side both ends stay at the origin.
RailEnds rail_ends(const engine::Node* root, const glm::vec3& start, const glm::vec3& finish, float side) {
    const glm::vec3 d = finish - start;
    // The level direction square to the flight. For a flight from z = 3.05 to z = -3.05 it is (-1,
    // 0, 0), so side +1 means negative x there. Swapping start and finish turns it round.
    const glm::vec3 s = glm::normalize(glm::vec3(d.z, 0.0f, -d.x));
    const glm::vec3 along = glm::normalize(glm::vec3(d.x, 0.0f, d.z));
    RailEnds ends;
    float lo = 1e9f;
    float hi = -1e9f;
    for (const auto* post : meshes_of_height(root, 1.12f)) {
        // A post is positioned by its middle; half of its 1.12 m height leads down to the foot,
        // which lies on the line from start to finish.
        const glm::vec3 foot = post->position() - glm::vec3(0.0f, 0.56f, 0.0f);
        if (glm::dot(foot - start, s) * side <= 0.0f) {
            continue;
        }
        // Measured on the level, without the rise, so a falling flight is ordered from start to
        // finish just as a climbing one is.
        const float t = glm::dot(foot - start, along);
        if (t < lo) {
            lo = t;
            ends.first = foot;
        }
        if (t > hi) {
            hi = t;
            ends.last = foot;
        }
    }
    return ends;
}

class Access : public ::testing::Test {
protected:
    engine::SceneTree tree;
    // Must stay declared after the tree, since members are initialised in order of declaration and
    // this one asks the tree for its root. The flights of one test all gather under this node, so
    // the tests search from the node returned for a flight.
    engine::Node3D* parent = tree.root()->add_new<engine::Node3D>("Parent");
};

struct Flight {
    const char* name;
    glm::vec3 start;
    glm::vec3 finish;
    float width;
    int treads;
    float depth;
};

TEST_F(Access, TreadsAreOneStepApartEachAsDeepAsItsShareOfTheRunAndTheLastLiesAtTheFinish) {
    // The expected counts fit risers of at most 0.19 m, rounded up, with one tread as the least: a
    // rise of 3 m gives 15.8, hence 16. A tread's depth is its share of the level run plus 0.02 m:
    // 6.1 / 16 + 0.02 = 0.40125.
    const Flight flights[] = {
        {"catalogue stairs", {0.0f, 0.03f, 3.05f}, {0.0f, 3.03f, -3.05f}, 2.2f, 16, 0.40125f},
        {"level walk", {1.0f, 0.5f, 0.0f}, {1.0f, 0.5f, 4.0f}, 1.8f, 1, 4.02f},
        {"falling flight", {0.0f, 2.0f, 0.0f}, {-3.0f, 0.0f, 0.0f}, 1.2f, 11, 3.0f / 11.0f + 0.02f},
        {"one riser exactly", {0.0f, 0.0f, 0.0f}, {0.6f, 0.19f, 0.8f}, 1.0f, 1, 1.02f},
        {"diagonal flight", {2.0f, 0.0f, 1.0f}, {5.0f, 1.0f, 5.0f}, 1.5f, 6, 5.0f / 6.0f + 0.02f},
    };
    for (const Flight& f : flights) {
        SCOPED_TRACE(f.name);
        const auto* root = QNV17Access::stairs(parent, f.start, f.finish, f.width);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->name, "V17AccessibleStairs");
        EXPECT_EQ(root->get_parent(), parent);
        const auto treads = treads_of(root);
        // Fatal on purpose, because the loop below indexes the list up to the expected count.
        ASSERT_EQ(static_cast<int>(treads.size()), f.treads);
        const glm::vec3 d = f.finish - f.start;
        const glm::vec3 along = glm::normalize(glm::vec3(d.x, 0.0f, d.z));
        for (int i = 0; i < f.treads; ++i) {
            // Counting from i + 1 leaves the start without a tread: with 16 treads the first lies
            // 1/16 along the line and the last at exactly 1.
            const float t = static_cast<float>(i + 1) / static_cast<float>(f.treads);
            // The middle of a tread is 0.055 m above the line; being 0.07 m thick, it spans 0.02 m
            // to 0.09 m over it.
            EXPECT_TRUE(near(treads[i]->position(), f.start + d * t + glm::vec3(0.0f, 0.055f, 0.0f))) << "tread " << i;
            EXPECT_TRUE(near(treads[i]->scale(), {f.width - 0.04f, 0.07f, f.depth})) << "tread " << i;
            // The tread's depth runs along the flight.
            EXPECT_TRUE(near(treads[i]->basis()[2] / treads[i]->scale().z, along)) << "tread " << i;
        }
        EXPECT_TRUE(near(treads.back()->position(), f.finish + glm::vec3(0.0f, 0.055f, 0.0f)));
    }
}

// The position shifts both ends without turning them: the last tread is expected at (4, 1 + 3.03 +
// 0.055, -2 - 3.05), that is (4, 4.085, -5.05).
TEST_F(Access, TheFurnitureStairsAreTheCatalogueFlightAtThePosition) {
    const glm::vec3 at{4.0f, 1.0f, -2.0f};
    const auto* root = QNFurnishing::stairs(parent, at, true);
    ASSERT_NE(root, nullptr);
    const auto treads = treads_of(root);
    ASSERT_EQ(treads.size(), 16u);
    EXPECT_NEAR(treads.front()->scale().z, 0.40f, 0.005f);
    EXPECT_NEAR(treads.front()->scale().x, 2.16f, 1e-4f);
    EXPECT_TRUE(near(treads.back()->position(), at + glm::vec3(0.0f, 3.03f + 0.055f, -3.05f)));
}

TEST_F(Access, TheTurnClearanceShortensTheRailsAtEachEndByAtMostThirtyPercentOfTheRun) {
    struct Case {
        const char* name;
        float clearance;
        // The share of the line cut off at either end: the clearance over the level run, held
        // between 0 and 0.3. For 5 m, 5 / 6.1 = 0.82 is cut back to 0.3, or 1.83 m.
        float k;
    };
    const glm::vec3 start{0.0f, 0.0f, 3.05f};
    const glm::vec3 finish{0.0f, 3.0f, -3.05f};
    const float run = 6.1f;
    const Case cases[] = {
        {"no clearance: full length", 0.0f, 0.0f}, {"a landing's width", 1.0f, 1.0f / run},
        {"exactly the cap", 0.3f * run, 0.3f},     {"more than the cap", 5.0f, 0.3f},
        {"a negative clearance", -2.0f, 0.0f},
    };
    const float width = 2.2f;
    const glm::vec3 d = finish - start;
    const glm::vec3 s = glm::vec3(d.z, 0.0f, -d.x) / run;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* root = QNV17Access::stairs(parent, start, finish, width, true, c.clearance);
        for (const float side : {-1.0f, 1.0f}) {
            // The rails stand 0.035 m inside the edge of the flight: 1.1 - 0.035 = 1.065 m from
            // the middle line.
            const glm::vec3 offset = side * (width / 2.0f - 0.035f) * s;
            const RailEnds ends = rail_ends(root, start, finish, side);
            // The cut follows the sloping line, so the feet rise with it: at the cap the first
            // post stands at z = 3.05 - 1.83 = 1.22 and y = 0.9.
            EXPECT_TRUE(near(ends.first, start + d * c.k + offset)) << "side " << side;
            EXPECT_TRUE(near(ends.last, start + d * (1.0f - c.k) + offset)) << "side " << side;
        }
    }
}

TEST_F(Access, SwappingTheEndsKeepsSlopeAndRailsButMovesEveryTreadByOneStep) {
    const glm::vec3 a{1.0f, 0.2f, 2.0f};
    const glm::vec3 b{-2.0f, 2.6f, -3.0f};
    const auto* forward = QNV17Access::stairs(parent, a, b, 1.8f, true, 0.8f);
    const auto* backward = QNV17Access::stairs(parent, b, a, 1.8f, true, 0.8f);

    const auto* slope = forward->find_child_of_type<engine::Node3D>(false);
    const auto* back_slope = backward->find_child_of_type<engine::Node3D>(false);
    ASSERT_NE(slope, nullptr);
    ASSERT_NE(back_slope, nullptr);
    EXPECT_TRUE(near(slope->position(), back_slope->position()));

    for (const float side : {-1.0f, 1.0f}) {
        // Seen from the other end, the left rail is the right one.
        const RailEnds there = rail_ends(forward, a, b, side);
        const RailEnds back = rail_ends(backward, b, a, -side);
        EXPECT_TRUE(near(there.first, back.last)) << "side " << side;
        EXPECT_TRUE(near(there.last, back.first)) << "side " << side;
    }

    const auto treads = treads_of(forward);
    const auto back_treads = treads_of(backward);
    ASSERT_EQ(treads.size(), back_treads.size());
    // The rise of 2.4 m takes 13 treads, so a step is a thirteenth of the line. Counted from a,
    // the first flight fills steps 1 to 13 and the swapped one steps 12 down to 0, which is why
    // adding one step maps the second set onto the first.
    const glm::vec3 step = (b - a) / static_cast<float>(treads.size());
    for (const auto* moved : back_treads) {
        const bool one_step_on = std::any_of(treads.begin(), treads.end(), [&](const engine::MeshInstance3D* tread) {
            return near(moved->position() + step, tread->position());
        });
        EXPECT_TRUE(one_step_on) << "a tread of the swapped flight is not one step before one of the first";
    }
    // The swapped flight's last tread lies where the first one had none.
    const glm::vec3 lift{0.0f, 0.055f, 0.0f};
    EXPECT_TRUE(near(back_treads.back()->position(), a + lift));
    EXPECT_TRUE(near(treads.front()->position(), a + step + lift));
}

TEST_F(Access, OneSlopeColliderAndTwoRailBarriersHoweverManyTreadsAndNoneWithCollisionOff) {
    const glm::vec3 start{0.0f, 0.0f, 6.0f};
    const glm::vec3 finish{0.0f, 6.0f, -6.0f};
    const auto* solid = QNV17Access::stairs(parent, start, finish, 2.0f, true);
    ASSERT_EQ(treads_of(solid).size(), 32u);
    const auto bodies = bodies_of(solid);
    ASSERT_EQ(bodies.size(), 3u);
    int barriers = 0;
    for (const auto* body : bodies) {
        // Three bodies less two barriers leave exactly one for the slope checks below; a body
        // under another name would have to pass as the slope.
        if (body->name == "V31SafetyBarrier") {
            ++barriers;
            continue;
        }
        // The slope: a slab 0.14 m thick over the whole line, tilted with it.
        const auto* shape = body->find_child_of_type<engine::CollisionShape3D>(false);
        ASSERT_NE(shape, nullptr);
        const auto* box = dynamic_cast<const engine::BoxShape3D*>(shape->get_shape().get());
        ASSERT_NE(box, nullptr);
        // The length is that of the sloping line, rise included: the root of 12² + 6², about 13.42
        // m, not the level run of 12 m.
        EXPECT_TRUE(near(box->get_size(), {2.0f, 0.14f, glm::length(finish - start)}));
        const engine::Transform3D at = body->global_transform();
        EXPECT_TRUE(near(at.origin, (start + finish) * 0.5f));
        EXPECT_TRUE(near(glm::normalize(at.basis[2]), glm::normalize(finish - start)));
    }
    EXPECT_EQ(barriers, 2);

    // Switching collision off takes away the slope's body and both barriers but must leave the
    // visible treads as they were.
    const auto* open = QNV17Access::stairs(parent, start, finish, 2.0f, false);
    EXPECT_TRUE(bodies_of(open).empty());
    EXPECT_EQ(treads_of(open).size(), 32u);
}

TEST_F(Access, TheSlopeWearsTheStairMaterial) {
    const auto* root = QNV17Access::stairs(parent, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, -3.0f});
    const auto* slope = root->find_child_of_type<engine::Node3D>(false);
    ASSERT_NE(slope, nullptr);
    // Counted because the loop passes without checking anything when the slope has no mesh child.
    int dressed = 0;
    for (const auto& child : slope->get_children()) {
        if (const auto* mesh = dynamic_cast<const engine::MeshInstance3D*>(child.get())) {
            EXPECT_EQ(mesh->material_override, QNV17Access::material());
            ++dressed;
        }
    }
    EXPECT_GT(dressed, 0);
    // Without this, a missing material on both sides would satisfy the comparison above.
    EXPECT_NE(QNV17Access::material(), nullptr);
}

TEST_F(Access, AFlightWithNoRunOrANonFiniteEndIsAnEmptyNodeAndNoParentBuildsNothing) {
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        glm::vec3 finish;
    };
    // From the start (1, 0, 1) the first two ends leave a level run of zero, which gives the
    // flight no direction. The others put a NaN or an infinity into the rise or the run, from
    // which no tread count or position could be worked out.
    const Case cases[] = {
        {"straight up", {1.0f, 3.0f, 1.0f}},           {"one point", {1.0f, 0.0f, 1.0f}},
        {"a height not a number", {1.0f, nan, -2.0f}}, {"an endless rise", {1.0f, inf, -2.0f}},
        {"an endless run", {inf, 1.0f, -2.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* empty = QNV17Access::stairs(parent, {1.0f, 0.0f, 1.0f}, c.finish);
        // A flight that can't be built still yields a node, so a caller may hold on to the result;
        // nullptr is the answer to a missing parent.
        ASSERT_NE(empty, nullptr);
        EXPECT_TRUE(empty->get_children().empty());
    }
    EXPECT_EQ(QNV17Access::stairs(nullptr, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 3.0f}), nullptr);
}

TEST(AccessPath, AWalkingPathClearsTheCapsuleWithAMargin) {
    EXPECT_NEAR(QNV17Access::SUMMIT_PATH_WORLD, 1.08f, 1e-6f);
    // The path is compared with the capsule's full width, twice the radius, and must be strictly
    // wider.
    EXPECT_GT(QNV17Access::SUMMIT_PATH_WORLD, 2.0f * QNV17Access::PLAYER_RADIUS);
}

} // namespace
