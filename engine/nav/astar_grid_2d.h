// AStarGrid2D: a rectangle of integer cells, each solid or free, and shortest 8-way paths across it.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A cell of the grid: cell (x, z) stands for the unit square centred on the point (x, z).
struct GridCell {
    int x = 0;
    int z = 0;
    friend bool operator==(const GridCell&, const GridCell&) = default;
    friend auto operator<=>(const GridCell&, const GridCell&) = default;
};

// Moves go to the eight neighbours; a diagonal move only when neither of the two cells beside it is solid.
// A step costs the distance between the cell centres (1 or √2) and the estimate is the straight-line
// distance to the goal.
//
// An unprepared grid (never given a region, or reset) has no cells: marking does nothing, every cell reads
// as free and no path exists. A prepared grid starts with every cell free; marks outside the region are
// ignored.
//
// Paths are deterministic: the same cells and the same query give the same path. A query uses scratch space
// kept in the grid, so one grid serves one thread at a time.
class AStarGrid2D {
public:
    // Sides are bounded so that cell counts and coordinates stay far from integer overflow.
    static constexpr int MAX_SIDE = 1 << 14;
    static constexpr int MAX_COORDINATE = 1 << 28;

    AStarGrid2D() = default;

    // Prepares the cells offset.x .. offset.x + size.x − 1 by offset.z .. offset.z + size.z − 1, all free.
    // A size below 1 or above MAX_SIDE, or an offset beyond ±MAX_COORDINATE, is refused with a text and
    // leaves the grid unprepared; "" on success.
    std::string set_region(GridCell offset, GridCell size);
    // Back to unprepared.
    void reset();
    bool is_prepared() const { return width_ > 0; }
    GridCell region_offset() const { return offset_; }
    GridCell region_size() const { return {width_, depth_}; }

    bool is_in_bounds(int x, int z) const;
    // False outside the region and on an unprepared grid.
    bool is_point_solid(int x, int z) const;
    void set_point_solid(int x, int z, bool solid = true);
    // Every cell from `from` to `to`, both included, clipped to the region; nothing when to.x < from.x or
    // to.z < from.z.
    void fill_solid_region(GridCell from, GridCell to, bool solid = true);
    // Every cell of the region free again (the region stays).
    void clear_solid();

    // The cells of a shortest path from `from` to `to`, both ends included ({from} when they are the same).
    // Empty on an unprepared grid, when either end lies outside the region, and when either end is solid.
    // When `to` cannot be reached, the path leads to the reachable cell nearest to it (straight-line
    // distance between centres; of equally near cells the one with the smallest z, then the smallest x).
    std::vector<GridCell> get_id_path(GridCell from, GridCell to);

private:
    struct Box {
        int x0, z0, x1, z1; // padded indices, inclusive
    };
    struct OpenEntry {
        double f;
        float h; // orders equal estimates: the one nearer the goal first
        int32_t index;
    };

    // Cells are stored with a one-cell solid border, so neighbour lookups never leave the arrays.
    int32_t index_of(int x, int z) const { return (z - offset_.z + 1) * stride_ + (x - offset_.x + 1); }
    GridCell cell_of(int32_t index) const { return {index % stride_ - 1 + offset_.x, index / stride_ - 1 + offset_.z}; }
    bool free_at(int32_t index) const { return solid_[static_cast<size_t>(index)] == 0; }

    void update_components();
    int32_t nearest_in_component(int32_t component, GridCell target) const;
    bool search(int32_t start, int32_t goal);
    std::vector<GridCell> trace_back(int32_t start, int32_t goal) const;

    GridCell offset_;
    int width_ = 0;
    int depth_ = 0;
    int stride_ = 0;
    std::vector<uint8_t> solid_;

    // Connected free cells share a component number (−1 on solid cells); recomputed at the first query after
    // a cell changes.
    bool components_stale_ = true;
    std::vector<int32_t> component_;
    std::vector<Box> component_box_;

    // Search scratch, one record per cell so that a look at a neighbour reads one place: g and parent are
    // valid for the current query when the stamp is visit_stamp_, and the cell is done at visit_stamp_ + 1.
    struct Visit {
        double g;
        uint32_t stamp;
        int32_t parent;
    };
    uint32_t visit_stamp_ = 0;
    std::vector<Visit> visits_;
    // The open cells, in buckets of 1/256 of a unit of estimate: see search().
    static constexpr int BUCKETS = 1024;
    static constexpr double BUCKETS_PER_UNIT = 256.0;
    std::array<std::vector<OpenEntry>, BUCKETS> open_;
};

} // namespace engine
