// The divisions hold their players in: moves meet a division's circle only through its gate and under its ring,
// only an account whose era is open stands inside, and a pose on the Nexus needs both from where it last stood.
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "engine/core/variant.h"
#include "game/scenery/v39_nexus.h"

using engine::Variant;

namespace {

// A NaN compares false with everything, so a plain limit test can let it pass. The rows using
// these values check that crossing_valid and pose_valid refuse input that is not finite.
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// The first division: centre (0, 0.17, -110), its gate on the circle at z = -74 facing the plaza.
constexpr double FLOOR = 0.17;

// The points are doubles because 1e300, used in one row, is finite as a double but beyond the
// range of a float.
struct Move {
    const char* name;
    glm::dvec3 from;
    glm::dvec3 to;
    bool valid;
};

TEST(NexusCrossing, OnlyTheGateUnderItsRingLetsAMoveMeetTheCircle) {
    // The circle's radius is 36 m, so z from -80 to -68 on the axis meets it at z = -74, and x
    // from 20 to 50 meets it at x = 36, far from the gate. One good meeting does not excuse a bad
    // one: z from -60 to -160 passes the gate but also cuts the back at -146. Ending on the circle
    // counts as meeting it, while a step of 0.6 mm across the fence is let through. With 1e300 the
    // squares overflow to infinity, and the move must still be refused.
    const Move moves[] = {
        {"out through the gate", {0, FLOOR, -80}, {0, FLOOR, -68}, true},
        {"in through the gate", {0, FLOOR, -68}, {0, FLOOR, -80}, true},
        {"through the gate 3 m off its axis", {3, FLOOR, -80}, {3, FLOOR, -68}, true},
        {"beside the gate, 3.4 m off its axis", {3.4, FLOOR, -80}, {3.4, FLOOR, -68}, false},
        // The ring would still reach these; only the gate's 3.2 m half-width tells them apart.
        {"just inside the gate's side, 3.18 m off", {3.18, FLOOR, -80}, {3.18, FLOOR, -68}, true},
        {"just past the gate's side, 3.22 m off", {-3.22, FLOOR, -80}, {-3.22, FLOOR, -68}, false},
        {"straight through the fence", {20, FLOOR, -110}, {50, FLOOR, -110}, false},
        {"through the back of the fence", {0, FLOOR, -130}, {0, FLOOR, -150}, false},
        {"jump under the ring", {0, FLOOR + 5, -80}, {0, FLOOR + 5, -68}, true},
        {"jump above the ring", {0, FLOOR + 6, -80}, {0, FLOOR + 6, -68}, false},
        {"under the floor", {0, FLOOR - 0.6, -80}, {0, FLOOR - 0.6, -68}, false},
        {"ends on the circle away from the gate", {0, FLOOR, -110}, {36, FLOOR, -110}, false},
        {"ends on the circle inside the gate", {0, FLOOR, -80}, {0, FLOOR, -74}, true},
        {"in at the gate and out at the back", {0, FLOOR, -60}, {0, FLOOR, -160}, false},
        {"stays inside", {0, FLOOR, -100}, {10, FLOOR, -115}, true},
        {"stays outside", {50, 0, 0}, {60, 0, -10}, true},
        {"a step too short to count", {35.9997, FLOOR, -110}, {36.0003, FLOOR, -110}, true},
        {"through another division's fence", {-95.2628 + 20, FLOOR, 55}, {-95.2628 + 50, FLOOR, 55}, false},
        {"not a number", {0, FLOOR, -80}, {NaN, FLOOR, -68}, false},
        {"from infinity", {-INF, FLOOR, -110}, {0, FLOOR, -110}, false},
        {"huge but finite", {-1e300, FLOOR, -110}, {1e300, FLOOR, -110}, false},
    };
    for (const Move& m : moves) {
        EXPECT_EQ(QNV39Nexus::crossing_valid(m.from, m.to), m.valid) << m.name;
    }
}

TEST(NexusCrossing, EveryDivisionHasItsOwnGate) {
    for (const auto& hub : QNV39Nexus::HUBS) {
        // For the first division, spawn slot 4 is 0.9 m off the axis at z = -95 and approach slot
        // 1 is on the axis at z = -66. The line between them meets the circle about 0.25 m off the
        // axis, well within the gate.
        const glm::dvec3 inside(QNV39Nexus::spawn(hub.era, 4));
        const glm::dvec3 outside(QNV39Nexus::approach(hub.era, 1));
        // Going 50 m outward from the centre ends 14 m beyond the fence, on the side opposite the
        // gate.
        const glm::dvec3 behind = glm::dvec3(hub.center) + glm::dvec3(QNV39Nexus::direction(hub.era)) * 50.0;
        EXPECT_TRUE(QNV39Nexus::crossing_valid(inside, outside)) << hub.name;
        EXPECT_FALSE(QNV39Nexus::crossing_valid(glm::dvec3(hub.center), behind)) << hub.name;
    }
}

TEST(NexusAccess, ALockedDivisionRefusesEveryPoseInside) {
    const Variant first_only = Variant{{"discovered_rifts", Variant::array({0})}};
    const Variant present = Variant{{"discovered_rifts", Variant::array({0, 4})}};
    const glm::dvec3 present_centre(QNV39Nexus::division(4)->center);
    const glm::dvec3 present_spawn(QNV39Nexus::spawn(4, 0));
    struct Case {
        const char* name;
        Variant account;
        // Empty when there is no earlier pose: there is then no move to check, but access and the
        // coordinates still count.
        std::optional<glm::dvec3> last;
        glm::dvec3 point;
        bool valid;
    };
    // The move through gate 4 appears twice, from 8 m outside the circle to 2 m inside, and the
    // account alone decides the result. An open era does not excuse the fence: 40 m sideways from
    // the centre passes the 36 m circle. On the map's edge 219 is accepted and 219.5 is not.
    const Case cases[] = {
        {"plaza", first_only, glm::dvec3(0, 0.3, 22), {0, 0.3, 23}, true},
        {"open division, standing still", present, present_spawn, present_spawn, true},
        {"locked division, standing still", first_only, present_spawn, present_spawn, false},
        {"locked division, a step inside", first_only, present_centre, present_centre + glm::dvec3(1, 0, 0), false},
        {"locked division, first pose", first_only, std::nullopt, present_centre, false},
        {"locked division, through its gate", first_only, glm::dvec3(QNV39Nexus::approach(4, 1)),
         glm::dvec3(QNV39Nexus::rift(4)) + glm::dvec3(QNV39Nexus::direction(4)) * 2.0, false},
        {"open division, through its gate", present, glm::dvec3(QNV39Nexus::approach(4, 1)),
         glm::dvec3(QNV39Nexus::rift(4)) + glm::dvec3(QNV39Nexus::direction(4)) * 2.0, true},
        {"open division, through its fence", present, present_centre,
         present_centre - glm::dvec3(QNV39Nexus::side(4)) * 40.0, false},
        {"first pose, nothing to cross", first_only, std::nullopt, {10, 0.3, 10}, true},
        {"past the map's edge", first_only, glm::dvec3(218, 0.3, 0), {219.5, 0.3, 0}, false},
        {"on the map's edge", first_only, glm::dvec3(218, 0.3, 0), {219, 0.3, -219}, true},
        {"not a number", first_only, std::nullopt, {NaN, 0.3, 0}, false},
        {"infinite height", first_only, std::nullopt, {0, INF, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QNV39Nexus::pose_valid(c.account, c.last, c.point), c.valid) << c.name;
    }
    // access takes a point and an account without any earlier pose, so these lines test the era
    // rule apart from the crossing rule.
    EXPECT_TRUE(QNV39Nexus::access(present, present_centre));
    EXPECT_FALSE(QNV39Nexus::access(first_only, present_centre));
    EXPECT_TRUE(QNV39Nexus::access(first_only, glm::dvec3(QNV39Nexus::division(0)->center)));
}

} // namespace
