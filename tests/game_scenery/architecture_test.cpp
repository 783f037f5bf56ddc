// The large home shells: floors, flights and tiles by id, a shell without collision that has no solid part at
// all, the roof's opening over the stair well, the open entrance and the castle's battlements left hollow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/geometry/materials.h"
#include "game/scenery/architecture.h"
#include "game/world/furnishing.h"
#include "tests/game_geometry/kit_nodes.h"

namespace {

using kit_nodes::all_under;
using kit_nodes::Solid;

// Test fixture that builds home shells by id in one scene tree and lets each test examine what
// came out. The tests look at a shell in two ways: its meshes, by exact place and size, and its
// collision boxes, flattened into a list of solids that are probed with single points. Because
// several shells may stand at the same spot in one tree, every search starts from the node of the
// shell under test and not from the root.
class HomeShell : public ::testing::Test {
protected:
    engine::SceneTree tree;

    // The id serves both as the node's name and as the key that picks the layout. Each call adds
    // another node, even for an id already built, and the tree keeps it until the test ends.
    engine::Node3D* shell(const std::string& id, bool collision = true) {
        auto* node = tree.root()->add_new<engine::Node3D>(id);
        QNArchitecture::make(node, id, collision);
        return node;
    }
};

// The size is the full extent, so it is halved around the centre. A point exactly on a face counts
// as inside, and turning is not considered: the box is taken as aligned to the axes.
bool inside(const Solid& s, const glm::vec3& p) {
    const glm::vec3 d = glm::abs(p - s.at);
    return d.x <= s.size.x / 2.0f && d.y <= s.size.y / 2.0f && d.z <= s.size.z / 2.0f;
}

// An empty list gives false, so an expected gap only means something beside points that are
// expected to be solid.
bool solid_point(const std::vector<Solid>& all, const glm::vec3& p) {
    return std::any_of(all.begin(), all.end(), [&](const Solid& s) { return inside(s, p); });
}

// A null mesh, meaning nothing was found at that place and size, gives false instead of a crash.
// The material must equal the one built from these same arguments, so a change of them in the
// shell has to be repeated here.
bool has_tile(const engine::MeshInstance3D* mesh, int tile) {
    return mesh != nullptr && mesh->material_override == QNMaterials::get_mat(tile, engine::Color::white(), 1.2f, true,
                                                                              QNMaterials::metallic_of(tile));
}

struct ShellCase {
    const char* id;
    int floors;
    int wall_tile;
    int floor_tile;
};

// HomeShell already derives from Test, so only the parameter interface is mixed in; TestWithParam
// would bring in a second Test base.
class ShellKinds : public HomeShell, public ::testing::WithParamInterface<ShellCase> {};

TEST_P(ShellKinds, FloorsFlightsAndTilesFollowTheId) {
    const ShellCase& c = GetParam();
    engine::Node3D* node = shell(c.id);
    // The fallback of -1 matches no floor count in the table, so it cannot pass for a real one.
    EXPECT_EQ(engine::to_int(node->get_meta("v48_home_floors"), -1), c.floors);
    // One flight from each floor, the top floor's climbing to the roof.
    std::vector<float> bases;
    // Only direct children are looked at, and their order counts: the heights are compared by
    // index below, so flights must be added from the ground up.
    for (const auto& child : node->get_children()) {
        if (child->name == "HomeStairFlight") {
            bases.push_back(dynamic_cast<engine::Node3D*>(child.get())->position().y);
            EXPECT_GT(all_under<engine::MeshInstance3D>(child.get()).size(), 0u) << "an empty flight";
        }
    }
    // This has to stop the test on a mismatch, since the loop below indexes bases up to the floor
    // count.
    ASSERT_EQ(bases.size(), static_cast<size_t>(c.floors)) << c.id;
    for (int f = 0; f < c.floors; ++f) {
        EXPECT_NEAR(bases[static_cast<size_t>(f)], 3.2f * static_cast<float>(f), 1e-4f) << c.id;
    }
    // The side wall is one piece over all floors, centred at half its height: 9.6 m centred at 4.8
    // for the castle's three floors, 6.4 m centred at 3.2 for two.
    const float h = 3.2f * static_cast<float>(c.floors);
    EXPECT_TRUE(has_tile(kit_nodes::mesh_at(node, {6.3f, h / 2.0f, 0.0f}, {0.35f, h, 12.8f}), c.wall_tile))
        << "the side wall of " << c.id;
    EXPECT_TRUE(has_tile(kit_nodes::mesh_at(node, {0.0f, 0.02f, 0.0f}, {13.0f, 0.08f, 13.0f}), c.floor_tile))
        << "the ground slab of " << c.id;
    // Each floor's surface is solid in the hall and over the landings, open over the well.
    const std::vector<Solid> all = kit_nodes::solids(node);
    // Starts at 1 because the ground slab has no well. The probe lies 0.1 above the floor's base
    // height, inside the slab's thickness, so floor 1 is probed at 3.3.
    for (int f = 1; f < c.floors; ++f) {
        const float y = 3.2f * static_cast<float>(f) + 0.1f;
        EXPECT_TRUE(solid_point(all, {1.5f, y, 0.0f})) << "the hall, floor " << f;
        EXPECT_TRUE(solid_point(all, {4.5f, y, 5.0f})) << "the front landing, floor " << f;
        EXPECT_TRUE(solid_point(all, {4.5f, y, -5.0f})) << "the back landing, floor " << f;
        EXPECT_FALSE(solid_point(all, {4.5f, y, 0.0f})) << "the well, floor " << f;
    }
}

// The any_other row expects the villa's values and so pins down what an unlisted id gets. The ids
// become test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Ids, ShellKinds,
                         ::testing::Values(ShellCase{"castle", 3, 8, 4}, ShellCase{"villa", 2, 9, 4},
                                           ShellCase{"bunkerhome", 2, 12, 12}, ShellCase{"any_other", 2, 9, 4}),
                         [](const auto& info) { return std::string(info.param.id); });

TEST_F(HomeShell, WithoutCollisionNoPartIsSolidTheDoorIncluded) {
    for (const char* id : {"villa", "castle", "bunkerhome"}) {
        EXPECT_TRUE(all_under<engine::StaticBody3D>(shell(id, false)).empty()) << id;
        engine::Node3D* solid = shell(id, true);
        EXPECT_FALSE(all_under<engine::StaticBody3D>(solid).empty()) << id;
        // The leaf is searched through the whole subtree and checked on its own, because the
        // walls' bodies alone would satisfy the check before it.
        EXPECT_FALSE(all_under<engine::StaticBody3D>(solid->find_child("DoorLeaf", true)).empty())
            << "the door of a solid " << id << " is solid too";
    }
}

// The roof's walkable pieces cover the 13.2 m square but for one opening over the well.
TEST_F(HomeShell, TheRoofIsOpenOnlyOverTheWellByThreePointNineBySixPointEight) {
    for (const char* id : {"villa", "castle"}) {
        engine::Node3D* node = shell(id);
        const float h = 3.2f * static_cast<float>(QNArchitecture::floors_of(id));
        std::vector<Solid> roof;
        // Roof pieces are recognised by their centre height alone, 6.54 for the villa, within a
        // millimetre. A change of the roof's thickness or level would leave this list empty.
        for (const Solid& s : kit_nodes::solids(node)) {
            if (std::abs(s.at.y - (h + 0.14f)) < 1e-3f) {
                roof.push_back(s);
            }
        }
        float min_x = 1e9f, max_x = -1e9f, min_z = 1e9f, max_z = -1e9f;
        int open = 0;
        constexpr float STEP = 0.05f;
        // Samples sit in the middle of 5 cm cells, 264 across the 13.2 m from -6.6 to 6.6, which
        // keeps them off edges that fall on multiples of 0.05.
        for (float x = -6.575f; x < 6.6f; x += STEP) {
            for (float z = -6.575f; z < 6.6f; z += STEP) {
                if (solid_point(roof, {x, h + 0.14f, z})) {
                    continue;
                }
                ++open;
                min_x = std::min(min_x, x);
                max_x = std::max(max_x, x);
                min_z = std::min(min_z, z);
                max_z = std::max(max_z, z);
            }
        }
        // With no open sample the limits would still hold their starting values of 1e9, and the
        // sizes below would be meaningless.
        ASSERT_GT(open, 0) << id;
        // The outermost samples are cell centres, so one step is added for the two half cells:
        // 2.725 to 6.575 spans 3.85, which makes 3.9.
        EXPECT_NEAR(max_x - min_x + STEP, 3.9f, 0.06f) << id;
        EXPECT_NEAR(max_z - min_z + STEP, 6.8f, 0.06f) << id;
        EXPECT_NEAR((min_x + max_x) / 2.0f, 4.65f, 0.06f) << id;
        EXPECT_NEAR((min_z + max_z) / 2.0f, 0.0f, 0.06f) << id;
        // A rectangle: every point of the box it spans is open.
        const int across = static_cast<int>(std::lround((max_x - min_x) / STEP)) + 1;
        const int deep = static_cast<int>(std::lround((max_z - min_z) / STEP)) + 1;
        // For the exact opening this is 78 by 136, or 10608 samples. A second hole elsewhere would
        // stretch the box and leave the count short of the product.
        EXPECT_EQ(open, across * deep) << id;
    }
}

TEST_F(HomeShell, TheEntranceIsFourByTwoPointEightWithItsDoorOpen) {
    engine::Node3D* node = shell("villa");
    const std::vector<Solid> all = kit_nodes::solids(node);
    const auto* door = dynamic_cast<engine::Node3D*>(node->find_child("HomeDoor", false));
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->get_meta("door_open"), true);
    EXPECT_NEAR(door->position().z, 6.42f, 1e-5f);
    const auto* leaf = dynamic_cast<engine::Node3D*>(door->find_child("DoorLeaf", false));
    ASSERT_NE(leaf, nullptr);
    EXPECT_NEAR(leaf->rotation().y, QNFurnishing::OPEN_TURN, 1e-5f);
    // The probes straddle the opening's edges: half of four metres is 2, so x 1.95 is open and 2.1
    // is wall, and with a height of 2.8, y 2.7 is open and 2.9 is lintel.
    struct Probe {
        glm::vec3 at;
        bool solid;
        const char* what;
    };
    // Probes on the front wall's line, in front of the door frame's own depth.
    const std::vector<Probe> probes = {{{0.0f, 1.4f, 6.2f}, false, "the middle of the entrance"},
                                       {{1.95f, 2.7f, 6.2f}, false, "the entrance's upper corner"},
                                       {{2.1f, 1.4f, 6.2f}, true, "the wall beside the entrance"},
                                       {{0.0f, 2.9f, 6.2f}, true, "the lintel over it"}};
    for (const Probe& p : probes) {
        EXPECT_EQ(solid_point(all, p.at), p.solid) << p.what;
    }
}

TEST_F(HomeShell, TheCastlesBattlementsAreDecorationOnly) {
    engine::Node3D* castle = shell("castle");
    const std::vector<Solid> all = kit_nodes::solids(castle);
    // Three floors of 3.2 plus the roof's 0.28, the level the merlons stand on; one 0.8 high has
    // its centre 0.4 above it.
    const float top = 9.6f + 0.28f;
    EXPECT_FALSE(solid_point(all, {-5.8f, top + 0.4f, 6.4f})) << "a merlon";
    EXPECT_FALSE(solid_point(all, {6.5f, top + 0.8f, -6.0f})) << "a turret";
    // Looks at the same point as the first probe, which proves that a merlon is drawn there and
    // the missing solid is not just a missing merlon.
    EXPECT_NE(kit_nodes::mesh_at(castle, {-5.8f, top + 0.4f, 6.4f}, {0.9f, 0.8f, 0.4f}), nullptr) << "a merlon";
    EXPECT_EQ(kit_nodes::mesh_at(shell("villa"), {-5.8f, 6.4f + 0.28f + 0.4f, 6.4f}, {0.9f, 0.8f, 0.4f}), nullptr)
        << "the villa has no merlons";
}

} // namespace
