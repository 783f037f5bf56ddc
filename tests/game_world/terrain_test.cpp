// The terrain's height function per era, its lattice surface, the preserved structures, the other era's
// ground, the clipped polygons and the explored-map grid.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "game/world/terrain.h"
#include "game/world/terrain_terms.h"

namespace T = QNTerrain;

namespace {

// The tabled heights are written to six decimals, which rounds them by up to 0.0000005, so a
// tighter tolerance could fail on the rounding alone.
constexpr double EPS = 1e-6;

// A row names every era in which the point has the same height. A place whose ground changes
// between eras takes one row for each height, as the village stream does: -1.15 in eras 0 and 1,
// then 0.0 in eras 2 and 3.
struct HeightRow {
    std::string name;
    std::vector<int> eras;
    double x = 0.0;
    double z = 0.0;
    double height = 0.0;
    bool online = false;
};

// The test framework prints a parameter through this operator, so a failing case shows the row's
// name instead of a dump of its bytes.
std::ostream& operator<<(std::ostream& out, const HeightRow& row) {
    return out << row.name;
}

// Points where only the map's own terms act, with heights worked out from the formulas. The other
// subsystems' terms are still identities; rows near their sites (cave mountains, harbour, landmarks,
// expedition sites, the ancient districts of era 3) are checked again when those rules arrive.
const std::vector<HeightRow> HEIGHTS = {
    {.name = "the centre square is flat", .eras = {0, 1, 2, 3}, .x = 0, .z = 0, .height = 0.0},
    {.name = "a camp is flat", .eras = {0, 1, 2, 3}, .x = -59, .z = -53, .height = 0.0},
    {.name = "the river bed on its centre line", .eras = {0, 1, 2, 3}, .x = 111, .z = 0, .height = -1.1},
    {.name = "an outpost stands at 4 m", .eras = {0, 1, 2, 3}, .x = 127, .z = 128, .height = 4.0},
    {.name = "a frontier home stands at 6 m", .eras = {0, 1, 2, 3}, .x = 199, .z = 196, .height = 6.0},
    {.name = "a build pad stands at 6 m", .eras = {0, 1, 2, 3}, .x = 0, .z = 244, .height = 6.0},
    {.name = "the monument terrace stands at 6 m", .eras = {0, 1, 2, 3}, .x = 228, .z = -28, .height = 6.0},
    {.name = "the plunge pool's floor", .eras = {0, 1, 2, 3}, .x = -114, .z = 21, .height = -1.25},
    {.name = "a lake floor lies 1.65 m below its water", .eras = {0, 1, 2, 3}, .x = 187, .z = 33, .height = 0.65},
    {.name = "another lake's floor", .eras = {0, 1, 2, 3}, .x = 40, .z = 203, .height = 0.85},
    {.name = "the village stream's bed", .eras = {0, 1}, .x = 0, .z = -18, .height = -1.15},
    {.name = "no village stream after era 1", .eras = {2, 3}, .x = 0, .z = -18, .height = 0.0},
    {.name = "the crater floor", .eras = {0, 1, 2, 3}, .x = 145, .z = 94, .height = 17.5},
    {.name = "the solo lane south of the frontier home", .eras = {0}, .x = 208, .z = -130, .height = 3.499661},
    {.name = "the ramp online", .eras = {0}, .x = 208, .z = -130, .height = 21.411419, .online = true},
    {.name = "the ramp of the later eras", .eras = {1, 2, 3}, .x = 208, .z = -130, .height = 21.411419},
    {.name = "the ramp online in a later era", .eras = {2}, .x = 208, .z = -130, .height = 21.411419, .online = true},
    {.name = "rolling ground beside the arena", .eras = {0, 1, 2, 3}, .x = 60, .z = 20, .height = 1.031309},
    {.name = "the northern edge rises", .eras = {0, 1, 2, 3}, .x = 0, .z = -300, .height = 27.163248},
    {.name = "the outer hills", .eras = {0, 1, 2, 3}, .x = -200, .z = 100, .height = 13.051667},
    {.name = "a bridge bank", .eras = {0, 1, 2, 3}, .x = 100, .z = -82, .height = 2.646418},
    {.name = "the southern sea", .eras = {4}, .x = 200, .z = 400, .height = -6.0},
    {.name = "the sea's western corner", .eras = {4}, .x = 135, .z = 530, .height = -6.0},
    {.name = "the sea's eastern side", .eras = {4}, .x = 315, .z = 314.5, .height = -6.0},
};

class HeightTable : public ::testing::TestWithParam<HeightRow> {};

TEST_P(HeightTable, HeightAtThePoint) {
    const HeightRow& row = GetParam();
    for (const int era : row.eras) {
        // The state is built anew for each era, so no cached height or structure is carried from
        // one era into the next.
        QNTerrainState state(era, row.online);
        EXPECT_NEAR(T::height_at(state, row.x, row.z), row.height, EPS) << "era " << era;
    }
}

INSTANTIATE_TEST_SUITE_P(Terrain, HeightTable, ::testing::ValuesIn(HEIGHTS));

TEST(Terrain, ThePresentAndIndustrialErasAreTheirOwnRulesOutsideTheSea) {
    // Apart from the first and the last two, these points stand just outside the sea's four sides.
    // With the sea rows of the height table they pin its limits: on the west x = 134 is land and x
    // = 135 is sea, on the east 315 is sea and 316 is land, on the north z = 314 is land and 314.5
    // is sea, and on the south 530 is sea and 531 is land.
    const std::vector<std::pair<double, double>> land = {{200, 300}, {200, 314}, {134, 400}, {316, 400},
                                                         {200, 531}, {0, 0},     {-250, 200}};
    for (const auto& [x, z] : land) {
        QNTerrainState present(4, false);
        EXPECT_DOUBLE_EQ(T::height_at(present, x, z), terrain_terms::present(x, z)) << x << ", " << z;
        QNTerrainState industrial(5, false);
        EXPECT_DOUBLE_EQ(T::height_at(industrial, x, z), terrain_terms::industrial(x, z)) << x << ", " << z;
    }
    QNTerrainState present(4, false);
    EXPECT_DOUBLE_EQ(T::surface_height(present, 200, 400), -6.0);
    // This point falls between lattice points, but the corners around it all lie at -6, so the
    // interpolated plane must give -6 as well.
    EXPECT_DOUBLE_EQ(T::surface_height(present, 201.3, 352.7), -6.0);
    QNTerrainState industrial(5, false);
    // The same point that is sea in era 4 keeps the industrial ground in era 5, so the basin must
    // not be carved there.
    EXPECT_DOUBLE_EQ(T::height_at(industrial, 200, 400), terrain_terms::industrial(200, 400));
}

TEST(Terrain, SmoothStepAndInterpolation) {
    EXPECT_DOUBLE_EQ(T::S(0, 10, -1), 0.0);
    EXPECT_DOUBLE_EQ(T::S(0, 10, 5), 0.5);
    // The curve is t * t * (3 - 2t) with t held between 0 and 1. Here t = 0.25, which gives 0.0625
    // * 2.5 = 0.15625.
    EXPECT_DOUBLE_EQ(T::S(0, 10, 2.5), 0.15625);
    EXPECT_DOUBLE_EQ(T::S(0, 10, 11), 1.0);
    // Reversed bounds: 0 south of -100, 1 north of -145.
    EXPECT_DOUBLE_EQ(T::S(-100, -145, -90), 0.0);
    EXPECT_DOUBLE_EQ(T::S(-100, -145, -150), 1.0);
    // Unlike S, the interpolation does not clamp its weight: 2 + (4 - 2) * 1.5 = 5 goes past the
    // upper end.
    EXPECT_DOUBLE_EQ(T::L(2, 4, 1.5), 5.0);
    EXPECT_DOUBLE_EQ(T::river_x(0), 111.0);
    // A quarter of the river's wave, where the sine is 1 and the centre line is at its farthest
    // east: 111 + 9 = 120.
    EXPECT_NEAR(T::river_x(M_PI / 2 / 0.034), 120.0, 1e-9);
}

// A sweep of the map in every era, on and between the lattice points.
std::vector<std::pair<double, double>> lattice_sweep() {
    // The steps of 27 and 33 and both starting values are multiples of 3, so each point returned
    // is itself a lattice point; a test that needs a place between them adds its own offset.
    // Changing a step to something not divisible by 3 would break the tests that take these points
    // as cell corners. The sweep has 26 * 21 = 546 points.
    std::vector<std::pair<double, double>> points;
    for (int x = -342; x <= 342; x += 27) {
        for (int z = -330; z <= 330; z += 33) {
            points.emplace_back(x, z);
        }
    }
    return points;
}

TEST(Terrain, TheSurfaceMeetsTheHeightFunctionAtLatticePoints) {
    for (int era = 0; era <= 5; ++era) {
        QNTerrainState state(era, false);
        for (const auto& [x, z] : lattice_sweep()) {
            EXPECT_NEAR(T::surface_height(state, x, z), T::height_at(state, x, z), 1e-9)
                << "era " << era << " at " << x << ", " << z;
        }
    }
}

TEST(Terrain, TheSurfaceIsPlanarOverEachTriangleAndSplitAlongTheRisingDiagonal) {
    QNTerrainState state(0, false);
    size_t differing = 0;
    for (const auto& [x, z] : lattice_sweep()) {
        // The four corners of one 3 m cell: a at its origin, b one step along x, c one step along
        // z, d opposite a. The cell is cut from b to c, so one triangle is a, b, c and the other
        // is d, c, b.
        const double a = T::lattice_height(state, x, z);
        const double b = T::lattice_height(state, x + 3, z);
        const double c = T::lattice_height(state, x, z + 3);
        const double d = T::lattice_height(state, x + 3, z + 3);
        for (const double u : {0.0, 0.25, 0.5, 0.9, 1.0}) {
            // On the diagonal from (x + 3, z) to (x, z + 3) both triangles give the line from b to c.
            const double on_diagonal = T::surface_height(state, x + 3 * u, z + 3 * (1 - u));
            EXPECT_NEAR(on_diagonal, b * u + c * (1 - u), 1e-9) << x << ", " << z << " u " << u;
            // A step of 1e-7 on both axes leaves the diagonal towards d. The wider tolerance of
            // 1e-5 allows for the slope over that step, while a gap between neighbouring triangles
            // would still fail.
            EXPECT_NEAR(T::surface_height(state, x + 3 * u + 1e-7, z + 3 * (1 - u) + 1e-7), on_diagonal, 1e-5);
        }
        // This point is 1/3 of the way along x and 1/6 along z. The sum is below 1, so it lies in
        // the triangle of a, and the height is a plus those shares of the rises to b and c.
        EXPECT_NEAR(T::surface_height(state, x + 1, z + 0.5), a + (b - a) / 3 + (c - a) / 6, 1e-9);
        // Here the shares are 5/6 and 2/3, whose sum is above 1, so the plane is measured back
        // from d: 1/6 of the way towards c and 1/3 towards b.
        EXPECT_NEAR(T::surface_height(state, x + 2.5, z + 2), d + (c - d) / 6 + (b - d) / 3, 1e-9);
        // Counted rather than required at each point, because on level ground the flat triangle
        // and the smooth function agree.
        differing +=
            std::abs(T::surface_height(state, x + 1.2, z + 1.7) - T::height_at(state, x + 1.2, z + 1.7)) > 1e-4;
    }
    // Between the lattice points the walkable surface is not the smooth function.
    EXPECT_GT(differing, lattice_sweep().size() / 2);
}

TEST(Terrain, LatticeHeightsComeFromTheCacheUnderTheRoundedPoint) {
    QNTerrainState state(0, false);
    const double fresh = T::lattice_height(state, 60, 21);
    EXPECT_NEAR(fresh, T::height_at(state, 60, 21), 1e-12);
    EXPECT_EQ(state.lattice_cache.size(), 1u);
    // Coordinates are rounded to the nearest multiple of 3: 60.2 goes to 60 and 20.6 to 21. The
    // query therefore finds the entry made above, and the cache does not grow.
    EXPECT_DOUBLE_EQ(T::lattice_height(state, 60.2, 20.6), fresh);
    EXPECT_EQ(state.lattice_cache.size(), 1u);
    // Surface queries read the cache: a value planted under a lattice point is what they answer there.
    state.lattice_cache.clear();
    T::lattice_height(state, -3, -3);
    // The cache was just cleared and holds one entry, so begin() is the entry for (-3, -3). An
    // answer of 42 can come only from the cache, not from the height function.
    state.lattice_cache.begin()->second = 42.0;
    EXPECT_DOUBLE_EQ(T::surface_height(state, -3, -3), 42.0);
    EXPECT_DOUBLE_EQ(T::lattice_height(state, -3, -3), 42.0);
}

TEST(Terrain, PointsNoKeyCanNameLeaveTheCacheAlone) {
    QNTerrainState state(0, false);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In lattice steps this is 4294967296 + 116, and 348 / 3 is also 116. A key cut to 32 bits
    // would therefore store this far point's height under x = 348. The sum is exact in a double,
    // so the clash is not lost to rounding.
    const double far = 3.0 * 4294967296.0 + 348.0; // its low 32 bits are those of x = 348
    T::surface_height(state, nan, 21);
    T::surface_height(state, nan, nan);
    T::surface_height(state, far, 21);
    EXPECT_TRUE(state.lattice_cache.empty());
    // These two points would give wrong heights if a point that is not a number had been stored
    // under index 0, or the far one under its low bits.
    EXPECT_NEAR(T::lattice_height(state, 0, 21), T::height_at(state, 0, 21), 1e-12);
    EXPECT_NEAR(T::lattice_height(state, 348, 21), T::height_at(state, 348, 21), 1e-12);
}

// A structure that the height function spares, 10 m east of a point (inside the 15 m), or 15.5 m (outside).
struct PreservedRow {
    std::string name;
    double x = 0.0;
    double z = 0.0;
    double bare = 0.0;      // with no structure near
    double preserved = 0.0; // with a structure within 15 m
};

std::ostream& operator<<(std::ostream& out, const PreservedRow& row) {
    return out << row.name;
}

// Only the lake basins, the village stream and the landmarks (no landmark rule yet) give way to a structure.
const std::vector<PreservedRow> PRESERVED = {
    {.name = "a lake is not carved", .x = 187, .z = 33, .bare = 0.65, .preserved = 10.081874},
    {.name = "another lake is not carved", .x = 40, .z = 203, .bare = 0.85, .preserved = 7.802907},
    {.name = "the village stream is not carved", .x = 0, .z = -18, .bare = -1.15, .preserved = 0.0},
    {.name = "the crater still applies", .x = 145, .z = 94, .bare = 17.5, .preserved = 17.5},
    {.name = "the river still applies", .x = 111, .z = 0, .bare = -1.1, .preserved = -1.1},
    {.name = "the build pad still applies", .x = 0, .z = 244, .bare = 6.0, .preserved = 6.0},
    {.name = "the bridge bank still applies", .x = 100, .z = -82, .bare = 2.646418, .preserved = 2.646418},
    {.name = "the plunge pool still applies", .x = -114, .z = 21, .bare = -1.25, .preserved = -1.25},
    {.name = "the camp still applies", .x = -59, .z = -53, .bare = 0.0, .preserved = 0.0},
};

class PreservedTable : public ::testing::TestWithParam<PreservedRow> {};

TEST_P(PreservedTable, SoloStructuresSpareOnlyTheirTerms) {
    const PreservedRow& row = GetParam();
    QNTerrainState state(0, false);
    // The list of structures is changed between calls without clearing any cache, which works
    // because height_at computes its answer each time. The second structure is placed along z
    // instead of x, so distance is tried on both axes.
    EXPECT_NEAR(T::height_at(state, row.x, row.z), row.bare, EPS);
    state.preserved_buildings = {{row.x + 10.0f, 3.0f, row.z}};
    EXPECT_NEAR(T::height_at(state, row.x, row.z), row.preserved, EPS);
    state.preserved_buildings = {{row.x, 3.0f, row.z + 15.5f}};
    EXPECT_NEAR(T::height_at(state, row.x, row.z), row.bare, EPS) << "a structure farther than 15 m";
    // Online no structure is spared, as on the server.
    QNTerrainState online(0, true);
    online.preserved_buildings = {{row.x + 10.0f, 3.0f, row.z}};
    EXPECT_NEAR(T::height_at(online, row.x, row.z), row.bare, EPS) << "online";
}

INSTANTIATE_TEST_SUITE_P(Terrain, PreservedTable, ::testing::ValuesIn(PRESERVED));

TEST(Terrain, AnotherErasGroundUsesNeitherTheLoadedCacheNorThePreservedRows) {
    QNTerrainState loaded(1, false);
    // The loaded era keeps a lake point for a structure, and its cache holds a planted height.
    loaded.preserved_buildings = {{186.0f, 0.0f, 33.0f}};
    // (186, 33) is a lattice point, so the planted 99 is the whole answer there, with no share
    // from neighbouring corners.
    T::lattice_height(loaded, 186, 33);
    loaded.lattice_cache.begin()->second = 99.0;
    EXPECT_DOUBLE_EQ(T::surface_height(loaded, 186, 33), 99.0);
    // Counted after the surface query, since that query may itself have added corners to the
    // cache.
    const size_t cached = loaded.lattice_cache.size();

    QNTerrainState fresh(0, false);
    EXPECT_DOUBLE_EQ(T::era_surface_height(loaded, 0, 186, 33), T::surface_height(fresh, 186, 33));
    EXPECT_NEAR(T::era_surface_height(loaded, 0, 186, 33), 0.65, EPS) << "the lake carved";
    EXPECT_NEAR(T::era_surface_height(loaded, 4, 200, 400), -6.0, EPS);
    // The loaded state is as it was.
    EXPECT_EQ(loaded.water_era, 1);
    EXPECT_EQ(loaded.lattice_cache.size(), cached);
    EXPECT_DOUBLE_EQ(T::surface_height(loaded, 186, 33), 99.0);
    // The same era as the loaded one is evaluated afresh too.
    EXPECT_NEAR(T::era_surface_height(loaded, 1, 186, 33), 0.65, EPS);
    // The online flag is the loaded session's: era 0's route is the ramp online.
    QNTerrainState online(2, true);
    QNTerrainState online_era0(0, true);
    QNTerrainState solo_era0(0, false);
    EXPECT_DOUBLE_EQ(T::era_surface_height(online, 0, 208, -130), T::surface_height(online_era0, 208, -130));
    EXPECT_DOUBLE_EQ(T::era_surface_height(loaded, 0, 208, -130), T::surface_height(solo_era0, 208, -130));
    // The height table has the ramp at about 21.4 and the solo lane at about 3.5, some 17.9 m
    // apart. The bound of 15 leaves room for the surface being interpolated between lattice
    // points.
    EXPECT_GT(T::era_surface_height(online, 0, 208, -130) - T::era_surface_height(loaded, 0, 208, -130), 15.0);
}

struct ClipRow {
    std::string name;
    std::vector<glm::vec3> poly;
    std::vector<glm::vec3> kept;
};

TEST(Terrain, ClipAboveKeepsThePartAtOrAboveTheHeight) {
    // The kept corners are compared by index, so their order is part of what is checked. In the
    // quad row the first edge climbs from 2 to 6 and meets height 4 halfway, at (1, 4, 0). The two
    // upper corners follow, and the closing edge meets the height at (0, 4, 1).
    const std::vector<ClipRow> rows = {
        {.name = "all above", .poly = {{0, 5, 0}, {1, 6, 0}, {0, 7, 1}}, .kept = {{0, 5, 0}, {1, 6, 0}, {0, 7, 1}}},
        {.name = "all below", .poly = {{0, 1, 0}, {1, 2, 0}, {0, 3, 1}}, .kept = {}},
        {.name = "on the height counts as above",
         .poly = {{0, 4, 0}, {1, 4, 0}, {0, 4, 1}},
         .kept = {{0, 4, 0}, {1, 4, 0}, {0, 4, 1}}},
        {.name = "one corner below gives a quad",
         .poly = {{0, 2, 0}, {2, 6, 0}, {0, 6, 2}},
         .kept = {{1, 4, 0}, {2, 6, 0}, {0, 6, 2}, {0, 4, 1}}},
        {.name = "two corners below give a triangle",
         .poly = {{0, 6, 0}, {2, 2, 0}, {0, 2, 2}},
         .kept = {{0, 6, 0}, {1, 4, 0}, {0, 4, 1}}},
    };
    for (const ClipRow& row : rows) {
        const auto kept = T::clip_above(row.poly, 4.0f);
        // The sizes must match before the loop below, which indexes both lists with one counter.
        ASSERT_EQ(kept.size(), row.kept.size()) << row.name;
        for (size_t i = 0; i < kept.size(); ++i) {
            EXPECT_NEAR(glm::distance(kept[i], row.kept[i]), 0.0f, 1e-6f) << row.name << " vertex " << i;
        }
    }
}

TEST(Terrain, ExploredMapCells) {
    // Cells are 8 m wide and numbered along x first, then z. The lower bounds belong to the map
    // and the upper ones do not: x = -340 is in column 0, while x = 340 is outside and gives -1.
    EXPECT_EQ(T::map_cell(-340, -328), 0);
    EXPECT_EQ(T::map_cell(-332.1, -328), 0);
    EXPECT_EQ(T::map_cell(-332, -328), 1);
    EXPECT_EQ(T::map_cell(-340, -320), T::MAP_W);
    EXPECT_EQ(T::map_cell(339.99, 327.99), T::MAP_W * T::MAP_H - 1);
    // (0 + 340) / 8 = 42.5 gives column 42, and (0 + 328) / 8 = 41 gives row 41.
    EXPECT_EQ(T::map_cell(0, 0), 41 * T::MAP_W + 42);
    // The point at -340.01 is the delicate one: truncating -0.01 / 8 towards zero would put it in
    // column 0 instead of outside the map.
    for (const auto& [x, z] : std::vector<std::pair<double, double>>{{340, 0}, {0, 328}, {-340.01, 0}, {0, -328.5}}) {
        EXPECT_EQ(T::map_cell(x, z), -1) << x << ", " << z;
    }
    // The centre of cell (c, r) is (8c - 336, 8r - 324), and lies in that cell.
    EXPECT_EQ(T::map_cell_center(0), glm::dvec2(-336, -324));
    EXPECT_EQ(T::map_cell_center(2 * T::MAP_W + 5), glm::dvec2(8 * 5 - 336, 8 * 2 - 324));
    // With 85 cells to a row, 84 ends the first row and 85 begins the second, where a mistake in
    // the row width would show. 6969 is the last cell, 85 * 82 - 1.
    for (const int id : {0, 84, 85, 3500, 6969}) {
        const glm::dvec2 centre = T::map_cell_center(id);
        EXPECT_EQ(T::map_cell(centre.x, centre.y), id);
    }
}

} // namespace
