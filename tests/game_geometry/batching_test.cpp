// The subtree batching: which meshes merge and where the batch goes, the ranges and shadows by size and by the
// markers of a building, what is never merged, and how a pass under a loading ticket shares the frame.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/core/task.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/geometry/batching.h"
#include "game/geometry/materials.h"
#include "game/geometry/visual.h"
#include "game/world/v47_rifts.h"
#include "tests/support/drawn_points.h"
#include "tests/support/scenery_pass.h"

using engine::Color;

namespace {

using testing_env::Behaviour;
using testing_env::run;
using testing_env::TickingClock;

const Color STONE = Color::hex("8a8478");
const Color WOOD = Color::hex("7a5030");
const Color ROOF = Color::hex("a04030");

// Looks at direct children only, so a mesh inside a nested group is not counted. Tests rely on
// this to count what is left at one level after a pass. The pointers do not own the nodes, and a
// pass that merges them leaves them dangling.
std::vector<engine::MeshInstance3D*> meshes_under(const engine::Node& node) {
    std::vector<engine::MeshInstance3D*> out;
    for (const auto& child : node.get_children()) {
        if (auto* m = dynamic_cast<engine::MeshInstance3D*>(child.get())) {
            out.push_back(m);
        }
    }
    return out;
}

// The world-space bounds of what the nodes draw.
engine::AABB drawn_bounds(const std::vector<engine::MeshInstance3D*>& nodes) {
    // Starts from the first node's box rather than an empty one, which would pull the origin into
    // the bounds. The list must hold at least one node, since at() throws on an empty one.
    engine::AABB box = nodes.at(0)->global_aabb();
    for (const auto* n : nodes) {
        box = box.merged(n->global_aabb());
    }
    return box;
}

using testing_env::expect_near;
using testing_env::expect_same_points;
using testing_env::world_vertices;

// Members are built in declaration order: the tree comes first because the zone and the rifts
// autoload are both made from it.
class Batching : public ::testing::Test {
protected:
    // Both caches are static and outlive a fixture, so they are emptied here to keep materials and
    // shapes made by one test out of the next.
    void SetUp() override {
        QNVisual::clear_cache();
        QNMaterials::clear_cache();
    }

    engine::SceneTree tree{[] {
        engine::SceneTreeOptions o;
        // The clock goes in through the tree's options, so it is in place before any node or task
        // exists. The ticket tests depend on it to run out of their time slice within a frame.
        o.clock = std::make_shared<TickingClock>();
        return o;
    }()};
    engine::Node3D* zone = tree.root()->add_new<engine::Node3D>("zone");
    V47Rifts* rifts = tree.add_autoload(std::make_unique<V47Rifts>());
    std::optional<bool> result;

    engine::Node3D* site(const std::string& name = "site") { return zone->add_new<engine::Node3D>(name); }
    // Spawns the pass as a task with no protected nodes and no passed range. It runs at once up to
    // its first wait, before any tree.step, and result stays empty until the pass ends with true
    // or false.
    void start(engine::Node* node, int64_t ticket) {
        engine::spawn(tree, nullptr, run(QNBatching::optimize(node, {}, 0.0f, zone, ticket), result));
    }
    // The bound of 1000 frames turns a pass that never ends into a failed check on result instead
    // of a hanging test.
    int frames_to_finish() {
        int frames = 0;
        while (!result && frames < 1000) {
            tree.step(1.0 / 60.0);
            ++frames;
        }
        return frames;
    }
    // The pass is given the same number as its ticket, so it counts as current while the flag is
    // up and the generation matches. Call this before start, because the pass begins running
    // inside start.
    void open_ticket(int64_t ticket) {
        rifts->transition_in_progress = true;
        rifts->generation = ticket;
    }
};

} // namespace

TEST_F(Batching, BoxesOfOneMaterialInOneSectorBecomeOneMeshAtTheirMeanPosition) {
    engine::Node3D* node = site();
    node->set_position({100, 0, 100}); // the sector is taken in world space
    // The mean of these places is (3, 0.6, 3), while the middle of their span is (3, 1, 4.5). The
    // uneven spread is what lets the test tell a mean from a centre of bounds.
    const std::vector<glm::vec3> places = {{1, 0, 1}, {3, 0, 1}, {5, 2, 2}, {2, 1, 3}, {4, 0, 8}};
    std::vector<engine::MeshInstance3D*> stones;
    for (const glm::vec3& p : places) {
        stones.push_back(QNVisual::box(node, p, glm::vec3(1.5f), STONE));
    }
    // Two of the stones are turned, so the merge has to carry each member's rotation into the
    // vertices and not just its offset.
    stones[2]->set_rotation({0, 0.7f, 0});
    stones[3]->set_rotation({0.4f, 0, 0.3f});
    // Bounds and vertices are recorded before the pass, because the merge frees the stones and the
    // pointers in the list must not be used afterwards.
    const engine::AABB stone_bounds = drawn_bounds(stones);
    std::vector<glm::vec3> stone_points;
    for (const auto* m : stones) {
        const auto points = world_vertices(*m);
        stone_points.insert(stone_points.end(), points.begin(), points.end());
    }
    // A NodeRef turns false once its node is freed, which makes it possible to ask after the pass
    // whether a box survived. A raw pointer could not be asked.
    engine::NodeRef<engine::MeshInstance3D> wood = QNVisual::box(node, {2, 0, 2}, glm::vec3(1.5f), WOOD);
    engine::NodeRef<engine::MeshInstance3D> roof = QNVisual::box(node, {3, 3, 3}, glm::vec3(1.5f), ROOF);
    engine::NodeRef<engine::MeshInstance3D> lone = QNVisual::box(node, {4, 0, 4}, glm::vec3(1.5f), WOOD);
    lone->set_rotation({0, 0, 0.2f}); // the other wooden box: with it, wood is a pair

    ASSERT_TRUE(QNBatching::optimize_now(node));

    EXPECT_TRUE(roof) << "a single box keeps its node";
    EXPECT_EQ(roof->visibility_range_end, 90.0f) << "and gets its range";
    EXPECT_FALSE(wood) << "the two wooden boxes merged";
    const auto left = meshes_under(*node);
    ASSERT_EQ(left.size(), 3u) << "stone batch, wood batch, the roof";
    engine::MeshInstance3D* stone = nullptr;
    for (auto* m : left) {
        // The batch keeps the shared material of its members, so it can be found by asking the
        // cache for the same colour again.
        if (m->material_override == QNVisual::mat(STONE)) {
            stone = m;
        }
    }
    ASSERT_NE(stone, nullptr);
    glm::vec3 mean(0.0f);
    for (const glm::vec3& p : places) {
        // Both the places and the batch's position are local to the site, so its offset of 100
        // does not enter the mean.
        mean += p / static_cast<float>(places.size());
    }
    expect_near(stone->position(), mean, "the batch stands at the members' mean");
    EXPECT_EQ(stone->mesh->triangle_count(), places.size() * QNVisual::shape("box")->triangle_count());
    ASSERT_EQ(stone->mesh->surface_count(), 1u);
    EXPECT_TRUE(stone->mesh->surface(0).arrays.indexed());
    const engine::AABB merged = stone->global_aabb();
    expect_near(merged.position, stone_bounds.position, "the boxes draw where they were");
    expect_near(merged.end(), stone_bounds.end(), "the boxes draw where they were");
    // Matching bounds only pin the outermost corners. Comparing every vertex also catches an inner
    // box that was moved or turned wrongly.
    expect_same_points(world_vertices(*stone), stone_points, "every corner of every box stays where it was");
    // The batch spans more than 10.7 m corner to corner, larger than the 10 m wall that gets 180
    // in the size test below. It still gets 90, the range of one 2.6 m member, so merging does not
    // lengthen the range.
    EXPECT_EQ(stone->visibility_range_end, 90.0f);
    EXPECT_EQ(stone->cast_shadow, engine::ShadowCasting::On);
}

TEST_F(Batching, OnlyBoxesInOneFortyMetreSectorMerge) {
    struct Case {
        float a;
        float b;
        size_t nodes_after;
    };
    // The sector index is the coordinate divided by 40 and rounded down. 5 and 35 both give 0, 10
    // and 60 give 0 and 1, and 41 and 79 both give 1, where rounding to nearest would split them.
    // -5 gives -1 and 5 gives 0, where cutting off towards zero would join them.
    const std::vector<Case> cases = {{5, 35, 1}, {10, 60, 2}, {-5, 5, 2}, {41, 79, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " and " + std::to_string(c.b));
        engine::Node3D* node = site();
        QNVisual::box(node, {c.a, 0, 3}, glm::vec3(2.0f), STONE);
        QNVisual::box(node, {c.b, 0, 3}, glm::vec3(2.0f), STONE);
        ASSERT_TRUE(QNBatching::optimize_now(node));
        EXPECT_EQ(meshes_under(*node).size(), c.nodes_after);
    }
}

TEST_F(Batching, WithoutARangeSizeGivesRangeAndShadow) {
    struct Case {
        const char* what;
        const char* kind;
        glm::vec3 size;
        float range;
        engine::ShadowCasting shadow;
    };
    // Size is measured along the diagonal of the bounds, so each side is 0.8 / 1.732 = 0.46 m. The
    // next row uses 0.8 m sides, whose diagonal of 1.39 m already earns the longer range and a
    // shadow.
    const float small = 0.8f / std::sqrt(3.0f); // a box of 0.8 m from corner to corner
    const std::vector<Case> cases = {
        {"a ball 0.8 m across its bounds", "sphere", glm::vec3(small), 48.0f, engine::ShadowCasting::Off},
        {"a ball 0.8 m wide (1.39 m across its bounds)", "sphere", glm::vec3(0.8f), 90.0f, engine::ShadowCasting::On},
        {"a 2 m box", "box", glm::vec3(2.0f), 90.0f, engine::ShadowCasting::On},
        {"a 10 m wall", "box", {10.0f, 3.0f, 0.3f}, 180.0f, engine::ShadowCasting::On},
        {"a 350 m ground plane", "box", {350.0f, 0.2f, 350.0f}, 0.0f, engine::ShadowCasting::On},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Node3D* node = site();
        // A single mesh has no partner and keeps its node, so this pointer stays valid and the
        // range is written straight onto it.
        auto* mesh = QNVisual::mesh(node, c.kind, {}, c.size, STONE);
        ASSERT_TRUE(QNBatching::optimize_now(node));
        EXPECT_EQ(mesh->visibility_range_end, c.range);
        EXPECT_EQ(mesh->cast_shadow, c.shadow);
    }
}

TEST_F(Batching, ExtentTakesTheGlobalScale) {
    engine::Node3D* node = site();
    node->set_scale(glm::vec3(3.0f));
    auto* mesh = QNVisual::box(node, {}, glm::vec3(1.0f), STONE);
    EXPECT_NEAR(QNBatching::extent(*mesh), 3.0f * std::sqrt(3.0f), 1e-4f);
    ASSERT_TRUE(QNBatching::optimize_now(node));
    // The scaled diagonal is 3 * 1.732 = 5.2 m. Unscaled it would be 1.73 m, which lies between
    // two sizes that get 90 in the table above, so 180 shows that the pass uses the scale too.
    EXPECT_EQ(mesh->visibility_range_end, 180.0f);
}

TEST_F(Batching, BuildingMarkersSetTheRangesBelowThem) {
    struct Case {
        float passed;
        float structure;
        float root_range;
    };
    // The detail range wins below its node; elsewhere the larger of the passed and the structure range.
    for (const Case& c : std::vector<Case>{{0, 360, 360}, {100, 360, 360}, {420, 360, 420}}) {
        SCOPED_TRACE(c.passed);
        engine::Node3D* root = site("Home");
        root->set_meta("structure_range", c.structure);
        // Meshes at the same level differ in material, stone beside wood, so nothing merges here
        // and the raw pointers below remain valid after the pass.
        auto* wall = QNVisual::box(root, {0, 2, 0}, {8, 4, 0.3f}, STONE);
        auto* cup = QNVisual::ball(root, {1, 1, 1}, glm::vec3(0.1f), WOOD);
        auto* desk = root->add_new<engine::Node3D>("Desk");
        // 65 is smaller than the passed 100 and 420, so the checks below show that a detail range
        // replaces the outer one instead of being compared with it.
        desk->set_meta("detail_range", 65.0);
        auto* top = QNVisual::box(desk, {0, 1, 0}, {1.5f, 0.1f, 0.8f}, WOOD);
        // The drawer carries no marker of its own; its knob gets 65 because the range is handed
        // down from the desk.
        auto* drawer = desk->add_new<engine::Node3D>("Drawer");
        auto* knob = QNVisual::ball(drawer, {0, 0.8f, 0.4f}, glm::vec3(0.05f), STONE);
        ASSERT_TRUE(QNBatching::optimize_now(root, {}, c.passed));
        EXPECT_EQ(wall->visibility_range_end, c.root_range);
        EXPECT_EQ(cup->visibility_range_end, c.root_range);
        EXPECT_EQ(cup->cast_shadow, engine::ShadowCasting::Off) << "small parts lose their shadow whatever the range";
        EXPECT_EQ(top->visibility_range_end, 65.0f);
        EXPECT_EQ(knob->visibility_range_end, 65.0f);
    }
}

TEST_F(Batching, WhatIsNeverMergedNorRanged) {
    struct Case {
        const char* what;
        // Turns one of a pair of stone boxes (or its place) into something the pass must leave alone.
        std::function<void(engine::Node3D& site, engine::MeshInstance3D& box)> spoil;
    };
    // Declared before the cases because one row's lambda captures it by reference. It is emptied
    // for each case, so no pointer from an earlier site is passed on.
    std::vector<engine::Node*> guarded;
    // Each row breaks one condition and leaves the rest of the pair mergeable. The water row
    // stores false on purpose: the presence of the key counts, not its value.
    const std::vector<Case> cases = {
        {"an alpha-blended material",
         [](engine::Node3D&, engine::MeshInstance3D& b) { b.material_override = QNVisual::mat(STONE, 0.0f, 0.5f); }},
        {"a mesh with children",
         [](engine::Node3D&, engine::MeshInstance3D& b) {
             QNVisual::box(&b, {0, 1, 0}, glm::vec3(1.0f), STONE);
         }},
        {"a hidden mesh", [](engine::Node3D&, engine::MeshInstance3D& b) { b.hide(); }},
        {"no material override", [](engine::Node3D&, engine::MeshInstance3D& b) { b.material_override = nullptr; }},
        {"water", [](engine::Node3D&, engine::MeshInstance3D& b) { b.set_meta("water_surface", false); }},
        {"a clipped water surface", [](engine::Node3D&, engine::MeshInstance3D& b) { b.set_meta("water_level", 2.0); }},
        {"the terrain", [](engine::Node3D&, engine::MeshInstance3D& b) { b.name = "TraversableTerrain"; }},
        {"a protected mesh", [&guarded](engine::Node3D&, engine::MeshInstance3D& b) { guarded.push_back(&b); }},
        {"a mesh of two surfaces",
         [](engine::Node3D&, engine::MeshInstance3D& b) {
             auto two = engine::Mesh::box();
             two->add_surface(engine::Mesh::box()->surface(0).arrays);
             b.mesh = two;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        guarded.clear();
        engine::Node3D* node = site();
        // Same material, same sector, same parent: without the spoiling step these two would
        // merge, so both surviving is due to that step alone.
        engine::NodeRef<engine::MeshInstance3D> plain = QNVisual::box(node, {0, 0, 0}, glm::vec3(2.0f), STONE);
        engine::NodeRef<engine::MeshInstance3D> spoiled = QNVisual::box(node, {1, 0, 0}, glm::vec3(2.0f), STONE);
        c.spoil(*node, *spoiled.get());
        ASSERT_TRUE(QNBatching::optimize_now(node, guarded));
        EXPECT_TRUE(plain) << "one plain box has no partner";
        ASSERT_TRUE(spoiled);
        // A range of 0 means the pass set none. A plain 2 m box would have got 90, so this also
        // rules out a mesh that was skipped for merging but still ranged.
        EXPECT_EQ(spoiled->visibility_range_end, 0.0f);
        for (const auto& child : spoiled->get_children()) {
            EXPECT_EQ(static_cast<engine::MeshInstance3D*>(child.get())->visibility_range_end, 0.0f)
                << "the parts of a mesh node are not visited";
        }
    }
}

TEST_F(Batching, SubtreesTheModelKeepsAreLeftWhole) {
    struct Case {
        const char* what;
        std::function<engine::Node3D*(engine::Node3D& site)> make;
        bool guard = false;
    };
    const std::vector<Case> cases = {
        {"a behaviour node", [](engine::Node3D& s) { return s.add(std::make_unique<Behaviour>()); }},
        {"a shell batched already",
         [](engine::Node3D& s) {
             auto* n = s.add_new<engine::Node3D>("Shell");
             n->set_meta("v58_required_shell_batched", true);
             return n;
         }},
        {"a protected wheel", [](engine::Node3D& s) { return s.add_new<engine::Node3D>("Wheel"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Node3D* node = site();
        engine::Node3D* kept = c.make(*node);
        // This pair would merge if the pass went into the kept node, so both surviving with range
        // 0 shows that the subtree was not entered.
        engine::NodeRef<engine::MeshInstance3D> a = QNVisual::box(kept, {0, 0, 0}, glm::vec3(2.0f), STONE);
        engine::NodeRef<engine::MeshInstance3D> b = QNVisual::box(kept, {1, 0, 0}, glm::vec3(2.0f), STONE);
        engine::NodeRef<engine::MeshInstance3D> outside = QNVisual::box(node, {2, 0, 0}, glm::vec3(2.0f), STONE);
        std::vector<engine::Node*> guarded;
        if (c.guard) {
            // Here the protected entry is a plain node and not a mesh, and it shields everything
            // below it.
            guarded.push_back(kept);
        }
        ASSERT_TRUE(QNBatching::optimize_now(node, guarded));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->visibility_range_end, 0.0f);
        EXPECT_EQ(b->visibility_range_end, 0.0f);
        EXPECT_EQ(outside->visibility_range_end, 90.0f) << "the rest of the model is batched";
    }
}

TEST_F(Batching, ShaderMaterialsMergeAndOnlyDirectChildrenMergeTogether) {
    engine::Node3D* node = site();
    // All four boxes share this one material and lie in one sector, which leaves the porch's
    // parent node as the only thing that sets it apart.
    const auto atlas = QNMaterials::get_mat(8, STONE);
    for (int i = 0; i < 3; ++i) {
        QNVisual::box(node, {static_cast<float>(i), 0, 0}, glm::vec3(2.0f), STONE)->material_override = atlas;
    }
    auto* group = node->add_new<engine::Node3D>("Porch");
    engine::NodeRef<engine::MeshInstance3D> porch = QNVisual::box(group, {0, 0, 4}, glm::vec3(2.0f), STONE);
    porch->material_override = atlas;
    ASSERT_TRUE(QNBatching::optimize_now(node));
    const auto left = meshes_under(*node);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->material_override, atlas);
    EXPECT_TRUE(porch) << "the porch's box has no partner at its own level";
}

TEST_F(Batching, UnindexedMeshesMergeWithIndexedOnes) {
    engine::Node3D* node = site();
    QNVisual::box(node, {0, 0, 0}, glm::vec3(2.0f), STONE);
    engine::MeshArrays tri;
    // Only positions and normals are filled in and no indices, so the merge has to number these
    // vertices itself. Copying existing indices alone would lose the triangle.
    tri.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    tri.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    auto* flat = node->add_new<engine::MeshInstance3D>("Flat");
    flat->mesh = engine::Mesh::from_arrays(tri);
    flat->material_override = QNVisual::mat(STONE);
    flat->set_position({1, 0, 0});
    ASSERT_TRUE(QNBatching::optimize_now(node));
    const auto left = meshes_under(*node);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->mesh->triangle_count(), QNVisual::shape("box")->triangle_count() + 1);
    EXPECT_TRUE(left[0]->mesh->surface(0).arrays.indexed());
}

TEST_F(Batching, UnderATicketItSharesTheFrameAndStopsWhenTheTicketDies) {
    struct Case {
        const char* what;
        bool cancel;
        // Houses of two boxes each (they merge), or a row of lone boxes of their own colours (only ranged).
        bool houses;
    };
    const std::vector<Case> cases = {
        {"houses, finished", false, true},
        {"houses, cancelled", true, true},
        {"lone boxes, finished", false, false},
        {"lone boxes, cancelled", true, false},
    };
    constexpr size_t COUNT = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is shared by all cases, and a result left from the previous one would look
        // like a pass that had already ended.
        result.reset();
        engine::Node3D* node = site("Town");
        for (size_t i = 0; i < COUNT; ++i) {
            // A step of 45 m is wider than a 40 m sector, so no two places share one and the lone
            // boxes could not merge even if their colours matched.
            const float x = static_cast<float>(i) * 45.0f;
            if (c.houses) {
                auto* house = node->add_new<engine::Node3D>("House");
                house->set_position({x, 0, 0});
                QNVisual::box(house, {0, 0, 0}, glm::vec3(2.0f), STONE);
                QNVisual::box(house, {1, 0, 0}, glm::vec3(2.0f), STONE);
            } else {
                QNVisual::box(node, {x, 0, 0}, glm::vec3(2.0f), Color(0.01f * static_cast<float>(i), 0.5f, 0.5f));
            }
        }
        // A house is done once merged, a lone box once ranged.
        const auto done = [node] {
            size_t n = 0;
            for (const auto& child : node->get_children()) {
                const auto* box = dynamic_cast<const engine::MeshInstance3D*>(child.get());
                // A finished house has one child, the batch, in place of its two boxes. A box
                // starts at range 0, so a positive range marks it as visited.
                n += box != nullptr ? box->visibility_range_end > 0.0f : child->get_child_count() == 1;
            }
            return n;
        };
        open_ticket(7);
        start(node, 7);
        ASSERT_FALSE(result.has_value()) << "the 8 ms slice ran out within the first frame";
        EXPECT_EQ(rifts->phase, QNBatching::LABEL);
        if (c.cancel) {
            // Steps only until the first item is done, so that the cancel lands in the middle of
            // the work. The bound keeps a stuck pass from looping forever.
            for (int frame = 0; frame < 1000 && !result && done() == 0; ++frame) {
                tree.step(1.0 / 60.0);
            }
            ASSERT_FALSE(result.has_value());
            // The generation still matches the ticket here; dropping the flag alone is enough to
            // end the pass at its next resume.
            rifts->transition_in_progress = false; // a newer transfer, or the time-out
            tree.step(1.0 / 60.0);
            ASSERT_EQ(result, std::optional<bool>(false));
            EXPECT_GT(done(), 0u) << "what was done before the stop stays done";
            EXPECT_LT(done(), COUNT);
        } else {
            EXPECT_GT(frames_to_finish(), 1);
            ASSERT_EQ(result, std::optional<bool>(true));
            EXPECT_EQ(done(), COUNT);
        }
        // Comes last because done() reads the node through a raw pointer.
        zone->remove_child(node);
    }
}

TEST_F(Batching, ANodeFreedWhileThePassWaitsEndsIt) {
    engine::Node3D* node = site("Town");
    for (int i = 0; i < 30; ++i) {
        auto* house = node->add_new<engine::Node3D>("House");
        QNVisual::box(house, {0, 0, 0}, glm::vec3(2.0f), STONE);
        QNVisual::box(house, {1, 0, 0}, glm::vec3(2.0f), STONE);
    }
    open_ticket(7);
    start(node, 7);
    ASSERT_FALSE(result.has_value());
    // The ticket stays open, so the loss of the node is the only reason to stop. On the next step
    // the pass has to notice this before touching any house, and it reports false just as for a
    // dead ticket.
    zone->remove_child(node);
    tree.step(1.0 / 60.0);
    EXPECT_EQ(result, std::optional<bool>(false));
}
