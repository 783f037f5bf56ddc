// The map's fog: the disc of cells a point reveals, clipped to the map, each cell once, in the current era's list.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/variant.h"
#include "game/quests/map_fog.h"

using engine::Variant;

namespace {

// A missing list, or one that is not an array, reads as empty, so the cases that reveal nothing
// need no special treatment. The conditional yields a temporary, which the range loop keeps alive
// until it ends.
std::vector<int64_t> cells(const Variant& state, const std::string& era) {
    std::vector<int64_t> out;
    const Variant& list = engine::field(engine::field(state, "explored"), era);
    for (const Variant& cell : list.is_array() ? list : Variant::array()) {
        out.push_back(engine::to_int(cell));
    }
    return out;
}

TEST(MapFog, APointRevealsTheDiscOfCellsAroundItInsideTheMap) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        glm::vec3 at;
        size_t added;
        std::vector<int64_t> first; // the cells in order, when given
    };
    // Cells are numbered row by row, 85 to a row. A full disc is a 5 by 5 block without its four
    // corners: 25 - 4 = 21. In the map's corner only 3 by 3 remains, and without cell 172 that
    // leaves 8. In the first column three columns remain, with 5 + 5 + 3 = 13 cells.
    const std::vector<Case> cases{
        {"the map's corner", {-340.0f, 3.0f, -328.0f}, 8, {0, 1, 2, 85, 86, 87, 170, 171}},
        {"the map's centre", {0.0f, 0.0f, 0.0f}, 21, {}},
        {"the far corner", {339.9f, 0.0f, 327.9f}, 8, {}},
        {"a cell of the first column", {-337.0f, 0.0f, -100.0f}, 13, {}},
        {"outside the map", {-400.0f, 0.0f, 0.0f}, 0, {}},
        {"not finite", {nan, 0.0f, 0.0f}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Variant state{{"era", 2}, {"explored", Variant::object()}};
        EXPECT_EQ(QNMapFog::reveal(state, c.at), c.added);
        EXPECT_EQ(cells(state, "2").size(), c.added);
        if (!c.first.empty()) {
            EXPECT_EQ(cells(state, "2"), c.first);
        }
        // The result counts the cells newly added, not the size of the disc.
        EXPECT_EQ(QNMapFog::reveal(state, c.at), 0u) << "a second reveal adds nothing";
    }
}

TEST(MapFog, TheCurrentErasListIsMadeOrRepairedAndOtherErasKept) {
    // Era 1 holds text instead of a list, so it is replaced and then filled, while era 0 keeps its
    // 5.
    Variant state{{"era", 1}, {"explored", Variant{{"0", Variant::array({5})}, {"1", "x"}}}};
    EXPECT_EQ(QNMapFog::reveal(state, {-340.0f, 0.0f, -328.0f}), 8u);
    EXPECT_EQ(cells(state, "0"), std::vector<int64_t>{5});
    EXPECT_EQ(cells(state, "1").size(), 8u);
    Variant bare{{"era", 0}};
    EXPECT_EQ(QNMapFog::reveal(bare, {-340.0f, 0.0f, -328.0f}), 8u);
    // Cells 0 and 1 are known already, so 8 - 2 = 6 are added.
    Variant partly{{"era", 0}, {"explored", Variant{{"0", Variant::array({0, 1})}}}};
    EXPECT_EQ(QNMapFog::reveal(partly, {-340.0f, 0.0f, -328.0f}), 6u);
}

} // namespace
