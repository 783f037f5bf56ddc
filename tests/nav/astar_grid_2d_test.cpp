// AStarGrid2D: paths on drawn grids, the corner rule, unreachable goals, the unprepared grid, marks at and
// beyond the region's edge, clearing and marking again, and paths checked against a plain Dijkstra search.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <optional>
#include <queue>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/nav/astar_grid_2d.h"

namespace engine {
void PrintTo(const GridCell& c, std::ostream* os) {
    *os << "(" << c.x << "," << c.z << ")";
}
} // namespace engine

using namespace engine;

namespace {

const double SQRT2 = std::sqrt(2.0);
constexpr double TOLERANCE = 1e-9;

double step_length(GridCell a, GridCell b) {
    return std::hypot(double(b.x - a.x), double(b.z - a.z));
}

double path_length(const std::vector<GridCell>& path) {
    double length = 0.0;
    for (size_t i = 1; i < path.size(); ++i) {
        length += step_length(path[i - 1], path[i]);
    }
    return length;
}

// One of the eight moves onto a free cell; a diagonal only with both cells beside it free.
bool legal_move(const AStarGrid2D& grid, GridCell a, GridCell b) {
    const int dx = b.x - a.x;
    const int dz = b.z - a.z;
    if (std::abs(dx) > 1 || std::abs(dz) > 1 || (dx == 0 && dz == 0) || !grid.is_in_bounds(b.x, b.z) ||
        grid.is_point_solid(b.x, b.z)) {
        return false;
    }
    return dx == 0 || dz == 0 || (!grid.is_point_solid(a.x + dx, a.z) && !grid.is_point_solid(a.x, a.z + dz));
}

std::string describe(const std::vector<GridCell>& path) {
    std::string text;
    for (const GridCell& c : path) {
        text += "(" + std::to_string(c.x) + "," + std::to_string(c.z) + ")";
    }
    return text.empty() ? "(no path)" : text;
}

// Checks that the path starts at `start`, ends at `end`, moves legally and has the given length.
void expect_path(const AStarGrid2D& grid, const std::vector<GridCell>& path, GridCell start, GridCell end,
                 double length) {
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), start) << describe(path);
    EXPECT_EQ(path.back(), end) << describe(path);
    for (size_t i = 1; i < path.size(); ++i) {
        EXPECT_TRUE(legal_move(grid, path[i - 1], path[i])) << "step " << i << " of " << describe(path);
    }
    EXPECT_NEAR(path_length(path), length, TOLERANCE) << describe(path);
}

// A grid drawn row by row (z grows downwards, x to the right), placed at `offset`:
//   '.' free, '#' solid, 'S' the start, 'E' the goal, 'R' the cell the path must end at when the goal cannot
//   be reached, 's' and 'e' a start and a goal on solid cells.
struct DrawnGrid {
    AStarGrid2D grid;
    GridCell start, goal;
    std::optional<GridCell> reached;

    DrawnGrid(const std::vector<std::string>& rows, GridCell offset) {
        EXPECT_EQ(grid.set_region(offset, {static_cast<int>(rows[0].size()), static_cast<int>(rows.size())}), "");
        for (int z = 0; z < static_cast<int>(rows.size()); ++z) {
            for (int x = 0; x < static_cast<int>(rows[z].size()); ++x) {
                const char c = rows[z][x];
                const GridCell cell{offset.x + x, offset.z + z};
                grid.set_point_solid(cell.x, cell.z, c == '#' || c == 's' || c == 'e');
                if (c == 'S' || c == 's') {
                    start = cell;
                } else if (c == 'E' || c == 'e') {
                    goal = cell;
                } else if (c == 'R') {
                    reached = cell;
                }
            }
        }
    }
};

struct PathCase {
    std::string name;
    std::vector<std::string> rows;
    // Of the expected path; 0 for a path that is the start alone, negative for no path.
    double length = 0.0;
    GridCell offset{0, 0};
};

void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class DrawnPath : public testing::TestWithParam<PathCase> {};

TEST_P(DrawnPath, FollowsTheMoveRulesToTheRightCell) {
    const PathCase& c = GetParam();
    DrawnGrid drawn(c.rows, c.offset);
    const std::vector<GridCell> path = drawn.grid.get_id_path(drawn.start, drawn.goal);
    if (c.length < 0) {
        EXPECT_TRUE(path.empty()) << describe(path);
        return;
    }
    const GridCell end = c.length == 0.0 ? drawn.start : drawn.reached.value_or(drawn.goal);
    expect_path(drawn.grid, path, drawn.start, end, c.length);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, DrawnPath,
    testing::Values(
        PathCase{.name = "straight_line", .rows = {"S....E"}, .length = 5},
        PathCase{.name = "diagonals_then_straight", .rows = {"S....", ".....", "....E"}, .length = 2 + 2 * SQRT2},
        PathCase{.name = "at_negative_coordinates",
                 .rows = {"S....", ".....", "....E"},
                 .length = 2 + 2 * SQRT2,
                 .offset = {-7, -3}},
        // The gap can only be entered straight: its diagonal approaches pass a wall end.
        PathCase{
            .name = "wall_with_a_gap", .rows = {"S..#...", "...#...", ".......", "...#..E"}, .length = 3 + 3 * SQRT2},
        PathCase{.name = "no_squeeze_between_two_corners", .rows = {"S#", "#E"}, .length = 0},
        PathCase{.name = "one_solid_corner_refuses_the_diagonal", .rows = {"S#", ".E"}, .length = 2},
        // (1,0) and (0,1) are equally near the goal: the smaller z wins.
        PathCase{.name = "diagonal_gaps_closed_nearest_by_z", .rows = {"SR#", ".#.", "#.E"}, .length = 1},
        // (3,3) and (7,3) are equally near: the smaller x wins.
        PathCase{.name = "enclosed_goal_nearest_by_x",
                 .rows = {"S.......", "....###.", "....###.", "...R#E#.", "....###."},
                 .length = 3 * SQRT2},
        PathCase{.name = "enclosed_goal_at_an_offset",
                 .rows = {"S.......", "....###.", "....###.", "...R#E#.", "....###."},
                 .length = 3 * SQRT2,
                 .offset = {-4, 10}},
        // The goal's only way in is a diagonal past two solid cells.
        PathCase{.name = "goal_behind_a_corner", .rows = {"S.....", "....R#", "....#E"}, .length = 3 + SQRT2},
        PathCase{.name = "start_solid", .rows = {"s...E"}, .length = -1},
        PathCase{.name = "goal_solid", .rows = {"S...e"}, .length = -1},
        PathCase{.name = "enclosed_start_stays", .rows = {".#...", "#S#.E", ".#..."}, .length = 0}),
    [](const auto& info) { return info.param.name; });

TEST(AStarGrid2D, PathToItsOwnStartIsThatCell) {
    AStarGrid2D grid;
    ASSERT_EQ(grid.set_region({0, 0}, {3, 3}), "");
    EXPECT_EQ(grid.get_id_path({1, 2}, {1, 2}), (std::vector<GridCell>{{1, 2}}));
}

TEST(AStarGrid2D, EndsOutsideTheRegionGiveNoPath) {
    AStarGrid2D grid;
    ASSERT_EQ(grid.set_region({-2, -2}, {5, 5}), "");
    EXPECT_TRUE(grid.get_id_path({-3, 0}, {0, 0}).empty());
    EXPECT_TRUE(grid.get_id_path({0, 0}, {0, 3}).empty());
    EXPECT_TRUE(grid.get_id_path({INT_MIN, INT_MAX}, {0, 0}).empty());
    EXPECT_EQ(grid.get_id_path({-2, -2}, {2, 2}).size(), 5u);
}

// Special maps never prepare their grid: nothing marks it, nothing reads solid, nothing has a path.
TEST(AStarGrid2D, UnpreparedGridHasNoCells) {
    AStarGrid2D fresh;
    AStarGrid2D reset;
    ASSERT_EQ(reset.set_region({0, 0}, {4, 4}), "");
    reset.fill_solid_region({0, 0}, {3, 3});
    reset.reset();
    for (AStarGrid2D* grid : {&fresh, &reset}) {
        EXPECT_FALSE(grid->is_prepared());
        grid->set_point_solid(0, 0);
        grid->fill_solid_region({-10, -10}, {10, 10});
        grid->clear_solid();
        EXPECT_FALSE(grid->is_in_bounds(0, 0));
        EXPECT_FALSE(grid->is_point_solid(0, 0));
        EXPECT_FALSE(grid->is_point_solid(1, 1));
        EXPECT_TRUE(grid->get_id_path({0, 0}, {0, 0}).empty());
        EXPECT_TRUE(grid->get_id_path({0, 0}, {3, 3}).empty());
    }
    // Preparing it again starts from free cells.
    ASSERT_EQ(reset.set_region({0, 0}, {4, 4}), "");
    EXPECT_FALSE(reset.is_point_solid(2, 2));
    EXPECT_EQ(reset.get_id_path({0, 0}, {3, 3}).size(), 4u);
}

TEST(AStarGrid2D, RefusesRegionsOutOfRange) {
    struct Row {
        std::string name;
        GridCell offset, size;
    };
    const Row rows[] = {
        {.name = "empty", .offset = {0, 0}, .size = {0, 5}},
        {.name = "negative", .offset = {0, 0}, .size = {5, -1}},
        {.name = "too wide", .offset = {0, 0}, .size = {AStarGrid2D::MAX_SIDE + 1, 1}},
        {.name = "too far", .offset = {0, -AStarGrid2D::MAX_COORDINATE - 1}, .size = {1, 1}},
        {.name = "INT_MIN", .offset = {INT_MIN, 0}, .size = {1, 1}},
    };
    for (const Row& row : rows) {
        AStarGrid2D grid;
        ASSERT_EQ(grid.set_region({0, 0}, {2, 2}), "");
        EXPECT_NE(grid.set_region(row.offset, row.size), "") << row.name;
        EXPECT_FALSE(grid.is_prepared()) << row.name;
        EXPECT_FALSE(grid.is_in_bounds(0, 0)) << row.name;
    }
}

std::vector<GridCell> solid_cells(const AStarGrid2D& grid, int reach) {
    std::vector<GridCell> cells;
    for (int z = -reach; z <= reach; ++z) {
        for (int x = -reach; x <= reach; ++x) {
            if (grid.is_point_solid(x, z)) {
                cells.push_back({x, z});
            }
        }
    }
    return cells;
}

TEST(AStarGrid2D, MarksBeyondTheRegionAreIgnored) {
    AStarGrid2D grid; // x −2 … 2, z −1 … 1
    ASSERT_EQ(grid.set_region({-2, -1}, {5, 3}), "");
    EXPECT_TRUE(grid.is_in_bounds(-2, -1));
    EXPECT_TRUE(grid.is_in_bounds(2, 1));
    EXPECT_FALSE(grid.is_in_bounds(3, 0));
    EXPECT_FALSE(grid.is_in_bounds(0, -2));

    grid.fill_solid_region({-9, -5}, {-1, 0});
    EXPECT_EQ(solid_cells(grid, 6), (std::vector<GridCell>{{-2, -1}, {-1, -1}, {-2, 0}, {-1, 0}}));
    grid.set_point_solid(3, 0);
    grid.set_point_solid(0, 2);
    grid.set_point_solid(INT_MIN, INT_MAX);
    grid.fill_solid_region({3, -5}, {9, 5});
    grid.fill_solid_region({1, 1}, {0, 1}); // empty: to.x < from.x
    EXPECT_EQ(solid_cells(grid, 6).size(), 4u);

    grid.fill_solid_region({INT_MIN, INT_MIN}, {INT_MAX, INT_MAX});
    EXPECT_EQ(solid_cells(grid, 6).size(), 15u);
    grid.set_point_solid(0, 0, false);
    grid.fill_solid_region({2, -9}, {9, 9}, false);
    EXPECT_FALSE(grid.is_point_solid(0, 0));
    EXPECT_FALSE(grid.is_point_solid(2, 1));
    EXPECT_EQ(solid_cells(grid, 6).size(), 11u);
}

// The components behind unreachable goals follow every change, freeing cells as well as marking them.
TEST(AStarGrid2D, ClearAndMarkAgain) {
    AStarGrid2D grid;
    ASSERT_EQ(grid.set_region({0, 0}, {9, 3}), "");
    const GridCell start{0, 1};
    const GridCell goal{6, 1};
    const auto ring = [&] { // across the whole depth, so the column beyond it is cut off too
        grid.fill_solid_region({5, 0}, {7, 2});
        grid.set_point_solid(6, 1, false);
    };
    expect_path(grid, grid.get_id_path(start, goal), start, goal, 6);

    ring();
    expect_path(grid, grid.get_id_path(start, goal), start, {4, 1}, 4);

    grid.set_point_solid(5, 1, false); // a door in the ring
    expect_path(grid, grid.get_id_path(start, goal), start, goal, 6);

    grid.set_point_solid(5, 1); // closed again
    expect_path(grid, grid.get_id_path(start, goal), start, {4, 1}, 4);

    grid.clear_solid();
    EXPECT_TRUE(solid_cells(grid, 10).empty());
    expect_path(grid, grid.get_id_path(start, goal), start, goal, 6);

    ring();
    expect_path(grid, grid.get_id_path(start, goal), start, {4, 1}, 4);
}

// The game's map: 673 × 641 cells around the origin.
TEST(AStarGrid2D, WholeMapCornerToCornerAndAnEnclosedGoal) {
    AStarGrid2D grid;
    ASSERT_EQ(grid.set_region({-336, -320}, {673, 641}), "");
    EXPECT_TRUE(grid.is_in_bounds(-336, -320));
    EXPECT_TRUE(grid.is_in_bounds(336, 320));
    EXPECT_FALSE(grid.is_in_bounds(337, 0));
    EXPECT_FALSE(grid.is_in_bounds(0, -321));

    const std::vector<GridCell> across = grid.get_id_path({-336, -320}, {336, 320});
    expect_path(grid, across, {-336, -320}, {336, 320}, 32 + 640 * SQRT2);
    EXPECT_EQ(across.size(), 673u);

    // A solid square of side 21 around the goal, which itself stays free: of the four nearest cells
    // outside, 11 away, the one with the smallest z.
    grid.fill_solid_region({290, 270}, {310, 290});
    grid.set_point_solid(300, 280, false);
    expect_path(grid, grid.get_id_path({-336, -320}, {300, 280}), {-336, -320}, {300, 269}, 47 + 589 * SQRT2);
}

// Every machine must pick the same one of several equally short paths, so the choice is pinned: around a
// wall the side of smaller z, and on open ground these particular cells (which also depend on the order in
// which cells opened at the same estimate leave the open list).
TEST(AStarGrid2D, AmongEqualPathsTheChoiceIsFixed) {
    AStarGrid2D walled;
    ASSERT_EQ(walled.set_region({0, 0}, {9, 5}), "");
    walled.fill_solid_region({4, 1}, {4, 3});
    EXPECT_EQ(walled.get_id_path({0, 2}, {8, 2}),
              (std::vector<GridCell>{{0, 2}, {1, 2}, {2, 1}, {3, 0}, {4, 0}, {5, 0}, {6, 1}, {7, 2}, {8, 2}}));
    AStarGrid2D open;
    ASSERT_EQ(open.set_region({0, 0}, {7, 4}), "");
    EXPECT_EQ(open.get_id_path({0, 0}, {6, 3}),
              (std::vector<GridCell>{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 3}}));
    AStarGrid2D wide;
    ASSERT_EQ(wide.set_region({0, 0}, {12, 7}), "");
    EXPECT_EQ(wide.get_id_path({0, 6}, {9, 3}),
              (std::vector<GridCell>{{0, 6}, {1, 6}, {2, 6}, {3, 6}, {4, 5}, {5, 4}, {6, 3}, {7, 3}, {8, 3}, {9, 3}}));
}

// One grid filled from a seed.
void scatter(AStarGrid2D& grid, uint64_t seed, GridCell size, int percent_solid) {
    Rng rng(seed);
    ASSERT_EQ(grid.set_region({-3, 5}, size), "");
    for (int z = 0; z < size.z; ++z) {
        for (int x = 0; x < size.x; ++x) {
            grid.set_point_solid(x - 3, z + 5, rng.range_int(0, 99) < percent_solid);
        }
    }
}

TEST(AStarGrid2D, SameGridSameQuerySamePath) {
    AStarGrid2D a;
    AStarGrid2D b;
    scatter(a, 7, {60, 40}, 25);
    scatter(b, 7, {60, 40}, 25);
    a.set_point_solid(-3, 5, false);
    b.set_point_solid(-3, 5, false);
    Rng rng(99);
    for (int i = 0; i < 50; ++i) {
        const GridCell to{static_cast<int>(rng.range_int(-3, 56)), static_cast<int>(rng.range_int(5, 44))};
        const std::vector<GridCell> first = a.get_id_path({-3, 5}, to);
        EXPECT_EQ(a.get_id_path({-3, 5}, to), first);
        EXPECT_EQ(b.get_id_path({-3, 5}, to), first);
    }
}

// Dijkstra over the eight moves with the corner rule, written out plainly: the distance of every cell from
// the start (infinite where unreachable).
std::vector<double> distances(const AStarGrid2D& grid, GridCell start) {
    const GridCell offset = grid.region_offset();
    const GridCell size = grid.region_size();
    const auto index = [&](GridCell c) { return static_cast<size_t>((c.z - offset.z) * size.x + (c.x - offset.x)); };
    std::vector<double> dist(static_cast<size_t>(size.x * size.z), INFINITY);
    using Item = std::pair<double, size_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    dist[index(start)] = 0;
    queue.push({0.0, index(start)});
    while (!queue.empty()) {
        const auto [d, at] = queue.top();
        queue.pop();
        if (d > dist[at]) {
            continue;
        }
        const GridCell cell{offset.x + static_cast<int>(at) % size.x, offset.z + static_cast<int>(at) / size.x};
        for (int dz = -1; dz <= 1; ++dz) {
            for (int dx = -1; dx <= 1; ++dx) {
                const GridCell next{cell.x + dx, cell.z + dz};
                if (legal_move(grid, cell, next) && d + step_length(cell, next) < dist[index(next)]) {
                    dist[index(next)] = d + step_length(cell, next);
                    queue.push({dist[index(next)], index(next)});
                }
            }
        }
    }
    return dist;
}

// Random grids against the plain search: the path ends where the 8-way moves can get nearest to the goal
// (which also shows that components over orthogonal neighbours decide reachability exactly), and it is as
// short as the plain search's. Large grids give long paths whose alternatives differ by tiny amounts (as
// 577 and 408√2 do), which only an exact order of the open cells tells apart.
void expect_plain_search_answers(GridCell size, uint64_t first_seed, uint64_t seeds) {
    for (uint64_t seed = first_seed; seed < first_seed + seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        AStarGrid2D grid;
        scatter(grid, seed, size, 20 + static_cast<int>(seed % 4) * 10);
        Rng rng(seed + 1000);
        const auto any_cell = [&] {
            return GridCell{static_cast<int>(rng.range_int(-3, size.x - 4)),
                            static_cast<int>(rng.range_int(5, size.z + 4))};
        };
        const GridCell start = any_cell();
        const GridCell goal = any_cell();
        const std::vector<GridCell> path = grid.get_id_path(start, goal);
        if (grid.is_point_solid(start.x, start.z) || grid.is_point_solid(goal.x, goal.z)) {
            EXPECT_TRUE(path.empty());
            continue;
        }
        const std::vector<double> dist = distances(grid, start);
        const auto dist_at = [&](GridCell c) { return dist[static_cast<size_t>((c.z - 5) * size.x + c.x + 3)]; };
        std::optional<GridCell> nearest;
        long best = LONG_MAX;
        for (int z = 5; z < 5 + size.z; ++z) { // z, then x: the tie-break's order
            for (int x = -3; x < -3 + size.x; ++x) {
                const long d2 = long(x - goal.x) * (x - goal.x) + long(z - goal.z) * (z - goal.z);
                if (std::isfinite(dist_at({x, z})) && d2 < best) {
                    best = d2;
                    nearest = GridCell{x, z};
                }
            }
        }
        ASSERT_TRUE(nearest.has_value());
        expect_path(grid, path, start, *nearest, dist_at(*nearest));
    }
}

TEST(AStarGrid2D, MatchesAPlainSearchOnSmallRandomGrids) {
    expect_plain_search_answers({11, 8}, 1, 400);
}

TEST(AStarGrid2D, MatchesAPlainSearchOnLargeRandomGrids) {
    expect_plain_search_answers({400, 300}, 1, 16);
}

} // namespace
