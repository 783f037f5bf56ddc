// The storey rules: full roof plans and their costs, stair volumes, stair validation, the holes stairs cut into
// upper floors and their refresh, and the migration of rows saved under the older storey height.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/world/terrain.h"
#include "game/world/v18_catalog.h"
#include "game/world/v21_building.h"
#include "game/world/v29_building.h"
#include "game/world/v31_building.h"
#include "game/world/world.h"
#include "tests/support/session_tree.h"

namespace B = QNV21Building;
using engine::Variant;

namespace {

// Foundations stand at y 0, so every walking surface of the ground storey is 0.24.
constexpr float SURFACE = 0.24f;

// Builds a row with the fields the rules read. It has no uid yet; Rows::add gives it one, and a
// row that is just being judged can do without.
Variant row(const std::string& id, glm::vec3 pos, int rotation = 0, int era = 0) {
    return Variant{{"id", id}, {"era", era}, {"pos", engine::from_vec3(pos)}, {"rotation", rotation}};
}

// A rows map like the world's and the server's ledger: keyed by uid, every row carrying it.
struct Rows {
    Variant map = Variant::object();
    // Counts up and is never reset, so a uid is not given twice even after a row is erased from
    // the map.
    int next = 0;
    std::string add(Variant r) {
        const std::string uid = "r" + std::to_string(next++);
        // The uid is written into the row before the row is moved into the map, since the
        // moved-from value must not be relied on afterwards.
        r["uid"] = uid;
        map[uid] = std::move(r);
        return uid;
    }
    // Places cells column by column along z, so the cell (i, j) gets the index i * length + j when
    // the map starts empty. In a 2 x 3 block "r1" is therefore the cell at x 0, z 3; RoofPlans
    // relies on this order when it takes one out.
    void block(int width, int length, float y = 0.0f) {
        for (int i = 0; i < width; ++i) {
            for (int j = 0; j < length; ++j) {
                add(row("foundation", {3.0f * i, y, 3.0f * j}));
            }
        }
    }
    // A wall on the outer edge beside each corner cell of the block, across z.
    void corner_walls(int width, int length, const std::string& id = "wall") {
        // The middles of the last cells: 3 and 6 for a 2 x 3 block, so the walls stand at z -1.5
        // and 7.5, half a cell beyond the outer middles. With a width of 1 both passes use x 0 and
        // the same two walls are added twice.
        const float hx = 3.0f * (width - 1);
        const float hz = 3.0f * (length - 1);
        for (const float x : {0.0f, hx}) {
            add(row(id, {x, SURFACE, -1.5f}));
            add(row(id, {x, SURFACE, hz + 1.5f}));
        }
    }
};

glm::dvec3 at(float x, float y, float z) {
    return {x, y, z};
}

struct PlanCase {
    const char* name;
    int width;
    int length;
    // Which foundation to take out afterwards (index in placing order), or -1.
    int without;
    const char* walls; // "corners", "one", "bunker" or "none"
    // Whether there is a plan at all; the fields below are compared just when there is one.
    bool plan;
    int64_t cells;
    // Four wood per cell. Stone is one per cell but not under 2: 6 cells cost 24 and 6, a single
    // cell 4 and 2.
    int64_t wood;
    int64_t stone;
    // A plan can exist without support: the walls decide this flag and the validation, not whether
    // the rectangle is found.
    bool supported;
    // The roof rests on what carries it: 2.6 over walls, 2.9 over a bunker, and 2.6 again when
    // nothing stands there.
    double height; // above the walking surface
};

// The two large blocks hold the size limit: 72 cells still plan and 81 do not. A side of 9 is
// allowed in itself, since 8 x 9 has one.
const PlanCase PLANS[] = {
    {"2 x 3 with corner walls", 2, 3, -1, "corners", true, 6, 24, 6, true, 2.6},
    {"2 x 3 less an inner cell", 2, 3, 1, "corners", false, 0, 0, 0, false, 0.0},
    {"one cell, one wall", 1, 1, -1, "one", true, 1, 4, 2, true, 2.6},
    {"one cell, a bunker", 1, 1, -1, "bunker", true, 1, 4, 2, true, 2.9},
    {"8 x 9", 8, 9, -1, "none", true, 72, 288, 72, false, 2.6},
    {"9 x 9", 9, 9, -1, "none", false, 0, 0, 0, false, 0.0},
    {"one cell, no wall", 1, 1, -1, "none", true, 1, 4, 2, false, 2.6},
};

TEST(Storeys, RoofPlans) {
    for (const PlanCase& c : PLANS) {
        Rows rows;
        rows.block(c.width, c.length);
        if (c.without >= 0) {
            // Works by placing order, so it must come before any wall is added and right after
            // block() has numbered the cells from r0.
            rows.map.erase("r" + std::to_string(c.without));
        }
        if (std::string(c.walls) == "corners") {
            rows.corner_walls(c.width, c.length);
        } else if (std::string(c.walls) == "one") {
            rows.add(row("wall", {1.5f, SURFACE, 0.0f}, 1));
        } else if (std::string(c.walls) == "bunker") {
            rows.add(row("bunker", {0.0f, SURFACE, 1.5f}));
        }
        // The point (1, 1) lies in the first cell, which reaches 1.5 m from its middle; the plan
        // has to grow from there to the whole rectangle, while its position is that rectangle's
        // centre.
        const Variant plan = B::roof_plan(rows.map, 0, at(1.0f, 0.0f, 1.0f));
        ASSERT_EQ(plan.is_object(), c.plan) << c.name;
        if (!c.plan) {
            continue;
        }
        EXPECT_EQ(plan["width"], c.width) << c.name;
        EXPECT_EQ(plan["length"], c.length) << c.name;
        EXPECT_EQ(plan["cells"], c.cells) << c.name;
        EXPECT_EQ(plan["cost"]["wood"], c.wood) << c.name;
        EXPECT_EQ(plan["cost"]["stone"], c.stone) << c.name;
        EXPECT_EQ(plan["supported"], c.supported) << c.name;
        // Cell middles run from 0 to 3 * (n - 1), so the centre is 1.5 * (n - 1): x 1.5 and z 3
        // for 2 x 3, with y at 0.24 + 2.6 = 2.84.
        const glm::dvec3 p = B::row_pos(plan);
        EXPECT_NEAR(p.x, 1.5 * (c.width - 1), 1e-6) << c.name;
        EXPECT_NEAR(p.z, 1.5 * (c.length - 1), 1e-6) << c.name;
        EXPECT_NEAR(p.y, SURFACE + c.height, 1e-6) << c.name;
        // The server judges the plan as sent; another era's rows plan nothing.
        EXPECT_EQ(B::validate(plan, rows.map), c.supported) << c.name;
        // The same rows hold nothing of era 1, so the plan must come back null even over a
        // complete block.
        EXPECT_TRUE(B::roof_plan(rows.map, 1, at(1.0f, 0.0f, 1.0f)).is_null()) << c.name;
    }
}

TEST(Storeys, ATurnedRoofCoversTheSameRectangle) {
    Rows rows;
    rows.block(2, 3);
    rows.corner_walls(2, 3);
    const Variant plan = B::roof_plan(rows.map, 0, at(1.0f, 0.0f, 1.0f));
    ASSERT_TRUE(plan.is_object());
    for (const int rotation : {0, 1, 2, 3}) {
        Variant turned = plan;
        turned["rotation"] = rotation;
        // Width and length are counted in the roof's own directions, so an odd number of quarter
        // turns has to swap them to keep covering the same cells.
        if (rotation % 2 != 0) {
            std::swap(turned["width"], turned["length"]);
        }
        EXPECT_TRUE(B::validate(turned, rows.map)) << rotation;
        // The extent is given in world axes, hence equal for all four turns: two cells of 3 m plus
        // 0.24 is 6.24, three cells plus 0.24 is 9.24, an overhang of 0.12 m on each side.
        const glm::vec3 size = B::extent(turned);
        EXPECT_NEAR(size.x, 6.24f, 1e-5) << rotation;
        EXPECT_NEAR(size.z, 9.24f, 1e-5) << rotation;
        // Not swapped at a quarter turn, the roof would cover another rectangle.
        Variant wrong = plan;
        wrong["rotation"] = rotation;
        if (rotation % 2 == 0) {
            wrong["width"] = 3;
            wrong["length"] = 2;
        }
        EXPECT_FALSE(B::validate(wrong, rows.map)) << rotation;
    }
    Variant moved = plan;
    // The centre belongs at x 1.5; shifted by 0.3 m the roof no longer sits on its cells and is
    // refused.
    moved["pos"][0] = 1.8;
    EXPECT_FALSE(B::validate(moved, rows.map));
}

// A roof does not stand through another row.
TEST(Storeys, ARoofKeepsClearOfOtherRows) {
    Rows rows;
    rows.block(1, 1);
    // A single wall on an edge is support enough for a roof of one cell, so the lamp is what
    // decides the cases below.
    rows.add(row("wall", {0.0f, SURFACE, -1.5f}));
    const Variant plan = B::roof_plan(rows.map, 0, at(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(B::validate(plan, rows.map));
    // The roof's box reaches x 1.62 and a lamp 0.35 m either side of its middle; both boxes give 4 cm, so one may reach
    // 6 cm into the other, not 9 cm.
    const struct {
        float x;
        bool valid;
    } lamps[] = {{0.5f, false}, {1.97f - 0.06f, true}, {1.97f - 0.09f, false}};
    for (const auto& lamp : lamps) {
        // Each lamp goes into a copy, so an earlier lamp that blocks the roof cannot decide a
        // later case.
        Rows with = rows;
        with.add(row("lamp", {lamp.x, SURFACE + 2.0f, 0.0f}));
        EXPECT_EQ(B::validate(plan, with.map), lamp.valid) << lamp.x;
    }
}

struct StairCase {
    const char* name;
    int rotation;
    bool support;
    // Where an upper floor's row is put, not its walking surface: a row at 0.24 carries a floor
    // 2.65 m higher, at the top of the stair.
    std::optional<glm::vec3> landing;
    std::optional<glm::vec3> obstacle;
    bool valid;
};

TEST(Storeys, StraightStairsNeedASupportAndALanding) {
    // An unturned flight climbs towards -z, so its landing is the next cell at z -3; a quarter
    // turn makes that x -3. The landing has to match in height as well: 0.3 m off in either
    // direction is refused.
    const StairCase cases[] = {
        {"support and landing", 0, true, glm::vec3(0.0f, SURFACE, -3.0f), std::nullopt, true},
        {"no landing", 0, true, std::nullopt, std::nullopt, false},
        {"no support", 0, false, glm::vec3(0.0f, SURFACE, -3.0f), std::nullopt, false},
        {"landing behind", 0, true, glm::vec3(0.0f, SURFACE, 3.0f), std::nullopt, false},
        {"landing two cells ahead", 0, true, glm::vec3(0.0f, SURFACE, -6.0f), std::nullopt, false},
        {"landing 0.3 m above the top", 0, true, glm::vec3(0.0f, SURFACE + 0.3f, -3.0f), std::nullopt, false},
        {"landing 0.3 m below the top", 0, true, glm::vec3(0.0f, SURFACE - 0.3f, -3.0f), std::nullopt, false},
        {"turned a quarter", 1, true, glm::vec3(-3.0f, SURFACE, 0.0f), std::nullopt, true},
        {"turned, landing ahead of the unturned", 1, true, glm::vec3(0.0f, SURFACE, -3.0f), std::nullopt, false},
        {"a wall across the run", 0, true, glm::vec3(0.0f, SURFACE, -3.0f), glm::vec3(0.0f, SURFACE, -1.5f), false},
        {"a wall beside", 0, true, glm::vec3(0.0f, SURFACE, -3.0f), glm::vec3(3.0f, SURFACE, -1.5f), true},
        // The flight's box reaches x 1.25 and a wall 3 m long reaches 1.5 m either side of its middle: one end may
        // stand 3 cm inside the box, not 9 cm.
        {"a wall touching its side", 0, true, glm::vec3(0.0f, SURFACE, -3.0f), glm::vec3(2.72f, SURFACE, 0.0f), true},
        {"a wall into its side", 0, true, glm::vec3(0.0f, SURFACE, -3.0f), glm::vec3(2.66f, SURFACE, 0.0f), false},
    };
    // The dedicated server's placement check gives each the same answer.
    testing_env::SessionTree server(testing_env::Session::Dedicated);
    const QNTerrainState& terrain = server.tree.service<QNTerrainState>();
    for (const StairCase& c : cases) {
        Rows rows;
        if (c.support) {
            rows.add(row("foundation", {0.0f, 0.0f, 0.0f}));
        }
        if (c.landing) {
            rows.add(row("floor_upper", *c.landing));
        }
        if (c.obstacle) {
            rows.add(row("wall", *c.obstacle));
        }
        // The stair is judged as a newcomer and is not in the map, which holds just its
        // surroundings.
        const Variant stair = row("stairs_upper", {0.0f, SURFACE, 0.0f}, c.rotation);
        EXPECT_EQ(B::validate(stair, rows.map), c.valid) << c.name;
        EXPECT_EQ(QNV18Catalog::place_ok(terrain, stair, rows.map), c.valid) << c.name;
    }
}

TEST(Storeys, ACompactStairNeedsTheUpperFloorOverItsCell) {
    Rows rows;
    rows.add(row("foundation", {0.0f, 0.0f, 0.0f}));
    const Variant stair = row("v31_stairs_turn", {0.0f, SURFACE, 0.0f});
    // With the foundation alone the stair is refused; adding the upper floor over the same cell is
    // the one change before it is accepted. This stair rises within its own cell and needs no
    // landing beside it.
    EXPECT_FALSE(B::validate(stair, rows.map));
    const std::string floor = rows.add(row("floor_upper", {0.0f, SURFACE, 0.0f}));
    EXPECT_TRUE(B::validate(stair, rows.map));
    rows.add(stair);
    // Holes are worked out from the stairs present in the rows, so the stair must be added before
    // asking. The cut of 2.68 by 2.86 leaves 0.32 m and 0.14 m of the 3 m cell as slab.
    const std::vector<B::Rect> cuts = B::holes(rows.map[floor], rows.map);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_NEAR(cuts[0].x1 - cuts[0].x0, 2.68, 1e-9);
    EXPECT_NEAR(cuts[0].z1 - cuts[0].z0, 2.86, 1e-9);
    // A second stair in the same cell, or a wall through it, is refused.
    EXPECT_FALSE(B::validate(row("v31_stairs_turn", {0.2f, SURFACE, 0.0f}), rows.map));
    // Fresh rows without the first stair, so that the wall alone can cause the refusal. Through
    // the middle of the cell it blocks; the same wall at x 1.5, on the edge, does not.
    Rows walled;
    walled.add(row("foundation", {0.0f, 0.0f, 0.0f}));
    walled.add(row("floor_upper", {0.0f, SURFACE, 0.0f}));
    walled.add(row("wall", {0.0f, SURFACE, 0.0f}, 1));
    EXPECT_FALSE(B::validate(stair, walled.map));
    Rows beside;
    beside.add(row("foundation", {0.0f, 0.0f, 0.0f}));
    beside.add(row("floor_upper", {0.0f, SURFACE, 0.0f}));
    beside.add(row("wall", {1.5f, SURFACE, 0.0f}, 1));
    EXPECT_TRUE(B::validate(stair, beside.map)) << "a wall on the cell's edge";
}

TEST(Storeys, AStairWellKeepsWallsOutButNotFloors) {
    Rows rows;
    rows.add(row("stairs_upper", {0.0f, SURFACE, 0.0f}));
    // The lamp at z 2 is outside the stair's own cell, which ends at 1.5, but the well runs on
    // into the next one. A wall of era 2 passes, as rows of different eras do not meet.
    const struct {
        Variant row;
        bool blocked;
    } cases[] = {
        {row("wall", {0.0f, SURFACE, 0.0f}, 1), true},
        {row("lamp", {0.5f, SURFACE, 2.0f}), true},
        {row("wall", {4.0f, SURFACE, 0.0f}, 1), false},
        {row("wall", {0.0f, SURFACE, 0.0f}, 1, 2), false},
        {row("foundation", {0.0f, 0.0f, -3.0f}), false},
        {row("floor_upper", {0.0f, SURFACE, 0.0f}), false},
        // A turned wall is 0.25 m thick and the well's side lies at x 1.25: the 0.04 m tolerance lets a wall
        // 3 cm into it stand, not one 6 cm in.
        {row("wall", {1.375f - 0.03f, SURFACE, 0.0f}, 1), false},
        {row("wall", {1.375f - 0.06f, SURFACE, 0.0f}, 1), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(B::blocked_by_stair(c.row, rows.map), c.blocked) << c.row.dump();
        // The full validation has to agree with the single check: for these rows nothing but the
        // well can refuse them.
        EXPECT_EQ(B::validate(c.row, rows.map), !c.blocked) << c.row.dump();
    }
}

TEST(Storeys, AStraightStairCutsThroughItsCellAndIntoTheNext) {
    Rows rows;
    // The uid is kept so that the stair can be turned in place further down.
    const std::string stair = rows.add(row("stairs_upper", {0.0f, SURFACE, 0.0f}));
    const struct {
        glm::vec3 floor;
        std::optional<B::Rect> cut;
    } cases[] = {
        {{0.0f, SURFACE, 0.0f}, B::Rect{-1.3, -1.5, 1.3, 1.5}},
        {{0.0f, SURFACE, 3.0f}, B::Rect{-1.3, -1.5, 1.3, 0.35}},
        {{0.0f, SURFACE, -3.0f}, B::Rect{-1.3, -0.35, 1.3, 1.5}},
        {{3.0f, SURFACE, 0.0f}, std::nullopt},
        {{0.0f, SURFACE + 2.65f, 0.0f}, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::vector<B::Rect> cuts = B::holes(row("floor_upper", c.floor), rows.map);
        // Fatal on a wrong count, since cuts[0] is read next; a floor beside the run must get no
        // rectangle at all, not an empty one.
        ASSERT_EQ(cuts.size(), c.cut ? 1u : 0u) << c.floor.z;
        if (c.cut) {
            EXPECT_NEAR(cuts[0].x0, c.cut->x0, 1e-6);
            EXPECT_NEAR(cuts[0].z0, c.cut->z0, 1e-6);
            EXPECT_NEAR(cuts[0].x1, c.cut->x1, 1e-6);
            EXPECT_NEAR(cuts[0].z1, c.cut->z1, 1e-6);
        }
    }
    // Turned a quarter, the run lies along x.
    rows.map[stair]["rotation"] = 1;
    // The reach of 3.35 now lies along x, so the floor at x 3 is cut up to 3.35 - 3 = 0.35.
    const std::vector<B::Rect> turned = B::holes(row("floor_upper", {3.0f, SURFACE, 0.0f}), rows.map);
    ASSERT_EQ(turned.size(), 1u);
    EXPECT_NEAR(turned[0].x1, 0.35, 1e-6);
}

// The slab boxes under the floor's grid node (their colliders aside).
int slabs(engine::Node3D* node) {
    auto* grid = node->find_child("V21FloorSlab", false);
    if (grid == nullptr) {
        return -1;
    }
    int count = 0;
    for (const auto& child : grid->get_children()) {
        // A successful cast adds 1 and a failed one 0, so children that are not meshes drop out of
        // the count.
        count += dynamic_cast<engine::MeshInstance3D*>(child.get()) != nullptr;
    }
    return count;
}

TEST(Storeys, RemovingTheStairClosesTheHoleAtTheNextRefresh) {
    engine::SceneTree tree;
    auto* world = tree.root()->add_new<QNWorld>();
    auto* floor = world->add_new<engine::Node3D>("Floor");
    Variant floor_row = row("floor_upper", {0.0f, SURFACE, 0.0f}, 1);
    // The uid is set by hand because these rows do not go through Rows::add, and the map that
    // B::rows builds is keyed by it.
    floor_row["uid"] = "f";
    Variant stair_row = row("stairs_upper", {0.0f, SURFACE, 0.0f});
    stair_row["uid"] = "s";
    world->structures.push_back({floor, floor_row});
    // The stair needs no node here: the holes come from its row alone.
    world->structures.push_back({nullptr, stair_row});
    B::make_floor(floor, floor_row, B::rows(*world));
    // The meta keeps the holes the slab was last built with, as text; the checks below compare it
    // to see whether a refresh changed the floor.
    const std::string holed = engine::to_text(floor->get_meta("v21_holes"));
    EXPECT_NE(holed, "[]");
    // The hole splits the cell in three along x, one of them cut away.
    EXPECT_EQ(slabs(floor), 2);
    B::refresh_floors(*world);
    EXPECT_EQ(engine::to_text(floor->get_meta("v21_holes")), holed) << "unchanged rows leave it";
    // The stair was pushed last, so this removes it and leaves the floor, which the refresh must
    // then find without any hole.
    world->structures.pop_back();
    B::refresh_floors(*world);
    EXPECT_EQ(engine::to_text(floor->get_meta("v21_holes")), "[]");
    EXPECT_EQ(slabs(floor), 1);
    // One child means that the rebuild replaced the old grid instead of adding a second one beside
    // it.
    EXPECT_EQ(floor->get_child_count(), 1u);
}

// The older storey was 3.075 m and the present one is 2.65, so a row drops 0.425 m for each storey
// under it. The wall at 0.24 + 6.15 stands two storeys up and drops 0.85; the full roof and the
// balcony stand one up and drop 0.425.
TEST(Storeys, OldRowsComeDownByTheStoreysTheyStandAbove) {
    Variant rows = Variant::array();
    // The rows below count their storeys from this foundation: the wall at x 30 has none near it
    // and keeps its height.
    rows.push_back(row("foundation", {0.0f, 0.0f, 0.0f}));
    const struct {
        Variant row;
        double y;
    } cases[] = {
        {row("wall", {1.5f, SURFACE + 6.15f, 0.0f}, 1), SURFACE + 6.15 - 0.85},
        {row("wall", {1.5f, SURFACE, 0.0f}, 1), SURFACE},
        {row("roof_full", {0.0f, SURFACE + 3.075f + 2.60f, 0.0f}), SURFACE + 2.65 + 2.60},
        {row("v25_balcony", {0.0f, 3.075f, 4.5f}), 3.075 - 0.425},
        {row("wall", {30.0f, 6.39f, 0.0f}), 6.39},
        {row("wall", {1.5f, -2.0f, 0.0f}), -2.0},
        {Variant{{"id", "wall"}, {"era", 0}, {"pos", engine::from_vec3({1.5f, 6.39f, 0.0f})}, {"v29_height", true}},
         6.39},
    };
    for (const auto& c : cases) {
        rows.push_back(c.row);
    }
    // A row without a position and a value that is no row at all: the migration has to step over
    // both and must not invent a position.
    rows.push_back(Variant{{"id", "wall"}, {"era", 0}});
    rows.push_back(42);
    QNV29Building::migrate(rows);
    EXPECT_FLOAT_EQ(engine::to_float(rows[0]["pos"][1]), 0.0f) << "the foundation stays";
    // The foundation has index 0, so case i sits at i + 1. The flag is expected on the rows that
    // did not move as well, since it marks a row as dealt with, not as lowered.
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_NEAR(engine::to_float(rows[i + 1]["pos"][1]), cases[i].y, 1e-5) << rows[i + 1].dump();
        EXPECT_TRUE(engine::bool_field(rows[i + 1], "v29_height"));
    }
    EXPECT_FALSE(rows[std::size(cases) + 1].contains("pos"));
    // A second run moves nothing.
    const Variant once = rows;
    // The flag is what makes this repeatable: without it the wall now at 5.54 would still stand
    // above an old storey and be lowered again.
    QNV29Building::migrate(rows);
    EXPECT_EQ(rows, once);
}

// Rows as a client might send them: the rules answer false, never throw.
TEST(Storeys, MalformedRowsAreRefusedCleanly) {
    Rows rows;
    rows.block(2, 2);
    rows.corner_walls(2, 2);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each row breaks one expectation: a field left out, text for a number, NaN, a width far
    // beyond any integer, a negative length, a position too far away or too short, or a plain
    // string in place of an object.
    const Variant bad[] = {
        Variant{{"id", "roof_full"}, {"era", 0}},
        Variant{{"id", "roof_full"}, {"era", 0}, {"pos", "here"}},
        Variant{{"id", "roof_full"}, {"era", 0}, {"pos", Variant::array({nan, 2.84, 1.5})}},
        Variant{{"id", "roof_full"},
                {"era", 0},
                {"pos", Variant::array({1.5, 2.84, 1.5})},
                {"width", 1e300},
                {"length", -5}},
        Variant{{"id", "roof_full"}, {"era", "0"}, {"pos", Variant::array({1.5, 2.84, 1.5})}, {"width", "2"}},
        Variant{{"id", "stairs_upper"}, {"era", 0}, {"pos", Variant::array({1e9, 0.24, 0.0})}},
        Variant{{"id", "v31_stairs_turn"}, {"era", 0}, {"pos", Variant::array({0.0, 0.24})}},
        Variant{{"id", "stairs_upper"}, {"era", 0}, {"pos", Variant::array({0.0, 0.24, 0.0})}, {"rotation", "x"}},
        Variant("roof_full"),
    };
    for (const Variant& r : bad) {
        // The inner check sits inside the outer one, so an exception is reported for that row and
        // the remaining rows still run.
        EXPECT_NO_THROW(EXPECT_FALSE(B::validate(r, rows.map)) << r.dump());
        EXPECT_NO_THROW(B::blocked_by_stair(r, rows.map));
        EXPECT_NO_THROW(B::box_for(r));
        EXPECT_NO_THROW(B::extent(r));
    }
    // The plan is sound against the real rows, so with the ledgers below the ledger alone gives
    // the false: a number, a list of mixed values and a string.
    const Variant good = B::roof_plan(rows.map, 0, at(0.0f, 0.0f, 0.0f));
    for (const Variant& ledger : {Variant(7), Variant::array({1, "x", nullptr}), Variant("rows")}) {
        EXPECT_NO_THROW(EXPECT_FALSE(B::validate(good, ledger)));
    }
}

// The dedicated server judges the same rows through its placement check and agrees with the client rules.
TEST(Storeys, TheServerGivesTheClientsAnswers) {
    testing_env::SessionTree server(testing_env::Session::Dedicated);
    const QNTerrainState& terrain = server.tree.service<QNTerrainState>();
    Rows rows;
    rows.block(2, 2);
    rows.corner_walls(2, 2);
    // Added straight to the map without support or landing; it is there just for its well, into
    // which the second asked row puts a wall.
    rows.add(row("stairs_upper", {30.0f, SURFACE, 30.0f}));
    const Variant plan = B::roof_plan(rows.map, 0, at(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(B::validate(plan, rows.map));
    const Variant asked[] = {
        plan,
        row("wall", {30.0f, SURFACE, 30.0f}, 1),
        row("v31_stairs_turn", {0.0f, SURFACE, 0.0f}),
        Variant{{"id", "roof_full"}, {"era", 0}, {"pos", "x"}},
    };
    for (const Variant& r : asked) {
        EXPECT_EQ(QNV18Catalog::place_ok(terrain, r, rows.map), B::validate(r, rows.map)) << r.dump();
    }
    // Equal answers could both be wrong, so one of them is also pinned to a known result.
    EXPECT_FALSE(QNV18Catalog::place_ok(terrain, asked[1], rows.map)) << "a wall in the stair well";
}

} // namespace

namespace {

// Any value a sent field might hold.
Variant noise(std::mt19937& random) {
    const double huge = std::numeric_limits<double>::max();
    switch (random() % 8) {
    case 0:
        return nullptr;
    case 1:
        return "x";
    case 2:
        // The generator gives 32 unsigned bits, so this spreads over the signed range from
        // -2147483648 to 2147483647, and the subtraction is done in 64 bits so that it cannot
        // overflow.
        return static_cast<int64_t>(random()) - (int64_t{1} << 31);
    case 3:
        return std::uniform_real_distribution<double>(-400.0, 400.0)(random);
    case 4:
        // The largest finite doubles, positive or negative: sums with them can become infinite,
        // and they fit no integer type.
        return random() % 2 == 0 ? huge : -huge;
    case 5:
        return Variant::array({1, 2});
    case 6:
        return Variant::object();
    default:
        return std::numeric_limits<double>::quiet_NaN();
    }
}

TEST(Storeys, RandomRowsNeverThrow) {
    testing_env::SessionTree server(testing_env::Session::Dedicated);
    const QNTerrainState& terrain = server.tree.service<QNTerrainState>();
    Rows rows;
    rows.block(3, 3);
    rows.corner_walls(3, 3);
    // With both kinds of stair and an upper floor in the ledger, the random rows also run through
    // the well, landing and hole rules rather than the foundations alone.
    rows.add(row("stairs_upper", {3.0f, SURFACE, 3.0f}));
    rows.add(row("floor_upper", {3.0f, SURFACE, 0.0f}));
    rows.add(row("v31_stairs_turn", {0.0f, SURFACE, 6.0f}));
    const char* ids[] = {"roof_full", "stairs_upper", "v31_stairs_turn", "wall", "foundation", "floor_upper", "lamp"};
    // A fixed seed repeats the same generator sequence, so a failing row can be met again.
    std::mt19937 random(19);
    for (int i = 0; i < 3000; ++i) {
        Variant r{{"id", ids[random() % std::size(ids)]}, {"era", random() % 4 == 0 ? noise(random) : Variant(0)}};
        Variant pos = Variant::array();
        for (int k = 0; k < 3; ++k) {
            // Most coordinates stay between -3 and 9, around the block's -1.5 to 7.5, so rows get
            // past the first checks. A position is free of noise in about 0.9 * (2/3)^3, or 27 in
            // 100 rows.
            pos.push_back(random() % 3 == 0 ? noise(random)
                                            : Variant(std::uniform_real_distribution<double>(-3.0, 9.0)(random)));
        }
        // Now and then the whole position is replaced, so the rules also meet a null, a string or
        // an object where they expect a list.
        r["pos"] = random() % 10 == 0 ? noise(random) : pos;
        for (const char* key : {"rotation", "width", "length"}) {
            // Each optional field is left out about half the time, so missing fields are mixed
            // with wrong ones.
            if (random() % 2 == 0) {
                r[key] = noise(random);
            }
        }
        // The answers do not matter here, just that none of the three calls throws; the first one
        // that does ends the test and prints its row.
        ASSERT_NO_THROW({
            B::validate(r, rows.map);
            QNV18Catalog::place_ok(terrain, r, rows.map);
            B::holes(r, rows.map);
        }) << r.dump();
    }
}

} // namespace
