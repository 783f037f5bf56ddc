// The terrain mesh's lattice cells: their split and winding, the cave cut's floor and opening, the vertices'
// texture coordinates, and the eras without cuts.
#include <algorithm>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/scene3d/surface_builder.h"
#include "game/world/terrain.h"
#include "game/world/terrain_terms.h"

namespace T = QNTerrain;

namespace {

// A cell on the crater's cone, where the ground rises by metres across 3 m.
constexpr int CELL_X = 150;
constexpr int CELL_Z = 105;

class TerrainCell : public ::testing::Test {
protected:
    QNTerrainState state{0, false};
    float low = 0.0f;
    float high = 0.0f;

    void SetUp() override {
        const std::vector<glm::vec3> plain = faces(T::NO_CUT);
        low = std::min_element(plain.begin(), plain.end(), by_height)->y;
        high = std::max_element(plain.begin(), plain.end(), by_height)->y;
        ASSERT_GT(high - low, 1.0f);
    }
    static bool by_height(const glm::vec3& a, const glm::vec3& b) { return a.y < b.y; }

    std::vector<glm::vec3> faces(double cut) {
        std::vector<glm::vec3> out;
        T::cell_faces(state, CELL_X, CELL_Z, cut, out);
        return out;
    }
    glm::vec3 corner(int dx, int dz) {
        return {CELL_X + dx, static_cast<float>(T::lattice_height(state, CELL_X + dx, CELL_Z + dz)), CELL_Z + dz};
    }
};

TEST_F(TerrainCell, TwoTrianglesSplitAlongTheRisingDiagonalFacingUp) {
    const std::vector<glm::vec3> out = faces(T::NO_CUT);
    const std::vector<glm::vec3> expected = {corner(0, 0), corner(0, 3), corner(3, 0),
                                             corner(3, 0), corner(0, 3), corner(3, 3)};
    EXPECT_EQ(out, expected);
    for (size_t i = 0; i < out.size(); i += 3) {
        EXPECT_GT(glm::cross(out[i + 1] - out[i], out[i + 2] - out[i]).y, 0.0f) << "triangle " << i / 3;
    }
    // The mesh and the walkable surface agree inside the cell.
    const glm::vec3 inside = (out[3] + out[4] + out[5]) / 3.0f;
    EXPECT_NEAR(T::surface_height(state, inside.x, inside.z), inside.y, 1e-4);
}

TEST_F(TerrainCell, ACaveCutLeavesAFlatFloorAndNoGroundBelowItsOpening) {
    const double cut = (low + high) / 2.0 - T::CUT_OPENING;
    const auto floor = static_cast<float>(cut - T::CUT_FLOOR_DROP);
    const auto opening = static_cast<float>(cut + T::CUT_OPENING);
    const std::vector<glm::vec3> out = faces(cut);
    ASSERT_EQ(out.size() % 3, 0u);
    size_t floors = 0;
    size_t on_opening = 0;
    for (size_t i = 0; i < out.size(); i += 3) {
        const bool flat = out[i].y == floor && out[i + 1].y == floor && out[i + 2].y == floor;
        floors += flat;
        for (size_t k = i; k < i + 3; ++k) {
            if (!flat) {
                EXPECT_GE(out[k].y, opening - 1e-4f) << "corner " << k;
            }
            on_opening += std::abs(out[k].y - opening) < 1e-4f;
        }
    }
    EXPECT_EQ(floors, 2u) << "each triangle's floor copy";
    EXPECT_GE(on_opening, 2u) << "the ground is cut along the opening's height";
    // Each triangle starts with its floor copy under its own corners.
    EXPECT_EQ(glm::vec2(out[0].x, out[0].z), glm::vec2(CELL_X, CELL_Z));
    EXPECT_EQ(glm::vec2(out[1].x, out[1].z), glm::vec2(CELL_X, CELL_Z + 3));
}

TEST_F(TerrainCell, ACutBelowOrAboveTheWholeCell) {
    // The opening above the whole cell: only the floor remains.
    const std::vector<glm::vec3> buried = faces(high);
    ASSERT_EQ(buried.size(), 6u);
    for (const glm::vec3& v : buried) {
        EXPECT_FLOAT_EQ(v.y, static_cast<float>(high - T::CUT_FLOOR_DROP));
    }
    // The opening below the whole cell: a floor and the whole triangle, twice.
    const double deep = low - T::CUT_OPENING - 1.0;
    const std::vector<glm::vec3> open = faces(deep);
    ASSERT_EQ(open.size(), 12u);
    EXPECT_EQ(std::vector<glm::vec3>(open.begin() + 3, open.begin() + 6),
              (std::vector<glm::vec3>{corner(0, 0), corner(0, 3), corner(3, 0)}));
}

TEST(Terrain, OnlyErasZeroToTwoAskForCaveCuts) {
    // The cell (-150, -12) lies in cave 0's northern doorway, its centre 59.5 m from the cave's centre.
    for (int era = 0; era <= 2; ++era) {
        EXPECT_DOUBLE_EQ(T::cell_cut(era, 30, -9), terrain_terms::cave_cut(era, 31.5, -7.5)) << era;
        EXPECT_DOUBLE_EQ(T::cell_cut(era, -150, -12), 7.0) << era;
    }
    for (int era = 3; era <= 5; ++era) {
        EXPECT_LE(T::cell_cut(era, 30, -9), T::NO_CUT) << era;
        EXPECT_LE(T::cell_cut(era, -150, -12), T::NO_CUT) << era;
    }
}

TEST(Terrain, VerticesTakeTheirTextureFromTheGroundPosition) {
    engine::SurfaceBuilder st;
    T::add_vertex(st, {10.0f, 2.0f, -5.0f});
    T::add_vertex(st, {-345.0f, 7.5f, 330.0f});
    T::add_vertex(st, {0.0f, 0.0f, 0.0f});
    const engine::MeshArrays& arrays = st.arrays();
    ASSERT_EQ(arrays.uvs.size(), 3u);
    EXPECT_EQ(arrays.uvs[0], glm::vec2(4.0f, -2.0f));
    EXPECT_EQ(arrays.uvs[1], glm::vec2(-138.0f, 132.0f));
    EXPECT_EQ(arrays.positions[1], glm::vec3(-345.0f, 7.5f, 330.0f));
}

} // namespace
