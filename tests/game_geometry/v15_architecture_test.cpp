// The building kit's details: plinths down to the terrain under a footprint, the smooth finish of large slabs,
// office desks and statues.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/variant.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/geometry/v11_buildings.h"
#include "game/geometry/v14_architecture.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/v15_architecture.h"
#include "game/geometry/visual.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "tests/game_geometry/kit_nodes.h"
#include "tests/support/game_tree.h"

using engine::Color;
using kit_nodes::all_under;
using kit_nodes::drawn_with;
using kit_nodes::mesh_at;
using kit_nodes::solid_at;

namespace {

// Adds control over the ground to the playing world, so that expected depths follow from chosen
// heights and not from the generated terrain.
class DetailKit : public testing_env::PlayingWorldTest {
protected:
    // Makes the terrain's surface the given height over the square around (x, z): each lattice point's cached
    // height is set, so surface_height interpolates between them as over the real lattice.
    void shape_ground(float x, float z, float reach, const std::function<double(double, double)>& height) {
        QNTerrainState& state = tree.service<QNTerrainState>();
        std::unordered_map<int64_t, double> heights;
        const double cell = QNTerrain::CELL;
        // Starts on the lattice point at or before the edge, using floor so that negative
        // coordinates work too, and runs one cell past the far edge. Interpolation at the border
        // then has a shaped point on both sides.
        for (double gx = cell * std::floor((x - reach) / cell); gx <= x + reach + cell; gx += cell) {
            for (double gz = cell * std::floor((z - reach) / cell); gz <= z + reach + cell; gz += cell) {
                // With the cache emptied first, the one entry that lattice_height adds must belong
                // to this point. Its key can be taken from there without repeating how keys are
                // built.
                state.lattice_cache.clear();
                QNTerrain::lattice_height(state, gx, gz);
                ASSERT_EQ(state.lattice_cache.size(), 1u);
                heights[state.lattice_cache.begin()->first] = height(gx, gz);
            }
        }
        // Done after the loop, since each pass clears the cache to discover the next key.
        state.lattice_cache = heights;
    }
};

// ---------------------------------------------------------------------------------------------------------
// Foundation

struct GroundCase {
    const char* name;
    float root_y;
    // Ground height as a function of x, the footprint running from x = 25 to 35.
    double ground_at_west;
    double ground_at_east;
    float depth;
};

// WithParamInterface adds the parameter without a second test base class, as DetailKit already
// brings one.
class Foundation : public DetailKit, public ::testing::WithParamInterface<GroundCase> {};

TEST_P(Foundation, ThePlinthReachesBelowTheLowestGroundUnderTheFootprint) {
    const GroundCase& c = GetParam();
    // A straight slope from x = 25 to x = 35, continued beyond both ends. Interpolating a plane
    // returns the plane, so the height at the footprint's edges is exact whatever the cell size.
    ASSERT_NO_FATAL_FAILURE(shape_ground(30.0f, 40.0f, 8.0f, [&](double gx, double) {
        return c.ground_at_west + (c.ground_at_east - c.ground_at_west) * (gx - 25.0) / 10.0;
    }));
    engine::Node3D* root = QNV14Architecture::root(*world, "Plinthed", {30.0f, c.root_y, 40.0f});
    ASSERT_NE(root, nullptr);
    QNV15Architecture::foundation(root, 10.0f, 8.0f);
    // Half the depth below the root puts the plinth's top level with the root. It juts out 0.15
    // past the 10 by 8 footprint on each side, hence 10.3 and 8.3.
    const glm::vec3 centre{0.0f, -c.depth / 2.0f, 0.0f};
    const glm::vec3 size{10.3f, c.depth, 8.3f};
    const engine::MeshInstance3D* plinth = mesh_at(root, centre, size);
    ASSERT_NE(plinth, nullptr) << "no plinth " << c.depth << " deep";
    EXPECT_TRUE(drawn_with(*plinth, "limestone", Color::white()));
    EXPECT_TRUE(solid_at(root, centre, size));
}

// The two slopes mirror each other, so looking at one side of the footprint would miss a case. The
// names become part of the test names, where gtest accepts letters, digits and underscores but no
// spaces.
INSTANTIATE_TEST_SUITE_P(Grounds, Foundation,
                         ::testing::Values(GroundCase{"flat_at_the_roots_level", 5.0f, 5.0, 5.0, 0.35f},
                                           GroundCase{"slope_two_metres_below", 5.0f, 5.0, 3.0, 2.25f},
                                           GroundCase{"slope_the_other_way", 5.0f, 3.0, 5.0, 2.25f},
                                           GroundCase{"flat_a_metre_below", 5.0f, 4.0, 4.0, 1.25f},
                                           GroundCase{"ground_above_the_root", 5.0f, 6.0, 6.0, 0.35f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------
// Floor finish

struct SlabCase {
    const char* name;
    glm::vec3 size;
    bool smoothed;
};

TEST_F(DetailKit, TheFloorFinishTakesOnlyLargeThinSlabsDirectlyUnderTheNode) {
    auto* node = world->zone->add_new<engine::Node3D>("Stack");
    // The rejected rows mostly fail on one dimension: the landings are too short in z (2.0 against
    // an accepted 3.01), the strip is too narrow in x, and the thick slab's 0.3 is just over an
    // accepted 0.29. This keeps stair landings and walls out of the floor finish.
    const SlabCase cases[] = {
        {"storey slab", {12.2f, 0.18f, 18.0f}, true},
        {"ground slab", {18.0f, 0.22f, 18.0f}, true},
        {"turning landing", {5.15f, 0.18f, 1.8f}, false},
        {"top landing", {5.15f, 0.18f, 2.0f}, false},
        {"strip beside the well", {0.4f, 0.18f, 18.0f}, false},
        {"thick slab", {12.0f, 0.3f, 12.0f}, false},
        {"wall", {0.35f, 3.2f, 18.0f}, false},
        {"just wide enough", {4.01f, 0.29f, 3.01f}, true},
    };
    float y = 0.0f;
    std::vector<engine::MeshInstance3D*> slabs;
    for (const SlabCase& c : cases) {
        // Each block sits one metre above the last, and its colour differs from the finish, so an
        // untouched slab cannot pass for a smoothed one.
        slabs.push_back(QNV11Buildings::block(node, {0.0f, y += 1.0f, 0.0f}, c.size, Color::hex("d4dce0"), false));
    }
    // Not directly under the node, or not a box: left alone.
    auto* nested = QNV11Buildings::block(node->add_new<engine::Node3D>("Inner"), {0.0f, 20.0f, 0.0f},
                                         {12.0f, 0.18f, 12.0f}, Color::white(), false);
    auto* disc = QNVisual::mesh(node, "cylinder", {0.0f, 21.0f, 0.0f}, {12.0f, 0.18f, 12.0f}, Color::white());
    const auto nested_before = nested->material_override;
    const auto disc_before = disc->material_override;

    QNV15Architecture::modern_floors(node);
    // Compares material pointers. This relies on get_mat returning the same shared material for
    // the same style and colour.
    const auto finish = QNV14Materials::get_mat("paint", Color::hex("b3bfc1"));
    for (size_t i = 0; i < slabs.size(); ++i) {
        EXPECT_EQ(slabs[i]->material_override == finish, cases[i].smoothed) << cases[i].name;
    }
    EXPECT_EQ(nested->material_override, nested_before);
    EXPECT_EQ(disc->material_override, disc_before);
}

// ---------------------------------------------------------------------------------------------------------
// Office desk

TEST_F(DetailKit, AnOfficeDeskIsADetailWithASolidDeskVisualDressingAndAChair) {
    // The room is a plain node, so the desk's position is checked relative to it.
    auto* room = world->zone->add_new<engine::Node3D>("Room");
    engine::Node3D* desk = QNV15Architecture::office(room, {2.0f, 0.15f, -3.0f}, 4);
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(desk->name, "OfficeDesk");
    EXPECT_EQ(desk->position(), glm::vec3(2.0f, 0.15f, -3.0f));
    EXPECT_DOUBLE_EQ(engine::to_float(desk->get_meta("detail_range"), 0.0), 65.0);

    const engine::MeshInstance3D* top = mesh_at(desk, {0.0f, 0.8f, 0.0f}, {2.3f, 0.12f, 1.15f});
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(drawn_with(*top, "wood", Color::hex("c8aa80")));
    EXPECT_TRUE(solid_at(desk, {0.0f, 0.8f, 0.0f}, {2.3f, 0.12f, 1.15f}));
    for (const float s : {-1.0f, 1.0f}) {
        // The panels stand on the floor and reach 0.78, while the top begins at 0.74, so they
        // overlap it by 0.04 and leave no gap.
        const engine::MeshInstance3D* panel = mesh_at(desk, {s * 0.95f, 0.39f, 0.0f}, {0.10f, 0.78f, 0.85f});
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(drawn_with(*panel, "paint", Color::hex("54616a")));
        EXPECT_TRUE(solid_at(desk, {s * 0.95f, 0.39f, 0.0f}, {0.10f, 0.78f, 0.85f}));
    }
    engine::Node3D* chair = nullptr;
    // The chair hangs somewhere below the desk, so it is found by name among the descendants. If
    // several matched, the last would win.
    for (auto* n : all_under<engine::Node3D>(desk)) {
        chair = n->name == "Furniture_chair" ? n : chair;
    }
    ASSERT_NE(chair, nullptr);
    EXPECT_EQ(chair->position(), glm::vec3(0.0f, 0.0f, 1.05f));
    EXPECT_DOUBLE_EQ(engine::to_float(chair->get_meta("detail_range"), 0.0), 80.0);

    // Only the top and the two panels of the desk itself are solid; the screen faces the chair (+z).
    const size_t chair_solids = kit_nodes::solids(chair).size();
    EXPECT_EQ(kit_nodes::solids(desk).size(), 3u + chair_solids);
    int screens = 0;
    for (auto* mesh : all_under<engine::MeshInstance3D>(desk)) {
        // Glass belonging to the chair is left out. A pane wider in x than in z has its face
        // towards z, where the chair stands at 1.05.
        if (!chair->is_ancestor_of(mesh) && kit_nodes::style(*mesh) == QNV14Materials::style_of("glass")) {
            ++screens;
            EXPECT_GT(mesh->scale().x, mesh->scale().z) << "a screen seen from +z";
        }
    }
    EXPECT_EQ(screens, 1);

    // The number does not change the desk.
    engine::Node3D* other = QNV15Architecture::office(room, {2.0f, 0.15f, -3.0f}, 0);
    EXPECT_EQ(all_under<engine::MeshInstance3D>(other).size(), all_under<engine::MeshInstance3D>(desk).size());
}

// ---------------------------------------------------------------------------------------------------------
// Statue

struct StatueCase {
    int64_t kind;
    const char* tint;
};

TEST_F(DetailKit, AStatueStandsOnItsStepsAsOneSolidWithAVisualMarbleFigure) {
    // Kind 5 shares its tint with kind 2, so a number past the named kinds still yields a complete
    // statue.
    const StatueCase cases[] = {{0, "f2e7d4"}, {1, "e2ded3"}, {2, "d6c4a0"}, {5, "d6c4a0"}};
    for (const StatueCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each statue gets its own site. They all stand at the same spot, but the searches below
        // start from the statue, so they do not mix.
        auto* site = world->zone->add_new<engine::Node3D>("Site");
        engine::Node3D* statue = QNV15Architecture::statue(site, {1.0f, 0.14f, 5.0f}, c.kind);
        ASSERT_NE(statue, nullptr);
        EXPECT_EQ(statue->name, "MarbleStatue_" + std::to_string(c.kind));
        EXPECT_EQ(statue->position(), glm::vec3(1.0f, 0.14f, 5.0f));
        const engine::MeshInstance3D* plinth = mesh_at(statue, {0.0f, 0.22f, 0.0f}, {1.9f, 0.44f, 1.9f});
        // Spans 0.43 to 1.03 and so sinks 0.01 into the plinth, whose top is at 0.44.
        const engine::MeshInstance3D* step = mesh_at(statue, {0.0f, 0.73f, 0.0f}, {1.3f, 0.6f, 1.3f});
        ASSERT_NE(plinth, nullptr);
        ASSERT_NE(step, nullptr);
        EXPECT_TRUE(drawn_with(*plinth, "marble", Color::white()));
        EXPECT_TRUE(drawn_with(*step, "limestone", Color::white()));
        // One box from the ground to 3 m stands in for the figure. It is one of the three solids
        // counted below, to which the figure's ten or more parts add nothing.
        EXPECT_TRUE(solid_at(statue, {0.0f, 1.5f, 0.0f}, {1.4f, 3.0f, 1.4f}));
        EXPECT_EQ(kit_nodes::solids(statue).size(), 3u) << "the figure is visual";

        // The plinth is marble too, but white. The tint gives the figure a different material, so
        // the plinth is not counted among its parts.
        const auto figure = QNV14Materials::get_mat("marble", Color::hex(c.tint));
        int figure_parts = 0;
        float top = 0.0f;
        int raised = 0;
        int arms = 0;
        const float spread = c.kind == 1 ? 0.9f : 0.22f;
        for (auto* mesh : all_under<engine::MeshInstance3D>(statue)) {
            // The outer abs accepts the arm's tilt within the tolerance, and the inner one lets
            // the left and right arms turn in opposite directions.
            arms += std::abs(std::abs(mesh->rotation().z) - spread) < 1e-3f ? 1 : 0;
            figure_parts += mesh->material_override == figure ? 1 : 0;
            // Adds half the unrotated height to each part's centre. For tilted parts this is an
            // estimate, which the 0.3 m tolerance on the total height allows for.
            top = std::max(top, kit_nodes::offset(statue, *mesh).y + mesh->scale().y / 2.0f);
            raised += drawn_with(*mesh, "paint", Color::hex("ad8851")) ? 1 : 0;
        }
        EXPECT_GE(figure_parts, 10) << "legs, feet, torso, head, nose, arms and the drape";
        EXPECT_NEAR(top, 3.5f, 0.3f) << "about 3.5 m tall";
        EXPECT_EQ(raised, c.kind == 1 ? 1 : 0) << "only kind 1 holds up the small object";
        EXPECT_EQ(arms, 2) << "both arms turned outward by " << spread;
    }
}

} // namespace
