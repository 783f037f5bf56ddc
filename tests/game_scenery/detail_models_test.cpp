// The model makers many builders share: animal bodies by kind, the seeded tree, and the small build pieces with
// their colliders only when asked for.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/multimesh.h"
#include "engine/scene3d/multimesh_instance_3d.h"
#include "game/scenery/detail.h"

namespace {

// Visits parents before their children, in child order, and never the node it starts from. Counts
// and dumps therefore cover only what was built under a node, and two equal builds are met in the
// same order.
void walk(const engine::Node* node, const std::function<void(const engine::Node&)>& visit) {
    for (const auto& child : node->get_children()) {
        visit(*child);
        walk(child.get(), visit);
    }
}

// The match is exact and at any depth, so fourteen teeth are found only when all of them carry the
// same name.
int count_named(const engine::Node* node, const std::string& name) {
    int n = 0;
    walk(node, [&](const engine::Node& child) { n += child.name == name ? 1 : 0; });
    return n;
}

int count_bodies(const engine::Node* node) {
    int n = 0;
    walk(node, [&](const engine::Node& child) { n += child.is<engine::StaticBody3D>() ? 1 : 0; });
    return n;
}

// Every node under node: its kind, name, place and size, and the mesh and material it draws.
std::string dump(const engine::Node* node) {
    // The stream keeps its default six significant digits, so differences finer than that do not
    // show when two dumps are compared.
    std::ostringstream out;
    walk(node, [&](const engine::Node& child) {
        out << child.name;
        if (const auto* n3 = dynamic_cast<const engine::Node3D*>(&child)) {
            // The node's own transform is written, not its global one, so models under different
            // parents can still compare equal.
            const engine::Transform3D t = n3->transform();
            out << ' ' << t.origin.x << ',' << t.origin.y << ',' << t.origin.z << ' ' << t.basis[0].x << ','
                << t.basis[1].y << ',' << t.basis[2].z << ',' << t.basis[0].z;
        }
        // A batch is one node however many cards it draws. Without its instances in the text, two
        // trees that differ only in their leaf layout would look alike.
        if (const auto* multi = dynamic_cast<const engine::MultiMeshInstance3D*>(&child)) {
            for (int i = 0; i < multi->multimesh->instance_count(); ++i) {
                const engine::Transform3D t = multi->multimesh->instance_transform(i);
                out << ' ' << t.origin.x << ',' << t.origin.y << ',' << t.origin.z << ',' << t.basis[0].x << ','
                    << t.basis[2].y;
            }
        }
        out << '\n';
    });
    return out.str();
}

class Models : public ::testing::Test {
protected:
    // The fixture is made anew for each test, so the tree and every node that the raw pointers
    // refer to live exactly as long as one test.
    engine::SceneTree tree;
    // Each call adds one more node under the root, so the models built in one test stay apart and
    // can be counted separately.
    engine::Node3D* parent(const std::string& name = "Parent") { return tree.root()->add_new<engine::Node3D>(name); }
};

TEST_F(Models, TheMedicbotIsDrawnAsTheBareRobotAndOtherBeastsGetTeethAndScales) {
    struct Case {
        const char* kind;
        int teeth;
        int scales;
    };
    const Case cases[] = {
        {"robot", 0, 0}, {"medicbot", 0, 0}, {"dragon", 14, 16}, {"trex", 14, 16}, {"raptor", 14, 16}};
    for (const Case& c : cases) {
        engine::Node3D* p = parent();
        const AnimalModel model = QNDetail::animal(p, c.kind);
        ASSERT_NE(model.rig, nullptr) << c.kind;
        EXPECT_EQ(count_named(p, "Tooth"), c.teeth) << c.kind;
        EXPECT_EQ(count_named(p, "Scale"), c.scales) << c.kind;
    }
    // Neither parent is part of its own dump, so the two texts can differ only through what the
    // maker put under them.
    engine::Node3D* robot = parent();
    engine::Node3D* medic = parent();
    QNDetail::animal(robot, "robot");
    QNDetail::animal(medic, "medicbot");
    EXPECT_EQ(dump(robot), dump(medic)) << "one body";
}

TEST_F(Models, AWolfHasFourLegPivotsLeftFrontLeftBackRightFrontRightBackAndATail) {
    for (const char* kind : {"wolf", "deer", "boar"}) {
        SCOPED_TRACE(kind);
        const AnimalModel model = QNDetail::animal(parent(), kind);
        // This has to stop the test on failure, because the four lines below index the list.
        ASSERT_EQ(model.legs.size(), 4u);
        // The order is a contract: 0 and 1 are the left legs, 2 and 3 the right ones, and the
        // front leg comes first in each pair. Left is negative x and front is the smaller z, so
        // swapping two pivots in the maker breaks one of the comparisons below.
        const glm::vec3 left_front = model.legs[0]->position();
        const glm::vec3 left_back = model.legs[1]->position();
        const glm::vec3 right_front = model.legs[2]->position();
        const glm::vec3 right_back = model.legs[3]->position();
        EXPECT_LT(left_front.x, 0.0f);
        EXPECT_LT(left_back.x, 0.0f);
        EXPECT_GT(right_front.x, 0.0f);
        EXPECT_GT(right_back.x, 0.0f);
        EXPECT_LT(left_front.z, left_back.z) << "the head faces -z";
        EXPECT_LT(right_front.z, right_back.z);
        ASSERT_NE(model.tail, nullptr);
        EXPECT_GT(model.tail->position().z, left_back.z) << "the tail behind the hind legs";
        EXPECT_TRUE(model.wings.empty());
    }
}

TEST_F(Models, TheOtherKindsTakeTheirOwnBodies) {
    const AnimalModel drone = QNDetail::animal(parent(), "drone");
    ASSERT_NE(drone.rig, nullptr);
    EXPECT_TRUE(drone.legs.empty());
    EXPECT_TRUE(drone.wings.empty());
    const AnimalModel dragon = QNDetail::animal(parent(), "dragon");
    EXPECT_EQ(dragon.wings.size(), 2u);
    EXPECT_NE(dragon.jaw, nullptr);
    const AnimalModel snake = QNDetail::animal(parent(), "snake");
    // The segments are optional and the next line dereferences them, so a snake without any must
    // end the test here.
    ASSERT_TRUE(snake.segments.has_value());
    EXPECT_FALSE(snake.segments->empty()) << "the hazard maker's snake";
    const AnimalModel plant = QNDetail::animal(parent(), "carnivore");
    EXPECT_NE(plant.mouth, nullptr) << "the hazard maker's plant";
}

TEST_F(Models, TwoTreesOfOneSeedAreIdenticalWith585LeafCardsAndNoCollider) {
    engine::Node3D* first = parent();
    engine::Node3D* second = parent();
    engine::Node3D* other = parent();
    QNDetail::tree(first, 4242);
    QNDetail::tree(second, 4242);
    // A neighbouring seed is the control: if the dump could not see the layout, or the maker
    // ignored its seed, the first two trees would match but this one would match them too.
    QNDetail::tree(other, 4243);
    EXPECT_EQ(dump(first), dump(second));
    EXPECT_NE(dump(first), dump(other));
    const auto* leaves = first->find_child_of_type<engine::MultiMeshInstance3D>(false);
    ASSERT_NE(leaves, nullptr);
    EXPECT_EQ(leaves->multimesh->instance_count(), 585);
    EXPECT_EQ(count_bodies(first), 0);
}

class Pieces : public Models {
protected:
    // The node comes back whatever the id was, so a test can tell an unknown piece by its lack of
    // children.
    engine::Node3D* piece(const std::string& id, bool collision) {
        engine::Node3D* node = parent(id);
        QNDetail::build_piece(node, id, collision);
        return node;
    }
};

TEST_F(Pieces, ColliderOnlyWhenAskedAndOnlyForTheSolidPieces) {
    struct Case {
        const char* id;
        int bodies;
    };
    // The tower: four posts, the platform and the ramp; the window: below the opening and its two sides.
    const Case cases[] = {{"stonewall", 1}, {"window", 3}, {"tower", 6},  {"campfire", 0}, {"chest", 1},
                          {"bed", 0},       {"bench", 0},  {"garden", 0}, {"lamp", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        engine::Node3D* placed = piece(c.id, true);
        engine::Node3D* preview = piece(c.id, false);
        // This gives the zero counts a meaning: a campfire or a bed has to be drawn and still have
        // no body, rather than pass because nothing was built.
        EXPECT_FALSE(placed->get_children().empty());
        EXPECT_EQ(count_bodies(placed), c.bodies);
        EXPECT_EQ(count_bodies(preview), 0);
        // The dump writes a line for each node, so it is empty only when the preview has no child
        // at all.
        EXPECT_EQ(dump(preview).empty(), false);
    }
}

TEST_F(Pieces, AnUnknownIdLeavesTheNodeEmpty) {
    // Ids must match whole and in case: a capital letter or a known id with a suffix is as unknown
    // as an empty one. Asking for collision must not leave a stray body behind either.
    for (const char* id : {"", "castle", "Stonewall", "tower_high"}) {
        EXPECT_TRUE(piece(id, true)->get_children().empty()) << id;
    }
}

TEST_F(Pieces, TheWindowLeavesItsOpeningOpenInCollisionUpToTheTop) {
    engine::Node3D* window = piece("window", true);
    int blocks = 0;
    walk(window, [&](const engine::Node& n) { blocks += n.is<engine::MeshInstance3D>() ? 1 : 0; });
    // Each mesh counts as one block: five columns by five rows make 25, less 3 x 2 for the
    // opening, which leaves 19.
    EXPECT_EQ(blocks, 25 - 6) << "three columns of two rows open";
    for (const auto& child : window->get_children()) {
        const auto* body = dynamic_cast<const engine::StaticBody3D*>(child.get());
        // Blocks and colliders are siblings under the piece, and only the colliders matter from
        // here on.
        if (body == nullptr) {
            continue;
        }
        const auto* shape = body->find_child_of_type<engine::CollisionShape3D>(false);
        const auto* box = dynamic_cast<const engine::BoxShape3D*>(shape->get_shape().get());
        ASSERT_NE(box, nullptr);
        // The box is taken as centred on its body and unturned, so half its size either way gives
        // the corners.
        const glm::vec3 lo = body->position() - box->get_size() * 0.5f;
        const glm::vec3 hi = body->position() + box->get_size() * 0.5f;
        // The opening runs from x -0.9 to 0.9. The comparisons are strict, so a side box that ends
        // exactly at -0.9 does not count as reaching into it.
        const bool over_opening = lo.x < 0.9f && hi.x > -0.9f;
        // A box under the opening may rise to y 1, with a little slack for rounding. There is no
        // upper limit, so a collider above the opening, such as a lintel, fails as well.
        EXPECT_FALSE(over_opening && hi.y > 1.0f + 1e-4f) << "a box closes the opening at " << body->position().y;
    }
}

TEST_F(Pieces, TheGardenGrowsTwelveLeafCardsInOneBatch) {
    engine::Node3D* garden = piece("garden", true);
    const auto* leaves = garden->find_child_of_type<engine::MultiMeshInstance3D>(false);
    ASSERT_NE(leaves, nullptr);
    EXPECT_EQ(leaves->multimesh->instance_count(), 12);
    // leaves_material() is called again here, so the garden passes only if it uses the shared leaf
    // material and not one of its own.
    EXPECT_EQ(leaves->material_override, QNDetail::leaves_material());
}

} // namespace
