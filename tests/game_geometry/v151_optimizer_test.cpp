// The zone pass: ranges by size, sector batches in zone space, what it leaves alone and hands to the building
// control, compound sector bodies, the separate-statics switch, its statistics and a cancelled load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/core/task.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/geometry/materials.h"
#include "game/geometry/v151_optimizer.h"
#include "game/geometry/v49_building.h"
#include "game/geometry/visual.h"
#include "game/root/singletons.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"
#include "tests/support/drawn_points.h"
#include "tests/support/game_tree.h"
#include "tests/support/test_env.h"

using engine::Color;

namespace {

// Runs the zone pass over small scenes and compares the nodes, world places and statistics it
// leaves with what was there before. A test fills the zone with boxes and bodies, then optimize()
// spawns the pass as a task and steps the tree until it returns; stat() and named() read the
// outcome. Time comes from this hand-driven clock, which moves on frames, sleeps and, if per_read
// is set, on reads. make_tree replaces the whole tree, so it must run before a scene is built and
// makes earlier node pointers useless.
class WorkClock final : public engine::Clock {
public:
    // Adds per_read first and returns the new time, so a nonzero value makes every read cost time.
    // That is why now_ is mutable in a const method.
    int64_t ticks_usec() const override { return now_ += per_read; }
    // A fixed start plus the same counter, turned from microseconds into milliseconds, so calendar
    // time and ticks advance together and runs repeat exactly.
    int64_t unix_time_ms() const override { return 1'767'225'600'000 + now_ / 1000; }
    void sleep_usec(int64_t usec) override { now_ += usec; }
    void advance_usec(int64_t usec) { now_ += usec; }
    int64_t per_read = 0;

private:
    mutable int64_t now_ = 0;
};

// A node that differs from a plain Node3D only in reporting itself as behaviour, for the case
// where the pass must keep out of such a node.
class Behaviour : public engine::Node3D {
public:
    Behaviour() : Node3D("Behaviour") {}
    bool is_behaviour() const override { return true; }
};

// Wraps the bool task in a void one that can be spawned and stores its answer. Until the pass
// returns, result stays empty, which keeps "not finished" apart from a returned false.
engine::Task<void> run(engine::Task<bool> pass, std::optional<bool>& result) {
    result = co_await std::move(pass);
}

// Two colours give two materials. Boxes of different materials do not share a batch, so a single
// wooden box among stone ones counts as alone.
const Color STONE = Color::hex("8a8478");
const Color WOOD = Color::hex("7a5030");

// A box whose bounds measure `extent` from corner to corner.
glm::vec3 cube_of_extent(float extent) {
    // A cube's diagonal is its side times the root of three, so an extent of 20 needs sides of
    // about 11.55.
    return glm::vec3(extent / std::sqrt(3.0f));
}

using testing_env::expect_near;
using testing_env::expect_same_points;
using testing_env::world_vertices;

// Holds one headless tree with the game's singletons, an idle world and an offset zone. The clock
// is shared with the tree and outlives it, so time runs on when a test makes another tree.
class ZonePass : public ::testing::Test {
protected:
    testing_env::UserDir user_dir;
    std::shared_ptr<WorkClock> clock = std::make_shared<WorkClock>();
    std::unique_ptr<engine::SceneTree> tree;
    V47Rifts* rifts = nullptr;
    QNWorld* world = nullptr;
    engine::Node3D* zone = nullptr;

    void SetUp() override { make_tree({}); }
    void make_tree(std::vector<std::string> user_args) {
        // These point into the tree about to be replaced. They are cleared first and looked up
        // again once the new tree has its singletons and world.
        world = nullptr;
        zone = nullptr;
        tree = std::make_unique<engine::SceneTree>(
            engine::SceneTreeOptions{.user_args = std::move(user_args), .headless = true, .clock = clock});
        singletons::add_all(*tree);
        rifts = tree->find<V47Rifts>();
        world = testing_env::add_idle_world(*tree);
        zone = world->add_new<engine::Node3D>("Zone");
        zone->set_position({5, 0, 3}); // zone space is not world space
        world->zone = zone;
        // These caches are static and do not belong to the tree, so a new scene would otherwise
        // start with shapes and materials from the previous one.
        QNVisual::clear_cache();
        QNMaterials::clear_cache();
    }

    // Runs the pass a frame at a time; each_frame runs before every frame. Empty when it did not finish.
    std::optional<bool> optimize(int64_t ticket = 0, const std::function<void()>& each_frame = {}) {
        std::optional<bool> result;
        engine::spawn(*tree, world, run(QNV151Optimizer::optimize(*world, ticket), result));
        // The cap turns a pass that never returns into an empty result instead of a hanging test.
        // At 16 ms a frame, 3000 frames are 48 seconds on the test clock.
        for (int frame = 0; frame < 3000 && !result; ++frame) {
            if (each_frame) {
                each_frame();
            }
            // With per_read at 0, this is what moves time between frames, so slicing by the clock
            // depends on it.
            clock->advance_usec(16000);
            tree->step(1.0 / 60.0);
        }
        return result;
    }
    // A missing key gives -1, which no count can be, so it is not mistaken for a true zero.
    int64_t stat(const char* key) const { return engine::int_field(zone->get_meta("v151_static_stats"), key, -1); }
    // Searches the zone's direct children only, so a sector built deeper in the tree would not be
    // found.
    std::vector<engine::Node*> named(const std::string& name) const {
        std::vector<engine::Node*> out;
        for (const auto& child : zone->get_children()) {
            if (child->name == name) {
                out.push_back(child.get());
            }
        }
        return out;
    }
    // A plain static box body with one box shape, its shape placed off the body's origin.
    engine::StaticBody3D* body(engine::Node* parent, const glm::vec3& at) {
        auto* b = parent->add_new<engine::StaticBody3D>("Wall");
        b->set_position(at);
        // The offset makes a merge that used the body's transform and dropped the shape's own
        // visible as a shifted shape.
        b->add_new<engine::CollisionShape3D>("Shape", std::make_shared<engine::BoxShape3D>(glm::vec3(1.0f)))
            ->set_position({0.25f, 0.5f, 0});
        return b;
    }
};

} // namespace

TEST_F(ZonePass, SizeGivesTheRangeAndALongerOneStays) {
    struct Case {
        float extent;
        float had;
        float range;
    };
    // Extents of 20, 5 and 1 give 360, 150 and 65. The last two rows show that the larger value
    // wins: a set range of 400 survives the computed 150, while 100 is raised to 360.
    const std::vector<Case> cases = {{20, 0, 360}, {5, 0, 150}, {1, 0, 65}, {5, 400, 400}, {20, 100, 360}};
    // References turn empty when their node is freed, so a test can ask safely after the pass
    // whether a mesh survived.
    std::vector<engine::NodeRef<engine::MeshInstance3D>> meshes;
    for (size_t i = 0; i < cases.size(); ++i) {
        // At 100 m apart no two boxes share a cell, which rules out a merge and leaves the range
        // as the only change.
        auto* m = QNVisual::box(zone, {static_cast<float>(i) * 100.0f, 1, 0}, cube_of_extent(cases[i].extent), STONE);
        m->visibility_range_end = cases[i].had;
        meshes.emplace_back(m);
    }
    ASSERT_EQ(optimize(), std::optional<bool>(true));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(meshes[i]) << "a mesh alone in its cell keeps its node";
        EXPECT_EQ(meshes[i]->visibility_range_end, cases[i].range);
        EXPECT_TRUE(engine::to_bool(meshes[i]->get_meta("v26_stream_sector")));
    }
    EXPECT_EQ(stat("mesh_nodes_removed"), 0);
}

TEST_F(ZonePass, MeshesOfOneCellBecomeOneStaticSectorInZoneSpace) {
    // Spread over the zone's tree: the pass merges across parents.
    auto* street = zone->add_new<engine::Node3D>("Street");
    street->set_position({2, 0, 2});
    auto* yard = street->add_new<engine::Node3D>("Yard");
    // The turned yard and the tilted last box make the check sensitive to rotation, which a merge
    // that only shifted vertices would get wrong.
    yard->set_rotation({0, 0.5f, 0});
    std::vector<engine::MeshInstance3D*> parts = {
        QNVisual::box(zone, {1, 1, 1}, glm::vec3(1.0f), STONE),
        QNVisual::box(street, {3, 2, 4}, glm::vec3(1.0f), STONE),
        QNVisual::box(yard, {4, 3, 1}, glm::vec3(1.0f), STONE),
        QNVisual::box(yard, {2, 1, 6}, glm::vec3(1.0f), STONE),
    };
    parts[3]->set_rotation({0.3f, 0.2f, 0});
    // Everything to compare with is recorded now, because the members no longer exist after the
    // pass.
    engine::AABB bounds = parts[0]->global_aabb();
    glm::vec3 mean(0.0f);
    std::vector<glm::vec3> points;
    for (auto* p : parts) {
        const auto drawn = world_vertices(*p);
        points.insert(points.end(), drawn.begin(), drawn.end());
        bounds = bounds.merged(p->global_aabb());
        // Each origin is taken through the inverse of the zone's transform, since the zone stands
        // away from the world origin. Dividing by 4 while adding gives the mean of the four parts.
        mean += (zone->global_transform().affine_inverse() * p->global_transform()).origin / 4.0f;
    }
    engine::NodeRef<engine::MeshInstance3D> wood = QNVisual::box(yard, {2, 1, 2}, glm::vec3(1.0f), WOOD);
    const engine::Transform3D wood_place = wood->global_transform();

    ASSERT_EQ(optimize(), std::optional<bool>(true));

    const auto sectors = named("StaticSector");
    ASSERT_EQ(sectors.size(), 1u);
    auto* sector = static_cast<engine::MeshInstance3D*>(sectors[0]);
    expect_near(sector->position(), mean, "the batch stands at the members' mean in zone space");
    expect_near(sector->global_aabb().position, bounds.position, "the parts draw where they were");
    expect_near(sector->global_aabb().end(), bounds.end(), "the parts draw where they were");
    // Bounds alone would still match if an inner part had been moved or turned within them, so the
    // vertices are compared as well.
    expect_same_points(world_vertices(*sector), points, "every corner of every part stays where it was");
    EXPECT_EQ(sector->material_override, QNVisual::mat(STONE));
    // The batch keeps the range of its members. By its own size it would get more, as an extent of
    // 5 already earns 150.
    EXPECT_EQ(sector->visibility_range_end, 65.0f);
    EXPECT_TRUE(engine::to_bool(sector->get_meta("v26_stream_sector")));
    // Its two stone boxes went into the batch and the wooden one was moved to the zone.
    EXPECT_EQ(yard->get_child_count(), 0u) << "members are freed, the lone wooden box moved";
    ASSERT_TRUE(wood);
    EXPECT_EQ(wood->get_parent(), zone);
    expect_near(wood->global_position(), wood_place.origin, "a moved mesh keeps its world place");
    // Four meshes became one. The wooden box changed parent but is not counted as removed.
    EXPECT_EQ(stat("mesh_nodes_removed"), 3);
}

TEST_F(ZonePass, CellsAreTwentyFourBySixteenByTwentyFourMetresOfTheWorld) {
    struct Case {
        glm::vec3 a;
        glm::vec3 b;
        bool merged;
    };
    // World positions of the bounds' centres.
    const std::vector<Case> cases = {
        {{1, 1, 1}, {23, 15, 23}, true}, {{1, 1, 1}, {25, 1, 1}, false}, {{1, 1, 1}, {1, 17, 1}, false},
        {{1, 1, 1}, {1, 1, 25}, false},  {{-1, 1, 1}, {1, 1, 1}, false},
    };
    // World coordinates are divided by the cell size and rounded down: x 1 and 23 both give 0,
    // while 25 gives 1; in height 15 gives 0 and 17 gives 1. The last row puts -1 and 1 in
    // different cells, which rounding towards zero would join.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.b.x) + "," + std::to_string(c.b.y) + "," + std::to_string(c.b.z));
        make_tree({});
        // Subtracting the zone's position puts the box at the listed world point.
        QNVisual::box(zone, c.a - zone->position(), glm::vec3(0.5f), STONE);
        QNVisual::box(zone, c.b - zone->position(), glm::vec3(0.5f), STONE);
        ASSERT_EQ(optimize(), std::optional<bool>(true));
        EXPECT_EQ(named("StaticSector").size(), c.merged ? 1u : 0u);
    }
}

TEST_F(ZonePass, StructureRootsGoToTheBuildingControlWhole) {
    struct Case {
        const char* what;
        std::function<void(engine::Node3D&)> mark;
        // Whether the mark makes the node a structure root. A permanent shell set to false does
        // not, so its boxes merge like ordinary ones.
        bool root;
    };
    const std::vector<Case> cases = {
        {"a structure range", [](engine::Node3D& n) { n.set_meta("structure_range", 360.0); }, true},
        {"a complete shell", [](engine::Node3D& n) { n.set_meta("v49_complete_shell", true); }, true},
        {"a permanent shell", [](engine::Node3D& n) { n.set_meta("v32_permanent_shell", true); }, true},
        {"a shell switched off", [](engine::Node3D& n) { n.set_meta("v32_permanent_shell", false); }, false},
        {"a player's structure",
         [this](engine::Node3D& n) {
             n.set_meta("structure_range", 360.0);
             // Being listed as a player's structure must not stop the handover that its range mark
             // asks for.
             world->structures.push_back({&n, engine::Variant::object()});
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make_tree({});
        auto* home = zone->add_new<engine::Node3D>("Home");
        c.mark(*home);
        engine::NodeRef<engine::MeshInstance3D> a = QNVisual::box(home, {0, 1, 0}, glm::vec3(1.0f), STONE);
        QNVisual::box(home, {1, 1, 0}, glm::vec3(1.0f), STONE);
        // Read before the pass, because the pass sets this mark on roots itself and the mark under
        // test may be the same one.
        const bool had_controller = home->has_meta(QNV49Building::SHELL);
        ASSERT_EQ(optimize(), std::optional<bool>(true));
        if (c.root) {
            // A root marked as having its controller already is given no second one.
            const bool given = !had_controller;
            EXPECT_EQ(home->find_child(QNV49Building::NAME, false) != nullptr, given);
            EXPECT_TRUE(home->has_meta(QNV49Building::SHELL));
            ASSERT_TRUE(a) << "nothing below a root is merged";
            // A new controller takes the range off the meshes it manages. Without one, the mesh
            // keeps its untouched 0, which shows that the pass did not range it either.
            EXPECT_EQ(a->visibility_range_end, given ? QNV49Building::UNRANGED : 0.0f);
            // The two boxes, plus the controller where one was added.
            EXPECT_EQ(home->get_child_count(), given ? 3u : 2u);
        } else {
            // For a node that is no root the two boxes share a cell and a material, so they are
            // merged and the first one is freed.
            EXPECT_FALSE(a);
            EXPECT_EQ(named("StaticSector").size(), 1u);
        }
    }
}

TEST_F(ZonePass, WhatItLeavesAlone) {
    struct Case {
        const char* what;
        // Adds a node to the zone that the pass must recognise and returns it, so the test can
        // hang its geometry there.
        std::function<engine::Node3D*(QNWorld&, engine::Node3D& zone)> holder;
    };
    const auto plain = [](engine::Node3D& z) { return z.add_new<engine::Node3D>("Holder"); };
    // The pass has to know these nodes by different means: a meta mark, a name, the behaviour
    // flag, or a reference held in one of the world's lists or fields.
    const std::vector<Case> cases = {
        {"moving geometry",
         [&](QNWorld&, engine::Node3D& z) {
             auto* n = plain(z);
             n->set_meta("dynamic_geometry", true);
             return n;
         }},
        {"an online supply",
         [&](QNWorld&, engine::Node3D& z) {
             auto* n = plain(z);
             n->set_meta("v18_supply", "chest");
             return n;
         }},
        {"water",
         [&](QNWorld&, engine::Node3D& z) {
             auto* n = plain(z);
             n->set_meta("water_surface", true);
             return n;
         }},
        {"the terrain",
         [&](QNWorld&, engine::Node3D& z) {
             auto* n = plain(z);
             n->name = "TraversableTerrain";
             return n;
         }},
        {"a behaviour node", [](QNWorld&, engine::Node3D& z) { return z.add(std::make_unique<Behaviour>()); }},
        {"a local NPC",
         [&](QNWorld& w, engine::Node3D& z) {
             auto* n = plain(z);
             w.locals.push_back({n, glm::vec3(0.0f), false});
             return n;
         }},
        {"an interactable",
         [&](QNWorld& w, engine::Node3D& z) {
             auto* n = plain(z);
             w.interactables.push_back({n, engine::Variant::object()});
             return n;
         }},
        {"a ladder",
         [&](QNWorld& w, engine::Node3D& z) {
             auto* n = plain(z);
             w.ladders.push_back({n, engine::Variant::object()});
             return n;
         }},
        {"a home point",
         [&](QNWorld& w, engine::Node3D& z) {
             auto* n = plain(z);
             w.home_points.push_back({n, engine::Variant::object()});
             return n;
         }},
        {"the companion",
         [&](QNWorld& w, engine::Node3D& z) {
             auto* n = plain(z);
             w.companion = n;
             return n;
         }},
        {"the waypoint marker",
         [&](QNWorld& w, engine::Node3D& z) {
             auto* n = plain(z);
             w.marker = n;
             return n;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make_tree({});
        engine::Node3D* holder = c.holder(*world, *zone);
        // Two boxes of one material in one cell would merge under an ordinary parent, so their
        // survival shows that the pass stayed out of the holder.
        engine::NodeRef<engine::MeshInstance3D> a = QNVisual::box(holder, {0, 1, 0}, glm::vec3(1.0f), STONE);
        engine::NodeRef<engine::MeshInstance3D> b = QNVisual::box(holder, {1, 1, 0}, glm::vec3(1.0f), STONE);
        engine::NodeRef<engine::StaticBody3D> solid = body(holder, {0, 0, 0});
        // A body outside the holder gives the statistics something to count. A result of 1 then
        // means the pass ran and skipped the one inside.
        body(zone, {1, 0, 1});
        ASSERT_EQ(optimize(), std::optional<bool>(true));
        ASSERT_TRUE(a && b && solid);
        EXPECT_EQ(a->get_parent(), holder);
        EXPECT_EQ(a->visibility_range_end, 0.0f);
        EXPECT_EQ(stat("static_bodies_before"), 1) << "only the body outside";
    }
}

TEST_F(ZonePass, TheChildrenOfAMeshWithChildrenAreWalked) {
    auto* lamp = QNVisual::box(zone, {0, 1, 0}, glm::vec3(1.0f), STONE);
    // The shade hangs below the lamp mesh. Freeing or moving the lamp would take it along, so the
    // lamp stays and only the shade, having no children, is collected.
    engine::NodeRef<engine::MeshInstance3D> shade = QNVisual::box(lamp, {0, 1, 0}, glm::vec3(0.5f), WOOD);
    const glm::vec3 at = shade->global_position();
    ASSERT_EQ(optimize(), std::optional<bool>(true));
    EXPECT_EQ(lamp->visibility_range_end, 0.0f) << "a mesh with children is not collected";
    ASSERT_TRUE(shade);
    EXPECT_EQ(shade->get_parent(), zone);
    expect_near(shade->global_position(), at, "the shade keeps its world place");
    EXPECT_EQ(shade->visibility_range_end, 65.0f);
}

TEST_F(ZonePass, MeshesUnderAHiddenNodeStayHiddenWhereTheyAre) {
    // A closet shown later: its parts must not join a batch drawn from the zone, nor move there alone.
    auto* closet = zone->add_new<engine::Node3D>("Closet");
    closet->hide();
    auto* shelf = closet->add_new<engine::Node3D>("Shelf");
    engine::NodeRef<engine::MeshInstance3D> a = QNVisual::box(shelf, {1, 1, 1}, glm::vec3(1.0f), STONE);
    engine::NodeRef<engine::MeshInstance3D> b = QNVisual::box(shelf, {2, 1, 1}, glm::vec3(1.0f), STONE);
    engine::NodeRef<engine::MeshInstance3D> lone = QNVisual::box(closet, {3, 1, 1}, glm::vec3(1.0f), WOOD);
    auto* lamp = QNVisual::box(closet, {4, 1, 1}, glm::vec3(1.0f), STONE);
    // The lamp's own flag is on but its parent is hidden, so the shade below it must still count
    // as hidden. Checking a node's own flag alone would miss this.
    lamp->show();
    engine::NodeRef<engine::MeshInstance3D> shade = QNVisual::box(lamp, {0, 1, 0}, glm::vec3(0.5f), STONE);
    // Two visible boxes in the same cell as the hidden ones. They must form a batch of exactly
    // two, so a hidden box that joined would show in the triangle count.
    QNVisual::box(zone, {1, 1, 2}, glm::vec3(1.0f), STONE);
    QNVisual::box(zone, {2, 1, 2}, glm::vec3(1.0f), STONE);
    // One body hidden and one in sight. Visibility does not matter for collision, so both are
    // counted and merged into one.
    body(closet, {1, 1, 1});
    body(zone, {2, 1, 1});
    ASSERT_EQ(optimize(), std::optional<bool>(true));
    for (const auto* ref : {&a, &b, &lone, &shade}) {
        ASSERT_TRUE(*ref);
        EXPECT_FALSE((*ref)->is_visible_in_tree());
        EXPECT_EQ((*ref)->visibility_range_end, 0.0f);
        EXPECT_FALSE((*ref)->has_meta("v26_stream_sector"));
    }
    EXPECT_EQ(a->get_parent(), shelf);
    EXPECT_EQ(lone->get_parent(), closet);
    const auto sectors = named("StaticSector");
    ASSERT_EQ(sectors.size(), 1u);
    EXPECT_EQ(static_cast<engine::MeshInstance3D*>(sectors[0])->mesh->triangle_count(),
              2 * QNVisual::shape("box")->triangle_count())
        << "only the two boxes in sight";
    EXPECT_EQ(stat("static_bodies_before"), 2) << "a hidden body still collides";
    EXPECT_EQ(stat("bodies_removed"), 1);
}

TEST_F(ZonePass, PlainBodiesOfOneCellBecomeOneSolidSector) {
    auto* yard = zone->add_new<engine::Node3D>("Yard");
    yard->set_rotation({0, 0.3f, 0});
    std::vector<engine::Transform3D> shape_places;
    for (int i = 0; i < 10; ++i) {
        // Bodies alternate between the zone and a turned yard, and each is tilted a little more
        // than the last. The merge therefore has to carry different parents and rotations into one
        // sector.
        auto* b = body(i % 2 == 0 ? zone : static_cast<engine::Node*>(yard),
                       {2.0f + static_cast<float>(i), 1.0f, 8.0f + 0.5f * static_cast<float>(i)});
        b->set_rotation({0, 0, 0.1f * static_cast<float>(i)});
        b->set_collision_layer(4);
        b->set_collision_mask(3);
        // Shape places are taken in world space before the pass, since the bodies that carry them
        // are freed.
        shape_places.push_back(static_cast<engine::Node3D*>(b->get_child(0))->global_transform());
    }
    ASSERT_EQ(optimize(), std::optional<bool>(true));
    const auto sectors = named("SolidSector");
    ASSERT_EQ(sectors.size(), 1u);
    auto* sector = static_cast<engine::StaticBody3D*>(sectors[0]);
    EXPECT_EQ(sector->get_collision_layer(), 4u);
    EXPECT_EQ(sector->get_collision_mask(), 3u);
    expect_near(sector->position(), {0, 0, 0}, "the cell's lower corner in zone space");
    ASSERT_EQ(sector->get_child_count(), 10u);
    // Child nodes alone would not prove that the sector collides; this checks that all ten also
    // registered as shapes of the body.
    EXPECT_EQ(sector->get_shape_count(), 10) << "the shapes joined the sector body";
    // The shapes joined in the order the walk met their bodies; each old place holds one of them.
    // Place and turn: a shape's box would otherwise stand crooked.
    const auto same = [](const engine::Transform3D& a, const engine::Transform3D& b) {
        // Keeps the largest deviation of the origin and the three axes, so one wrong axis is
        // enough to tell two places apart.
        float d = glm::distance(a.origin, b.origin);
        for (int axis = 0; axis < 3; ++axis) {
            d = std::max(d, glm::distance(a.basis[axis], b.basis[axis]));
        }
        return d < 1e-4f;
    };
    // Each old place must hold exactly one shape. Zero would mean a shape was lost or moved, two
    // that one was stacked on another.
    for (size_t i = 0; i < shape_places.size(); ++i) {
        size_t found = 0;
        for (const auto& child : sector->get_children()) {
            found += same(static_cast<engine::Node3D*>(child.get())->global_transform(), shape_places[i]);
        }
        EXPECT_EQ(found, 1u) << "shape " << i << " stays where it was";
    }
    EXPECT_EQ(yard->get_child_count(), 0u);
    EXPECT_EQ(stat("static_bodies_before"), 10);
    EXPECT_EQ(stat("static_bodies_after"), 1);
    EXPECT_EQ(stat("bodies_removed"), 9);
}

TEST_F(ZonePass, BodiesWithAnythingMoreAreNeverMerged) {
    struct Case {
        const char* what;
        // Changes one thing about an otherwise plain body, so each case tests a single reason for
        // refusing it.
        std::function<void(engine::StaticBody3D&)> spoil;
    };
    const std::vector<Case> cases = {
        {"a marker", [](engine::StaticBody3D& b) { b.set_meta("climbable", true); }},
        {"a disabled shape",
         [](engine::StaticBody3D& b) { static_cast<engine::CollisionShape3D*>(b.get_child(0))->set_disabled(true); }},
        {"a concave shape",
         [](engine::StaticBody3D& b) {
             static_cast<engine::CollisionShape3D*>(b.get_child(0))
                 ->set_shape(std::make_shared<engine::ConcavePolygonShape3D>(
                     std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}));
         }},
        {"a child that is no shape", [](engine::StaticBody3D& b) { b.add_new<engine::Node3D>("Lamp"); }},
        {"a shape without a node",
         [](engine::StaticBody3D& b) { b.add_shape(std::make_shared<engine::SphereShape3D>(1.0f)); }},
        {"no shape at all", [](engine::StaticBody3D& b) { b.remove_child(b.get_child(0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make_tree({});
        engine::NodeRef<engine::StaticBody3D> odd = body(zone, {1, 1, 1});
        c.spoil(*odd.get());
        // Two plain bodies in the same cell show that merging still works around the odd one.
        body(zone, {2, 1, 1});
        body(zone, {3, 1, 1});
        ASSERT_EQ(optimize(), std::optional<bool>(true));
        ASSERT_TRUE(odd);
        EXPECT_EQ(odd->get_parent(), zone);
        // The odd body is left out of the count entirely, and the two plain ones become one.
        EXPECT_EQ(stat("static_bodies_before"), 2);
        EXPECT_EQ(stat("bodies_removed"), 1);
    }
}

TEST_F(ZonePass, BodiesSplitByCellLayerAndMask) {
    body(zone, {1, 1, 1});
    body(zone, {2, 1, 1});
    body(zone, {30, 1, 1});                          // another cell
    body(zone, {3, 1, 1})->set_collision_layer(2);   // another layer
    body(zone, {4, 1, 1})->set_collision_mask(0xff); // another mask
    // Five bodies give four sectors: the first two share cell, layer and mask, and the other three
    // differ in one of them. A body alone in its group still ends up as a SolidSector, unlike a
    // lone mesh, which keeps its node.
    ASSERT_EQ(optimize(), std::optional<bool>(true));
    EXPECT_EQ(named("SolidSector").size(), 4u);
    EXPECT_EQ(stat("static_bodies_before"), 5);
    EXPECT_EQ(stat("static_bodies_after"), 4);
    EXPECT_EQ(stat("bodies_removed"), 1);
}

TEST_F(ZonePass, SeparateStaticsKeepsEveryBodyAndStillMergesMeshes) {
    // The switch reaches the pass as a user argument of the tree, so the tree made by SetUp has to
    // be replaced.
    make_tree({QNV151Optimizer::SEPARATE_STATICS});
    std::vector<engine::NodeRef<engine::StaticBody3D>> bodies;
    for (int i = 0; i < 4; ++i) {
        bodies.emplace_back(body(zone, {static_cast<float>(i), 1, 1}));
    }
    QNVisual::box(zone, {1, 1, 1}, glm::vec3(1.0f), STONE);
    QNVisual::box(zone, {2, 1, 1}, glm::vec3(1.0f), STONE);
    ASSERT_EQ(optimize(), std::optional<bool>(true));
    for (const auto& b : bodies) {
        EXPECT_TRUE(b);
    }
    EXPECT_TRUE(named("SolidSector").empty());
    EXPECT_EQ(named("StaticSector").size(), 1u);
    // The bodies are still counted with the switch on, so before and after are both 4 and nothing
    // is removed.
    EXPECT_EQ(stat("static_bodies_before"), 4);
    EXPECT_EQ(stat("static_bodies_after"), 4);
    EXPECT_EQ(stat("bodies_removed"), 0);
    EXPECT_EQ(stat("mesh_nodes_removed"), 1);
}

TEST_F(ZonePass, ACancelledTicketEndsThePassAndKeepsTheBatchesMade) {
    // Pairs merge (with a slice per member); single meshes only move, so the loading steps are their only check.
    for (const bool pairs : {true, false}) {
        SCOPED_TRACE(pairs ? "pairs" : "single meshes");
        make_tree({});
        for (int i = 0; i < 40; ++i) {
            // Steps of 30 m are wider than a 24 m cell, so the meshes fall into many groups and
            // the pass has work left when it is cancelled.
            const glm::vec3 at{static_cast<float>(i) * 30.0f, 1, 1};
            QNVisual::box(zone, at, glm::vec3(1.0f), STONE);
            if (pairs) {
                QNVisual::box(zone, at + glm::vec3(1, 0, 0), glm::vec3(1.0f), STONE);
            }
        }
        // Bodies for the later stage of the pass, there to show that a cancelled one does not get
        // as far as merging them.
        for (int i = 0; i < 5; ++i) {
            body(zone, {static_cast<float>(i), 1, 1});
        }
        // Makes ticket 9 the running load: a transfer is in progress and its generation equals the
        // ticket.
        rifts->transition_in_progress = true;
        rifts->generation = 9;
        rifts->started_ms = clock->ticks_msec();
        const auto streamed = [this] {
            size_t n = 0;
            for (const auto& child : zone->get_children()) {
                // Counts the zone's children carrying the stream mark, which covers both finished
                // batches and single meshes already handled.
                n += child->has_meta("v26_stream_sector");
            }
            return n;
        };
        const auto result = optimize(9, [&] {
            // Waits for the first finished group, then moves the generation past 9, so the pass is
            // cancelled in the middle of its work and not before it starts.
            if (streamed() > 0) {
                rifts->generation += 1; // a newer transfer
            }
        });
        // A returned false, not an empty result: the pass ended by itself and did not run into the
        // frame cap.
        ASSERT_EQ(result, std::optional<bool>(false));
        EXPECT_GT(streamed(), 0u) << "what was done stays done";
        EXPECT_LT(streamed(), 40u);
        EXPECT_EQ(named("StaticSector").empty(), !pairs);
        // Meshes are handled before bodies, so a pass cancelled among the meshes leaves every body
        // as it was.
        EXPECT_TRUE(named("SolidSector").empty());
        // Statistics are written only by a pass that finishes.
        EXPECT_FALSE(zone->has_meta("v151_static_stats"));
    }
}

TEST_F(ZonePass, ALiveTicketStepsTheLoadEveryTwelveGroups) {
    // Boxes 30 m apart give 25 groups of one mesh each, with steps due after the 12th and the
    // 24th, hence 2.
    for (int i = 0; i < 25; ++i) {
        QNVisual::box(zone, {static_cast<float>(i) * 30.0f, 1, 1}, glm::vec3(1.0f), STONE);
    }
    rifts->transition_in_progress = true;
    rifts->generation = 9;
    rifts->started_ms = clock->ticks_msec();
    // Drops labels recorded while the world was set up, so only those from the pass are counted.
    world->step_labels.clear();
    ASSERT_EQ(optimize(9), std::optional<bool>(true));
    EXPECT_EQ(std::count(world->step_labels.begin(), world->step_labels.end(), QNV151Optimizer::LABEL), 2);
}
