// The navigation grid at the map's size: 673 × 641 cells with a few thousand scattered footprints. Routes
// near and across the map, a route to an enclosed (unreachable) goal with the components up to date and
// just after a mark, and a full clear and re-mark as after an era load.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "engine/core/random.h"
#include "engine/nav/astar_grid_2d.h"

namespace {

using engine::AStarGrid2D;
using engine::GridCell;

constexpr GridCell OFFSET{-336, -320};
constexpr GridCell SIZE{673, 641};
constexpr int FOOTPRINTS = 3000;
constexpr GridCell CORNER{-330, -310};
constexpr GridCell ENCLOSED{300, 280};

struct Footprint {
    GridCell from, to;
};

// Boxes of 3 to 7 cells a side (a small building with its margin), about 17 % of the map.
std::vector<Footprint> footprints() {
    engine::Rng rng(2026);
    std::vector<Footprint> list;
    for (int i = 0; i < FOOTPRINTS; ++i) {
        const GridCell centre{static_cast<int>(rng.range_int(-336, 336)), static_cast<int>(rng.range_int(-320, 320))};
        const int half_x = static_cast<int>(rng.range_int(1, 3));
        const int half_z = static_cast<int>(rng.range_int(1, 3));
        list.push_back({{centre.x - half_x, centre.z - half_z}, {centre.x + half_x, centre.z + half_z}});
    }
    return list;
}

void clear_around(AStarGrid2D& grid, GridCell c) {
    grid.fill_solid_region({c.x - 3, c.z - 3}, {c.x + 3, c.z + 3}, false);
}

// The footprints, the route ends kept clear, and a walled square of side 15 around the enclosed goal.
void mark(AStarGrid2D& grid, const std::vector<Footprint>& list) {
    for (const Footprint& f : list) {
        grid.fill_solid_region(f.from, f.to);
    }
    for (const GridCell c : {CORNER, GridCell{336 - 6, 320 - 10}, GridCell{0, 0}, GridCell{40, -25}}) {
        clear_around(grid, c);
    }
    grid.fill_solid_region({ENCLOSED.x - 9, ENCLOSED.z - 9}, {ENCLOSED.x + 9, ENCLOSED.z + 9}, false);
    grid.fill_solid_region({ENCLOSED.x - 7, ENCLOSED.z - 7}, {ENCLOSED.x + 7, ENCLOSED.z + 7});
    grid.fill_solid_region({ENCLOSED.x - 6, ENCLOSED.z - 6}, {ENCLOSED.x + 6, ENCLOSED.z + 6}, false);
}

AStarGrid2D& map_grid() {
    static AStarGrid2D grid = [] {
        AStarGrid2D g;
        if (!g.set_region(OFFSET, SIZE).empty()) {
            std::abort();
        }
        mark(g, footprints());
        return g;
    }();
    return grid;
}

void route(benchmark::State& state, GridCell from, GridCell to, bool expect_reached, bool mark_first) {
    AStarGrid2D& grid = map_grid();
    const std::vector<GridCell> check = grid.get_id_path(from, to);
    if (check.empty() || (check.back() == to) != expect_reached) {
        state.SkipWithError("the route does not end where the benchmark expects");
        return;
    }
    bool toggle = false;
    for (auto _ : state) {
        if (mark_first) {
            toggle = !toggle; // a cell far from the route, so that only the components are redone
            grid.set_point_solid(-300, 300, toggle);
        }
        benchmark::DoNotOptimize(grid.get_id_path(from, to));
    }
    grid.set_point_solid(-300, 300, false);
    state.counters["cells"] = static_cast<double>(check.size());
}

void BM_NavRouteTypical(benchmark::State& state) {
    route(state, {0, 0}, {40, -25}, true, false);
}
BENCHMARK(BM_NavRouteTypical)->Unit(benchmark::kMillisecond);

void BM_NavRouteAcrossMap(benchmark::State& state) {
    route(state, CORNER, {336 - 6, 320 - 10}, true, false);
}
BENCHMARK(BM_NavRouteAcrossMap)->Unit(benchmark::kMillisecond);

void BM_NavRouteEnclosed(benchmark::State& state) {
    route(state, CORNER, ENCLOSED, false, false);
}
BENCHMARK(BM_NavRouteEnclosed)->Unit(benchmark::kMillisecond);

void BM_NavRouteEnclosedAfterMark(benchmark::State& state) {
    route(state, CORNER, ENCLOSED, false, true);
}
BENCHMARK(BM_NavRouteEnclosedAfterMark)->Unit(benchmark::kMillisecond);

void BM_NavClearAndRemark(benchmark::State& state) {
    const std::vector<Footprint> list = footprints();
    AStarGrid2D grid;
    if (!grid.set_region(OFFSET, SIZE).empty()) {
        std::abort();
    }
    for (auto _ : state) {
        grid.clear_solid();
        mark(grid, list);
        benchmark::DoNotOptimize(grid.is_point_solid(0, 0));
    }
}
BENCHMARK(BM_NavClearAndRemark)->Unit(benchmark::kMillisecond);

} // namespace
