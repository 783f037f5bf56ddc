// sector_grid — the sector of a point and the centre of a sector.
#include "game/core/sector_grid.h"

#include <algorithm>
#include <cmath>

namespace sector_grid {

namespace {

// The bound is exact as a double, so the cast below is always defined.
constexpr double LIMIT = static_cast<double>(BOUND);

int64_t index(float coordinate) {
    const double cell = std::floor(static_cast<double>(coordinate) / SIZE);
    return std::isnan(cell) ? 0 : static_cast<int64_t>(std::clamp(cell, -LIMIT, LIMIT));
}

} // namespace

Sector of(const glm::vec3& p) {
    return {index(p.x), index(p.z)};
}

glm::vec3 centre(const Sector& sector) {
    return {static_cast<float>((static_cast<double>(sector.x) + 0.5) * SIZE), 0.0f,
            static_cast<float>((static_cast<double>(sector.z) + 0.5) * SIZE)};
}

} // namespace sector_grid
