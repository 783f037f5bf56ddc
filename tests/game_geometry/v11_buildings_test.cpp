// The walkable building kit: storey stacks and their stairs, railings, the modules' footprints, where a
// module may stand, and which of its parts block paths on the navigation grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/core/game.h"
#include "game/geometry/v11_buildings.h"
#include "game/geometry/visual.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"
#include "tests/game_geometry/kit_nodes.h"
#include "tests/support/test_env.h"

using engine::Color;
using kit_nodes::all_under;

namespace {

// A box collider in world space.
struct Solid {
    // The centre of the box, so a face lies half a size away from it.
    glm::vec3 at;
    // Full edge lengths along the box's own axes. For a tilted body, such as a flight of stairs,
    // they are not its extent in the world.
    glm::vec3 size;
    const engine::StaticBody3D* body;
};

// Keeps a shape if it is a box and its direct parent is a static body; other shapes are passed
// over in silence. The result borrows the bodies, so it must not outlive the nodes.
std::vector<Solid> solids(engine::Node* node) {
    std::vector<Solid> out;
    for (auto* shape : all_under<engine::CollisionShape3D>(node)) {
        const auto* box = dynamic_cast<const engine::BoxShape3D*>(shape->get_shape().get());
        const auto* body = dynamic_cast<const engine::StaticBody3D*>(shape->get_parent());
        if (box != nullptr && body != nullptr) {
            out.push_back({shape->global_position(), box->get_size(), body});
        }
    }
    return out;
}

// One millimetre of tolerance lets the tests pick parts out by their dimensions, while sizes such
// as 0.14 and 0.18 stay apart. NaN is near nothing.
bool near(float a, float b) {
    return std::abs(a - b) < 1e-3f;
}

// The tree here has no game services and no world, which is enough for building parts directly
// under root.
class BuildingKit : public ::testing::Test {
protected:
    engine::SceneTree tree;
    engine::Node3D* root = tree.root()->add_new<engine::Node3D>("Building");
};

// ---------------------------------------------------------------------------------------------------------
// Storey stacks

struct StackCase {
    // Becomes the test's name through the generator below, so it may hold letters, digits and
    // underscores, and must differ from case to case.
    const char* name;
    int64_t storeys;
};

class StoreyStack : public BuildingKit, public ::testing::WithParamInterface<StackCase> {};

TEST_P(StoreyStack, WellFlightsLandingsAndSlabsLieWhereAWalkerNeedsThem) {
    const int64_t count = GetParam().storeys;
    QNV11Buildings::levels(root, count, 6.5f, Color::hex("7c8d91"));
    // The fallback of -1 equals no storey count, so a missing tag fails as well.
    EXPECT_EQ(engine::to_int(root->get_meta("v11_floors"), -1), count);
    const std::vector<Solid> all = solids(root);
    for (int64_t k = 0; k < count; ++k) {
        // Storeys are 3.2 m high, so storey 2 starts at 6.4. All heights below are measured from
        // this floor.
        const float y = 3.2f * static_cast<float>(k);
        // The next floor: its +x piece 0.4 m wide beyond the opening, its -x piece up to the opening at 0.7.
        std::vector<Solid> slab;
        // Thickness and centre height together pick out the slab. The top landing has its centre
        // 0.12 m higher, at y + 3.32, and so is not taken for a piece of it.
        std::copy_if(all.begin(), all.end(), std::back_inserter(slab),
                     [&](const Solid& s) { return near(s.size.y, 0.18f) && near(s.at.y, y + 3.2f); });
        ASSERT_EQ(slab.size(), 4u) << "storey " << k;
        // Starting values far outside the building make the checks fail if no full-depth piece is
        // found on one side.
        float opening_low = -100.0f;
        float opening_high = 100.0f;
        for (const Solid& s : slab) {
            EXPECT_NEAR(s.at.y + s.size.y / 2.0f, y + 3.29f, 1e-3f);
            // A piece as deep as the building (2 x 6.5 = 13) bounds the opening with its inner
            // edge. The +x piece ends at the wall at 6.5 and is 0.4 wide, so its centre is 6.3 and
            // its inner edge 6.3 - 0.2 = 6.1.
            if (near(s.size.z, 13.0f)) {
                (s.at.x < 0.0f ? opening_low : opening_high) =
                    s.at.x + (s.at.x < 0.0f ? 1.0f : -1.0f) * s.size.x / 2.0f;
                if (s.at.x > 0.0f) {
                    EXPECT_NEAR(s.size.x, 0.4f, 1e-3f);
                }
            }
        }
        EXPECT_NEAR(opening_low, 0.7f, 1e-3f);
        EXPECT_NEAR(opening_high, 6.1f, 1e-3f);
        // The flights' slopes and the landings, across the well at x = 3.4.
        float flight_low = 100.0f;
        float flight_high = -100.0f;
        int landings = 0;
        for (const Solid& s : all) {
            // A flight is known by its width of 2.2 and thickness of 0.14. The height window keeps
            // the search to this storey's flights, because the stack repeats the same parts higher
            // up.
            if (near(s.size.x, 2.2f) && near(s.size.y, 0.14f) && s.at.y > y && s.at.y < y + 3.4f) {
                flight_low = std::min(flight_low, s.at.x - 1.1f);
                flight_high = std::max(flight_high, s.at.x + 1.1f);
            }
            // Each storey has a landing halfway up and one at the top. With a width of 5.15 about
            // x = 3.4, they run from 3.4 - 2.575 = 0.825 to 5.975, inside the opening from 0.7 to
            // 6.1.
            if (near(s.size.x, 5.15f) && (near(s.at.y, y + 1.72f) || near(s.at.y, y + 3.32f))) {
                ++landings;
                EXPECT_NEAR(s.at.x - s.size.x / 2.0f, 0.825f, 1e-3f);
                EXPECT_NEAR(s.at.x + s.size.x / 2.0f, 5.975f, 1e-3f);
                if (near(s.size.z, 2.0f)) {
                    EXPECT_NEAR(s.at.y + 0.09f, y + 3.41f, 1e-3f); // the top landing
                }
            }
        }
        // The flights' centres lie 1.25 m to either side of x = 3.4, at 2.15 and 4.65. Half a
        // width of 1.1 further out gives 1.05 and 5.75, which leaves 0.35 m to each edge of the
        // opening.
        EXPECT_NEAR(flight_low, 1.05f, 1e-3f);
        EXPECT_NEAR(flight_high, 5.75f, 1e-3f);
        EXPECT_EQ(landings, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Storeys, StoreyStack, ::testing::Values(StackCase{"one", 1}, StackCase{"three", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BuildingKit, NoStoreysLeaveTheGroundSlabAndTheParapetAtGroundLevel) {
    // With the last argument false nothing but the ground slab is solid, which gives the plain
    // case to compare the default with. Its width is twice the half-width passed in.
    QNV11Buildings::levels(root, 0, 6.5f, Color::hex("7c8d91"), true, false);
    const std::vector<Solid> bare = solids(root);
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_NEAR(bare[0].size.x, 13.0f, 1e-4f);
    EXPECT_NEAR(bare[0].size.y, 0.22f, 1e-4f);

    engine::Node3D* roofed = tree.root()->add_new<engine::Node3D>("Roofed");
    QNV11Buildings::levels(roofed, 0, 6.5f, Color::hex("7c8d91"));
    const std::vector<Solid> with_roof = solids(roofed);
    ASSERT_GT(with_roof.size(), 1u);
    for (const Solid& s : with_roof) {
        // Anything that is not the ground slab must be part of the roof's edge. With no storeys
        // that edge starts at height 0, so a single storey's height added by mistake would lift it
        // by 3.2.
        if (!near(s.size.y, 0.22f)) {
            EXPECT_TRUE(near(s.at.y, 0.55f) || near(s.at.y, 0.65f)) << s.at.y; // parapet or merlon at height 0
        }
    }
}

// Two storeys are the least that show the difference, since the ground storey is built with
// openings down to the floor and the one above is not.
TEST_F(BuildingKit, TheGroundStoreyHasDoorwaysAndUpperStoreysWindows) {
    QNV11Buildings::levels(root, 2, 6.5f, Color::hex("7c8d91"));
    // A body walking in along z at chest height meets nothing in the ground doorway, a sill one storey up.
    const auto blocked = [&](float y) {
        const std::vector<Solid> all = solids(root);
        return std::any_of(all.begin(), all.end(), [&](const Solid& s) {
            // The point tested is the middle of the +z face, x = 0 and z = 6.5. Sizes are compared
            // along the world's axes, which suits upright, unturned wall parts.
            return std::abs(s.at.x) < s.size.x / 2.0f && std::abs(s.at.z - 6.5f) < s.size.z / 2.0f &&
                   std::abs(s.at.y - y) < s.size.y / 2.0f;
        });
    };
    EXPECT_FALSE(blocked(1.0f));
    // The same chest height one storey up, at 4.2 m, falls within the sill below the window.
    EXPECT_TRUE(blocked(3.2f + 1.0f));
}

TEST_F(BuildingKit, OnlyTheMedievalWorldMapBuildsTheStackInMasonry) {
    struct Case {
        const char* name;
        int era;
        const char* map; // the solo record's map
        bool masonry;
    };
    // Each of the other cases breaks one condition: the era is not 1, or the map is not the world.
    // Masonry needs both at once.
    const std::vector<Case> cases = {{"prehistoric world", 0, "world", false},
                                     {"medieval world", 1, "world", true},
                                     {"future world", 2, "world", false},
                                     {"medieval nexus", 1, "nexus", false}};
    // Declared before the tree, so the folder is still there while the tree and its services are
    // torn down.
    testing_env::UserDir user_dir;
    engine::SceneTree game_tree;
    singletons::add_all(game_tree);
    Game* game = game_tree.find<Game>();
    ASSERT_NE(game, nullptr);
    for (const Case& c : cases) {
        // The era and map reach the builder through the game's state and not as arguments, so they
        // have to be set before each call.
        game->state["era"] = c.era;
        game->state["v32_map"] = c.map;
        auto* building = game_tree.root()->add_new<engine::Node3D>("Building");
        QNV11Buildings::levels(building, 2, 6.5f, Color::hex("7c8d91"));
        EXPECT_EQ(engine::to_bool(building->get_meta("v56_medieval")), c.masonry) << c.name;
        // Masonry has no glazing anywhere; the generic stack glazes every storey.
        const auto meshes = all_under<engine::MeshInstance3D>(building);
        // Glass is recognised by its style, so a single glazed mesh anywhere under the building is
        // enough.
        const bool glazed = std::any_of(meshes.begin(), meshes.end(), [](const engine::MeshInstance3D* m) {
            return kit_nodes::style(*m) == QNV14Materials::style_of("glass");
        });
        EXPECT_EQ(glazed, !c.masonry) << c.name;
        EXPECT_EQ(engine::to_int(building->get_meta("v11_floors"), -1), 2) << c.name;
        // The node may linger until the tree clears it, but the next case builds and inspects a
        // node of its own.
        building->queue_free();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Railings and stairs

struct RailCase {
    const char* name;
    // Relative to the start: the test adds it to the start point.
    glm::vec3 end;
    bool collision;
    // Counts the posts at both ends. A run of 3.4 m has 4 posts like one of 3 m, so its gaps
    // average 1.13 m; the spacing stretches to fit the length.
    size_t posts;
};

class Railing : public BuildingKit, public ::testing::WithParamInterface<RailCase> {};

TEST_P(Railing, PostsFollowTheLengthAndOneGuardFollowsTheSlope) {
    const RailCase& c = GetParam();
    // Away from the origin on every axis, so that a mix-up of local and world positions shows.
    const glm::vec3 start{1.0f, 2.0f, -1.0f};
    engine::Node3D* posts = QNV11Buildings::railing(root, start, start + c.end, Color::hex("808080"), c.collision);
    ASSERT_NE(posts, nullptr);
    EXPECT_EQ(posts->name, "SafetyRailing");
    EXPECT_EQ(all_under<engine::MeshInstance3D>(posts).size(), c.posts);
    // The handrail hangs from root and not from the posts' node, so it does not enter the post
    // count above.
    EXPECT_NE(root->find_child("Handrail", false), nullptr);
    // Posts stand on the walking line at both ends.
    const auto meshes = all_under<engine::MeshInstance3D>(posts);
    float first = 1e9f;
    float last = -1e9f;
    for (const auto* m : meshes) {
        // Posts are placed by their distance over the ground, without the rise. This divides by
        // the flat length, so a case must not be a purely vertical rail.
        const glm::vec3 flat{c.end.x, 0.0f, c.end.z};
        const float along = glm::dot(m->global_position() - start, glm::normalize(flat));
        first = std::min(first, along);
        last = std::max(last, along);
        const float t = along / glm::length(flat);
        // Height follows the slope, with a post's centre 0.65 above the line. For the sloped case
        // the last post, at t = 1, lies at 2 + 1.2 + 0.65 = 3.85.
        EXPECT_NEAR(m->global_position().y, start.y + t * c.end.y + 0.65f, 1e-3f);
    }
    EXPECT_NEAR(first, 0.0f, 1e-3f);
    EXPECT_NEAR(last, std::hypot(c.end.x, c.end.z), 1e-3f);

    const std::vector<Solid> guard = solids(root);
    ASSERT_EQ(guard.size(), c.collision ? 1u : 0u);
    if (c.collision) {
        EXPECT_NEAR(guard[0].size.y, 1.18f, 1e-4f);
        // The guard follows the slope and not the flat run: for (-2.4, 1.2, 0) the length is
        // 2.683, so the box is 2.783 long.
        EXPECT_NEAR(guard[0].size.z, glm::length(c.end) + 0.1f, 1e-4f);
        const glm::vec3 axis = guard[0].body->global_transform().basis[2];
        // The guard's own z axis must lie along the rail. The absolute value accepts either
        // direction, which makes no difference to a box.
        EXPECT_NEAR(std::abs(glm::dot(glm::normalize(axis), glm::normalize(c.end))), 1.0f, 1e-4f);
        // The centre sits 0.6 above the middle of the line. Being 1.18 high, a level guard starts
        // 0.01 above the walking line.
        EXPECT_NEAR(guard[0].at.y, start.y + c.end.y / 2.0f + 0.6f, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, Railing,
                         ::testing::Values(RailCase{"three_metres", {0.0f, 0.0f, 3.0f}, true, 4},
                                           RailCase{"one_metre", {1.0f, 0.0f, 0.0f}, true, 2},
                                           RailCase{"three_point_four_metres", {3.4f, 0.0f, 0.0f}, true, 4},
                                           RailCase{"sloped_along_x", {-2.4f, 1.2f, 0.0f}, true, 4},
                                           RailCase{"without_collision", {0.0f, 0.0f, 3.0f}, false, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BuildingKit, AFlightsInnerRailIsOpenAndItsOuterRailSolid) {
    QNV11Buildings::staircase(root, 0.0f, 0.0f, Color::hex("909090"));
    // The flights' rails stand 1.06 m to either side of x = ±1.25.
    std::vector<float> guard_x;
    for (const Solid& s : solids(root)) {
        // The guard height picks out rails, and the limit on z drops those whose centre lies
        // towards the ends of the stairwell.
        if (near(s.size.y, 1.18f) && std::abs(s.at.z) < 1.0f) {
            guard_x.push_back(s.at.x);
        }
    }
    std::sort(guard_x.begin(), guard_x.end());
    // An inner rail with a guard would add entries at 1.25 - 1.06 = 0.19 on either side, so the
    // count itself proves that the inner rails are open. The outer ones come to 1.25 + 1.06 =
    // 2.31.
    ASSERT_EQ(guard_x.size(), 4u); // two outer flight rails and the two long well rails one storey up
    EXPECT_NEAR(guard_x[0], -2.34f, 1e-3f);
    EXPECT_NEAR(guard_x[1], -2.31f, 1e-3f);
    EXPECT_NEAR(guard_x[2], 2.31f, 1e-3f);
    EXPECT_NEAR(guard_x[3], 2.34f, 1e-3f);
    // The inner rails are there to see, posts and all, but stop 2.2 m from the middle.
    int inner = 0;
    for (auto* rail : all_under<engine::Node3D>(root)) {
        // Looks for the rail's visible node, since an open rail has no collider for solids() to
        // find.
        if (rail->name == "SafetyRailing" && near(std::abs(rail->global_position().x), 0.19f)) {
            ++inner;
            EXPECT_NEAR(rail->global_position().z, 0.0f, 1e-3f);
        }
    }
    EXPECT_EQ(inner, 2);
}

TEST_F(BuildingKit, ARampsWalkingSurfaceLiesJustAboveItsLine) {
    engine::Node3D* ramp =
        QNV11Buildings::ramp(root, {0.0f, 0.0f, 3.0f}, {0.0f, 1.6f, -3.0f}, 2.0f, Color::hex("909090"));
    ASSERT_NE(ramp, nullptr);
    const glm::mat3 axes = ramp->global_transform().basis;
    // Seen from the start, looking towards -z, x points right: towards -x.
    EXPECT_NEAR(axes[0].x, -1.0f, 1e-4f);
    // A slab turned upside down would have the right length and slope too, so its up axis is
    // checked as well.
    EXPECT_GT(axes[1].y, 0.9f);
    const std::vector<Solid> slab = solids(root);
    ASSERT_EQ(slab.size(), 1u);
    EXPECT_NEAR(slab[0].size.z, std::hypot(6.0f, 1.6f), 1e-4f);
    // The slab's upper face lies 0.07 above its centre, measured along its own tilted up axis. The
    // ramp's middle is at 0.8, and the tilt of 6 / 6.21 makes the height gained 0.0676 instead of
    // 0.07.
    const glm::vec3 top = ramp->global_transform().xform({0.0f, 0.07f, 0.0f});
    EXPECT_NEAR(top.y - 0.8f, 0.07f * axes[1].y, 1e-4f);
}

// ---------------------------------------------------------------------------------------------------------
// Modules on the world

class ModuleSite : public ::testing::Test {
protected:
    // Comes before the tree so that it is made first and removed last, after the game's services
    // have gone.
    testing_env::UserDir user_dir;
    engine::SceneTree tree;
    Game* game = nullptr;
    QNWorld* world = nullptr;

    void SetUp() override {
        // The services must be in the tree before the game is looked up and before the world is
        // added.
        singletons::add_all(tree);
        game = tree.find<Game>();
        ASSERT_NE(game, nullptr);
        world = tree.root()->add_new<QNWorld>();
        game->state["era"] = 0;
        ASSERT_NE(world->player.get(), nullptr);
        // A player left to run would fall or drift from the spot where a test puts it, and the
        // distance rule for modules depends on that spot.
        world->player->set_physics_process(false);
        world->player->set_process(false);
        world->reset_nav(true);
    }

    // A point standing on the terrain there.
    glm::vec3 ground(float x, float z) {
        const double h = QNTerrain::surface_height(tree.service<QNTerrainState>(), x, z);
        return {x, static_cast<float>(h), z};
    }
};

TEST(ModuleFootprints, SquareModulesKeepTheirFootprintTurned) {
    for (const std::string_view id : QNV11Buildings::IDS) {
        const glm::vec3 size = QNV11Buildings::bounds(id);
        // A turn swaps width and depth; with both equal, the space that a module needs does not
        // depend on its rotation.
        EXPECT_EQ(size.x, size.z) << id;
    }
    EXPECT_EQ(QNV11Buildings::bounds("castle5"), glm::vec3(22.0f, 17.6f, 22.0f));
    EXPECT_EQ(QNV11Buildings::bounds("pyramid_rooms"), glm::vec3(28.0f, 13.4f, 28.0f));
    // An unknown id gets a 14 m cube instead of an error.
    EXPECT_EQ(QNV11Buildings::bounds("anything"), glm::vec3(14.0f, 14.0f, 14.0f));
}

struct ModuleCase {
    const char* id;
    int64_t floors; // of the storey stack the module is built round
};

class Modules : public BuildingKit, public ::testing::WithParamInterface<ModuleCase> {};

TEST_P(Modules, EveryModuleStaysInsideItsFootprintAndIsSolidOnlyWhenPlaced) {
    const ModuleCase& c = GetParam();
    // The last argument asks for colliders. The preview further down passes false and must look
    // the same but stop nobody.
    QNV11Buildings::make(root, c.id, true);
    EXPECT_EQ(engine::to_int(root->get_meta("v11_floors"), -1), c.floors);
    const glm::vec3 size = QNV11Buildings::bounds(c.id);
    const std::vector<Solid> all = solids(root);
    ASSERT_FALSE(all.empty());
    for (const Solid& s : all) {
        // Tilted slabs reach a little past their centre's box; a few centimetres is enough.
        const float reach = std::max(s.size.x, s.size.z) / 2.0f;
        EXPECT_LE(std::abs(s.at.x) - reach, size.x / 2.0f + 0.05f) << s.at.x;
        EXPECT_LE(std::abs(s.at.z) - reach, size.z / 2.0f + 0.05f) << s.at.z;
        EXPECT_LE(s.at.y - s.size.y / 2.0f, size.y) << s.at.y;
    }
    engine::Node3D* preview = tree.root()->add_new<engine::Node3D>("Preview");
    QNV11Buildings::make(preview, c.id, false);
    EXPECT_TRUE(solids(preview).empty());
    // Equal mesh counts show that leaving out the colliders drops nothing visible.
    EXPECT_EQ(all_under<engine::MeshInstance3D>(preview).size(), all_under<engine::MeshInstance3D>(root).size());
}

INSTANTIATE_TEST_SUITE_P(Ids, Modules,
                         ::testing::Values(ModuleCase{"castle5", 5}, ModuleCase{"pyramid_rooms", 3},
                                           ModuleCase{"tower_high", 4}),
                         [](const auto& info) { return std::string(info.param.id); });

struct PlaceCase {
    const char* name;
    // World x and z; the second component is z, not height. The case from -30.5 to -18.5 is
    // exactly 12 m away and accepted, so the limit itself is still allowed.
    glm::vec2 player;
    glm::vec2 at;
    // A module may stand slightly high but not low: 0.65 is accepted and 0.75 refused, while 0.1
    // below the ground is already too deep.
    float lift; // above the ground there
    int64_t rotation;
    bool ok;
};

class ModulePlacement : public ModuleSite, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(ModulePlacement, ACastleStandsOnlyWhereItFits) {
    const PlaceCase& c = GetParam();
    // The player is put on the ground first, because the placement check measures its distance
    // from the site.
    world->player->set_global_position(ground(c.player.x, c.player.y));
    const glm::vec3 at = ground(c.at.x, c.at.y) + glm::vec3(0.0f, c.lift, 0.0f);
    EXPECT_EQ(QNV11Buildings::placement(*world, "castle5", at, c.rotation), c.ok);
}

INSTANTIATE_TEST_SUITE_P(
    Sites, ModulePlacement,
    // The ground is flat and dry for z from 0 to 20 about x = -20 (west of the rift mound); a pond reaches
    // (10, -22).
    ::testing::Values(PlaceCase{"clear_of_the_player", {-20.0f, 0.0f}, {-20.0f, 12.5f}, 0.0f, 0, true},
                      PlaceCase{"turned_clear_of_the_player", {-20.0f, 0.0f}, {-20.0f, 12.5f}, 0.0f, 1, true},
                      PlaceCase{"within_12_m_of_the_player", {-20.0f, 0.0f}, {-20.0f, 11.5f}, 0.0f, 0, false},
                      PlaceCase{"turned_within_12_m", {-30.0f, 10.0f}, {-18.5f, 10.0f}, 0.0f, 3, false},
                      PlaceCase{"turned_beyond_12_m", {-30.5f, 10.0f}, {-18.5f, 10.0f}, 0.0f, 3, true},
                      PlaceCase{"a_little_high", {-20.0f, 0.0f}, {-20.0f, 14.0f}, 0.65f, 0, true},
                      PlaceCase{"hovering", {-20.0f, 0.0f}, {-20.0f, 14.0f}, 0.75f, 0, false},
                      PlaceCase{"sunk", {-20.0f, 0.0f}, {-20.0f, 14.0f}, -0.1f, 0, false},
                      PlaceCase{"one_sample_in_water", {0.0f, 0.0f}, {0.0f, -12.5f}, 0.0f, 0, false},
                      PlaceCase{"nan", {0.0f, 0.0f}, {NAN, 14.0f}, 0.0f, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The map limit alone: the present era's world ground is flat and dry out to the edges (the other eras rise or
// flood there, which refuses a module by itself), so a quarter of a metre either side of the limit decides.
struct EdgeCase {
    const char* name;
    const char* id;
    glm::vec2 at;
    int64_t rotation;
    bool ok;
};

class MapEdge : public ModuleSite, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(MapEdge, AModuleStaysInsideTheMapLimit) {
    const EdgeCase& c = GetParam();
    // The terrain state holds an era and cached heights of its own. Both have to follow the game's
    // era before ground() is first called, or the samples could belong to era 0.
    game->state["era"] = 4;
    tree.service<QNTerrainState>().water_era = 4;
    tree.service<QNTerrainState>().lattice_cache.clear();
    world->player->set_global_position(ground(0.0f, 0.0f));
    // For the castle, 313.75 + 11 = 324.75 lies inside 325 and 314.25 + 11 = 325.25 outside. The
    // tower reaches the same two values from 317.75 and 318.25 with its half-width of 7.
    EXPECT_EQ(QNV11Buildings::placement(*world, c.id, ground(c.at.x, c.at.y), c.rotation), c.ok);
}

// A castle's half-width is 11 and a tower's 7; the limits lie at 325 along x and 309 along z.
INSTANTIATE_TEST_SUITE_P(
    Limits, MapEdge,
    ::testing::Values(EdgeCase{"castle_inside_east", "castle5", {313.75f, 0.0f}, 0, true},
                      EdgeCase{"castle_outside_east", "castle5", {314.25f, 0.0f}, 0, false},
                      EdgeCase{"castle_inside_west", "castle5", {-313.75f, 0.0f}, 1, true},
                      EdgeCase{"castle_outside_west", "castle5", {-314.25f, 0.0f}, 1, false},
                      EdgeCase{"castle_inside_north", "castle5", {0.0f, -297.75f}, 0, true},
                      EdgeCase{"castle_outside_north", "castle5", {0.0f, -298.25f}, 0, false},
                      EdgeCase{"castle_inside_south", "castle5", {40.0f, 297.75f}, 0, true},
                      EdgeCase{"castle_outside_south", "castle5", {40.0f, 298.25f}, 0, false},
                      EdgeCase{"castle_inside_a_corner", "castle5", {313.75f, -297.75f}, 0, true},
                      EdgeCase{"castle_past_a_corner_along_z", "castle5", {313.75f, -298.25f}, 0, false},
                      EdgeCase{"tower_inside_east", "tower_high", {317.75f, 0.0f}, 0, true},
                      EdgeCase{"tower_outside_east", "tower_high", {318.25f, 0.0f}, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct ArenaCase {
    const char* id;
    float distance; // east of the arena pyramid's site
    bool ok;
};

// The ground around the arena pyramid's site is flat and dry in era 4, so only the site itself refuses a module:
// within half the module's width and 24 m more (35 m for a castle, 31 m for a tower).
TEST_F(ModuleSite, TheArenaPyramidsSiteKeepsModulesAway) {
    game->state["era"] = 4;
    tree.service<QNTerrainState>().water_era = 4;
    tree.service<QNTerrainState>().lattice_cache.clear();
    // The player waits at the origin, over 200 m from the site, so that the rule on its distance
    // cannot cause a refusal.
    world->player->set_global_position(ground(0.0f, 0.0f));
    const ArenaCase cases[] = {
        {"castle5", 34.0f, false},
        {"castle5", 36.0f, true},
        {"tower_high", 30.0f, false},
        {"tower_high", 32.0f, true},
    };
    for (const ArenaCase& c : cases) {
        // The site's distance rule must not depend on how the module is turned, so each distance
        // is tried both ways.
        for (const int64_t rotation : {0, 1}) {
            const glm::vec3 at = ground(228.0f + c.distance, -28.0f);
            EXPECT_EQ(QNV11Buildings::placement(*world, c.id, at, rotation), c.ok)
                << c.id << " " << c.distance << " m, rotation " << rotation;
        }
    }
}

TEST_F(ModuleSite, AnotherStructureOrASolidInTheWayRefusesIt) {
    // The zone holds what stands in the world, and both obstacles below are added under it.
    world->zone.reset(world->add_new<engine::Node3D>("Zone"));
    // West of the rift chamber's mound, on open ground.
    world->player->set_global_position(ground(-20.0f, 0.0f));
    const glm::vec3 at = ground(-20.0f, 14.0f);
    // Proves that the site is good by itself, so each refusal below comes from the one thing added
    // before it.
    ASSERT_TRUE(QNV11Buildings::placement(*world, "castle5", at, 0));

    auto* other = world->zone->add_new<engine::Node3D>("wall");
    // 10 m from the castle's centre, within its half-width of 11. The node has no collider, so the
    // refusal can come from the list of structures alone.
    other->set_position({-10.0f, 0.0f, 14.0f});
    world->structures.push_back({engine::NodeRef<engine::Node3D>(other), engine::Variant{{"id", "wall"}}});
    EXPECT_FALSE(QNV11Buildings::placement(*world, "castle5", at, 0));
    // Emptying the list leaves the solid below as the one remaining reason to refuse; the wall's
    // node stays but has nothing to collide with.
    world->structures.clear();

    // A half-metre cube 5 m off the centre and 4 m up, well inside the castle's 22 x 17.6 x 22
    // volume and clear of the ground.
    QNVisual::collider(world->zone.get(), at + glm::vec3(5.0f, 4.0f, 0.0f), glm::vec3(0.5f));
    // A step of no length lets the tree take in the new collider before the query, without any
    // game time passing.
    tree.step(0.0);
    EXPECT_FALSE(QNV11Buildings::placement(*world, "castle5", at, 0));
}

TEST_F(ModuleSite, GroundWallsBlockTheGridButSlabsLintelsAndTowersDoNot) {
    world->zone.reset(world->add_new<engine::Node3D>("Zone"));
    auto* castle = world->zone->add_new<engine::Node3D>("V11_castle5");
    // At the origin the grid's cells match the castle's own metres, so the cells below can be read
    // as places in its plan.
    castle->set_position({0.0f, 0.0f, 0.0f});
    QNV11Buildings::make(castle, "castle5", true);
    QNV11Buildings::mark_ground_walls(*world, castle);
    EXPECT_TRUE(world->nav.is_point_solid(10, 0));   // the ground sill of the x face
    EXPECT_TRUE(world->nav.is_point_solid(-10, -5)); // and its other side
    EXPECT_FALSE(world->nav.is_point_solid(0, 10));  // the doorway under its lintel
    EXPECT_FALSE(world->nav.is_point_solid(-3, 0));  // the hall, under slabs and upper floors
}

// The world keeps only the ground walls of a placed module when it rebuilds its grid, not its whole footprint.
TEST_F(ModuleSite, ARebuiltGridMarksAPlacedModulesGroundWalls) {
    world->zone.reset(world->add_new<engine::Node3D>("Zone"));
    auto* castle = world->zone->add_new<engine::Node3D>("V11_castle5");
    QNV11Buildings::make(castle, "castle5", true);
    // The rebuild learns of the module from this list, with its id; a node that merely stands in
    // the zone would not be registered as a structure.
    world->structures.push_back({engine::NodeRef<engine::Node3D>(castle), engine::Variant{{"id", "castle5"}}});
    // Unlike the test before, nothing here marks the walls directly, so the rebuild has to do it.
    // The doorway and the hall staying open shows that the footprint was not filled.
    world->rebuild_nav();
    EXPECT_TRUE(world->nav.is_point_solid(10, 0));
    EXPECT_FALSE(world->nav.is_point_solid(-3, 0));
    EXPECT_FALSE(world->nav.is_point_solid(0, 10));
}

struct MarkCase {
    const char* name;
    glm::vec3 at;
    glm::vec3 size;
    float turn; // of the body about y
    bool marked;
};

class GroundWalls : public ModuleSite, public ::testing::WithParamInterface<MarkCase> {};

// The cases differ in one respect each. The lintel's underside is at 2.9 - 0.3 = 2.6 and the high
// wall's at 3.2, the slab is 0.22 high, and the tower is 1.6 thick both ways, where the pillar
// that does block is 0.45.
TEST_P(GroundWalls, APartBlocksWhenTallThinAndOnTheGroundStorey) {
    const MarkCase& c = GetParam();
    world->zone.reset(world->add_new<engine::Node3D>("Zone"));
    auto* module = world->zone->add_new<engine::Node3D>("Module");
    // Raised and moved off the origin, so that a part's height has to be taken from the module's
    // base and its cell from its place in the world.
    module->set_position({20.0f, 0.5f, 20.0f});
    // Puts the part a level deeper, so the marking has to search below the module's direct
    // children.
    auto* holder = module->add_new<engine::Node3D>("Holder");
    engine::StaticBody3D* body = QNVisual::collider(holder, c.at, c.size);
    body->set_rotation({0.0f, c.turn, 0.0f});
    QNV11Buildings::mark_ground_walls(*world, module);
    // The cell 1.5 m along the part's long side from its middle.
    const glm::vec3 mid = module->position() + c.at;
    // A quarter turn swings the long side from x to z. The plain sill is probed at x = 21.5 and
    // the turned one at z = 21.5, which rounds to cell 22, the end of a part reaching from 18 to
    // 22.
    const glm::vec3 side =
        std::abs(std::sin(c.turn)) > 0.5f ? glm::vec3(0.0f, 0.0f, 1.5f) : glm::vec3(1.5f, 0.0f, 0.0f);
    const glm::vec3 probe = mid + (c.size.x > c.size.z ? side : glm::vec3(side.z, 0.0f, side.x));
    // The tower and the pillar are too short for this probe, which would land beside them; for
    // those two the middle cell alone decides.
    if (std::max(c.size.x, c.size.z) > 3.0f) {
        EXPECT_EQ(
            world->nav.is_point_solid(static_cast<int>(std::round(probe.x)), static_cast<int>(std::round(probe.z))),
            c.marked);
    }
    EXPECT_EQ(world->nav.is_point_solid(static_cast<int>(std::round(mid.x)), static_cast<int>(std::round(mid.z))),
              c.marked);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, GroundWalls,
    ::testing::Values(MarkCase{"sill", {0.0f, 0.6f, 0.0f}, {4.0f, 1.2f, 0.35f}, 0.0f, true},
                      MarkCase{"sill_turned", {0.0f, 0.6f, 0.0f}, {4.0f, 1.2f, 0.35f}, 1.5707964f, true},
                      MarkCase{"lintel", {0.0f, 2.9f, 0.0f}, {4.0f, 0.6f, 0.35f}, 0.0f, false},
                      MarkCase{"high_wall", {0.0f, 3.2f + 1.6f, 0.0f}, {4.0f, 3.2f, 0.35f}, 0.0f, false},
                      MarkCase{"slab", {0.0f, 0.02f, 0.0f}, {4.0f, 0.22f, 4.0f}, 0.0f, false},
                      MarkCase{"tower", {0.0f, 8.0f, 0.0f}, {1.6f, 16.0f, 1.6f}, 0.0f, false},
                      MarkCase{"pillar", {0.0f, 1.6f, 0.0f}, {0.45f, 3.2f, 0.45f}, 0.0f, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModuleSite, ARailingGuardBlocksOnAnyStorey) {
    world->zone.reset(world->add_new<engine::Node3D>("Zone"));
    auto* module = world->zone->add_new<engine::Node3D>("Module");
    // 9.6 is three storeys of 3.2 up, where an ordinary wall would not be marked. A railing guard
    // blocks there all the same.
    QNV11Buildings::railing(module, {-2.0f, 9.6f, 30.0f}, {2.0f, 9.6f, 30.0f}, Color::hex("808080"));
    // The same railing without collision has no guard, so its cell stays free: the collider marks
    // the grid, not the visible posts. Ten metres between the two keeps their cells apart.
    QNV11Buildings::railing(module, {-2.0f, 9.6f, 40.0f}, {2.0f, 9.6f, 40.0f}, Color::hex("808080"), false);
    QNV11Buildings::mark_ground_walls(*world, module);
    EXPECT_TRUE(world->nav.is_point_solid(0, 30));
    EXPECT_FALSE(world->nav.is_point_solid(0, 40));
}

} // namespace
