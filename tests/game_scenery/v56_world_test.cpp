// The Medieval road and plateau bent into the terrain: the road's nearest point and height, the ground of eras 1
// and 2 by point, and the reserved castle and road corridor by era.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/variant.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/districts/v50_world_standin.h"
#include "game/scenery/v56_world.h"
#include "game/scenery/v57_world.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "tests/game_geometry/kit_nodes.h"
#include "tests/support/game_tree.h"

namespace {

namespace M = QNV56World;
namespace F = QNV57World;

// Checks the Medieval road and plateau as plain functions of a point and an era, and the props
// under the future city's edge on a fixture tree. The road tests pin the nearest distance and
// height first, then the ground blended from them, then which eras bend the ground or reserve it.
// QNV56World and QNV57World are asked the same questions side by side, since the first shapes the
// terrain in era 1 and the second repeats that shape in era 2. The city tests need the ground laid
// level before the edge is propped, because the props are sized from the cached terrain heights.
TEST(V56World, TheRoadsNearestPointAndHeight) {
    struct Case {
        const char* name;
        glm::dvec2 at;
        double distance, height;
    } cases[] = {
        {"route point 0", {-89.0, -148.0}, 0.0, 4.2},
        {"halfway up the first segment", {-98.5, -145.0}, 0.0, 5.7},
        {"beside the level segment", {-122.0, -90.0}, 5.0, 13.2},
        {"equally far from three segments takes the earliest", {-122.0, -105.0}, 10.0, 10.6 + 2.6 * 11.0 / 21.0},
        {"beyond the start", {-79.0, -148.0}, 10.0, 4.2},
    };
    for (const Case& c : cases) {
        const M::Trail t = M::trail(c.at);
        EXPECT_NEAR(t.distance, c.distance, 1e-9) << c.name;
        EXPECT_NEAR(t.height, c.height, 1e-9) << c.name;
    }
}

// smoothstep(1, 1.55, 20 / 14): route point 2 is 20 m from the plateau's centre in x.
const double PLATEAU_BLEND_AT_POINT_2 = [] {
    const double t = (20.0 / 14.0 - 1.0) / 0.55;
    // Comes to about 0.875 from t = 0.779, so route point 2 stands at 13.2 - 2.6 * 0.875 = 10.92
    // instead of the road's own 10.6.
    return t * t * (3.0 - 2.0 * t);
}();

TEST(V56World, TheGroundOfEraOneByPoint) {
    struct Case {
        const char* name;
        double x, z;
        double expected; // NAN: the height given
    } cases[] = {
        {"the plateau's centre", -132.0, -112.0, 13.2},
        {"within 4.8 m of the road", -122.0, -90.5, 13.2},
        {"9.5 m from the road, off the plateau", -122.0, -85.5, NAN},
        {"past the plateau's blend, far from the road", -160.0, -140.0, NAN},
        {"at the plateau's blend edge", -132.0 - 21.7, -112.0 - 21.7, NAN},
    };
    // The heights passed in lie below, near and above the road's, so a result that still mixed in
    // some of the given ground would fail for at least one of them.
    for (const double h : {0.0, 4.0, 30.0}) {
        // Point 2 lies in the plateau's blend, which lifts it toward 13.2; every other point is the road's.
        for (size_t i = 0; i < M::ROUTE.size(); ++i) {
            const glm::dvec3& p = M::ROUTE[i];
            const double want = i == 2 ? 13.2 + (10.6 - 13.2) * PLATEAU_BLEND_AT_POINT_2 : p.y;
            EXPECT_NEAR(M::ground(1, p.x, p.z, h), want, 1e-9) << "route point " << i;
        }
        for (const Case& c : cases) {
            // NAN marks points that neither road nor plateau reaches, where the given height must
            // come back. The blend edge row sits 21.7 m out because 14 * 1.55 = 21.7, the end of
            // the smoothstep.
            const double want = std::isnan(c.expected) ? h : c.expected;
            EXPECT_NEAR(M::ground(1, c.x, c.z, h), want, 1e-9) << c.name << " over " << h;
        }
    }
}

TEST(V56World, OnlyErasOneAndTwoBendTheGround) {
    // The second component holds world z, not height.
    const glm::dvec2 points[] = {{-132.0, -112.0}, {-100.0, -145.0}, {-118.0, -100.0}, {-140.0, -130.0}};
    for (const glm::dvec2& p : points) {
        const double medieval = M::ground(1, p.x, p.y, 2.0);
        // Without this, a ground function that never bent anything would pass the era 2 comparison
        // below.
        EXPECT_NE(medieval, 2.0) << p.x << ", " << p.y;
        EXPECT_DOUBLE_EQ(F::ground(2, p.x, p.y, 2.0), medieval) << p.x << ", " << p.y;
        for (const int era : {0, 2, 3, 4, 5}) {
            // Compared exactly: in these eras the given height passes through without any
            // arithmetic on it.
            EXPECT_EQ(M::ground(era, p.x, p.y, 2.0), 2.0) << era;
        }
        for (const int era : {0, 1, 3, 4, 5}) {
            EXPECT_EQ(F::ground(era, p.x, p.y, 2.0), 2.0) << era;
        }
    }
}

TEST(V56World, ReservedCastleAndCorridorByEra) {
    struct Case {
        const char* name;
        double x, z;
        // The castle counts in era 1 only, while the road corridor counts in both. The rows at
        // 25.9 and 26.1 m bracket the castle's half width, those at 7.9 and 8.1 m the corridor's.
        bool era1, era2;
    } cases[] = {
        {"the castle", -144.0, -178.0, true, false},
        {"the castle's corner", -144.0 + 25.9, -178.0 - 28.9, true, false},
        {"just outside the castle", -144.0 - 26.1, -178.0, false, false},
        {"on the road", -100.0, -145.0, true, true},
        {"7.9 m from the road", -122.0, -95.0 + 7.9, true, true},
        {"8.1 m from the road", -122.0, -95.0 + 8.1, false, false},
        {"open ground", 0.0, 0.0, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(M::reserved(1, c.x, c.z), c.era1) << c.name;
        // Unlike M::ground, which leaves era 2 alone, M::reserved answers for era 2 as well and
        // must agree with F there.
        EXPECT_EQ(M::reserved(2, c.x, c.z), c.era2) << c.name;
        EXPECT_EQ(F::reserved(2, c.x, c.z), c.era2) << c.name;
        EXPECT_FALSE(F::reserved(1, c.x, c.z)) << c.name;
        for (const int era : {0, 3, 4, 5}) {
            EXPECT_FALSE(M::reserved(era, c.x, c.z)) << c.name << " era " << era;
            EXPECT_FALSE(F::reserved(era, c.x, c.z)) << c.name << " era " << era;
        }
    }
}

} // namespace

namespace {

namespace F = QNV57World;

// The future city's edges propped down to the terrain, on ground laid level at a chosen height.
class V57CityEdge : public testing_env::GameTreeTest {
protected:
    // Every lattice height the edges' samples read, laid at h.
    void lay_ground(double h) {
        QNTerrainState& state = tree.service<QNTerrainState>();
        const QNV50World::Rect r = QNV50World::CITY;
        for (double x = r.min_x - 6.0; x <= r.max_x + 6.0; x += 1.0) {
            for (double z = r.min_z - 6.0; z <= r.max_z + 6.0; z += 1.0) {
                // Called only for its side effect of filling lattice_cache; the returned height is
                // dropped.
                QNTerrain::surface_height(state, x, z);
            }
        }
        // Overwriting the entries found keeps the test free of how the keys are built. It also
        // works for a second height, since entries from an earlier call are overwritten too.
        for (auto& [key, value] : state.lattice_cache) {
            value = h;
        }
    }
};

TEST_F(V57CityEdge, PiecesReachDownToTheLowestGroundUnlessItIsAlmostAtThePlateau) {
    struct Case {
        const char* name;
        double ground;
        size_t pieces;
    } cases[] = {
        {"low ground: every piece, 52 + 52 + 50 + 50", 7.0, 204},
        {"ground at 7.9: 0.2 m blocks", 7.9, 204},
        {"ground above 7.95: none", 7.96, 0},
    };
    for (const Case& c : cases) {
        lay_ground(c.ground);
        auto* city = tree.root()->add_new<engine::Node3D>(QNV50World::CITY_ROOT);
        F::support_city_edge(city, tree.service<QNTerrainState>());
        const auto blocks = kit_nodes::all_under<engine::MeshInstance3D>(city);
        EXPECT_EQ(blocks.size(), c.pieces) << c.name;
        // Each block runs from 0.16 m under the ground up to 7.94 m.
        for (const engine::MeshInstance3D* b : blocks) {
            // A block's position is its middle: for ground at 7.9 it runs from 7.74 to 7.94 and is
            // centred on 7.84.
            EXPECT_NEAR(b->position().y, (7.94 + c.ground - 0.16) / 2.0, 1e-4) << c.name;
        }
        // The mark is set even when no block was needed, as in the 7.96 case.
        EXPECT_TRUE(engine::to_bool(city->get_meta(F::GROUNDED_EDGES))) << c.name;
        city->queue_free();
        // queue_free only marks the city; the step lets the tree drop it before the next case adds
        // one under the same name.
        tree.step(0.0);
    }
}

} // namespace
