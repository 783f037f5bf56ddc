// The divisions' geometry: the plaza ring slots, each division's gate, approach and spawn points, the fence's
// gate opening, the hub checkpoint and the scaling of division events.
#include <cmath>
#include <set>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/core/variant.h"
#include "game/scenery/v32_nexus.h"
#include "game/scenery/v39_nexus.h"

using engine::Variant;

namespace {

// Compares each axis on its own within 0.001, which leaves room for float rounding in the sines
// and cosines.
void expect_near(const glm::vec3& got, const glm::vec3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3) << what;
}

double horizontal(const glm::vec3& a, const glm::vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

TEST(NexusGeometry, PlazaSlotsWrapAndStepOutRingByRing) {
    // Slots repeat after 100, and negative ones wrap upward: -1 is slot 99, where the % operator
    // alone would give -1.
    expect_near(QNV32Nexus::spawn(100), QNV32Nexus::spawn(0), "slot 100");
    expect_near(QNV32Nexus::spawn(-1), QNV32Nexus::spawn(99), "slot -1");
    // Angles run from +z, hence the sine on x and the cosine on z. Slot 25 lies 3 m further out
    // than slot 0 and is turned by 0.10 rad.
    expect_near(QNV32Nexus::spawn(25), {25.0f * std::sin(0.10f), 0.32f, 25.0f * std::cos(0.10f)}, "slot 25");
    expect_near(QNV32Nexus::spawn(0), {0.0f, 0.32f, 22.0f}, "slot 0");
    // An era without a division spawns on the ring, a little raised.
    expect_near(QNV39Nexus::spawn(9, 7), QNV32Nexus::spawn(7) + glm::vec3(0.0f, 0.15f, 0.0f), "era 9");
}

TEST(NexusGeometry, FirstDivisionGateApproachAndSpawnLine) {
    expect_near(QNV39Nexus::direction(0), {0.0f, 0.0f, -1.0f}, "direction");
    expect_near(QNV39Nexus::side(0), {-1.0f, 0.0f, 0.0f}, "side");
    // The centre's z of -110 plus the 36 m radius gives the gate at -74, and the approach points
    // lie another 8 m toward the plaza. They are 1.4 m apart along side, which points to -x here,
    // so slot 0 has the positive x.
    expect_near(QNV39Nexus::rift(0), {0.0f, 0.17f, -74.0f}, "rift");
    expect_near(QNV39Nexus::approach(0, 0), {1.4f, 0.17f, -66.0f}, "approach 0");
    expect_near(QNV39Nexus::approach(0, 1), {0.0f, 0.17f, -66.0f}, "approach 1");
    expect_near(QNV39Nexus::approach(0, 2), {-1.4f, 0.17f, -66.0f}, "approach 2");
    expect_near(QNV39Nexus::approach(0, -1), QNV39Nexus::approach(0, 2), "approach -1");
    for (int slot = 0; slot < 10; ++slot) {
        const glm::vec3 p = QNV39Nexus::spawn(0, slot);
        // Ten slots 1.8 m apart are centred on the axis: slot 0 is at x = 8.1 and slot 9 at 8.1 -
        // 16.2 = -8.1. The line runs 15 m from the centre on the gate's side, 0.15 m above the
        // floor.
        expect_near(p, {8.1f - 1.8f * static_cast<float>(slot), 0.32f, -95.0f}, "spawn line");
    }
    expect_near(QNV39Nexus::spawn(0, 13), QNV39Nexus::spawn(0, 3), "spawn 13");
}

TEST(NexusGeometry, EveryDivisionFacesTheCentreThroughItsGate) {
    std::set<int64_t> eras;
    for (const auto& hub : QNV39Nexus::HUBS) {
        eras.insert(hub.era);
        const glm::vec3 origin(0.0f);
        EXPECT_NEAR(horizontal(hub.center, origin), 110.0, 1e-3) << hub.name;
        EXPECT_NEAR(horizontal(QNV39Nexus::rift(hub.era), origin), 74.0, 1e-3) << hub.name;
        EXPECT_NEAR(horizontal(QNV39Nexus::approach(hub.era, 1), origin), 66.0, 1e-3) << hub.name;
        // Slot 0 is one end of the spawn line, 15 m forward and 8.1 m sideways, so about 17.05 m
        // from the centre.
        EXPECT_NEAR(horizontal(QNV39Nexus::spawn(hub.era, 0), hub.center), std::hypot(15.0, 8.1), 1e-3) << hub.name;
        EXPECT_EQ(QNV39Nexus::hub_at(QNV39Nexus::spawn(hub.era, 0), QNV39Nexus::RADIUS), hub.era) << hub.name;
        // The approach points are about 44 m from the division's centre, outside its 36 m circle,
        // and so count as the plaza.
        EXPECT_EQ(QNV39Nexus::hub_at(QNV39Nexus::approach(hub.era, 0), QNV39Nexus::RADIUS), QNV39Nexus::CENTRAL)
            << hub.name;
        EXPECT_EQ(QNV39Nexus::division_record(hub.era)["name"], Variant(hub.name));
    }
    EXPECT_EQ(eras, (std::set<int64_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(QNV39Nexus::division_record(6).empty());
    EXPECT_EQ(QNV39Nexus::hub_at(glm::dvec3(0.0, 0.0, -110.0 - 36.0), QNV39Nexus::RADIUS), 0) << "on the circle";
}

TEST(NexusGeometry, FenceLeavesOutOnlyTheFourSectionsAtTheGate) {
    for (const auto& hub : QNV39Nexus::HUBS) {
        std::set<int> open;
        for (int k = 0; k < QNV39Nexus::FENCE_SECTIONS; ++k) {
            const QNV39Nexus::FenceSection section = QNV39Nexus::fence_section(hub.era, k);
            EXPECT_NEAR(horizontal(section.center, hub.center), QNV39Nexus::RADIUS, 1e-3);
            if (section.left_out) {
                open.insert(k);
                EXPECT_LT(horizontal(section.center, QNV39Nexus::rift(hub.era)), 6.25) << hub.name << " " << k;
            }
        }
        // The gap takes in low and high section numbers alike, so it has to be treated as a set of
        // indices and not as one run.
        EXPECT_EQ(open, (std::set<int>{0, 1, 70, 71})) << hub.name;
    }
}

TEST(NexusGeometry, EveryDivisionsQuartermasterServesWithinSevenMetres) {
    // The offset is added along the world axes and is not turned to the division's direction.
    const glm::dvec3 stall = glm::dvec3(QNV39Nexus::division(5)->center) + glm::dvec3(13.0, 0.0, 6.0);
    struct Case {
        const char* name;
        glm::dvec3 point;
        bool near;
    };
    // The limit is exclusive and counts height: 7 m straight up is refused although the horizontal
    // distance is zero. The centre is hypot(13, 6), about 14.3 m, from the stall.
    const Case cases[] = {
        {"at the stall", stall, true},
        {"6.9 m away", stall + glm::dvec3(6.9, 0.0, 0.0), true},
        {"7 m above", stall + glm::dvec3(0.0, 7.0, 0.0), false},
        {"at the division's centre", glm::dvec3(QNV39Nexus::division(5)->center), false},
        {"on the plaza", {0.0, 0.3, 22.0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QNV39Nexus::merchant(c.point), c.near) << c.name;
    }
}

TEST(NexusGeometry, ScalingRowsClampTheCount) {
    struct Row {
        int64_t count;
        double hp;
        double damage;
        int64_t extra;
    };
    // The count is held between 1 and 10, and each step past 1 adds 0.22 to hp and 0.06 to damage:
    // 7 gives 1 + 6 * 0.22 = 2.32. Extra enemies are the count less 2, held between 0 and 5, so
    // they stop growing at 7.
    const Row rows[] = {{0, 1.00, 1.00, 0},  {1, 1.00, 1.00, 0}, {2, 1.22, 1.06, 0}, {3, 1.44, 1.12, 1},
                        {6, 2.10, 1.30, 4},  {7, 2.32, 1.36, 5}, {9, 2.76, 1.48, 5}, {10, 2.98, 1.54, 5},
                        {25, 2.98, 1.54, 5}, {-4, 1.00, 1.00, 0}};
    for (const Row& row : rows) {
        const QNV39Nexus::Scaling s = QNV39Nexus::scaling(row.count);
        EXPECT_NEAR(s.hp, row.hp, 1e-9) << row.count;
        EXPECT_NEAR(s.damage, row.damage, 1e-9) << row.count;
        EXPECT_EQ(s.extra_enemies, row.extra) << row.count;
    }
}

TEST(NexusGeometry, CheckpointNeedsADivisionItsAccountMayEnter) {
    struct Case {
        const char* name;
        Variant account;
        int64_t checkpoint;
    };
    // A stored checkpoint holds if it is a number, names a division and its era is discovered;
    // otherwise the result is -1. Era 8 fails although it is listed as discovered, and the text
    // "4" fails although it reads as a number.
    const Case cases[] = {
        {"none", Variant::object(), -1},
        {"discovered", Variant{{"v39_checkpoint", 4}, {"discovered_rifts", Variant::array({0, 4})}}, 4},
        {"locked", Variant{{"v39_checkpoint", 4}, {"discovered_rifts", Variant::array({0})}}, -1},
        {"no division", Variant{{"v39_checkpoint", 8}, {"discovered_rifts", Variant::array({8})}}, -1},
        {"not a number", Variant{{"v39_checkpoint", "4"}, {"discovered_rifts", Variant::array({4})}}, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QNV39Nexus::checkpoint(c.account), c.checkpoint) << c.name;
        // A result of -1 falls back to the plaza ring, and the slot number 5 is kept in both
        // cases.
        const glm::vec3 want = c.checkpoint < 0 ? QNV32Nexus::spawn(5) : QNV39Nexus::spawn(c.checkpoint, 5);
        expect_near(QNV39Nexus::restore_spawn(c.account, 5), want, c.name);
    }
}

} // namespace
