// The world snapshot on the client: which snapshots replace the held world, and the host's own delivery.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online/v9_world.h"
#include "tests/game_online/ledger_host.h"

namespace {

using engine::Variant;

// Feeds snapshots straight into the world's _snapshot handler and reads the world's public fields
// back to see whether the held state was replaced or kept. The fixture first writes a known world,
// so a dropped snapshot shows as unchanged rows and an unchanged refresh counter. The later tests
// follow the same handler through send_snapshot on the host and through a client's life, from an
// unprepared world to one emptied by clear_client_state.
struct SnapshotCase {
    const char* name;
    int64_t seed;
    int64_t revision;
    bool taken;
};

class SnapshotTest : public testing_env::LedgerTest {
protected:
    const Variant held_rows{{"v18_a_1", Variant{{"id", "wall"}}}};

    // Writes the fields directly instead of going through _snapshot, so neither the revision rule
    // nor the refresh counter is involved. The claimed table is left as it was.
    void hold(int64_t seed, int64_t revision) {
        world->seed = seed;
        world->revision = revision;
        world->structures = held_rows;
        world->gathered = Variant::object();
    }
};

TEST_F(SnapshotTest, ALowerRevisionOfTheSameWorldIsIgnoredAndANewWorldAlwaysTaken) {
    const Variant rows{{"v18_b_2", Variant{{"id", "door"}, {"open", true}}}};
    const Variant reserves{{"v18_supply_1_0_0", 1700000300}};
    const std::vector<SnapshotCase> cases{
        {"same world, lower revision", 5, 9, false},
        {"same world, same revision", 5, 10, true},
        {"same world, newer revision", 5, 11, true},
        {"new world, lower revision", 6, 0, true},
    };
    for (const SnapshotCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Held again on every pass, because a taken case leaves its own seed and revision behind.
        // Against seed 5 at revision 10, revision 9 is dropped, an equal 10 is taken, and seed 6
        // is taken even at revision 0.
        hold(5, 10);
        const int refreshes = world->world_refreshes;
        world->_snapshot(c.seed, rows, reserves, Variant::object(), c.revision);
        EXPECT_EQ(world->structures, c.taken ? rows : held_rows);
        EXPECT_EQ(world->gathered, c.taken ? reserves : Variant::object());
        EXPECT_EQ(world->seed, c.taken ? c.seed : 5);
        EXPECT_EQ(world->revision, c.taken ? c.revision : 10);
        EXPECT_EQ(world->world_refreshes, refreshes + (c.taken ? 1 : 0));
    }
}

TEST_F(SnapshotTest, TablesThatAreNotDictionariesArriveEmpty) {
    hold(5, 10);
    // Revision 12 is above the held 10, so the snapshot is taken and the empty tables come from
    // the type check on each argument, not from a dropped snapshot.
    world->_snapshot(5, Variant::array({1, 2}), Variant("x"), Variant(3), 12);
    EXPECT_EQ(world->structures, Variant::object());
    EXPECT_EQ(world->gathered, Variant::object());
    EXPECT_EQ(world->claimed, Variant::object());
}

TEST_F(SnapshotTest, TheHostsOwnPlayerTakesTheSnapshotDirectly) {
    ASSERT_NO_FATAL_FAILURE(host());
    world->structures = held_rows;
    // The rows equal held_rows before the call too, so only the counter's step proves that a
    // delivery took place.
    const int refreshes = world->world_refreshes;
    world->send_snapshot(1);
    EXPECT_EQ(world->world_refreshes, refreshes + 1);
    EXPECT_EQ(world->structures, held_rows);
    ASSERT_FALSE(world->world_snapshots_sent.empty());
    EXPECT_EQ(world->world_snapshots_sent.back(), 1);
}

TEST_F(SnapshotTest, APureClientHoldsTheSnapshotsWorldUntilItLeaves) {
    ASSERT_FALSE(world->prepared());
    const Variant rows{{"v18_b_2", Variant{{"uid", "v18_b_2"}, {"id", "wall"}}}};
    const Variant reserves{{"v18_supply_0_1_1", 1700000300}};
    const Variant loot{{"bag_1", true}};
    world->_snapshot(5, rows, reserves, loot, 3);
    EXPECT_TRUE(world->prepared());
    EXPECT_EQ(world->seed, 5);
    EXPECT_EQ(world->revision, 3);
    EXPECT_EQ(world->structures, rows);
    EXPECT_EQ(world->gathered, reserves);
    EXPECT_EQ(world->claimed, loot);

    // A null entry is enough here: clearing has to empty the node map as well as the tables, and
    // must cope with an entry that has no node.
    world->supply_nodes["v18_supply_0_1_1"] = nullptr;
    world->clear_client_state();
    EXPECT_FALSE(world->prepared());
    EXPECT_EQ(world->revision, 0);
    EXPECT_EQ(world->structures, Variant::object());
    EXPECT_EQ(world->gathered, Variant::object());
    EXPECT_EQ(world->claimed, Variant::object());
    EXPECT_TRUE(world->supply_nodes.empty());

    // The next session's first snapshot is taken whatever its revision.
    world->_snapshot(5, rows, Variant::object(), Variant::object(), 1);
    // Same seed 5, and revision 1 is below the 3 held earlier; it would be ignored if clearing had
    // kept the old seed and revision.
    EXPECT_EQ(world->revision, 1);
    EXPECT_EQ(world->structures, rows);
}

} // namespace
