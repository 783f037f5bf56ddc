// The watch tower on the terrain (its height, its ramp, its sign, masonry in the Medieval era, its ground walls
// on the grid), the roof route's slopes, landings and bridging slab by storeys, and the Medieval port's build.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/variant.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/scenery/v101_world.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"
#include "tests/game_geometry/kit_nodes.h"
#include "tests/support/game_tree.h"

namespace {

using kit_nodes::all_under;

// Gives the tower and harbour tests a world that is not drawn, plus a way to dictate the terrain's
// height, so expected positions follow from the chosen numbers and not from the generated
// landscape.
class WatchTower : public testing_env::GameTreeTest {
protected:
    QNWorld* world = nullptr;

    void SetUp() override {
        // A fatal assertion only leaves the function it is in, so the base set-up is wrapped to
        // stop here too instead of going on with a half-made tree.
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        world = testing_env::add_idle_world(tree);
        world->reset_nav(true);
    }

    // The terrain's lattice cell under (x, z) laid level at height h (cells already laid keep theirs).
    void lay_ground(float x, float z, double h) {
        // The lattice is a cache that surface_height fills on demand. The keys are noted first,
        // the height is asked for once, and the entries that appeared are the ones to overwrite. A
        // second call for the same spot finds no new keys and changes nothing.
        QNTerrainState& state = tree.service<QNTerrainState>();
        std::set<int64_t> before;
        for (const auto& [key, value] : state.lattice_cache) {
            before.insert(key);
        }
        // Called for its side effect of filling the cache; the returned height is of no use here.
        QNTerrain::surface_height(state, x, z);
        for (auto& [key, value] : state.lattice_cache) {
            if (!before.contains(key)) {
                value = h;
            }
        }
    }
    double ground(float x, float z) { return QNTerrain::surface_height(tree.service<QNTerrainState>(), x, z); }
};

// One terrain profile and era, with the heights at the only two places the test lays: the tower's
// centre and the foot of its ramp.
struct TowerCase {
    const char* name;
    int era;
    double centre; // terrain height under the tower
    double front;  // and 10 m in front of it
    bool masonry;
};

class TowerNumbers : public WatchTower, public ::testing::WithParamInterface<TowerCase> {};

// Derives each expected height from the two laid terrain heights. For centre 4.0 and front 2.5 the
// base is at 4.16, the ramp's inner end at 4.29 and its outer end at 2.58.
TEST_P(TowerNumbers, BaseRampAndSignStandWhereTheTerrainPutsThem) {
    const TowerCase& c = GetParam();
    // The era has to be set before the tower is built, since it decides between the generic stack
    // and masonry.
    game->state["era"] = c.era;
    const glm::vec3 p{31.0f, 55.0f, -40.0f}; // only x and z count
    // The centre is laid before the front, and a lattice cell shared by both would keep the
    // centre's height. The two assertions below confirm that each spot really reads its own value,
    // as every later number rests on them.
    lay_ground(p.x, p.z, c.centre);
    lay_ground(p.x, p.z + 10.0f, c.front);
    ASSERT_NEAR(ground(p.x, p.z), c.centre, 1e-9);
    ASSERT_NEAR(ground(p.x, p.z + 10.0f), c.front, 1e-9);

    engine::Node3D* tower = QNV101World::watch_tower(*world, p);
    ASSERT_NE(tower, nullptr);
    EXPECT_EQ(tower->get_parent(), world->zone.get());
    const glm::vec3 base = tower->position();
    EXPECT_NEAR(base.x, p.x, 1e-5f);
    // With a centre height of 4.0 this expects 4.16, so the 55 in p.y must have no influence.
    EXPECT_NEAR(base.y, c.centre + 0.16, 1e-5);
    EXPECT_NEAR(base.z, p.z, 1e-5f);
    EXPECT_EQ(engine::to_int(tower->get_meta("v11_floors"), -1), 3);
    EXPECT_EQ(engine::to_bool(tower->get_meta("v56_medieval")), c.masonry);

    // The ramp's ends, from its centre, length and direction.
    const auto* doorstep = tower->find_child("V101TowerRamp", false);
    ASSERT_NE(doorstep, nullptr);
    const auto* ramp = dynamic_cast<engine::Node3D*>(doorstep->find_child("Ramp", false));
    ASSERT_NE(ramp, nullptr);
    const auto meshes = all_under<engine::MeshInstance3D>(const_cast<engine::Node3D*>(ramp));
    ASSERT_EQ(meshes.size(), 1u);
    // The mesh's scale is read as the box's size in metres, so its z is the ramp's length: about
    // 3.71 on level ground, from a run of 3.7 and a rise of 0.21.
    const float length = meshes[0]->scale().z;
    EXPECT_NEAR(meshes[0]->scale().x, 3.5f, 1e-5f) << "the ramp's width";
    const glm::vec3 along = glm::normalize(ramp->global_transform().basis[2]);
    const glm::vec3 mid = ramp->global_position();
    // The ramp's z axis may point either way, so its sign picks the end with the larger z as the
    // outer one. Here low means outer, not lower: where the ground rises to the front (1.0 to
    // 1.75), low is at 1.83 and high at 1.29.
    const glm::vec3 low = along.z < 0.0f ? mid - along * (length / 2.0f) : mid + along * (length / 2.0f);
    const glm::vec3 high = along.z < 0.0f ? mid + along * (length / 2.0f) : mid - along * (length / 2.0f);
    EXPECT_NEAR(low.x, p.x, 1e-3f);
    EXPECT_NEAR(low.y, c.front + 0.08, 1e-3);
    EXPECT_NEAR(low.z, p.z + 10.0f, 1e-3f);
    EXPECT_NEAR(high.x, base.x, 1e-3f);
    EXPECT_NEAR(high.y, base.y + 0.13f, 1e-3f);
    EXPECT_NEAR(high.z, base.z + 6.3f, 1e-3f);
    EXPECT_FALSE(all_under<engine::StaticBody3D>(const_cast<engine::Node3D*>(ramp)).empty()) << "a solid ramp";

    const auto* sign = tower->find_child_of_type<engine::Label3D>();
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->text, QNV101World::TOWER_SIGN);
    EXPECT_NEAR(sign->global_position().y, base.y + 11.6f, 1e-4f);

    // The ground walls block the grid; the doorway and the hall do not.
    const auto cell = [&](float dx, float dz) {
        // Grid cells are one metre wide, and floor is needed because z is negative here: -40 + 6.5
        // = -33.5 belongs to cell -34, while a bare cast would give -33.
        return world->nav.is_point_solid(static_cast<int>(std::floor(p.x + dx)),
                                         static_cast<int>(std::floor(p.z + dz)));
    };
    EXPECT_TRUE(cell(6.5f, 0.0f)) << "the +x wall";
    EXPECT_TRUE(cell(-6.5f, 2.0f)) << "the -x wall";
    EXPECT_FALSE(cell(0.0f, 6.5f)) << "the +z doorway";
    EXPECT_FALSE(cell(-3.0f, 0.0f)) << "the hall";
}

// The last case repeats the first one's ground in era 1, so masonry must leave the base, ramp and
// sign where they were.
INSTANTIATE_TEST_SUITE_P(Grounds, TowerNumbers,
                         ::testing::Values(TowerCase{"level_at_4", 0, 4.0, 4.0, false},
                                           TowerCase{"falling_to_the_front", 0, 4.0, 2.5, false},
                                           TowerCase{"rising_to_the_front", 0, 1.0, 1.75, false},
                                           TowerCase{"medieval_level_at_4", 1, 4.0, 4.0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a zone the result is null, so callers have to check the pointer before using it.
TEST_F(WatchTower, NoZoneNoTower) {
    world->zone.reset();
    EXPECT_EQ(QNV101World::watch_tower(*world, {0.0f, 0.0f, 0.0f}), nullptr);
}

// Both names are looked up so that a harbour built for era 0, alone or beside the right one, fails
// the test.
TEST_F(WatchTower, TheMedievalPortIsTheHarbourOfEraOne) {
    QNV101World::harbor(*world);
    EXPECT_NE(world->zone->find_child("ReleaseHarbor_1", false), nullptr);
    EXPECT_EQ(world->zone->find_child("ReleaseHarbor_0", false), nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// The roof route

struct RouteCase {
    const char* name;
    int64_t floors;
    std::vector<glm::vec3> landings;
    glm::vec3 bridge;
};

class RoofRoute : public ::testing::TestWithParam<RouteCase> {
protected:
    engine::SceneTree tree;
};

// Subtracting positions gives the local offset only while the house is neither rotated nor scaled,
// as here. A landing at (110.7, 5.51, -39.3) in the world becomes (10.7, 3.51, 10.7).
glm::vec3 centre_of(const engine::Node3D& house, const engine::Node3D& part) {
    return part.global_position() - house.global_position();
}

TEST_P(RoofRoute, WindsRoundTheCornersToTheBridgingSlab) {
    const RouteCase& c = GetParam();
    auto* house = tree.root()->add_new<engine::Node3D>("Arena");
    // Placed away from the origin so that pieces set at world coordinates instead of relative to
    // the house would miss their expected offsets.
    house->set_position({100.0f, 2.0f, -50.0f});
    QNV101World::roof_route(house, c.floors);

    std::vector<glm::vec3> landings;
    std::vector<glm::vec3> bridges;
    std::vector<const engine::Node3D*> slopes;
    // Slopes are recognised by name, landings and the bridge by their width and thickness: 2.55 or
    // 3.0 by 0.20. Changing those sizes in the builder makes the pieces vanish from these lists.
    // Children are taken in order, so the route must be built from the bottom up for index k to
    // match.
    for (const auto& child : house->get_children()) {
        if (child->name == "RoofRouteSlope") {
            slopes.push_back(dynamic_cast<const engine::Node3D*>(child.get()));
        } else if (auto* mesh = dynamic_cast<engine::MeshInstance3D*>(child.get())) {
            const glm::vec3 s = mesh->scale();
            if (std::abs(s.x - 2.55f) < 1e-4f && std::abs(s.y - 0.20f) < 1e-4f) {
                landings.push_back(centre_of(*house, *mesh));
            } else if (std::abs(s.x - 3.0f) < 1e-4f && std::abs(s.y - 0.20f) < 1e-4f) {
                bridges.push_back(centre_of(*house, *mesh));
            }
        }
    }
    ASSERT_EQ(landings.size(), c.landings.size());
    for (size_t k = 0; k < landings.size(); ++k) {
        EXPECT_NEAR(glm::distance(landings[k], c.landings[k]), 0.0f, 2e-3f) << "landing " << k;
    }
    ASSERT_EQ(bridges.size(), 1u);
    // The bridge sits on the last corner's diagonal, drawn in to nine tenths: 10.7 becomes 9.63.
    EXPECT_NEAR(glm::distance(bridges[0], c.bridge), 0.0f, 2e-3f);

    // Each slope runs from the point before its landing to the landing: 21.4 m along a side and 3.2 m up.
    ASSERT_EQ(slopes.size(), c.landings.size());
    // The route's foot, at the corner before the first landing. The first slope therefore has its
    // centre at (10.7, 1.91, 0).
    glm::vec3 from{10.7f, 0.31f, -10.7f};
    for (size_t k = 0; k < slopes.size(); ++k) {
        const glm::vec3 to = c.landings[k];
        EXPECT_NEAR(glm::distance(centre_of(*house, *slopes[k]), (from + to) * 0.5f), 0.0f, 2e-3f) << "slope " << k;
        const auto meshes = all_under<engine::MeshInstance3D>(const_cast<engine::Node3D*>(slopes[k]));
        ASSERT_EQ(meshes.size(), 1u);
        // The length is the root of 21.4 squared plus 3.2 squared, about 21.638, which the
        // tolerance of 0.005 allows for.
        EXPECT_NEAR(meshes[0]->scale().z, 21.64f, 5e-3f) << "slope " << k;
        EXPECT_NEAR(meshes[0]->scale().x, 2.25f, 1e-5f);
        EXPECT_NEAR(meshes[0]->scale().y, 0.22f, 1e-5f);
        const glm::vec3 axis = glm::normalize(slopes[k]->global_transform().basis[2]);
        // The absolute value accepts a slab whose axis points down the route as well as up it. The
        // next check rules out one rolled onto its side: a correct slope's upward part is about
        // 0.99.
        EXPECT_NEAR(std::abs(glm::dot(axis, glm::normalize(to - from))), 1.0f, 1e-5f) << "tilted along, slope " << k;
        EXPECT_GT(slopes[k]->global_transform().basis[1].y, 0.9f) << "its face up, slope " << k;
        from = to;
    }
    // Every piece is solid: a slab or a landing is one collider each.
    EXPECT_EQ(all_under<engine::StaticBody3D>(house).size(), 2 * c.landings.size() + 1);
}

// Four storeys go once round the house, so the last landing stands 12.8 m straight above the
// route's foot. The collider counts come to 3, 7 and 9.
INSTANTIATE_TEST_SUITE_P(
    Storeys, RoofRoute,
    ::testing::Values(
        RouteCase{"one", 1, {{10.7f, 3.51f, 10.7f}}, {9.63f, 3.51f, 9.63f}},
        RouteCase{"three",
                  3,
                  {{10.7f, 3.51f, 10.7f}, {-10.7f, 6.71f, 10.7f}, {-10.7f, 9.91f, -10.7f}},
                  {-9.63f, 9.91f, -9.63f}},
        RouteCase{"four",
                  4,
                  {{10.7f, 3.51f, 10.7f}, {-10.7f, 6.71f, 10.7f}, {-10.7f, 9.91f, -10.7f}, {10.7f, 13.11f, -10.7f}},
                  {9.63f, 13.11f, -9.63f}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
