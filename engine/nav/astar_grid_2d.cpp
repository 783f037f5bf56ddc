// AStarGrid2D: solid and free cells, connected components for unreachable goals, and the A* search.
#include "engine/nav/astar_grid_2d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine {

namespace {

constexpr double DIAGONAL_COST = 1.4142135623730951;

// True when a leaves the open list after b: the lowest estimate first; of equal estimates the one nearer the
// goal, then the lowest index. A total order, so that no tie depends on how the list is kept.
struct LaterInOpen {
    template <typename Entry> bool operator()(const Entry& a, const Entry& b) const {
        if (a.f != b.f) {
            return a.f > b.f;
        }
        if (a.h != b.h) {
            return a.h > b.h;
        }
        return a.index > b.index;
    }
};

struct Move {
    int dx;
    int dz;
    double cost;
};
constexpr Move MOVES[8] = {
    {1, 0, 1.0},
    {-1, 0, 1.0},
    {0, 1, 1.0},
    {0, -1, 1.0},
    {1, 1, DIAGONAL_COST},
    {-1, 1, DIAGONAL_COST},
    {1, -1, DIAGONAL_COST},
    {-1, -1, DIAGONAL_COST},
};

} // namespace

std::string AStarGrid2D::set_region(GridCell offset, GridCell size) {
    reset();
    if (size.x < 1 || size.z < 1 || size.x > MAX_SIDE || size.z > MAX_SIDE) {
        return "grid size out of range";
    }
    if (std::abs(int64_t{offset.x}) > MAX_COORDINATE || std::abs(int64_t{offset.z}) > MAX_COORDINATE) {
        return "grid offset out of range";
    }
    offset_ = offset;
    width_ = size.x;
    depth_ = size.z;
    stride_ = width_ + 2;
    const size_t cells = static_cast<size_t>(stride_) * static_cast<size_t>(depth_ + 2);
    solid_.assign(cells, 1);
    for (int z = 0; z < depth_; ++z) {
        const auto row = solid_.begin() + index_of(offset_.x, offset_.z + z);
        std::fill(row, row + width_, uint8_t{0});
    }
    components_stale_ = true;
    component_.assign(cells, -1);
    visits_.assign(cells, Visit{0.0, 0, -1});
    visit_stamp_ = 0;
    return "";
}

void AStarGrid2D::reset() {
    offset_ = {};
    width_ = depth_ = stride_ = 0;
    solid_ = {};
    component_ = {};
    component_box_ = {};
    visits_ = {};
    open_ = {};
    components_stale_ = true;
}

bool AStarGrid2D::is_in_bounds(int x, int z) const {
    const int64_t dx = int64_t{x} - offset_.x;
    const int64_t dz = int64_t{z} - offset_.z;
    return dx >= 0 && dx < width_ && dz >= 0 && dz < depth_;
}

bool AStarGrid2D::is_point_solid(int x, int z) const {
    return is_in_bounds(x, z) && !free_at(index_of(x, z));
}

void AStarGrid2D::set_point_solid(int x, int z, bool solid) {
    if (!is_in_bounds(x, z)) {
        return;
    }
    uint8_t& cell = solid_[static_cast<size_t>(index_of(x, z))];
    if (cell != uint8_t{solid}) {
        cell = uint8_t{solid};
        components_stale_ = true;
    }
}

void AStarGrid2D::fill_solid_region(GridCell from, GridCell to, bool solid) {
    if (!is_prepared()) {
        return;
    }
    const int x0 = std::max(from.x, offset_.x);
    const int z0 = std::max(from.z, offset_.z);
    const int x1 = std::min(to.x, offset_.x + width_ - 1);
    const int z1 = std::min(to.z, offset_.z + depth_ - 1);
    for (int z = z0; z <= z1; ++z) {
        const auto row = solid_.begin() + index_of(x0, z);
        for (auto cell = row; cell != row + (x1 - x0 + 1); ++cell) {
            if (*cell != uint8_t{solid}) {
                *cell = uint8_t{solid};
                components_stale_ = true;
            }
        }
    }
}

void AStarGrid2D::clear_solid() {
    fill_solid_region(offset_, {offset_.x + width_ - 1, offset_.z + depth_ - 1}, false);
}

// Components are taken over orthogonal neighbours only, and that is exact for the 8-way moves: a diagonal
// move is allowed only when both cells beside it are free, and then it can be replaced by the two orthogonal
// moves through either of them. So a cell is reachable with the 8-way moves exactly when it is reachable
// with orthogonal moves alone.
//
// Labelled by runs: each row's runs of free cells are joined with the runs of the row above that they
// overlap, then numbered in row order.
void AStarGrid2D::update_components() {
    if (!components_stale_) {
        return;
    }
    components_stale_ = false;
    struct Run {
        int z, x0, x1;
    };
    std::vector<Run> runs;
    std::vector<int32_t> parent;
    const auto find = [&](int32_t r) {
        while (parent[static_cast<size_t>(r)] != r) {
            r = parent[static_cast<size_t>(r)] = parent[static_cast<size_t>(parent[static_cast<size_t>(r)])];
        }
        return r;
    };
    size_t above_begin = 0;
    size_t above_end = 0;
    for (int z = 1; z <= depth_; ++z) {
        const uint8_t* row = &solid_[static_cast<size_t>(z * stride_)];
        const size_t row_begin = runs.size();
        size_t above = above_begin;
        const uint8_t* const row_end = row + width_ + 1; // the right border, solid
        for (const uint8_t* at = row + 1; at < row_end;) {
            at = static_cast<const uint8_t*>(std::memchr(at, 0, static_cast<size_t>(row_end - at)));
            if (at == nullptr) {
                break;
            }
            const auto* after = static_cast<const uint8_t*>(std::memchr(at, 1, static_cast<size_t>(row_end + 1 - at)));
            const auto x0 = static_cast<int>(at - row);
            const auto x = static_cast<int>(after - row) - 1;
            at = after;
            const auto id = static_cast<int32_t>(runs.size());
            runs.push_back({z, x0, x});
            parent.push_back(id);
            while (above < above_end && runs[above].x1 < x0) {
                ++above;
            }
            for (size_t q = above; q < above_end && runs[q].x0 <= x; ++q) {
                const int32_t a = find(id);
                const int32_t b = find(static_cast<int32_t>(q));
                parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
            }
        }
        above_begin = row_begin;
        above_end = runs.size();
    }

    std::fill(component_.begin(), component_.end(), -1);
    component_box_.clear();
    std::vector<int32_t> number(runs.size(), -1);
    for (size_t r = 0; r < runs.size(); ++r) {
        const Run& run = runs[r];
        auto& id = number[static_cast<size_t>(find(static_cast<int32_t>(r)))];
        if (id < 0) {
            id = static_cast<int32_t>(component_box_.size());
            component_box_.push_back({run.x0, run.z, run.x1, run.z});
        }
        Box& box = component_box_[static_cast<size_t>(id)];
        box = {std::min(box.x0, run.x0), box.z0, std::max(box.x1, run.x1), run.z};
        const auto row = component_.begin() + run.z * stride_;
        std::fill(row + run.x0, row + run.x1 + 1, id);
    }
}

// Rows are visited outward from the target's row and, in each row, cells outward from the target's column,
// stopping once nothing nearer than the best so far can follow; the lexicographic (distance², z, x) minimum
// is the documented tie-break.
int32_t AStarGrid2D::nearest_in_component(int32_t component, GridCell target) const {
    const Box& box = component_box_[static_cast<size_t>(component)];
    const int tx = target.x - offset_.x + 1;
    const int tz = target.z - offset_.z + 1;
    int64_t best_d2 = std::numeric_limits<int64_t>::max();
    int32_t best = -1; // indices grow with z, then x: the same order as the tie-break
    const auto consider = [&](int x, int z, int64_t d2) {
        const int32_t index = z * stride_ + x;
        if (d2 < best_d2 || (d2 == best_d2 && index < best)) {
            best_d2 = d2;
            best = index;
        }
    };
    const auto scan_row = [&](int z) {
        const int64_t dz2 = int64_t{z - tz} * (z - tz);
        for (int x = std::min(tx, box.x1); x >= box.x0; --x) {
            const int64_t d2 = dz2 + int64_t{tx - x} * (tx - x);
            if (d2 > best_d2) {
                break;
            }
            if (component_[static_cast<size_t>(z * stride_ + x)] == component) {
                consider(x, z, d2);
                break;
            }
        }
        for (int x = std::max(tx + 1, box.x0); x <= box.x1; ++x) {
            const int64_t d2 = dz2 + int64_t{x - tx} * (x - tx);
            if (d2 > best_d2) {
                break;
            }
            if (component_[static_cast<size_t>(z * stride_ + x)] == component) {
                consider(x, z, d2);
                break;
            }
        }
    };
    for (int k = 0; int64_t{k} * k <= best_d2; ++k) {
        const int above = tz - k;
        const int below = tz + k;
        if (above < box.z0 && below > box.z1) {
            break;
        }
        if (above >= box.z0 && above <= box.z1) {
            scan_row(above);
        }
        if (k > 0 && below >= box.z0 && below <= box.z1) {
            scan_row(below);
        }
    }
    return best;
}

// A* with the open cells kept in narrow buckets of their estimate f = g + h. A bucket is sorted in the full
// order when it becomes the lowest one, and cells opened into it afterwards are inserted in order, so cells
// leave exactly as from one heap, without its cost on a large open list. The estimate is consistent, so the
// lowest open f never decreases (rounding aside: an f just below the lowest bucket joins that bucket, where
// it comes first as it would from one heap); a cell opened from one with estimate f has at most f + 2√2 (g
// and h each grow by at most one step). So the open estimates span less than 3 units, and the ring of
// buckets (4 units) never wraps onto itself.
bool AStarGrid2D::search(int32_t start, int32_t goal) {
    if (visit_stamp_ >= std::numeric_limits<uint32_t>::max() - 2) {
        for (Visit& v : visits_) {
            v.stamp = 0;
        }
        visit_stamp_ = 0;
    }
    visit_stamp_ += 2;
    const uint32_t open_stamp = visit_stamp_;
    const uint32_t done_stamp = visit_stamp_ + 1;
    const int goal_x = goal % stride_;
    const int goal_z = goal / stride_;
    for (auto& bucket : open_) {
        bucket.clear();
    }
    size_t open_count = 0;
    int64_t current = 0;
    bool current_sorted = false;
    const auto push = [&](int32_t cell, int x, int z, double g) {
        const double dx = x - goal_x;
        const double dz = z - goal_z;
        const double h = std::sqrt(dx * dx + dz * dz);
        const int64_t slot = std::max(current, static_cast<int64_t>((g + h) * BUCKETS_PER_UNIT));
        auto& bucket = open_[static_cast<size_t>(slot % BUCKETS)];
        const OpenEntry entry{g + h, static_cast<float>(h), cell};
        if (slot == current && current_sorted) {
            bucket.insert(std::upper_bound(bucket.begin(), bucket.end(), entry, LaterInOpen{}), entry);
        } else {
            bucket.push_back(entry);
        }
        ++open_count;
    };

    visits_[static_cast<size_t>(start)] = {0.0, open_stamp, -1};
    current = static_cast<int64_t>(std::sqrt(double(start % stride_ - goal_x) * (start % stride_ - goal_x) +
                                             double(start / stride_ - goal_z) * (start / stride_ - goal_z)) *
                                   BUCKETS_PER_UNIT);
    push(start, start % stride_, start / stride_, 0.0);
    while (open_count > 0) {
        auto* bucket = &open_[static_cast<size_t>(current % BUCKETS)];
        while (bucket->empty()) {
            bucket = &open_[static_cast<size_t>(++current % BUCKETS)];
            current_sorted = false;
        }
        if (!current_sorted) {
            std::sort(bucket->begin(), bucket->end(), LaterInOpen{});
            current_sorted = true;
        }
        const int32_t cell = bucket->back().index;
        bucket->pop_back();
        --open_count;
        Visit& here = visits_[static_cast<size_t>(cell)];
        if (here.stamp == done_stamp) {
            continue; // a later entry of a cell reached again by a shorter way: its first entry came before
        }
        here.stamp = done_stamp;
        if (cell == goal) {
            return true;
        }
        const double g_here = here.g;
        const int x = cell % stride_;
        const int z = cell / stride_;
        for (const Move& move : MOVES) {
            const int32_t next = cell + move.dz * stride_ + move.dx;
            Visit& there = visits_[static_cast<size_t>(next)];
            if (!free_at(next) || there.stamp == done_stamp) {
                continue;
            }
            if (move.dx != 0 && move.dz != 0 && (!free_at(cell + move.dx) || !free_at(cell + move.dz * stride_))) {
                continue;
            }
            const double g = g_here + move.cost;
            if (there.stamp != open_stamp || g < there.g) {
                there = {g, open_stamp, cell};
                push(next, x + move.dx, z + move.dz, g);
            }
        }
    }
    return false;
}

std::vector<GridCell> AStarGrid2D::trace_back(int32_t start, int32_t goal) const {
    std::vector<GridCell> path;
    for (int32_t cell = goal; cell != start; cell = visits_[static_cast<size_t>(cell)].parent) {
        path.push_back(cell_of(cell));
    }
    path.push_back(cell_of(start));
    std::reverse(path.begin(), path.end());
    return path;
}

std::vector<GridCell> AStarGrid2D::get_id_path(GridCell from, GridCell to) {
    if (!is_in_bounds(from.x, from.z) || !is_in_bounds(to.x, to.z)) {
        return {};
    }
    const int32_t start = index_of(from.x, from.z);
    int32_t goal = index_of(to.x, to.z);
    if (!free_at(start) || !free_at(goal)) {
        return {};
    }
    update_components();
    const int32_t component = component_[static_cast<size_t>(start)];
    if (component_[static_cast<size_t>(goal)] != component) {
        goal = nearest_in_component(component, to);
    }
    // The goal shares the start's component now, so the search always reaches it.
    if (!search(start, goal)) {
        return {};
    }
    return trace_back(start, goal);
}

} // namespace engine
