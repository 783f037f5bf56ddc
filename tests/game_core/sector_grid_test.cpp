// The 32 m sector grid: the sector of a point, the centre of a sector, and damaged coordinates kept in bounds.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "game/core/sector_grid.h"

namespace {

using sector_grid::Sector;

// Checks that a point's sector is its x and z divided by 32 and floored, that a sector's centre
// maps back to that sector, and that coordinates too large or not finite end at a bound or at 0.
struct PointCase {
    float x;
    float z;
    Sector sector;
};

TEST(SectorGrid, APointLiesInTheSectorOfItsFlooredCoordinates) {
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float INF = std::numeric_limits<float>::infinity();
    constexpr float MAX = std::numeric_limits<float>::max();
    constexpr int64_t B = sector_grid::BOUND;
    // Flooring matters below zero: -32.01 / 32 is just under -1 and gives -2, where truncation
    // would give -1. A NaN axis falls to 0 by itself and leaves the other axis intact.
    const PointCase cases[] = {
        {0.0f, 0.0f, {0, 0}},        {31.99f, 31.99f, {0, 0}},     {32.0f, 64.0f, {1, 2}}, {-0.5f, 64.0f, {-1, 2}},
        {-32.0f, -32.01f, {-1, -2}}, {330.0f, -314.0f, {10, -10}}, {NaN, 40.0f, {0, 1}},   {40.0f, NaN, {1, 0}},
        {INF, -INF, {B, -B}},        {MAX, -MAX, {B, -B}},
    };
    for (const PointCase& c : cases) {
        EXPECT_EQ(sector_grid::of({c.x, 5.0f, c.z}), c.sector) << c.x << ", " << c.z;
    }
}

TEST(SectorGrid, ASectorsCentreLiesInItsMiddleAndBackInIt) {
    for (const Sector s : {Sector{0, 0}, Sector{-3, 2}, Sector{10, -10}, Sector{-1, -1}}) {
        const glm::vec3 c = sector_grid::centre(s);
        EXPECT_EQ(c, glm::vec3(static_cast<float>((s.x + 0.5) * 32.0), 0.0f, static_cast<float>((s.z + 0.5) * 32.0)));
        EXPECT_EQ(sector_grid::of(c), s);
        // A sector reaches 16 m from its centre, so 15.9 m stays just inside on both axes.
        EXPECT_EQ(sector_grid::of(c + glm::vec3(15.9f, 0.0f, -15.9f)), s);
    }
    const glm::vec3 far = sector_grid::centre({sector_grid::BOUND, -sector_grid::BOUND});
    EXPECT_TRUE(std::isfinite(far.x) && std::isfinite(far.z));
}

} // namespace
