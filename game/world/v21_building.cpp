// QNV21Building — the storey rules over rows (positions, the stair snap, roof plans, the preview, extents,
// validation) and the stair, roof and upper floor geometry with the holes stairs cut.
#include "game/world/v21_building.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <optional>
#include <set>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/node3d.h"
#include "game/core/eras.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/geometry/visual.h"
#include "game/quests/v18_content.h"
#include "game/scenery/v11_caves.h"
#include "game/world/construction.h"
#include "game/world/furnishing.h"
#include "game/world/terrain.h"
#include "game/world/v16_building.h"
#include "game/world/v17_access.h"
#include "game/world/v18_catalog.h"
#include "game/world/v31_building.h"
#include "game/world/world.h"

namespace QNV21Building {

using engine::Variant;

namespace {

// Houses stand on a 3 m grid.
constexpr double CELL = 3.0;
constexpr double QUARTER_TURN = 1.5707963267948966;
// Beyond this many cells a roof is no longer one plan.
constexpr int64_t MOST_CELLS = 72;
// Longest roof side in cells. side() deliberately clamps to one more: a sent width of 40 becomes
// 13, whose 39.24 m extent matches no plan roof_plan can return, so roof_valid refuses the row
// instead of trimming it to a legal 12.
constexpr int64_t MOST_SIDE = 12;

// The second modulo is needed because C++ keeps the sign of the dividend: -1 % 4 is -1, then 3
// after adding 4, while 5 gives 1. The result indexes the tables in basis(), so it must stay in
// 0..3.
int64_t quarter(int64_t rotation) {
    return ((rotation % 4) + 4) % 4;
}

int64_t rotation_of(const Variant& row) {
    return quarter(engine::int_field(row, "rotation"));
}

// A row without an era reads as -1, which matches no row of eras 0 to 5.
int64_t era_of(const Variant& row) {
    return engine::int_field(row, "era", -1);
}

std::string id_of(const Variant& row) {
    return engine::text_field(row, "id");
}

// Extents, boxes and floor holes treat both ids alike. blocked_by_stair and roof_valid compare
// with STAIRS itself, so "stairs" does not count there.
bool straight_stair(std::string_view id) {
    return id == STAIRS || id == "stairs";
}

// The stored position when it is three finite numbers.
bool read_pos(const Variant& row, glm::dvec3& out) {
    const Variant& pos = engine::field(row, "pos");
    if (!pos.is_array() || pos.size() != 3) {
        return false;
    }
    for (size_t i = 0; i < 3; ++i) {
        if (!engine::is_number(pos[i])) {
            return false;
        }
        // The NaN fallback makes a failed conversion fall into the finite check below. The output
        // may be partly written when the function returns false, which is why row_pos returns a
        // fresh origin then.
        out[static_cast<glm::length_t>(i)] = engine::to_float(pos[i], std::nan(""));
        if (!std::isfinite(out[static_cast<glm::length_t>(i)])) {
            return false;
        }
    }
    return true;
}

double flat(const glm::dvec3& a, const glm::dvec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// A roof's cells along one side, 1 when absent; bounded so that a sent row keeps a finite extent.
int64_t side(const Variant& row, std::string_view key) {
    return engine::clamped_int(engine::field(row, key), 1, MOST_SIDE + 1, 1);
}

// Null and scalar values give no visits, and entries that are not objects are skipped. A visitor
// cannot stop the walk, so callers keep a flag such as "clear" and ignore the remaining rows once
// it is settled.
template <typename Visit> void each_row(const Variant& rows, Visit visit) {
    if (!rows.is_object() && !rows.is_array()) {
        return;
    }
    for (const Variant& row : rows) {
        if (row.is_object()) {
            visit(row);
        }
    }
}

// The floor rows a roof may cover: no balconies.
bool roof_floor(const Variant& row, int64_t era) {
    const std::string id = id_of(row);
    return era_of(row) == era && is_floor(id) && id != "v25_balcony";
}

// Identity of a cell during the flood fill in group_of. Rows without a uid are told apart by
// position to the millimetre, so two of them on one spot count once.
std::string visit_key(const Variant& row) {
    const std::string uid = engine::text_field(row, "uid");
    if (!uid.empty()) {
        return uid;
    }
    const glm::dvec3 p = row_pos(row);
    char text[96];
    std::snprintf(text, sizeof text, "%.3f,%.3f,%.3f", p.x, p.y, p.z);
    return text;
}

// True for cells sharing an edge, never for diagonal ones: (0, 0) and (3.05, 0.02) join, since
// 0.05 and 0.02 are both within 6 cm. Height is not compared, so callers must pass cells of one
// level.
bool neighbours(const glm::dvec3& a, const glm::dvec3& b) {
    const double dx = std::abs(a.x - b.x);
    const double dz = std::abs(a.z - b.z);
    return (std::abs(dx - CELL) <= 0.06 && dz < 0.06) || (std::abs(dz - CELL) <= 0.06 && dx < 0.06);
}

// The floor row the roof starts from: the nearest under the highest surface, the higher one on a tie.
const Variant* start_cell(const Variant& rows, int64_t era, const glm::dvec3& point, double highest) {
    const Variant* best = nullptr;
    double best_distance = 0.0;
    double best_height = 0.0;
    each_row(rows, [&](const Variant& row) {
        if (!roof_floor(row, era)) {
            return;
        }
        const double height = floor_y(row);
        const double distance = flat(row_pos(row), point);
        // The height cap keeps floors of a storey above out. The reach is just under two and a
        // half cells, measured horizontally from the cell's centre.
        if (height > highest || distance >= 7.49) {
            return;
        }
        // Stacked floors lie at practically the same horizontal distance, so differences up to 1
        // cm count as a tie and height decides. With surfaces at 2.65 and 5.30, a cap of 4.45
        // picks the lower and a cap of 6 the upper.
        if (best == nullptr || distance < best_distance - 0.01 ||
            (std::abs(distance - best_distance) <= 0.01 && height > best_height)) {
            best = &row;
            best_distance = distance;
            best_height = height;
        }
    });
    return best;
}

// The floor cells of one level joined to the start cell, up to one more than a roof may cover.
std::vector<glm::dvec3> group_of(const Variant& rows, int64_t era, const Variant& start) {
    const double level = floor_y(start);
    std::vector<const Variant*> candidates;
    each_row(rows, [&](const Variant& row) {
        if (roof_floor(row, era) && std::abs(floor_y(row) - level) <= 0.09) {
            candidates.push_back(&row);
        }
    });
    // The start is also among the candidates. Marking it beforehand keeps it from being queued a
    // second time by its neighbour, which would spoil the cell count.
    std::set<std::string> seen{visit_key(start)};
    std::deque<const Variant*> open{&start};
    std::vector<glm::dvec3> group;
    // Filling stops at 73 cells. That is enough for roof_plan to refuse the group, because it
    // needs a size equal to a rectangle of at most 72, and it bounds the work on very large
    // floors.
    while (!open.empty() && static_cast<int64_t>(group.size()) <= MOST_CELLS) {
        const Variant* row = open.front();
        open.pop_front();
        const glm::dvec3 at = row_pos(*row);
        group.push_back(at);
        for (const Variant* other : candidates) {
            // The adjacency test must come first: insert marks the row as seen, and a row marked
            // while out of reach of this cell could never be added from a later one.
            if (neighbours(at, row_pos(*other)) && seen.insert(visit_key(*other)).second) {
                open.push_back(other);
            }
        }
    }
    return group;
}

bool heavy_wall(std::string_view id) {
    return id == "bunker" || id == "defense";
}

} // namespace

bool is_floor(std::string_view id) {
    return records::listed(FLOORS, id);
}

bool is_stair(std::string_view id) {
    return straight_stair(id) || id == QNV31Building::STAIRS;
}

glm::dvec3 row_pos(const Variant& row) {
    glm::dvec3 p{0.0};
    return read_pos(row, p) ? p : glm::dvec3(0.0);
}

glm::dmat3 basis(int64_t rotation) {
    // Columns are the turned x, y and z axes; a quarter turn takes -z to -x.
    static const double COS[4] = {1.0, 0.0, -1.0, 0.0};
    // Exact zeros and ones instead of sin and cos keep turned points free of rounding. For one
    // quarter turn, (0, 2.65, -3.65) becomes (-3.65, 2.65, 0).
    static const double SIN[4] = {0.0, 1.0, 0.0, -1.0};
    const size_t q = static_cast<size_t>(quarter(rotation));
    const double c = COS[q];
    const double s = SIN[q];
    return glm::dmat3(glm::dvec3(c, 0.0, -s), glm::dvec3(0.0, 1.0, 0.0), glm::dvec3(s, 0.0, c));
}

Variant rows(const QNWorld& world) {
    Variant out = Variant::object();
    size_t count = 0;
    for (const StructureEntry& entry : world.structures) {
        const std::string uid = engine::text_field(entry.data, "uid");
        // The count advances for every entry, with or without a uid, so the substitute key is the
        // entry's index in the world's list.
        out[uid.empty() ? std::to_string(count) : uid] = entry.data;
        ++count;
    }
    return out;
}

double floor_y(const Variant& row) {
    return row_pos(row).y + QNV16Building::top(id_of(row));
}

glm::dvec3 surface(const Variant& row) {
    glm::dvec3 p = row_pos(row);
    p.y = floor_y(row);
    return p;
}

glm::vec3 stair_snap(QNWorld& world, const glm::vec3& aim) {
    const double reference = QNV31Building::level_reference(world, aim);
    const glm::dvec3 at(aim);
    const StructureEntry* best = nullptr;
    // The starting value doubles as the search radius: a floor 5.5 m away or farther is never
    // taken. On equal distances the earlier entry stays.
    double best_distance = 5.5;
    for (const StructureEntry& entry : world.structures) {
        // Surfaces are compared, not row heights, since floor pieces have different tops. The 1.5
        // m window is smaller than the 2.65 m storey, so a floor one storey away from the
        // reference is left out.
        if (!is_floor(id_of(entry.data)) || std::abs(floor_y(entry.data) - reference) > 1.5) {
            continue;
        }
        const double distance = flat(row_pos(entry.data), at);
        if (distance < best_distance) {
            best = &entry;
            best_distance = distance;
        }
    }
    if (best != nullptr) {
        // The stair's origin lands on the cell's centre at its walking surface, which is what
        // stair_valid looks for as support.
        return glm::vec3(surface(best->data));
    }
    // Rounds to the nearest multiple of 3 m: 4.4 goes to 3 and 4.6 goes to 6.
    const double x = std::round(aim.x / CELL) * CELL;
    const double z = std::round(aim.z / CELL) * CELL;
    engine::SceneTree* tree = world.get_tree();
    const double ground =
        tree != nullptr ? QNTerrain::surface_height(tree->service<QNTerrainState>(), aim.x, aim.z) : 0.0;
    return {static_cast<float>(x), static_cast<float>(ground + 0.06), static_cast<float>(z)};
}

// Floods out from the start cell, requires the group to fill its bounding rectangle, then looks
// for walls at the four corner cells. Missing walls do not make the result null: the plan comes
// back with "supported" false, which roof_valid refuses.
Variant roof_plan(const Variant& rows, int64_t era, const glm::dvec3& point, double highest) {
    const Variant* start = start_cell(rows, era, point, highest);
    if (start == nullptr) {
        return nullptr;
    }
    const std::vector<glm::dvec3> group = group_of(rows, era, *start);
    // group_of always puts the start cell in first, so there is a front element to read.
    glm::dvec3 low = group.front();
    glm::dvec3 high = group.front();
    for (const glm::dvec3& p : group) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    // Positions are cell centres, hence the extra one: centres from x = 0 to x = 6 are 2 steps and
    // 3 cells. Rounding absorbs the few centimetres that neighbours() tolerates.
    const int64_t width = static_cast<int64_t>(std::llround((high.x - low.x) / CELL)) + 1;
    const int64_t length = static_cast<int64_t>(std::llround((high.z - low.z) / CELL)) + 1;
    // The count comparison finds gaps: an L of 3 cells has a 2 by 2 bounding rectangle, and 3 is
    // not 4. The limits on each side come before the product.
    if (width < 1 || width > MOST_SIDE || length < 1 || length > MOST_SIDE || width * length > MOST_CELLS ||
        static_cast<int64_t>(group.size()) != width * length) {
        return nullptr;
    }

    const double level = floor_y(*start);
    const std::array<glm::dvec3, 4> corners = {glm::dvec3(low.x, 0.0, low.z), glm::dvec3(low.x, 0.0, high.z),
                                               glm::dvec3(high.x, 0.0, low.z), glm::dvec3(high.x, 0.0, high.z)};
    std::array<bool, 4> held{};
    bool heavy = false;
    each_row(rows, [&](const Variant& row) {
        const std::string id = id_of(row);
        if (era_of(row) != era || !QNV16Building::is_wall(id)) {
            return;
        }
        const glm::dvec3 p = row_pos(row);
        if (std::abs(p.y - level) > 0.18) {
            return;
        }
        // A wall with an odd rotation runs along z, so it can only stand on an edge of constant x,
        // and the reverse. Edges lie 1.5 m beyond the outer cell centres.
        const bool across_x = rotation_of(row) % 2 != 0;
        const bool on_edge = across_x ? std::abs(p.x - (low.x - 1.5)) <= 0.15 || std::abs(p.x - (high.x + 1.5)) <= 0.15
                                      : std::abs(p.z - (low.z - 1.5)) <= 0.15 || std::abs(p.z - (high.z + 1.5)) <= 0.15;
        if (!on_edge) {
            return;
        }
        for (size_t i = 0; i < corners.size(); ++i) {
            // Corners here are centres of the corner cells. A wall on such a cell's own edge is
            // 1.5 m away and counts; one on the next cell is about 3.35 m away and does not. On a
            // single cell all four corners coincide, so one wall holds them all.
            if (flat(p, corners[i]) < 2.2) {
                held[i] = true;
                heavy = heavy || heavy_wall(id);
            }
        }
    });
    const bool supported = std::all_of(held.begin(), held.end(), [](bool b) { return b; });
    // One heavy wall at a corner raises the whole roof by 0.3 m. Above a floor surface at 0 the
    // row's y is 2.60 on light walls and 2.90 with a heavy one.
    const double support = heavy ? 2.8 : 2.5;
    const int64_t cells = width * length;
    return Variant{{"id", ROOF},
                   {"era", era},
                   {"pos", Variant::array({(low.x + high.x) / 2.0, level + support + 0.10, (low.z + high.z) / 2.0})},
                   {"rotation", 0},
                   {"width", width},
                   {"length", length},
                   {"supported", supported},
                   {"cells", cells},
                   {"cost", Variant{{"wood", 4 * cells}, {"stone", std::max<int64_t>(2, cells)}}}};
}

Variant preview(QNWorld& world, const Variant& recipe, const glm::vec3& aim) {
    const std::string id = id_of(recipe);
    const Game* game = game_context::game_of(world);
    const int64_t era = game != nullptr ? eras::current(game->state) : 0;
    const int64_t rotation = quarter(world.build_rotation);
    if (id == STAIRS || id == QNV31Building::STAIRS) {
        return Variant{{"id", id},
                       {"era", era},
                       {"pos", engine::from_vec3(stair_snap(world, aim))},
                       {"rotation", rotation},
                       {"cost", engine::field(recipe, "cost")}};
    }
    if (id != ROOF) {
        return nullptr;
    }
    // The margin of 1.8 m stays below the 2.65 m storey, so a floor one storey above the build
    // level is not chosen as the start cell.
    const double highest = QNV31Building::level_reference(world, aim) + 1.8;
    Variant plan = roof_plan(rows(world), era, glm::dvec3(aim), highest);
    if (plan.is_null()) {
        return nullptr;
    }
    // The plan is made for rotation 0 and extent() swaps the sides of a turned row. Swapping here
    // first cancels that: a 2 by 3 plan is stored as 3 by 2 at rotation 1 and still covers 2 cells
    // along x and 3 along z.
    if (rotation % 2 != 0) {
        std::swap(plan["width"], plan["length"]);
    }
    plan["rotation"] = rotation;
    return plan;
}

glm::vec3 extent(const Variant& row) {
    const std::string id = id_of(row);
    const bool turned = rotation_of(row) % 2 != 0;
    glm::vec3 size{0.0f};
    if (id == QNV31Building::STAIRS) {
        return QNV31Building::extent(row);
    }
    if (id == ROOF) {
        // The additional 0.24 m is an overhang of 0.12 m on each side, the same as in make_roof: 3
        // cells give 9.24 m.
        size = {static_cast<float>(CELL * static_cast<double>(side(row, "width")) + 0.24), 0.83f,
                static_cast<float>(CELL * static_cast<double>(side(row, "length")) + 0.24)};
    } else if (straight_stair(id)) {
        size = {2.5f, 4.4f, 7.6f};
    } else {
        // The catalogue is given the rotation and answers with the turned size, so this returns
        // before the swap below, which would turn it twice.
        return QNV18Catalog::extent(id, rotation_of(row));
    }
    return turned ? glm::vec3(size.z, size.y, size.x) : size;
}

engine::AABB box_for(const Variant& row) {
    const std::string id = id_of(row);
    const glm::dvec3 p = row_pos(row);
    const glm::dvec3 s(extent(row));
    double bottom = p.y;
    double height = s.y;
    if (is_floor(id)) {
        // A floor occupies only a thin slab, 0.12 m to either side of its walking surface,
        // whatever height its extent has. Otherwise the space beneath an upper floor would count
        // as taken.
        bottom = floor_y(row) - 0.12;
        height = 0.24;
    } else if (id == "roof" || id == "glass_roof") {
        bottom = p.y + 2.10;
        height = 0.30;
    } else if (straight_stair(id)) {
        height = 4.4;
    } else if (id == QNV31Building::STAIRS) {
        height = 3.7;
    } else if (id == ROOF) {
        // Starts at the underside of the 0.18 m plate that make_roof centres on the row's
        // position.
        bottom = p.y - 0.09;
        height = 0.83;
    }
    return {glm::vec3(p.x - s.x / 2.0, bottom, p.z - s.z / 2.0), glm::vec3(s.x, height, s.z)};
}

// A margin lets pieces that touch or sink slightly into each other pass the overlap test. It must
// stay below half the thinnest side, or lo passes hi; the 0.24 m floor slab keeps 0.16 m at a
// margin of 0.04.
RowBox row_box(const Variant& row, double shrink) {
    const engine::AABB b = box_for(row);
    return {glm::dvec3(b.position) + glm::dvec3(shrink), glm::dvec3(b.end()) - glm::dvec3(shrink)};
}

bool overlap(const RowBox& a, const RowBox& b) {
    return a.lo.x < b.hi.x && b.lo.x < a.hi.x && a.lo.y < b.hi.y && b.lo.y < a.hi.y && a.lo.z < b.hi.z &&
           b.lo.z < a.hi.z;
}

// The server's new rows carry no uid yet, so they are never taken for a placed one.
bool same_row(const Variant& a, const Variant& b) {
    const std::string uid = engine::text_field(a, "uid");
    return !uid.empty() && uid == engine::text_field(b, "uid");
}

bool blocked_by_stair(const Variant& row, const Variant& rows) {
    const std::string id = id_of(row);
    // Floors open holes for stairs instead of being blocked by them, and stairs are checked
    // against other pieces in their own validation.
    if (is_floor(id) || id == STAIRS || id == QNV31Building::STAIRS) {
        return false;
    }
    const int64_t era = era_of(row);
    const RowBox box = row_box(row, 0.04);
    bool blocked = false;
    each_row(rows, [&](const Variant& other) {
        const std::string other_id = id_of(other);
        if (!blocked && era_of(other) == era && (other_id == STAIRS || other_id == QNV31Building::STAIRS)) {
            blocked = overlap(box, row_box(other));
        }
    });
    return blocked;
}

namespace {

bool roof_valid(const Variant& row, const Variant& rows, const glm::dvec3& p) {
    // Steps back down to the floor the roof rests on. A roof sits 2.60 m above it, or 2.90 m with
    // heavy walls, so this point is 0.02 or 0.32 m above the surface. With 0.1 m added the cap
    // still admits that floor but not the next storey.
    const glm::dvec3 below = p - glm::dvec3(0.0, 2.58, 0.0);
    const Variant plan = roof_plan(rows, era_of(row), below, below.y + 0.1);
    if (plan.is_null() || !engine::bool_field(plan, "supported")) {
        return false;
    }
    // The plan is judged at the row's rotation, so a turned ridge covers the same rectangle.
    Variant turned = plan;
    turned["rotation"] = rotation_of(row);
    if (rotation_of(row) % 2 != 0) {
        std::swap(turned["width"], turned["length"]);
    }
    // The sent size and place must agree with the plan rebuilt from the rows. The 0.15 m tolerance
    // is half the 0.3 m between light and heavy support, so a roof at the wrong one of the two
    // heights is refused.
    if (glm::length(glm::dvec3(extent(row)) - glm::dvec3(extent(turned))) > 0.01 ||
        glm::length(p - row_pos(plan)) > 0.15) {
        return false;
    }
    const int64_t era = era_of(row);
    const RowBox box = row_box(row, 0.04);
    bool clear = true;
    each_row(rows, [&](const Variant& other) {
        // Straight stairs are left to blocked_by_stair below, which tests them with their full
        // box. Skipping the same row lets a placed roof be checked again without hitting itself.
        if (clear && era_of(other) == era && id_of(other) != STAIRS && !same_row(row, other)) {
            clear = !overlap(box, row_box(other, 0.04));
        }
    });
    return clear && !blocked_by_stair(row, rows);
}

bool stair_valid(const Variant& row, const Variant& rows, const glm::dvec3& p) {
    // The point where the stair arrives: one storey up and 3.65 m along the turned -z. From the
    // origin at rotation 0 that is (0, 2.65, -3.65), and a floor centred at z = -3 contains it,
    // being 0.65 m off.
    const glm::dvec3 top = p + basis(rotation_of(row)) * glm::dvec3(0.0, RISE, -3.65);
    const int64_t era = era_of(row);
    const RowBox box = row_box(row);
    bool support = false;
    bool landing = false;
    bool clear = true;
    each_row(rows, [&](const Variant& other) {
        if (!clear || era_of(other) != era || same_row(row, other)) {
            return;
        }
        // Floors count only as support or landing and leave before the overlap test. The stair's
        // 4.4 m high box always cuts the floor it stands on and the one it reaches, so testing
        // them would refuse every stair.
        if (is_floor(id_of(other))) {
            const double height = floor_y(other);
            const glm::dvec3 at = row_pos(other);
            support = support || (std::abs(height - p.y) <= 0.16 && flat(at, p) <= 1.6);
            landing = landing || (std::abs(height - top.y) <= 0.18 && std::abs(at.x - top.x) <= 1.49 &&
                                  std::abs(at.z - top.z) <= 1.49);
            return;
        }
        clear = !overlap(box, row_box(other, 0.06));
    });
    return clear && support && landing;
}

} // namespace

bool validate(const Variant& row, const Variant& rows) {
    if (!row.is_object()) {
        return false;
    }
    glm::dvec3 p{0.0};
    const int64_t era = era_of(row);
    if (!read_pos(row, p) || std::abs(p.x) > 305.0 || std::abs(p.z) > 285.0 || p.y < -0.2 || p.y > 65.0) {
        return false;
    }
    const glm::vec3 at(p);
    // Checked before the split by kind, so reserved ground binds stairs and roofs as well.
    if (QNV18Content::reserved(at, era) || QNV11Caves::reserve_position(static_cast<int>(era), at)) {
        return false;
    }
    const std::string id = id_of(row);
    if (id == QNV31Building::STAIRS) {
        return QNV31Building::valid_stair(row, rows);
    }
    if (id == ROOF) {
        return roof_valid(row, rows, p);
    }
    if (id == STAIRS) {
        return stair_valid(row, rows, p);
    }
    // For other pieces, true means in bounds, off reserved ground and clear of storey stairs.
    // Overlap with walls or furniture is not judged here.
    return !blocked_by_stair(row, rows);
}

void make_stairs(engine::Node3D* node, bool collision) {
    if (node == nullptr) {
        return;
    }
    // The flight climbs towards -z, the direction stair_valid assumes. The plate after it spans z
    // from -2.95 to -3.89, overlapping the end of the flight, and its top is 2.575 + 0.075 = 2.65,
    // level with the upper floor.
    QNV17Access::stairs(node, {0.0f, -0.10f, 3.05f}, {0.0f, 2.59f, -3.05f}, 2.2f, collision);
    QNFurnishing::box(node, {0.0f, 2.575f, -3.42f}, {2.2f, 0.15f, 0.94f}, 4, engine::Color::hex("b29370"), collision);
}

// Width and length are used unswapped, unlike in extent(), because the piece's node carries the
// turn.
void make_roof(engine::Node3D* node, const Variant& row, bool collision) {
    if (node == nullptr) {
        return;
    }
    const int64_t width = side(row, "width");
    const int64_t length = side(row, "length");
    const float w = static_cast<float>(CELL * static_cast<double>(width) + 0.24);
    const float l = static_cast<float>(CELL * static_cast<double>(length) + 0.24);
    QNFurnishing::box(node, {0.0f, 0.0f, 0.0f}, {w, 0.18f, l}, 4, engine::Color::hex("704c36"), collision);
    QNVisual::mesh(node, "roof", {0.0f, 0.34f, 0.0f}, {w, 0.8f, l}, engine::Color::hex("895546"));
    const engine::Color trim = engine::Color::hex("bd8e5f");
    for (const float s : {-1.0f, 1.0f}) {
        QNFurnishing::box(node, {s * w / 2.0f, -0.09f, 0.0f}, {0.12f, 0.25f, l}, 4, trim);
        QNFurnishing::box(node, {0.0f, -0.09f, s * l / 2.0f}, {w, 0.25f, 0.12f}, 4, trim);
    }
    node->set_meta("roof_cells", width * length);
}

std::vector<Rect> holes(const Variant& row, const Variant& rows) {
    std::vector<Rect> out;
    const glm::dvec3 p = row_pos(row);
    const double t = floor_y(row);
    const int64_t era = era_of(row);
    each_row(rows, [&](const Variant& stair) {
        const std::string id = id_of(stair);
        // Only stairs that arrive at this floor cut it: one standing at y = 0 reaches 2.65 and
        // opens floors whose surface is within 0.18 m of that.
        if (era_of(stair) != era || !is_stair(id) || std::abs(row_pos(stair).y + RISE - t) > 0.18) {
            return;
        }
        Rect cut;
        if (id == QNV31Building::STAIRS) {
            const std::optional<Rect> compact = QNV31Building::cut(row, stair);
            if (!compact) {
                return;
            }
            cut = *compact;
        } else {
            const glm::dvec3 d = row_pos(stair) - p;
            const bool turned = rotation_of(stair) % 2 != 0;
            const double hx = turned ? 3.35 : 1.30;
            const double hz = turned ? 1.30 : 3.35;
            // The stair's footprint relative to the cell, clipped to the cell's 1.5 m half size.
            // For a stair at the origin and a floor centred at z = -3, the offset is 3 and the cut
            // runs from -0.35 to 1.5 in z and -1.3 to 1.3 in x, leaving the far strip to step
            // onto.
            cut = {std::max(d.x - hx, -1.5), std::max(d.z - hz, -1.5), std::min(d.x + hx, 1.5),
                   std::min(d.z + hz, 1.5)};
        }
        // Clipping a stair that misses the cell gives a negative size: an offset of 6 m in x
        // yields 4.7 to 1.5. Those cuts and mere touches are dropped.
        if (cut.x1 - cut.x0 > 1e-6 && cut.z1 - cut.z0 > 1e-6) {
            out.push_back(cut);
        }
    });
    return out;
}

// Serves as a fingerprint for refresh_floors, to the millimetre. The order of the cuts is part of
// it, so the same cuts in another order read as a change and cost one rebuild.
std::string holes_text(const std::vector<Rect>& cuts) {
    std::string text = "[";
    for (const Rect& r : cuts) {
        char part[96];
        std::snprintf(part, sizeof part, "%s[%.3f,%.3f,%.3f,%.3f]", text.size() > 1 ? "," : "", r.x0, r.z0, r.x1, r.z1);
        text += part;
    }
    return text + "]";
}

namespace {

// The cell's split points along one axis: its edges and every cut's edges, sorted, without repeats.
std::vector<double> splits(const std::vector<Rect>& cuts, bool along_x) {
    std::vector<double> at{-1.5, 1.5};
    for (const Rect& r : cuts) {
        at.push_back(along_x ? r.x0 : r.z0);
        at.push_back(along_x ? r.x1 : r.z1);
    }
    std::sort(at.begin(), at.end());
    // Needs the sorted order, as only adjacent values are compared. Merging edges closer than 0.1
    // mm avoids sliver slabs where cuts share an edge or end at the cell's border.
    at.erase(std::unique(at.begin(), at.end(), [](double a, double b) { return std::abs(a - b) < 1e-4; }), at.end());
    return at;
}

bool in_cut(const std::vector<Rect>& cuts, double x, double z) {
    // Testing a tile's centre is enough, because every cut edge is also a split line and no tile
    // lies partly inside a cut.
    return std::any_of(cuts.begin(), cuts.end(),
                       [&](const Rect& r) { return x > r.x0 && x < r.x1 && z > r.z0 && z < r.z1; });
}

} // namespace

void make_floor(engine::Node3D* node, const Variant& row, const Variant& rows, bool collision) {
    if (node == nullptr) {
        return;
    }
    const std::vector<Rect> cuts = holes(row, rows);
    auto* slabs = node->add_new<engine::Node3D>("V21FloorSlab");
    // The cuts are world-aligned; the slab grid turns back against the piece's own turn.
    slabs->set_rotation({0.0f, static_cast<float>(-static_cast<double>(rotation_of(row)) * QUARTER_TURN), 0.0f});
    const std::vector<double> xs = splits(cuts, true);
    const std::vector<double> zs = splits(cuts, false);
    const engine::Color colour = engine::Color::hex("ab8254");
    // Tiles the cell between the split lines and leaves out those inside a cut. One cut of x -1.3
    // to 1.3 and z -0.35 to 1.5 gives 3 by 2 tiles, of which 5 are built; without cuts there is a
    // single 3 m slab.
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        for (size_t j = 0; j + 1 < zs.size(); ++j) {
            const double cx = (xs[i] + xs[i + 1]) / 2.0;
            const double cz = (zs[j] + zs[j + 1]) / 2.0;
            if (in_cut(cuts, cx, cz)) {
                continue;
            }
            // The slab's centre plus half its thickness puts the top at 2.65, one storey above the
            // node's origin.
            QNFurnishing::box(slabs, {static_cast<float>(cx), 2.575f, static_cast<float>(cz)},
                              {static_cast<float>(xs[i + 1] - xs[i]), 0.15f, static_cast<float>(zs[j + 1] - zs[j])}, 4,
                              colour, collision);
        }
    }
    node->set_meta("v21_holes", holes_text(cuts));
}

void refresh_floors(QNWorld& world) {
    const Variant all = rows(world);
    for (const StructureEntry& entry : world.structures) {
        engine::Node3D* node = entry.node.get();
        if (node == nullptr || id_of(entry.data) != "floor_upper") {
            continue;
        }
        const std::string text = holes_text(holes(entry.data, all));
        // Floors whose openings are unchanged keep their nodes. One without the stored text has
        // not been through make_floor and is rebuilt in any case.
        if (node->has_meta("v21_holes") && engine::to_text(node->get_meta("v21_holes")) == text) {
            continue;
        }
        // The old slabs must go first, or they would still cover the new opening. The count is
        // read again on each pass as the list shrinks from the back.
        while (node->get_child_count() > 0) {
            node->remove_child(node->get_children().back().get());
        }
        make_floor(node, entry.data, all, true);
    }
}

} // namespace QNV21Building
