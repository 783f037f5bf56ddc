// The ancient era's vegetation keeps off the frontier's reserved routes: the river bridges' band and the building
// pads, where the era's districts reserve nothing yet.
#include <gtest/gtest.h>

#include <vector>

#include "game/districts/ancient_standin.h"
#include "game/world/terrain.h"

namespace {

TEST(AncientVegetation, KeepsOffTheBridgeLinesAndThePads) {
    const auto river = [](double z) { return static_cast<float>(QNTerrain::river_x(z)); };
    struct Case {
        const char* name;
        glm::vec3 p;
        bool open;
    };
    const std::vector<Case> cases = {
        {"on the bridge line's band", {river(76.0) + 30.0f, 0.0f, 76.0f}, false},
        {"beside the band", {river(76.0) + 30.0f, 0.0f, 84.0f}, true},
        {"on a building pad", {0.0f, 0.0f, 244.0f}, false},
        {"open ground", {-60.0f, 0.0f, -20.0f}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QNAncient::vegetation_open(c.p), c.open) << c.name;
    }
    QNAncient::reserved_everywhere = true;
    EXPECT_FALSE(QNAncient::vegetation_open({-60.0f, 0.0f, -20.0f})) << "the districts' own areas";
    QNAncient::reserved_everywhere = false;
}

} // namespace
